/*
 * Checks how an address of the plug-in's own scheme is turned into a file address, and which
 * content type a file gets from its extension.
 */
#include "mac/url_scheme_files.h"

#include <gtest/gtest.h>

namespace ostrilon::mac {
namespace {

TEST(UrlSchemeFiles, RequestsOfTheSchemeAreAnsweredFromTheFileOfTheSameAddress)
{
  EXPECT_EQ(ChangeUrlScheme("ostrilon:///Users/me/web/index.html", "ostrilon", "file"),
            "file:///Users/me/web/index.html");
  EXPECT_EQ(ChangeUrlScheme("https://example.org/", "ostrilon", "file"), std::nullopt);
  // An empty scheme means that none is registered and must match no address.
  EXPECT_EQ(ChangeUrlScheme("about:blank", "", "file"), std::nullopt) << "no scheme registered";
}

TEST(UrlSchemeFiles, ContentTypesByExtension)
{
  // Matching is case-sensitive, so "x.HTML" falls back to plain text like an unknown extension. A
  // dot in a folder name does not count as one.
  const std::pair<const char*, const char*> cases[] = {
    {"a/index.html", "text/html"}, {"a/s.css", "text/css"}, {"a/m.js", "text/javascript"},
    {"p.jpg", "image/jpeg"}, {"p.jpeg", "image/jpeg"}, {"l.svg", "image/svg+xml"}, {"d.json", "text/json"},
    {"f.woff2", "text/plain"}, {"README", "text/plain"}, {"dir.d/README", "text/plain"}, {"x.HTML", "text/plain"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(ContentTypeForFile(path), type) << path;
}

} // namespace
} // namespace ostrilon::mac
