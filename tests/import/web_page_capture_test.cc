// Taking an internet page into the book: typed addresses become http(s) addresses or
// are refused, the page's pictures, style sheets and links are found where they lie,
// rewriting keeps every other byte, and fetched files get names that stay in the
// files folder.
#include "import/web_page_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(WebAddressOfTest, KeepsWebAddressesAndRefusesEverythingElse) {
  const struct {
    const char* typed;
    const char* address;  // nullptr: refused
  } kCases[] = {
      {"  http://example.com/a.htm ", "http://example.com/a.htm"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"www.example.com", "http://www.example.com"},
      {"127.0.0.1:8000/page.htm", "http://127.0.0.1:8000/page.htm"},
      {"localhost:8080", "http://localhost:8080"},
      {"ftp://example.com/file", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"c:\\pages\\a.htm", nullptr},
      {"data:text/html,<b>x</b>", nullptr},
      {"静夜思", nullptr},
  };
  for (const auto& each : kCases) {
    const Result<std::string> address = WebAddressOf(each.typed);
    if (each.address == nullptr) {
      EXPECT_TRUE(address.status().IsRefused()) << each.typed;
      EXPECT_FALSE(address.status().message().empty()) << each.typed;
    } else {
      ASSERT_TRUE(address.ok()) << each.typed;
      EXPECT_EQ(*address, each.address);
    }
  }
  // Only failure is required for blank input, not a refusal status.
  EXPECT_FALSE(WebAddressOf("   ").ok());
  EXPECT_TRUE(IsHttpAddress("https://a.b/"));
  EXPECT_FALSE(IsHttpAddress("file:///a.png"));
  EXPECT_FALSE(IsHttpAddress("pics/a.png"));
}

// Results come in page order. The icon link, the script, the data: picture and the "#top" fragment
// link are all skipped. value has its entities decoded and its blanks trimmed, while offset and
// length cover the raw bytes inside the quotes.
TEST(FetchedPageReferencesTest, FindsPicturesStyleSheetsAndLinksWhereTheyLie) {
  const std::string page =
      "<html><head><link rel=\"stylesheet\" href='site.css'><link rel=icon href=fav.ico>"
      "<script src=\"app.js\"></script></head>"
      "<body background=bg.gif><img src=\"a.png?x=1&amp;y=2\"><img src=\"data:image/png,AA\">"
      "<a href=\"#top\">t</a><a href=\"/next.htm\">n</a><input type=image src=\" go.png \">"
      "</body></html>";
  const std::vector<PageReference> found = FetchedPageReferences(page);
  const struct {
    ReferenceKind kind;
    const char* value;
    const char* raw;
    bool quoted;
  } kExpected[] = {
      {ReferenceKind::kStyleSheet, "site.css", "site.css", true},
      {ReferenceKind::kPicture, "bg.gif", "bg.gif", false},
      {ReferenceKind::kPicture, "a.png?x=1&y=2", "a.png?x=1&amp;y=2", true},
      {ReferenceKind::kLink, "/next.htm", "/next.htm", true},
      {ReferenceKind::kPicture, "go.png", " go.png ", true},
  };
  ASSERT_EQ(found.size(), std::size(kExpected));
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].kind, kExpected[i].kind) << i;
    EXPECT_EQ(found[i].value, kExpected[i].value) << i;
    // Comparing the raw span with its expected text shows that the quotes are outside the span, so
    // a rewrite replaces only the value.
    EXPECT_EQ(page.substr(found[i].offset, found[i].length), kExpected[i].raw) << i;
    EXPECT_EQ(found[i].quoted, kExpected[i].quoted) << i;
  }
}

// Replacement values are written in double quotes, with & as &amp; and " as &quot;. The unquoted
// src=a.png gains quotes. Every byte outside the replaced spans, GBK text included, is copied
// unchanged.
TEST(RewritePageReferencesTest, ReplacesOnlyTheValuesAndKeepsOtherBytes) {
  // GBK bytes around the values stay as they are.
  const std::string page =
      "<p>\xBE\xB2</p><img src=a.png alt=\"\xD4\xC2\"><a href=\"b.htm?p=1\">\xB9\xE2</a>";
  const std::vector<PageReference> found = FetchedPageReferences(page);
  ASSERT_EQ(found.size(), 2u);
  const std::string rewritten = RewritePageReferences(
      page, {{found[0], "host.files/1_a.png"}, {found[1], "http://h/b.htm?p=1&q=\"2\""}});
  EXPECT_EQ(rewritten,
            "<p>\xBE\xB2</p><img src=\"host.files/1_a.png\" alt=\"\xD4\xC2\">"
            "<a href=\"http://h/b.htm?p=1&amp;q=&quot;2&quot;\">\xB9\xE2</a>");
  EXPECT_EQ(RewritePageReferences(page, {}), page);
}

// FetchedFileName puts the number and '_' in front and keeps only the last path segment, dropping
// the query and fragment. "%E6%9C%88" decodes to three bytes that each become '_', giving
// "3____.png". The space in "cat%201" becomes '_'. A segment of ".." or nothing gives "file".
TEST(FetchedFileNameTest, NamesStayInsideTheFilesFolder) {
  const struct {
    const char* path;
    const char* name;
  } kCases[] = {
      {"/pics/cat%201.jpg", "3_cat_1.jpg"},
      {"/pics/../../etc/passwd", "3_passwd"},
      {"/a/..", "3_file"},
      {"/", "3_file"},
      {"/x/%2e%2e%2fsecret.png?size=2#top", "3__secret.png"},
      {"/%E6%9C%88.png", "3____.png"},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(FetchedFileName(each.path, 3), each.name) << each.path;
  }
  // With the prefix "12_", the 300-character name is cut to 80 bytes after the prefix, keeping its
  // end so the extension survives.
  const std::string long_name = FetchedFileName("/" + std::string(300, 'x') + ".jpeg", 12);
  EXPECT_EQ(long_name.size(), 3u + 80u);
  EXPECT_TRUE(long_name.ends_with("x.jpeg"));
  EXPECT_EQ(FetchedPageStem("www.example.com"), "www.example.com");
  EXPECT_EQ(FetchedPageStem(""), "网页");
}

// The charset is lower-cased and written into a meta line at the front. A page that already
// declares one, an empty charset, or one containing quote or angle characters leaves the page
// untouched.
TEST(WithServerCharsetTest, DeclaresTheServersCharsetOnlyWhenThePageDoesNot) {
  EXPECT_EQ(WithServerCharset("<p>x</p>", "GBK"),
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n<p>x</p>");
  const std::string declared = "<meta charset=\"utf-8\"><p>x</p>";
  EXPECT_EQ(WithServerCharset(declared, "gbk"), declared);
  EXPECT_EQ(WithServerCharset("<p>x</p>", ""), "<p>x</p>");
  EXPECT_EQ(WithServerCharset("<p>x</p>", "x\"><script>"), "<p>x</p>");
}

}  // namespace
}  // namespace mz
