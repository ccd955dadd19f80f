/*
 * Checks that the plug-in interfaces have the binary layout a host relies on, which the compiler
 * alone would not notice going wrong. The identifier tests compare raw bytes with literal values,
 * the result test pins the numeric codes, and the vtable test works out slot numbers from pointers
 * to members. Identifier order and result codes differ by platform, so those expectations branch
 * on _WIN32, and the vtable test is built only where _WIN32 is not defined.
 */
#include "framework/vst3/all.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace ostrilon::vst3 {
namespace {

// The array becomes a vector so that gtest can compare it by value and print both sides on a
// mismatch.
std::vector<uint8_t> BytesOf(const Uid& uid)
{
  return std::vector<uint8_t>(uid.bytes, uid.bytes + 16);
}

TEST(Vst3Identifier, ComponentIdentifierInBothByteOrders)
{
  // COM order stores the first word little-endian and the second as two little-endian 16-bit
  // halves, high half first: 0xE831FF31 becomes 31 FF 31 E8 and 0xF2D54301 becomes D5 F2 01 43.
  // The last two words are big-endian in both orders, so only the first eight bytes differ.
  const uint32_t l1 = 0xE831FF31, l2 = 0xF2D54301, l3 = 0x928EBBEE, l4 = 0x25697802;
  EXPECT_EQ(BytesOf(MakeUidInOrder(l1, l2, l3, l4, false)),
            (std::vector<uint8_t>{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69,
                                  0x78, 0x02}));
  EXPECT_EQ(BytesOf(MakeUidInOrder(l1, l2, l3, l4, true)),
            (std::vector<uint8_t>{0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69,
                                  0x78, 0x02}));
}

TEST(Vst3Identifier, RootIdentifierInComOrderIsComsOwn)
{
  // The zero words look the same in either order, so this case fixes the last eight bytes: they
  // must begin with C0 and end with 46, as in COM's IUnknown identifier.
  EXPECT_EQ(BytesOf(MakeUidInOrder(0, 0, 0xC0000000, 0x00000046, true)),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}));
}

TEST(Vst3Identifier, ThisPlatformUsesItsOwnOrder)
{
#if defined(_WIN32)
  const bool comOrder = true;
#else
  const bool comOrder = false;
#endif
  // These are the four words of the byte-order test above, so IComponent::iid is tied to the
  // literal bytes checked there.
  const Uid expected = MakeUidInOrder(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802, comOrder);
  EXPECT_TRUE(SameUid(IComponent::iid.bytes, expected));
  // A null pointer must count as different instead of being read.
  EXPECT_FALSE(SameUid(nullptr, expected));
  EXPECT_FALSE(SameUid(IAudioProcessor::iid.bytes, expected));
}

// Hosts compare the identifiers a plug-in hands them as two 8-byte words, so
// each must sit on an 8-byte boundary, wherever it is kept.
TEST(Vst3Identifier, IdentifiersAreAlignedForEightByteLoads)
{
  struct Kept
  {
    // One char in front moves the identifier off offset 0. With 8-byte alignment seven padding
    // bytes follow and it lands at 8; a plain byte array would land at 1.
    char mBefore;
    Uid mId;
  };
  EXPECT_EQ(alignof(Uid), 8u);
  EXPECT_EQ(offsetof(Kept, mId), 8u);
  // The alignment of the type is checked above; this looks at the addresses the static identifiers
  // really have.
  for (const Uid* id : {&FUnknown::iid, &IComponent::iid, &IAudioProcessor::iid, &IEditController::iid,
                        &IComponentHandler::iid, &IHostApplication::iid, &IPlugView::iid, &IPlugFrame::iid, &IRunLoop::iid,
                        &ITimerHandler::iid})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(id->bytes) % 8, 0u);
}

TEST(Vst3Results, ValuesOfThisPlatform)
{
#if defined(_WIN32)
  // These are COM's E_NOINTERFACE, E_INVALIDARG and E_NOTIMPL. The literals do not fit a signed
  // 32-bit long, so they are unsigned and are cast before the comparison.
  EXPECT_EQ(kNoInterface, static_cast<tresult>(0x80004002L));
  EXPECT_EQ(kInvalidArgument, static_cast<tresult>(0x80070057L));
  EXPECT_EQ(kNotImplemented, static_cast<tresult>(0x80004001L));
#else
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kNotImplemented, 3);
  EXPECT_EQ(kInternalError, 4);
  EXPECT_EQ(kNotInitialized, 5);
  EXPECT_EQ(kOutOfMemory, 6);
#endif
  // Ok and true are both 0, so callers cannot tell them apart, while false is 1 and fails a
  // comparison with kResultOk.
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultTrue, 0);
  EXPECT_EQ(kResultFalse, 1);
}

#if !defined(_WIN32)
// Under the Itanium C++ ABI a pointer to a virtual member holds 1 + the byte
// offset of its vtable slot.
template <typename Member>
std::ptrdiff_t SlotOf(Member member)
{
  // Mirrors the two words of a member pointer. Only ptr is used; adj holds the adjustment to the
  // object's address.
  struct
  {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  } raw{};
  // No cast turns a member pointer into integers, so its bytes are copied, and the build stops if
  // the pointer is not two words long.
  static_assert(sizeof(Member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof(raw));
  // With 8-byte pointers, FUnknown::release is held as 17, and (17 - 1) / 8 gives slot 2.
  return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct SlotCase
{
  const char* method;
  std::ptrdiff_t slot;
  std::ptrdiff_t expected;
};

TEST(Vst3Vtable, EveryMethodSitsInTheFormatsSlot)
{
  // FUnknown takes slots 0 to 2, so an interface derived directly from it begins at 3. Longer
  // chains continue from their base: IPluginBase::terminate is at 4 and IComponent goes on at 5.
  // Adding, removing or moving a virtual method shifts the slots behind it, in derived interfaces
  // too, and a host would then call the wrong function.
  const SlotCase cases[] = {
    {"FUnknown::queryInterface", SlotOf(&FUnknown::queryInterface), 0},
    {"FUnknown::release", SlotOf(&FUnknown::release), 2},
    {"IPluginBase::terminate", SlotOf(&IPluginBase::terminate), 4},
    {"IPluginFactory::createInstance", SlotOf(&IPluginFactory::createInstance), 6},
    {"IPluginFactory2::getClassInfo2", SlotOf(&IPluginFactory2::getClassInfo2), 7},
    {"IPluginFactory3::getClassInfoUnicode", SlotOf(&IPluginFactory3::getClassInfoUnicode), 8},
    {"IPluginFactory3::setHostContext", SlotOf(&IPluginFactory3::setHostContext), 9},
    {"IComponent::getControllerClassId", SlotOf(&IComponent::getControllerClassId), 5},
    {"IComponent::activateBus", SlotOf(&IComponent::activateBus), 10},
    {"IComponent::getState", SlotOf(&IComponent::getState), 13},
    {"IAudioProcessor::setBusArrangements", SlotOf(&IAudioProcessor::setBusArrangements), 3},
    {"IAudioProcessor::process", SlotOf(&IAudioProcessor::process), 9},
    {"IAudioProcessor::getTailSamples", SlotOf(&IAudioProcessor::getTailSamples), 10},
    {"IProcessContextRequirements::get", SlotOf(&IProcessContextRequirements::getProcessContextRequirements), 3},
    {"IEditController::setComponentState", SlotOf(&IEditController::setComponentState), 5},
    {"IEditController::getParamStringByValue", SlotOf(&IEditController::getParamStringByValue), 10},
    {"IEditController::setComponentHandler", SlotOf(&IEditController::setComponentHandler), 16},
    {"IEditController::createView", SlotOf(&IEditController::createView), 17},
    {"IEditController2::openAboutBox", SlotOf(&IEditController2::openAboutBox), 5},
    {"IComponentHandler::restartComponent", SlotOf(&IComponentHandler::restartComponent), 6},
    {"IComponentHandler2::finishGroupEdit", SlotOf(&IComponentHandler2::finishGroupEdit), 6},
    {"IComponentHandler3::createContextMenu", SlotOf(&IComponentHandler3::createContextMenu), 3},
    {"IContextMenu::popup", SlotOf(&IContextMenu::popup), 7},
    {"IContextMenuTarget::executeMenuItem", SlotOf(&IContextMenuTarget::executeMenuItem), 3},
    {"IConnectionPoint::notify", SlotOf(&IConnectionPoint::notify), 5},
    {"IMessage::getAttributes", SlotOf(&IMessage::getAttributes), 5},
    {"IAttributeList::getBinary", SlotOf(&IAttributeList::getBinary), 10},
    {"IBStream::tell", SlotOf(&IBStream::tell), 6},
    {"ISizeableStream::setStreamSize", SlotOf(&ISizeableStream::setStreamSize), 4},
    {"IEventList::addEvent", SlotOf(&IEventList::addEvent), 5},
    {"IParameterChanges::addParameterData", SlotOf(&IParameterChanges::addParameterData), 5},
    {"IParamValueQueue::addPoint", SlotOf(&IParamValueQueue::addPoint), 6},
    {"IHostApplication::createInstance", SlotOf(&IHostApplication::createInstance), 4},
    {"IPlugView::onKeyDown", SlotOf(&IPlugView::onKeyDown), 7},
    {"IPlugView::setFrame", SlotOf(&IPlugView::setFrame), 12},
    {"IPlugView::checkSizeConstraint", SlotOf(&IPlugView::checkSizeConstraint), 14},
    {"IPlugFrame::resizeView", SlotOf(&IPlugFrame::resizeView), 3},
    {"IMidiMapping::getMidiControllerAssignment", SlotOf(&IMidiMapping::getMidiControllerAssignment), 3},
    {"IMidiLearn::onLiveMIDIControllerInput", SlotOf(&IMidiLearn::onLiveMIDIControllerInput), 3},
    {"IUnitInfo::getUnitByBus", SlotOf(&IUnitInfo::getUnitByBus), 13},
    {"IUnitInfo::setUnitProgramData", SlotOf(&IUnitInfo::setUnitProgramData), 14},
    {"IRunLoop::unregisterTimer", SlotOf(&IRunLoop::unregisterTimer), 6},
  };
  for (const SlotCase& c : cases)
    EXPECT_EQ(c.slot, c.expected) << c.method;
}
#endif

} // namespace
} // namespace ostrilon::vst3
