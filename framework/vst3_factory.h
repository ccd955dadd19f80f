#pragma once

#include "framework/vst3_interfaces.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ostrilon {

// The module's factory as a VST 3 host sees it: factory information, the
// registered classes and the creation of instances.

using ClassId = std::array<uint8_t, 16>;

struct PFactoryInfo
{
  enum FactoryFlags : int32_t
  {
    kNoFlags = 0,
    kUnicode = 1 << 4,
  };

  char mVendor[64] = {};
  char mUrl[256] = {};
  char mEmail[128] = {};
  int32_t mFlags = 0;
};

struct PClassInfo2
{
  static constexpr int32_t kManyInstances = 0x7FFFFFFF;

  ClassId mCid = {};
  int32_t mCardinality = kManyInstances;
  char mCategory[32] = {};
  char mName[64] = {};
  uint32_t mClassFlags = 0;
  char mSubCategories[128] = {};
  char mVendor[64] = {};
  char mVersion[64] = {};
  char mSdkVersion[64] = {};
};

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

class IPluginFactory
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual tresult GetFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32_t CountClasses() = 0;
  virtual tresult GetClassInfo2(int32_t index, PClassInfo2* info) = 0;
  // Creates an instance of the class cid and returns its interface iid in *obj.
  // On any failure *obj is null and the result says why; nothing is thrown.
  virtual tresult CreateInstance(const ClassId& cid, const char* iid, void** obj) = 0;

protected:
  ~IPluginFactory() = default;
};

// A plug-in's creation function: returns the new object's interface with one
// reference, or null. It may throw; the factory turns that into a failure code.
using CreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory
{
public:
  explicit CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();

  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  uint32_t AddRef() override;
  uint32_t Release() override;
  // Adds a reference unless the last one is already gone; false then.
  bool AddRefIfAlive();

  tresult GetFactoryInfo(PFactoryInfo* info) override;
  int32_t CountClasses() override;
  tresult GetClassInfo2(int32_t index, PClassInfo2* info) override;
  tresult CreateInstance(const ClassId& cid, const char* iid, void** obj) override;

  // Registers one class; false when a class of that ID exists already.
  bool RegisterClass(const PClassInfo2& info, CreateFunction create, void* context);
  bool IsClassRegistered(const ClassId& cid) const;

private:
  struct ClassEntry
  {
    PClassInfo2 mInfo;
    CreateFunction mCreate = nullptr;
    void* mContext = nullptr;
  };

  PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
  std::atomic<uint32_t> mRefCount{1};
};

} // namespace ostrilon
