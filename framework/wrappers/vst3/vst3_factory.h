#pragma once

#include "interfaces/vst3/owned.h"
#include "interfaces/vst3/plugin_factory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ostrilon {

// The module's factory as a VST 3 host sees it: factory information, the
// registered classes (in all three forms of class information) and the
// creation of instances.

using ClassId = std::array<uint8_t, 16>;

// Byte order of a class ID built from four 32-bit words.
enum class ClassIdLayout
{
  kComCompatible, // Windows: the first two words in COM order
  kPlain,         // every word most significant byte first
};

// The 16 bytes of the class ID of w1..w4 in the given layout; bytes 8 to 15 are
// w3 and w4, most significant byte first, in both.
ClassId MakeClassId(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, ClassIdLayout layout);
// The layout of the platform this module is built for.
ClassIdLayout NativeClassIdLayout();

// A plug-in's creation function: returns the new object's interface with one
// reference, or null. It may throw; the factory turns that into a failure code.
using CreateFunction = vst3::FUnknown* (*)(void* context);

class CPluginFactory : public vst3::IPluginFactory3
{
public:
  explicit CPluginFactory(const vst3::PFactoryInfo& info);
  virtual ~CPluginFactory();

  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // FUnknown
  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID _iid, void** obj) override;
  uint32_t OSTRILON_VST3_CALL addRef() override;
  uint32_t OSTRILON_VST3_CALL release() override;
  // Adds a reference unless the last one is already gone; false then.
  bool AddRefIfAlive();

  // IPluginFactory, IPluginFactory2, IPluginFactory3
  vst3::tresult OSTRILON_VST3_CALL getFactoryInfo(vst3::PFactoryInfo* info) override;
  int32_t OSTRILON_VST3_CALL countClasses() override;
  vst3::tresult OSTRILON_VST3_CALL getClassInfo(int32_t index, vst3::PClassInfo* info) override;
  // Creates an instance of the class cid and returns its interface iid in *obj.
  // On any failure *obj is null and the result says why; nothing is thrown.
  vst3::tresult OSTRILON_VST3_CALL createInstance(vst3::FIDString cid, vst3::FIDString _iid, void** obj) override;
  vst3::tresult OSTRILON_VST3_CALL getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
  vst3::tresult OSTRILON_VST3_CALL getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
  // Kept for the module's instances (see module_host_context.h) while the factory lives.
  vst3::tresult OSTRILON_VST3_CALL setHostContext(vst3::FUnknown* context) override;

  // Registers one class; false when a class of that ID exists already.
  bool RegisterClass(const vst3::PClassInfo2& info, CreateFunction create, void* context);

private:
  struct ClassEntry
  {
    vst3::PClassInfo2 mInfo;
    CreateFunction mCreate = nullptr;
    void* mContext = nullptr;
  };

  const ClassEntry* FindClass(const void* cid) const;

  vst3::PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
  vst3::ReferenceCount mReferences;
  bool mHoldsHostContext = false;
};

} // namespace ostrilon
