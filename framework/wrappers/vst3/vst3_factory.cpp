/*
 * Lists the module's plug-in classes for the host and creates instances of them. RegisterClass
 * fills mClasses, whose order gives the indices the host uses; the getClassInfo calls convert one
 * stored PClassInfo2 into the form asked for, and createInstance finds an entry by class ID and
 * runs its create function. A host context given to the factory is stored for the whole module and
 * cleared when this factory goes.
 */
#include "framework/wrappers/vst3/vst3_factory.h"

#include "framework/wrappers/vst3/module_host_context.h"

#include <cstring>
#include <new>

namespace ostrilon {

using namespace vst3;

ClassId MakeClassId(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, ClassIdLayout layout)
{
  const Uid uid = MakeUidInOrder(w1, w2, w3, w4, layout == ClassIdLayout::kComCompatible);
  ClassId id{};
  std::memcpy(id.data(), uid.bytes, id.size());
  return id;
}

ClassIdLayout NativeClassIdLayout()
{
  // The byte order is settled when the module is built, not while it runs.
  return OSTRILON_VST3_COM_ORDER ? ClassIdLayout::kComCompatible : ClassIdLayout::kPlain;
}

namespace {

// The name into a field of the same width, or from Latin-1 into UTF-16, cut
// to the field and always terminated.
template <size_t N>
void CopyText(char (&target)[N], const char (&source)[N])
{
  // The whole field is copied, including whatever follows the terminator, so source must already
  // be terminated.
  std::memcpy(target, source, N);
}
template <size_t N, size_t M>
void CopyText(char16 (&target)[N], const char (&source)[M])
{
  CopyToString16(target, static_cast<int32_t>(N), source);
}

// The fields every kind of class information shares: ID, cardinality,
// category and name. Every other field of target is zero.
template <typename Info>
Info CommonClassInfo(const PClassInfo2& source)
{
  // Value-initialisation zeroes the fields that only some kinds of class information have, which
  // the caller then fills in.
  Info info{};
  std::memcpy(info.cid, source.cid, sizeof(info.cid));
  info.cardinality = source.cardinality;
  std::memcpy(info.category, source.category, sizeof(info.category));
  CopyText(info.name, source.name);
  return info;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
  // A factory that holds no context must not clear the module-wide one, which another factory may
  // have set.
  if (mHoldsHostContext)
    SetModuleHostContext(nullptr);
}

tresult CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (SameUid(_iid, FUnknown::iid) || SameUid(_iid, IPluginFactory::iid) || SameUid(_iid, IPluginFactory2::iid) ||
      SameUid(_iid, IPluginFactory3::iid))
  {
    *obj = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
  }
  return kNoInterface;
}

uint32_t CPluginFactory::addRef()
{
  return mReferences.AddRef();
}

bool CPluginFactory::AddRefIfAlive()
{
  return mReferences.AddRefIfAlive();
}

uint32_t CPluginFactory::release()
{
  const uint32_t remaining = mReferences.Release();
  if (remaining == 0)
    delete this;
  return remaining;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32_t CPluginFactory::countClasses()
{
  return static_cast<int32_t>(mClasses.size());
}

tresult CPluginFactory::getClassInfo(int32_t index, PClassInfo* info)
{
  // The range is checked while index is still signed; a negative value cast to size_t would become
  // a huge index.
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  *info = CommonClassInfo<PClassInfo>(mClasses[static_cast<size_t>(index)].mInfo);
  return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32_t index, PClassInfo2* info)
{
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  *info = mClasses[static_cast<size_t>(index)].mInfo;
  return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32_t index, PClassInfoW* info)
{
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  const PClassInfo2& source = mClasses[static_cast<size_t>(index)].mInfo;
  *info = CommonClassInfo<PClassInfoW>(source);
  info->classFlags = source.classFlags;
  // The subcategories stay 8-bit text in the wide structure too, so they are copied as bytes,
  // while vendor and versions are widened.
  std::memcpy(info->subCategories, source.subCategories, sizeof(info->subCategories));
  CopyText(info->vendor, source.vendor);
  CopyText(info->version, source.version);
  CopyText(info->sdkVersion, source.sdkVersion);
  return kResultOk;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
  SetModuleHostContext(context);
  // Passing null clears the module's context at once, and the destructor then has nothing left to
  // clear.
  mHoldsHostContext = context != nullptr;
  return kResultOk;
}

const CPluginFactory::ClassEntry* CPluginFactory::FindClass(const void* cid) const
{
  if (!cid)
    return nullptr;
  for (const ClassEntry& entry : mClasses)
  {
    // The ID is compared as raw bytes, not as text: it may contain zero bytes, where a string
    // comparison would stop early.
    if (std::memcmp(entry.mInfo.cid, cid, sizeof(entry.mInfo.cid)) == 0)
      return &entry;
  }
  return nullptr;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  // A null cid and an unknown one both come back as null, so both are answered with
  // kInvalidArgument.
  const ClassEntry* entry = FindClass(cid);
  if (!entry || !_iid)
    return kInvalidArgument;
  Owned<FUnknown> instance;
  try
  {
    // The create function runs plug-in code, so its exceptions are caught here; running out of
    // memory gets its own result code.
    instance = Owned<FUnknown>(entry->mCreate(entry->mContext));
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  catch (...)
  {
    return kInternalError;
  }
  if (!instance)
    return kInternalError;
  // The host gets the interface it asked for with its own reference; the
  // creation reference goes with instance.
  return instance->queryInterface(_iid, obj);
}

bool CPluginFactory::RegisterClass(const PClassInfo2& info, CreateFunction create, void* context)
{
  // Class IDs stay unique: a second registration under the same ID is refused and the first one
  // stays.
  if (!create || FindClass(info.cid))
    return false;
  // context is kept as a bare pointer and passed to create for every instance, so what it points
  // to must last as long as instances can be created.
  mClasses.push_back({info, create, context});
  return true;
}

} // namespace ostrilon
