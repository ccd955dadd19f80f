/*
 * Swaps the scheme of an address and picks a media type from a path's extension, both by text
 * matching alone, without opening the file.
 */
#include "mac/url_scheme_files.h"

namespace ostrilon::mac {

std::optional<std::string> ChangeUrlScheme(std::string_view url, std::string_view from, std::string_view to)
{
  // An empty scheme would search for a bare ":" and match the colon of almost any address.
  if (from.empty())
    return std::nullopt;
  const std::string prefix = std::string(from) + ":";
  const size_t at = url.find(prefix);
  if (at == std::string_view::npos)
    return std::nullopt;
  std::string address(url);
  address.replace(at, prefix.size(), std::string(to) + ":");
  return address;
}

std::string ContentTypeForFile(std::string_view path)
{
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "a.b/readme" has dot 1 and slash 3, so it has
  // no extension and ends as text/plain.
  const std::string_view extension =
    dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? std::string_view() : path.substr(dot + 1);
  if (extension == "html")
    return "text/html";
  if (extension == "css")
    return "text/css";
  if (extension == "js")
    return "text/javascript";
  if (extension == "jpg" || extension == "jpeg")
    return "image/jpeg";
  if (extension == "svg")
    return "image/svg+xml";
  if (extension == "json")
    return "text/json";
  return "text/plain";
}

} // namespace ostrilon::mac
