#pragma once

#include "interfaces/vst3/base.h"

// The host's context object handed to initialize(): its name, and a factory
// for the objects a plug-in may ask of it (messages, attribute lists).

namespace ostrilon::vst3 {

class IHostApplication : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

  virtual tresult OSTRILON_VST3_CALL getName(String128 name) = 0;
  virtual tresult OSTRILON_VST3_CALL createInstance(TUID cid, TUID _iid, void** obj) = 0;

protected:
  ~IHostApplication() = default;
};

// Identifiers a plug-in only recognises or answers to, without calling methods.
inline constexpr Uid kIPlugInterfaceSupportIid = MakeUid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
inline constexpr Uid kIInfoListenerIid = MakeUid(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);

} // namespace ostrilon::vst3
