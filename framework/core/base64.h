#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrilon {

// Standard base64 (alphabet A-Z a-z 0-9 + /) with "=" padding and no line breaks.
std::string Base64Encode(const void* data, size_t size);

// Decodes into out (capacity bytes) and returns the number of bytes written.
// Stops at the first character outside the alphabet (the "=" padding among
// them) and when out is full; trailing bits that make no whole byte are dropped.
size_t Base64Decode(std::string_view text, uint8_t* out, size_t capacity);

} // namespace ostrilon
