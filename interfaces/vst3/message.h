#pragma once

#include "interfaces/vst3/base.h"

// Messages between the two halves of a split plug-in, carried by the host
// through connection points; the host creates the messages and their
// attribute lists.

namespace ostrilon::vst3 {

class IAttributeList : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

  using AttrID = const char*;

  virtual tresult OSTRILON_VST3_CALL setInt(AttrID id, int64_t value) = 0;
  virtual tresult OSTRILON_VST3_CALL getInt(AttrID id, int64_t& value) = 0;
  virtual tresult OSTRILON_VST3_CALL setFloat(AttrID id, double value) = 0;
  virtual tresult OSTRILON_VST3_CALL getFloat(AttrID id, double& value) = 0;
  virtual tresult OSTRILON_VST3_CALL setString(AttrID id, const char16* string) = 0;
  // sizeInBytes: the capacity of string in bytes, not in characters.
  virtual tresult OSTRILON_VST3_CALL getString(AttrID id, char16* string, uint32_t sizeInBytes) = 0;
  virtual tresult OSTRILON_VST3_CALL setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
  virtual tresult OSTRILON_VST3_CALL getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;

protected:
  ~IAttributeList() = default;
};

class IMessage : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

  virtual FIDString OSTRILON_VST3_CALL getMessageID() = 0;
  virtual void OSTRILON_VST3_CALL setMessageID(FIDString id) = 0;
  virtual IAttributeList* OSTRILON_VST3_CALL getAttributes() = 0;

protected:
  ~IMessage() = default;
};

class IConnectionPoint : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

  virtual tresult OSTRILON_VST3_CALL connect(IConnectionPoint* other) = 0;
  virtual tresult OSTRILON_VST3_CALL disconnect(IConnectionPoint* other) = 0;
  virtual tresult OSTRILON_VST3_CALL notify(IMessage* message) = 0;

protected:
  ~IConnectionPoint() = default;
};

} // namespace ostrilon::vst3
