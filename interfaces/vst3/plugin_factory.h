/*
 * Declares how a host discovers and creates the classes in a module. It obtains the factory from
 * GetPluginFactory, walks the classes by index up to countClasses, and passes a chosen cid to
 * createInstance; objects derived from IPluginBase are then set up with initialize and wound down
 * with terminate. Later factory versions extend the earlier ones, adding richer class records and
 * a host context. The records are plain fixed-size structs filled in by the factory, so their
 * sizes and offsets are part of the binary contract.
 */
#pragma once

#include "interfaces/vst3/base.h"

#include <cstddef>

// The module's entry objects: the initialise/terminate pair every plug-in object
// has, and the factory the host gets from GetPluginFactory.

namespace ostrilon::vst3 {

class IPluginBase : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

  // context: the host's object, normally answering IHostApplication.
  virtual tresult OSTRILON_VST3_CALL initialize(FUnknown* context) = 0;
  // Pairs with initialize; references to the host context taken there should be dropped by the
  // time this returns.
  virtual tresult OSTRILON_VST3_CALL terminate() = 0;

protected:
  ~IPluginBase() = default;
};

struct PFactoryInfo
{
  enum FactoryFlags : int32_t
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    // Equals 8, not 4: bit 2 has no name here, so the values are not consecutive.
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  static constexpr int32_t kNameSize = 64;
  static constexpr int32_t kURLSize = 256;
  static constexpr int32_t kEmailSize = 128;

  // The text arrays in these records have fixed capacities that include the terminating null,
  // leaving 63 characters for a vendor of size 64.
  char vendor[kNameSize];
  char url[kURLSize];
  char email[kEmailSize];
  int32_t flags;
};
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
// The three texts take 64 + 256 + 128 = 448 bytes, which puts flags there.
static_assert(offsetof(PFactoryInfo, flags) == 448);

struct PClassInfo
{
  // The largest int32_t, used as a cardinality that sets no practical limit on instances.
  static constexpr int32_t kManyInstances = 0x7FFFFFFF;
  static constexpr int32_t kCategorySize = 32;
  static constexpr int32_t kNameSize = 64;

  TUID cid;
  int32_t cardinality;
  char category[kCategorySize];
  char name[kNameSize];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);

enum ComponentFlags : uint32_t
{
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1,
};

// The first 116 bytes match PClassInfo field for field; the additions start at classFlags.
struct PClassInfo2
{
  static constexpr int32_t kVendorSize = 64;
  static constexpr int32_t kVersionSize = 64;
  static constexpr int32_t kSubCategoriesSize = 128;

  TUID cid;
  int32_t cardinality;
  char category[PClassInfo::kCategorySize];
  char name[PClassInfo::kNameSize];
  uint32_t classFlags;
  char subCategories[kSubCategoriesSize];
  char vendor[kVendorSize];
  char version[kVersionSize];
  char sdkVersion[kVersionSize];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
// From 116, classFlags adds 4 bytes, subCategories 128 and each further text 64, giving 120, 248,
// 312, 376 and a total of 440.
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

// The wide variant: names in UTF-16, category and sub-categories still 8-bit.
struct PClassInfoW
{
  TUID cid;
  int32_t cardinality;
  char category[PClassInfo::kCategorySize];
  // The size constants count characters: 64 UTF-16 units occupy 128 bytes, so a byte count must be
  // doubled when copying.
  char16 name[PClassInfo::kNameSize];
  uint32_t classFlags;
  char subCategories[PClassInfo2::kSubCategoriesSize];
  char16 vendor[PClassInfo2::kVendorSize];
  char16 version[PClassInfo2::kVersionSize];
  char16 sdkVersion[PClassInfo2::kVersionSize];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
// The wider name ends at 52 + 128 = 180, so classFlags sits there and not at 116; a PClassInfo2
// cannot be reinterpreted as this struct.
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

class IPluginFactory : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

  virtual tresult OSTRILON_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32_t OSTRILON_VST3_CALL countClasses() = 0;
  virtual tresult OSTRILON_VST3_CALL getClassInfo(int32_t index, PClassInfo* info) = 0;
  // cid and iid each point to 16 raw identifier bytes.
  virtual tresult OSTRILON_VST3_CALL createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

protected:
  ~IPluginFactory() = default;
};

// Its methods follow the inherited ones in the virtual table, so the pointer also serves as an
// IPluginFactory. queryInterface compares identifiers, however, so an implementation has to answer
// each version's iid explicitly.
class IPluginFactory2 : public IPluginFactory
{
public:
  static constexpr Uid iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

  virtual tresult OSTRILON_VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) = 0;

protected:
  ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  static constexpr Uid iid = MakeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

  virtual tresult OSTRILON_VST3_CALL getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
  // A context kept after this call needs its own reference.
  virtual tresult OSTRILON_VST3_CALL setHostContext(FUnknown* context) = 0;

protected:
  ~IPluginFactory3() = default;
};

// These texts go into the category field and are matched by content, so spelling and case matter.
// The longer one takes 27 bytes with its null, within the 32 available.
inline constexpr char kVstAudioEffectClass[] = "Audio Module Class";
inline constexpr char kVstComponentControllerClass[] = "Component Controller Class";

// The module's exported entry points (C linkage). Linux: ModuleEntry/ModuleExit;
// Windows: InitDll/ExitDll; every platform: GetPluginFactory.
using GetFactoryProc = IPluginFactory* (OSTRILON_VST3_CALL*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

} // namespace ostrilon::vst3
