/*
 * Runs the description of the plug-in's AAX effect against a collection that records the calls
 * made on it and can be told to fail or throw at a named call. The fixture installs host services
 * that collect the failures reported during a description, so a test can look at the returned
 * result, the recorded calls and the reports together. Some tests give the description another
 * product name, others break one step at a time. Between them they separate the steps that decide
 * the result from those whose failure is ignored.
 */
#include "aax/describe_aax_effects.h"
#include "framework/wrappers/aax/aax_host_services.h"
#include "framework/wrappers/aax/aax_library_entry.h"
#include "host/hosting/aax_recording_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon {
namespace {

// The module's host services during one test.
class DescribeAaxEffectsTest : public testing::Test
{
protected:
  void SetUp() override { AAX_CHostServices::Set(&mServices); }
  // The services are reached through a global pointer, so it is cleared here, before the fixture's
  // member it points to is destroyed.
  void TearDown() override { AAX_CHostServices::Set(nullptr); }

  // This plug-in's own identity with only the product name replaced, so that the rest of the
  // description runs as usual.
  static AaxEffectIdentity Named(const std::string& productName)
  {
    AaxEffectIdentity identity = ThisAaxEffectIdentity();
    identity.mProductName = productName;
    return identity;
  }

  AaxRecordingHostServices mServices;
};

TEST_F(DescribeAaxEffectsTest, EachLineOfTheProductNameIsANameUpToTheFirstEmptyLine)
{
  struct Case
  {
    const char* mProductName;
    std::vector<std::string> mNames;
  };
  // A trailing newline leaves an empty last line, which adds no name. In the last case the empty
  // second line ends the list, so "Unused" is not added although text follows.
  const Case cases[] = {
    {"VaskorOstrilon", {"VaskorOstrilon"}},
    {"VaskorOstrilon\nOstrilon", {"VaskorOstrilon", "Ostrilon"}},
    {"VaskorOstrilon\n", {"VaskorOstrilon"}},
    {"VaskorOstrilon\n\nUnused", {"VaskorOstrilon"}},
  };
  for (const Case& c : cases)
  {
    AaxRecordingCollection collection;
    ASSERT_EQ(DescribeAaxEffectsAs(&collection, Named(c.mProductName)), AAX_SUCCESS) << c.mProductName;
    ASSERT_EQ(collection.Effects().size(), 1u);
    EXPECT_EQ(collection.Effects()[0].mDescriptor->Names(), c.mNames) << c.mProductName;
    EXPECT_EQ(collection.PackageNames(), c.mNames) << c.mProductName;
  }
  EXPECT_TRUE(mServices.Failures().empty());
}

TEST_F(DescribeAaxEffectsTest, TheCollectionIsCalledInTheDescriptionsOrder)
{
  AaxRecordingCollection collection;
  ASSERT_EQ(DescribeAaxEffectsAs(&collection, Named("VaskorOstrilon\nOstrilon")), AAX_SUCCESS);
  const std::vector<std::string>& calls = collection.Calls();
  // At least 13 calls, so the first 7 and the last 6 taken below are in range and do not overlap.
  ASSERT_GT(calls.size(), 12u);
  const std::vector<std::string> first(calls.begin(), calls.begin() + 7);
  // Each name goes to the effect and then to the package before the next name is handled: two
  // names make two AddName and AddPackageName pairs.
  EXPECT_EQ(first, (std::vector<std::string>{"NewDescriptor", "AddName", "AddPackageName", "AddName", "AddPackageName",
                                             "AddCategory", "NewComponentDescriptor"}));
  const std::vector<std::string> last(calls.end() - 6, calls.end());
  // The effect is added only once its component and both procedure pointers are in the descriptor.
  EXPECT_EQ(last, (std::vector<std::string>{"AddComponent", "AddProcPtr", "AddProcPtr", "AddEffect",
                                            "SetManufacturerName", "SetPackageVersion"}));
}

TEST_F(DescribeAaxEffectsTest, NoDescriptorEndsTheDescriptionAtOnce)
{
  AaxRecordingCollection collection;
  collection.Faults().Fail("NewDescriptor", AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(DescribeAaxEffects(&collection), -20004);
  // Without a descriptor nothing can be described, so even the manufacturer name and the package
  // version, which are still set after other failures, are skipped.
  EXPECT_EQ(collection.Calls(), std::vector<std::string>{"NewDescriptor"});
  EXPECT_FALSE(collection.ManufacturerName());
  EXPECT_FALSE(collection.PackageVersion());
  EXPECT_EQ(DescribeAaxEffects(nullptr), AAX_ERROR_NULL_OBJECT);
}

// A call the host fails: its result is in the description's result, the host
// hears of it, the effect is not added, and the collection still gets the
// manufacturer name and the package version.
TEST_F(DescribeAaxEffectsTest, AFailingStepLeavesTheEffectOutAndIsReported)
{
  constexpr AAX_Result kFault = AAX_ERROR_INVALID_PARAMETER_ID;
  for (const char* call : {"AddName", "AddCategory", "NewComponentDescriptor", "AddAudioIn", "AddAudioOut",
                           "AddMIDINode", "AddDataInPort", "NewPropertyMap", "AddProperty", "AddProcessProc",
                           "AddComponent", "AddProcPtr", "AddEffect"})
  {
    SCOPED_TRACE(call);
    // Fresh services for each call, so that the failures read below come from this round alone.
    AaxRecordingHostServices services;
    AAX_CHostServices::Set(&services);
    AaxRecordingCollection collection;
    collection.Faults().Fail(call, kFault);
    const AAX_Result result = DescribeAaxEffects(&collection);
    EXPECT_NE(result, AAX_SUCCESS);
    // A component or property map the host does not give is a null object.
    const std::string name = call;
    // rfind with position 0 is a prefix test: it is true for "NewPropertyMap" and false for
    // "AddName". For the "New" calls the injected code is not what is looked for, but the null
    // object error.
    const AAX_Result expected = name.rfind("New", 0) == 0 ? AAX_ERROR_NULL_OBJECT : kFault;
    // Compared as bits, so the check still holds when the code of another step is merged into the
    // same result.
    EXPECT_EQ(result & expected, expected);
    EXPECT_TRUE(collection.Effects().empty());
    ASSERT_FALSE(services.Failures().empty());
    EXPECT_EQ(services.Failures().back(), "err == AAX_SUCCESS");
    EXPECT_EQ(collection.ManufacturerName(), "Vaskor");
    EXPECT_EQ(collection.PackageVersion(), 0x20000u);
  }
}

TEST_F(DescribeAaxEffectsTest, TheAddedEffectsResultIsTheResult)
{
  AaxRecordingCollection collection;
  collection.Faults().Fail("AddEffect", AAX_ERROR_UNIMPLEMENTED);
  // Only the last deciding step fails here, so the result must equal its code exactly, with no
  // other bits mixed in.
  EXPECT_EQ(DescribeAaxEffects(&collection), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(mServices.Failures(), std::vector<std::string>{"err == AAX_SUCCESS"});
}

// Results the description ignores stay ignored.
TEST_F(DescribeAaxEffectsTest, PackageNameManufacturerAndVersionFailuresDoNotFailTheDescription)
{
  for (const char* call : {"AddPackageName", "SetManufacturerName", "SetPackageVersion"})
  {
    AaxRecordingCollection collection;
    collection.Faults().Fail(call, AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(DescribeAaxEffects(&collection), AAX_SUCCESS) << call;
    EXPECT_EQ(collection.Effects().size(), 1u) << call;
  }
  EXPECT_TRUE(mServices.Failures().empty());
}

// The host's collection throws: the exception stays inside the module, the
// step counts as failed and nothing half-described is added.
TEST_F(DescribeAaxEffectsTest, AThrowingCallFailsTheDescriptionWithoutAnException)
{
  for (const char* call : {"NewDescriptor", "AddName", "AddPackageName", "AddMIDINode", "AddProperty", "AddComponent",
                           "AddProcPtr", "AddEffect", "SetManufacturerName"})
  {
    SCOPED_TRACE(call);
    AaxRecordingCollection collection;
    collection.Faults().Throw(call);
    AAX_Result result = AAX_SUCCESS;
    // Goes through the module's entry point, where an escaping exception would cross into the
    // host. Were one to escape, result would keep AAX_SUCCESS.
    EXPECT_NO_THROW(result = ACFRegisterPlugin(nullptr, &collection));
    // The calls whose error codes are ignored are ignored when they throw as well. The name is
    // made a std::string because comparing two char pointers would compare addresses.
    const bool ignored = std::string(call) == "AddPackageName" || std::string(call) == "SetManufacturerName";
    if (ignored)
    {
      EXPECT_EQ(result, AAX_SUCCESS);
      EXPECT_EQ(collection.Effects().size(), 1u);
      continue;
    }
    EXPECT_NE(result, AAX_SUCCESS);
    EXPECT_EQ(result & AAX_ERROR_UNKNOWN_EXCEPTION, AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_TRUE(collection.Effects().empty());
  }
}

} // namespace
} // namespace ostrilon
