#pragma once

#include <cstdint>

namespace ostrilon {

// A four-character code as a 32-bit value whose bytes, most significant first,
// are the code's characters: "VsKr" is 0x56734B72.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
  return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

} // namespace ostrilon
