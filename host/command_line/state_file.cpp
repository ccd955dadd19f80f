/*
 * Reads a state document from disk and decides whether it can be used. ReadStateFile rules out
 * paths that are not regular files, reads the bytes under a size limit, then passes the text to
 * StateDocumentProblem; the text stays in the result just when no problem was found, and
 * IgnoredStateElements then lists what is skipped. Both checkers parse the text themselves, so
 * they can be called on their own.
 */
#include "host/command_line/state_file.h"

#include "common/bounded_json.h"
#include "common/utf8_path.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ostrilon {

namespace {

using Json = nlohmann::json;

std::string SystemReason(int error)
{
  return std::strerror(error);
}

std::string Quoted(std::string_view text)
{
  return "'" + std::string(text) + "'";
}

// "a string", "an array", ... as a sentence names a JSON value's type.
std::string KindOf(const Json& value)
{
  switch (value.type())
  {
  case Json::value_t::null:
    return "null";
  case Json::value_t::object:
    return "an object";
  case Json::value_t::array:
    return "an array";
  case Json::value_t::string:
    return "a string";
  case Json::value_t::boolean:
    return "a boolean";
  default:
    return "a number";
  }
}

// The parser's own words after its tag: "line 2, column 5: syntax error ...".
std::string ParserReason(const std::exception& error)
{
  std::string reason = error.what();
  const size_t tagEnd = reason.find("] ");
  if (tagEnd != std::string::npos)
    reason.erase(0, tagEnd + 2);
  const std::string at = "parse error at ";
  if (reason.rfind(at, 0) == 0)
    reason.erase(0, at.size());
  return reason;
}

} // namespace

std::optional<std::string> StateDocumentProblem(std::string_view text, const ParameterCatalog& catalog)
{
  // The depth is measured on the raw text, so a document nested too deeply is refused before a
  // tree is built from it.
  if (JsonNestingDepth(text) > kMaxJsonDepth)
    return "nests arrays and objects more than " + std::to_string(kMaxJsonDepth) + " levels deep";
  Json document;
  try
  {
    document = Json::parse(text);
  }
  catch (const Json::exception& error)
  {
    return "is not JSON: " + ParserReason(error);
  }
  if (!document.is_object())
    return "is " + KindOf(document) + ", not a state document (an object with a \"params\" array)";
  const auto params = document.find("params");
  if (params == document.end())
    return "has no \"params\" array";
  if (!params->is_array())
    return "has a \"params\" that is " + KindOf(*params) + ", not an array";
  for (size_t index = 0; index < params->size(); ++index)
  {
    const Json& element = (*params)[index];
    const std::string which = "element " + std::to_string(index) + " of \"params\" (counting from 0)";
    if (!element.is_object())
      return "has " + which + " that is " + KindOf(element) + ", not an object";
    // Elements naming no parameter of this plug-in are skipped, as the plug-in skips them.
    const auto name = element.find("name");
    // Tested before the value, so a bad "value" under an unknown name is no problem here;
    // IgnoredStateElements reports that element instead.
    if (name == element.end() || !name->is_string() || !catalog.Find(name->get_ref<const std::string&>()))
      continue;
    const std::string named = which + ", " + Quoted(name->get_ref<const std::string&>()) + ",";
    const auto value = element.find("value");
    if (value == element.end())
      return "has " + named + " without a \"value\"";
    if (!value->is_number())
      return "has " + named + " with a \"value\" that is " + KindOf(*value) + ", not a number";
  }
  return std::nullopt;
}

std::vector<std::string> IgnoredStateElements(std::string_view text, const ParameterCatalog& catalog)
{
  std::vector<std::string> lines;
  if (JsonNestingDepth(text) > kMaxJsonDepth)
    return lines;
  // With exceptions off, a text that does not parse gives a discarded value, which ends in an
  // empty list like the other unusable documents.
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("params") ||
      !document["params"].is_array())
    return lines;
  const Json& params = document["params"];
  for (size_t index = 0; index < params.size(); ++index)
  {
    const Json& element = params[index];
    if (!element.is_object())
      continue;
    const std::string which = "element " + std::to_string(index) + " of \"params\" (counting from 0) is ignored: ";
    const auto name = element.find("name");
    if (name == element.end())
      lines.push_back(which + "it has no \"name\"");
    else if (!name->is_string())
      lines.push_back(which + "its \"name\" is " + KindOf(*name) + ", not a string");
    else if (!catalog.Find(name->get_ref<const std::string&>()))
      lines.push_back(which + catalog.Unknown(name->get_ref<const std::string&>()));
  }
  return lines;
}

StateFile ReadStateFile(const std::string& utf8Path, const ParameterCatalog& catalog)
{
  StateFile file;
  const std::filesystem::path path = PathFromUtf8(utf8Path);
  // Passing an error code makes the file system calls report failures here instead of throwing.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status))
  {
    // A missing file, or a path through something that is not a folder.
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    const std::filesystem::file_status folderStatus = std::filesystem::status(folder, error);
    // For a.txt/state.json with a.txt a plain file, the parent exists but is no folder, so the
    // reason is ENOTDIR; with the parent missing it is ENOENT.
    const bool throughFile = std::filesystem::exists(folderStatus) && !std::filesystem::is_directory(folderStatus);
    file.mProblem = "cannot be read: " + SystemReason(throughFile ? ENOTDIR : ENOENT);
    return file;
  }
  if (std::filesystem::is_directory(status))
  {
    file.mProblem = "cannot be read: " + SystemReason(EISDIR);
    return file;
  }
  // A pipe or a device could make the reader wait for ever.
  if (!std::filesystem::is_regular_file(status))
  {
    file.mProblem = "cannot be read: not a regular file";
    return file;
  }
  // Refuses a large file before reading it; if the size cannot be had, the limit inside the read
  // loop still applies.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxStateFileBytes)
  {
    file.mProblem = "is too large: " + std::to_string(size) + " bytes, and a state document has at most " +
                    std::to_string(kMaxStateFileBytes >> 20) + " MiB";
    return file;
  }
  // Cleared so that a value found later comes from opening or reading; where none was set, EIO
  // stands in.
  errno = 0;
#if defined(_WIN32)
  // On Windows a path holds wide characters, so c_str() needs the wide open.
  std::FILE* stream = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* stream = std::fopen(path.c_str(), "rb");
#endif
  if (!stream)
  {
    file.mProblem = "cannot be read: " + SystemReason(errno != 0 ? errno : EIO);
    return file;
  }
  char buffer[65536];
  bool failed = false;
  for (;;)
  {
    const size_t got = std::fread(buffer, 1, sizeof buffer, stream);
    file.mDocument.append(buffer, got);
    // The file may have grown since its size was taken; stopping here keeps at most one 64 KiB
    // buffer beyond the limit.
    if (file.mDocument.size() > kMaxStateFileBytes)
      break;
    // A short read means the end or an error, and ferror tells them apart.
    if (got < sizeof buffer)
    {
      failed = std::ferror(stream) != 0;
      break;
    }
  }
  // Saved first, because fclose may change errno.
  const int readError = errno;
  std::fclose(stream);
  if (failed)
    file.mProblem = "cannot be read: " + SystemReason(readError != 0 ? readError : EIO);
  else if (file.mDocument.size() > kMaxStateFileBytes)
    file.mProblem = "is too large: a state document has at most " + std::to_string(kMaxStateFileBytes >> 20) + " MiB";
  else if (const std::optional<std::string> problem = StateDocumentProblem(file.mDocument, catalog))
    file.mProblem = *problem;
  // Keeps the rule that a result has either a problem or a document, and that mIgnored is filled
  // just for a usable one.
  if (!file.mProblem.empty())
    file.mDocument.clear();
  else
    file.mIgnored = IgnoredStateElements(file.mDocument, catalog);
  return file;
}

} // namespace ostrilon
