#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace ostrilon {

// An editor message as text: compact (no blanks or line breaks), object keys
// in ascending order, UTF-8 written as it is, whole floating-point numbers with
// ".0". Text that is not valid UTF-8 is written with U+FFFD in place of each
// bad sequence, so serialising never fails.
std::string EditorJsonText(const nlohmann::json& value);

// Whether text is valid UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool IsValidUtf8(const std::string& text);

} // namespace ostrilon
