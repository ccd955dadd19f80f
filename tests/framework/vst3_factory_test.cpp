/*
 * Tests how class identifiers are laid out and how the plug-in factory creates objects, reports
 * failures and counts its own references. Small creation functions stand for a constructor that
 * works, throws or yields null, and Counted keeps a tally of living objects so that a leaked
 * reference shows.
 */
#include "framework/vst3_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

namespace ostrilon {
namespace {

TEST(ClassId, WindowsAndPlainLayoutsDifferInTheFirstEightBytesOnly)
{
  // The words spell 'VsKr' and 'ABCD' and read the same in both layouts. In the COM layout
  // 0x01020304 is fully reversed, while 0x05060708 is reversed within each half, giving 06 05 08
  // 07.
  const uint32_t vskr = 0x56734B72;
  const uint32_t code = 0x41424344;
  const ClassId com = MakeClassId(0x01020304, 0x05060708, vskr, code, ClassIdLayout::kComCompatible);
  const ClassId plain = MakeClassId(0x01020304, 0x05060708, vskr, code, ClassIdLayout::kPlain);
  EXPECT_EQ(com, (ClassId{0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 'V', 's', 'K', 'r', 'A', 'B', 'C', 'D'}));
  EXPECT_EQ(plain, (ClassId{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 'V', 's', 'K', 'r', 'A', 'B', 'C', 'D'}));
}

// A minimal reference-counted object for the factory to create.
class Counted final : public FUnknown
{
public:
  static inline std::atomic<int> sAlive{0};
  Counted() { ++sAlive; }
  ~Counted() { --sAlive; }
  tresult QueryInterface(const char* iid, void** obj) override
  {
    if (!SameIid(iid, kFUnknownIid))
    {
      *obj = nullptr;
      return kNoInterface;
    }
    *obj = this;
    // The caller receives a reference of its own, on top of the one the object was created with.
    AddRef();
    return kResultOk;
  }
  uint32_t AddRef() override { return ++mRefs; }
  uint32_t Release() override
  {
    const uint32_t left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }

private:
  uint32_t mRefs = 1;
};

FUnknown* CreateCounted(void*) { return new Counted; }
FUnknown* ThrowBadAlloc(void*) { throw std::bad_alloc(); }
// The thrown value is a plain string, not a std::exception, so only a handler for any type can
// turn it into a result code.
FUnknown* ThrowText(void*) { throw "constructor failed"; }
FUnknown* ReturnNull(void*) { return nullptr; }

// Two calls with the same first byte must give equal identifiers; both the duplicate check and the
// lookups below rely on that.
PClassInfo2 ClassWithId(uint8_t first)
{
  PClassInfo2 info;
  info.mCid[0] = first;
  return info;
}

TEST(PluginFactory, CreatesRegisteredClassesAndTurnsFailuresIntoResultCodes)
{
  auto* factory = new CPluginFactory(PFactoryInfo{});
  ASSERT_TRUE(factory->RegisterClass(ClassWithId(1), CreateCounted, nullptr));
  EXPECT_FALSE(factory->RegisterClass(ClassWithId(1), CreateCounted, nullptr)) << "registered once";
  ASSERT_TRUE(factory->RegisterClass(ClassWithId(2), ThrowBadAlloc, nullptr));
  ASSERT_TRUE(factory->RegisterClass(ClassWithId(3), ThrowText, nullptr));
  ASSERT_TRUE(factory->RegisterClass(ClassWithId(4), ReturnNull, nullptr));
  // Five registrations were tried, and the refused duplicate is not counted.
  EXPECT_EQ(factory->CountClasses(), 4);

  struct Case
  {
    uint8_t mClass;
    const char* mIid;
    tresult mResult;
  };
  // Class 9 was never registered, so it is an invalid argument; a registered class whose function
  // returns null is an internal error.
  for (const Case& c : {Case{1, kFUnknownIid, kResultOk}, Case{1, kIAudioProcessorIid, kNoInterface},
                        Case{2, kFUnknownIid, kOutOfMemory}, Case{3, kFUnknownIid, kInternalError},
                        Case{4, kFUnknownIid, kInternalError}, Case{9, kFUnknownIid, kInvalidArgument}})
  {
    // A non-null start value shows that the factory itself clears the pointer on failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(ClassWithId(c.mClass).mCid, c.mIid, &object), c.mResult) << int{c.mClass};
    if (c.mResult == kResultOk)
    {
      ASSERT_NE(object, nullptr);
      // Zero here means the factory gave up the creation reference after QueryInterface had added
      // the caller's: 1, 2, 1, then 0.
      EXPECT_EQ(static_cast<FUnknown*>(object)->Release(), 0u);
    }
    else
    {
      EXPECT_EQ(object, nullptr);
    }
  }
  EXPECT_EQ(Counted::sAlive.load(), 0) << "an interface the object lacks leaves no object behind";
  EXPECT_EQ(factory->Release(), 0u);
}

TEST(PluginFactory, AReferenceIsAddedOnlyWhileTheFactoryLives)
{
  auto* factory = new CPluginFactory(PFactoryInfo{});
  EXPECT_TRUE(factory->AddRefIfAlive());
  // The count starts at 1 and AddRefIfAlive makes it 2, so the first release leaves 1 and the
  // second ends the factory.
  EXPECT_EQ(factory->Release(), 1u);
  EXPECT_EQ(factory->Release(), 0u);
}

} // namespace
} // namespace ostrilon
