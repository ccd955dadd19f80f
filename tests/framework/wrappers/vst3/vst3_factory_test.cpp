/*
 * Checks how class ids are laid out in bytes, and how the plug-in factory registers classes,
 * creates objects, describes its classes and counts references. Small creation functions that
 * succeed, throw or return null stand behind the registered classes, so each way of failing can be
 * matched with its result code. Each factory starts with one reference from new, and its test ends
 * with the release that returns 0.
 */
#include "framework/wrappers/vst3/vst3_factory.h"

#include "interfaces/vst3/all.h"
#include "host/hosting/host_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ostrilon {
namespace {

using namespace vst3;

TEST(ClassId, WindowsAndPlainLayoutsDifferInTheFirstEightBytesOnly)
{
  const uint32_t vskr = 0x56734B72;
  const uint32_t code = 0x41424344;
  const ClassId com = MakeClassId(0x01020304, 0x05060708, vskr, code, ClassIdLayout::kComCompatible);
  const ClassId plain = MakeClassId(0x01020304, 0x05060708, vskr, code, ClassIdLayout::kPlain);
  // The COM layout stores the first word lowest byte first and the second as two 16-bit halves,
  // each lowest byte first: 0x05060708 becomes 06 05 08 07.
  EXPECT_EQ(com, (ClassId{0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 'V', 's', 'K', 'r', 'A', 'B', 'C', 'D'}));
  EXPECT_EQ(plain, (ClassId{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 'V', 's', 'K', 'r', 'A', 'B', 'C', 'D'}));
}

// A minimal reference-counted object for the factory to create.
class Counted final : public HostObject<IPluginBase>
{
public:
  tresult OSTRILON_VST3_CALL initialize(FUnknown*) override { return kResultOk; }
  tresult OSTRILON_VST3_CALL terminate() override { return kResultOk; }
};

FUnknown* CreateCounted(void*) { return static_cast<IPluginBase*>(new Counted); }
FUnknown* ThrowBadAlloc(void*) { throw std::bad_alloc(); }
// Throws a const char*, which a handler for std::exception would not catch.
FUnknown* ThrowText(void*) { throw "constructor failed"; }
FUnknown* ReturnNull(void*) { return nullptr; }

PClassInfo2 ClassWithId(uint8_t first)
{
  // The braces zero the whole struct, so ids made here differ in their first byte alone.
  PClassInfo2 info{};
  info.cid[0] = static_cast<char>(first);
  CopyToString8(info.name, 64, "Counted");
  CopyToString8(info.category, 32, kVstAudioEffectClass);
  CopyToString8(info.version, 64, "1.2.3");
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
  // Five registrations were tried; the refused duplicate adds no entry.
  EXPECT_EQ(factory->countClasses(), 4);

  struct Case
  {
    uint8_t mClass;
    const Uid* mIid;
    tresult mResult;
  };
  // A baseline, so that the check after the loop counts only objects the loop left behind.
  const int alive = HostObjectsAlive();
  // Class 1 can be created but has no IAudioProcessor, classes 2 to 4 fail inside their creation
  // functions, and 9 was never registered.
  for (const Case& c : {Case{1, &FUnknown::iid, kResultOk}, Case{1, &IAudioProcessor::iid, kNoInterface},
                        Case{2, &FUnknown::iid, kOutOfMemory}, Case{3, &FUnknown::iid, kInternalError},
                        Case{4, &FUnknown::iid, kInternalError}, Case{9, &FUnknown::iid, kInvalidArgument}})
  {
    // Starts non-null and is never dereferenced, so a null after a failure shows that
    // createInstance cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(ClassWithId(c.mClass).cid, c.mIid->bytes, &object), c.mResult) << int{c.mClass};
    if (c.mResult == kResultOk)
    {
      ASSERT_NE(object, nullptr);
      // A count of 0 shows that the caller held the only reference. The cast from void* fits
      // because FUnknown was the interface asked for.
      EXPECT_EQ(static_cast<FUnknown*>(object)->release(), 0u);
    }
    else
    {
      EXPECT_EQ(object, nullptr);
    }
  }
  EXPECT_EQ(HostObjectsAlive(), alive) << "an interface the object lacks leaves no object behind";
  // Each call below passes one null argument and keeps the others valid, so every check is tried
  // alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid.bytes, &object), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(ClassWithId(1).cid, nullptr, &object), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(ClassWithId(1).cid, FUnknown::iid.bytes, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->release(), 0u);
}

TEST(PluginFactory, EveryFormOfClassInformationAgrees)
{
  auto* factory = new CPluginFactory(PFactoryInfo{});
  ASSERT_TRUE(factory->RegisterClass(ClassWithId(7), CreateCounted, nullptr));
  PClassInfo plain{};
  PClassInfo2 second{};
  PClassInfoW wide{};
  ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
  ASSERT_EQ(factory->getClassInfo2(0, &second), kResultOk);
  ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
  // The ids hold zero bytes after the first, where a string comparison would stop, so all 16 bytes
  // are compared.
  EXPECT_EQ(std::memcmp(plain.cid, second.cid, 16), 0);
  EXPECT_EQ(std::memcmp(wide.cid, second.cid, 16), 0);
  EXPECT_STREQ(plain.name, "Counted");
  EXPECT_EQ(std::u16string(wide.name), u"Counted");
  EXPECT_EQ(std::u16string(wide.version), u"1.2.3");
  EXPECT_STREQ(wide.category, kVstAudioEffectClass);
  // With one class registered only index 0 is valid; these are its nearest neighbours on both
  // sides.
  for (const int32_t index : {-1, 1})
  {
    EXPECT_EQ(factory->getClassInfo(index, &plain), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(index, &second), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(index, &wide), kInvalidArgument);
  }
  EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);

  void* found = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.bytes, &found), kResultOk);
  EXPECT_EQ(found, static_cast<IPluginFactory3*>(factory));
  // The successful query added a second reference, so this release goes from 2 to 1.
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(factory->queryInterface(IComponent::iid.bytes, &found), kNoInterface);
  // The pointer still held the factory from the query before, so null shows that the failed query
  // cleared it.
  EXPECT_EQ(found, nullptr);
  // Reaching 0 here also shows that the failed query added no reference.
  EXPECT_EQ(factory->release(), 0u);
}

TEST(PluginFactory, AReferenceIsAddedOnlyWhileTheFactoryLives)
{
  auto* factory = new CPluginFactory(PFactoryInfo{});
  // Raises the count from 1 to 2, which the releases then bring to 1 and 0.
  EXPECT_TRUE(factory->AddRefIfAlive());
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(factory->release(), 0u);
}

} // namespace
} // namespace ostrilon
