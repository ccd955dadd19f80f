#pragma once

#include <cstdint>
#include <cstring>

// The VST 3 binary interface as this project declares it: the calling
// convention, the result codes, the 16-byte identifiers and the reference-counted
// root that every interface derives from. Everything under framework/vst3 is
// declared from the format's published interface facts; layouts are checked by
// static_assert where they are declared.

#if defined(_WIN32)
#define OSTRILON_VST3_COM_ORDER 1
#define OSTRILON_VST3_CALL __stdcall
#else
#define OSTRILON_VST3_COM_ORDER 0
#define OSTRILON_VST3_CALL
#endif

static_assert(sizeof(void*) == 8, "the declarations and their size checks are for 64-bit targets");

namespace ostrilon::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using String128 = char16[128];
using ParamID = uint32_t;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64_t;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using FIDString = const char*;

// Result codes. Windows uses the COM values; every other platform the plain ones.
#if OSTRILON_VST3_COM_ORDER
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte interface or class identifier, written as four 32-bit words. On
// Windows the first eight bytes follow COM's GUID layout (Data1 little-endian,
// then the two 16-bit halves of the second word, each little-endian); everywhere
// else all four words are stored most significant byte first. Bytes 8 to 15 are
// the same on every platform.
using TUID = char[16];

// Aligned as hosts' own identifiers are laid out: a host may compare the
// identifiers it is handed as two 8-byte words.
struct alignas(8) Uid
{
  char bytes[16];

  const char* data() const { return bytes; }
};
static_assert(sizeof(Uid) == 16);
static_assert(alignof(Uid) == 8, "hosts read identifiers with 8-byte loads");

constexpr char ByteOf(uint32_t word, int shift)
{
  return static_cast<char>(static_cast<uint8_t>((word >> shift) & 0xFFu));
}

constexpr Uid MakeUidInOrder(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4, bool comOrder)
{
  Uid uid{};
  if (comOrder)
  {
    uid.bytes[0] = ByteOf(l1, 0);
    uid.bytes[1] = ByteOf(l1, 8);
    uid.bytes[2] = ByteOf(l1, 16);
    uid.bytes[3] = ByteOf(l1, 24);
    uid.bytes[4] = ByteOf(l2, 16);
    uid.bytes[5] = ByteOf(l2, 24);
    uid.bytes[6] = ByteOf(l2, 0);
    uid.bytes[7] = ByteOf(l2, 8);
  }
  else
  {
    for (int i = 0; i < 4; ++i)
    {
      uid.bytes[i] = ByteOf(l1, 24 - 8 * i);
      uid.bytes[4 + i] = ByteOf(l2, 24 - 8 * i);
    }
  }
  for (int i = 0; i < 4; ++i)
  {
    uid.bytes[8 + i] = ByteOf(l3, 24 - 8 * i);
    uid.bytes[12 + i] = ByteOf(l4, 24 - 8 * i);
  }
  return uid;
}

constexpr Uid MakeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
  return MakeUidInOrder(l1, l2, l3, l4, OSTRILON_VST3_COM_ORDER != 0);
}

// Identifiers arrive as raw pointers to 16 bytes; a null pointer matches nothing.
inline bool SameUid(const void* raw, const Uid& uid)
{
  return raw != nullptr && std::memcmp(raw, uid.bytes, sizeof(uid.bytes)) == 0;
}

// The root of every interface. Interfaces hold pure virtual methods only and no
// virtual destructor, so that their vtables hold exactly the format's slots;
// objects are destroyed by their own release().
class FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

  // On success *obj holds the requested interface with one reference added; on
  // failure *obj is null and the result is kNoInterface.
  virtual tresult OSTRILON_VST3_CALL queryInterface(const TUID _iid, void** obj) = 0;
  virtual uint32_t OSTRILON_VST3_CALL addRef() = 0;
  virtual uint32_t OSTRILON_VST3_CALL release() = 0;

protected:
  ~FUnknown() = default;
};

// Copies 8-bit text (each byte one Latin-1 character) into a fixed UTF-16
// field, always terminated.
inline void CopyToString16(char16* dest, int32_t capacity, const char* source)
{
  if (!dest || capacity <= 0)
    return;
  int32_t i = 0;
  for (; source && source[i] != '\0' && i < capacity - 1; ++i)
    dest[i] = static_cast<char16>(static_cast<unsigned char>(source[i]));
  dest[i] = 0;
}

// Copies text into a fixed 8-bit field, always terminated.
inline void CopyToString8(char* dest, int32_t capacity, const char* source)
{
  if (!dest || capacity <= 0)
    return;
  int32_t i = 0;
  for (; source && source[i] != '\0' && i < capacity - 1; ++i)
    dest[i] = source[i];
  dest[i] = 0;
}

} // namespace ostrilon::vst3
