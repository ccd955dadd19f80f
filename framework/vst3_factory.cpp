/*
 * Builds 16-byte class identifiers and implements the factory that offers registered classes to a
 * host. Registration stores a class description with a creation function and its context; the host
 * reads descriptions by index, and creation finds an entry by identifier, calls its function and
 * asks the new object for the requested interface.
 */
#include "framework/vst3_factory.h"

#include <new>

namespace ostrilon {

namespace {

// Writes four bytes from index at: 0x01020304 at 8 puts 01 in byte 8 and 04 in byte 11.
void PutBigEndian(ClassId& id, size_t at, uint32_t word)
{
  id[at] = static_cast<uint8_t>(word >> 24);
  id[at + 1] = static_cast<uint8_t>(word >> 16);
  id[at + 2] = static_cast<uint8_t>(word >> 8);
  id[at + 3] = static_cast<uint8_t>(word);
}

} // namespace

ClassId MakeClassId(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, ClassIdLayout layout)
{
  ClassId id{};
  if (layout == ClassIdLayout::kComCompatible)
  {
    // The first word is reversed whole, the second as two 16-bit halves with the upper half first:
    // 0x11223344 becomes 44 33 22 11, and 0x55667788 becomes 66 55 88 77.
    id[0] = static_cast<uint8_t>(w1);
    id[1] = static_cast<uint8_t>(w1 >> 8);
    id[2] = static_cast<uint8_t>(w1 >> 16);
    id[3] = static_cast<uint8_t>(w1 >> 24);
    id[4] = static_cast<uint8_t>(w2 >> 16);
    id[5] = static_cast<uint8_t>(w2 >> 24);
    id[6] = static_cast<uint8_t>(w2);
    id[7] = static_cast<uint8_t>(w2 >> 8);
  }
  else
  {
    PutBigEndian(id, 0, w1);
    PutBigEndian(id, 4, w2);
  }
  PutBigEndian(id, 8, w3);
  PutBigEndian(id, 12, w4);
  return id;
}

ClassIdLayout NativeClassIdLayout()
{
#if defined(_WIN32)
  return ClassIdLayout::kComCompatible;
#else
  return ClassIdLayout::kPlain;
#endif
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory() = default;

uint32_t CPluginFactory::AddRef()
{
  return mRefCount.fetch_add(1) + 1;
}

// Tests and increments in one atomic step, since a plain AddRef could lift the count from 0 while
// the object is being deleted. A failed exchange reloads count, so the loop retries with the
// current value and gives up once it reads 0.
bool CPluginFactory::AddRefIfAlive()
{
  uint32_t count = mRefCount.load();
  while (count > 0)
  {
    if (mRefCount.compare_exchange_weak(count, count + 1))
      return true;
  }
  return false;
}

uint32_t CPluginFactory::Release()
{
  const uint32_t remaining = mRefCount.fetch_sub(1) - 1;
  if (remaining == 0)
    delete this;
  return remaining;
}

tresult CPluginFactory::GetFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32_t CPluginFactory::CountClasses()
{
  return static_cast<int32_t>(mClasses.size());
}

tresult CPluginFactory::GetClassInfo2(int32_t index, PClassInfo2* info)
{
  if (!info || index < 0 || index >= CountClasses())
    return kInvalidArgument;
  *info = mClasses[static_cast<size_t>(index)].mInfo;
  return kResultOk;
}

tresult CPluginFactory::CreateInstance(const ClassId& cid, const char* iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  for (const ClassEntry& entry : mClasses)
  {
    if (entry.mInfo.mCid != cid)
      continue;
    FUnknown* instance = nullptr;
    try
    {
      instance = entry.mCreate(entry.mContext);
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
    // The creation reference is handed over to the interface the host asked for.
    const tresult result = instance->QueryInterface(iid, obj);
    // After a successful query the count goes from 2 back to 1, the host's reference. After a
    // failed one it goes from 1 to 0, so the unused object is not leaked.
    instance->Release();
    return result;
  }
  return kInvalidArgument;
}

bool CPluginFactory::RegisterClass(const PClassInfo2& info, CreateFunction create, void* context)
{
  // CreateInstance calls the function without a null check and stops at the first matching
  // identifier, so both conditions are enforced here.
  if (!create || IsClassRegistered(info.mCid))
    return false;
  // Appending can move the stored entries, so it must not overlap with a call that is walking the
  // list.
  mClasses.push_back({info, create, context});
  return true;
}

bool CPluginFactory::IsClassRegistered(const ClassId& cid) const
{
  for (const ClassEntry& entry : mClasses)
  {
    if (entry.mInfo.mCid == cid)
      return true;
  }
  return false;
}

} // namespace ostrilon
