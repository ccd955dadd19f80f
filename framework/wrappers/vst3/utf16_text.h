#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrilon {

// Text crosses the VST 3 interface as UTF-16; the framework keeps it as UTF-8.

// Writes text into a fixed UTF-16 field of capacity units, always terminated;
// text that does not fit is cut at a whole character. Invalid UTF-8 bytes
// become U+FFFD.
void Utf8ToUtf16(std::string_view text, char16_t* target, int32_t capacity);

// Reads a terminated UTF-16 text of at most maxUnits units (the terminator may
// be missing when the field is full). Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, int32_t maxUnits);

} // namespace ostrilon
