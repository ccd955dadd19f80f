// Makes a chosen allocation fail (through the test allocation hooks) and walks
// the failure through every allocation of the module's registration and of an
// instance's creation.
#include "aax/create_aax_effect_parameters.h"
#include "framework/wrappers/aax/aax_library_entry.h"
#include "host/hosting/aax_recording_collection.h"
#include "tests/support/allocation_hooks.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(AaxCreationFailure, NoExceptionLeavesTheCreateProcedureAtAnyFailedAllocation)
{
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    AAX_IEffectParameters* parameters = nullptr;
    test::gAllocationsUntilFailure.store(failAt);
    EXPECT_NO_THROW(parameters = CreateAaxEffectParameters()) << "allocation " << failAt;
    const bool failed = test::gAllocationsUntilFailure.load() < 0;
    test::gAllocationsUntilFailure.store(-1);
    if (!failed)
    {
      ASSERT_NE(parameters, nullptr);
      EXPECT_EQ(parameters->Release(), 0u);
      break;
    }
    ++failures;
    EXPECT_EQ(parameters, nullptr) << "allocation " << failAt;
  }
  EXPECT_GT(failures, 10);

  // The creation lock was released after every failure: creation still works.
  AAX_IEffectParameters* parameters = CreateAaxEffectParameters();
  ASSERT_NE(parameters, nullptr);
  parameters->Release();
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);
}

TEST(AaxCreationFailure, ARegistrationThatRunsOutOfMemoryRegistersNothing)
{
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    AaxRecordingCollection collection;
    ACFRESULT result = ACF_OK;
    test::gAllocationsUntilFailure.store(failAt);
    EXPECT_NO_THROW(result = ACFRegisterPlugin(nullptr, &collection)) << "allocation " << failAt;
    const bool failed = test::gAllocationsUntilFailure.load() < 0;
    test::gAllocationsUntilFailure.store(-1);
    if (result == ACF_OK)
      EXPECT_EQ(collection.Effects().size(), 1u) << "allocation " << failAt;
    else
      EXPECT_TRUE(collection.Effects().empty()) << "allocation " << failAt;
    if (!failed)
    {
      EXPECT_EQ(result, ACF_OK);
      break;
    }
    failures += result != ACF_OK ? 1 : 0;
  }
  EXPECT_GT(failures, 10);
}

} // namespace
} // namespace ostrilon
