#pragma once

#include "host/command_line/parameter_catalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// A saved state document of the plug-in is about 13 KB; a file far larger is
// not one.
inline constexpr uintmax_t kMaxStateFileBytes = 16u << 20;

// The state document a --state file holds, or why it cannot be used. The
// plug-in itself only keeps its current values when a state is unusable; the
// command line says what is wrong before handing the document over.
struct StateFile
{
  std::string mDocument;
  // Empty when the document can be restored; otherwise the rest of a sentence
  // that starts with the file's name: "is not JSON: line 2, column 5: ...".
  std::string mProblem;
  // One line per element of "params" the plug-in skips when it restores the
  // document (no name, a name of no setting, the host's bypass switch), which
  // the user is warned of: "element 3 of "params" (counting from 0) is
  // ignored: unknown parameter 'Volume'; ...".
  std::vector<std::string> mIgnored;
};

// Reads the file at the UTF-8 path (a regular file of at most
// kMaxStateFileBytes), checks its document and lists what it holds that the
// plug-in ignores. A file that cannot be read
// gives the system's reason ("No such file or directory").
StateFile ReadStateFile(const std::string& utf8Path, const ParameterCatalog& catalog);

// Why text is no state document the plug-in restores, or nothing when it is
// one: not JSON (with line and column), nested too deeply, not an object, no
// "params" array, an element that is not an object, or an element naming a
// parameter of the catalog whose "value" is missing or not a number.
std::optional<std::string> StateDocumentProblem(std::string_view text, const ParameterCatalog& catalog);

// The elements of a state document's "params" that the plug-in skips, one
// line each (see StateFile::mIgnored); none for a document that is no state
// document.
std::vector<std::string> IgnoredStateElements(std::string_view text, const ParameterCatalog& catalog);

} // namespace ostrilon
