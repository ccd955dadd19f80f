#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ostrilon {

// Every document this plug-in reads is at most a few levels deep; deeper text
// is refused before parsing, so neither the parser nor a later serialisation
// of what was read can run out of stack.
inline constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in text (brackets inside strings
// do not count).
int JsonNestingDepth(std::string_view text);

// Strict JSON (no comments, nothing but white space after the value), with
// arrays and objects nested at most maxDepth levels. Nothing when the text is
// not such a document. Never throws.
std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, int maxDepth = kMaxJsonDepth);

// The JSON text of value: compact for indent -1, else that many blanks per
// level; text outside ASCII is written as UTF-8. Nothing when a string in
// value is not valid UTF-8 or memory runs out. Never throws.
std::optional<std::string> DumpJson(const nlohmann::json& value, int indent = -1);

} // namespace ostrilon
