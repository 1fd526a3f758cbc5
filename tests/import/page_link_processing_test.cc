// Link processing of imported pages: referenced files are copied beside the page under
// new names, the page keeps every byte but the values rewritten, and files outside the
// page's folder and the imported folder stay out.
#include "import/page_link_processing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/gbk.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Gbk(std::string_view utf8) {
  // Test text is written as UTF-8 and converted. value() assumes the conversion succeeds.
  return gbk::FromUtf8(utf8).value();
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again. For example, "a" to "ab" in "aa" gives "abab".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The attribute text the processor inserts after the value of each picture reference. It is not
// inserted after backgrounds, links or movies.
constexpr std::string_view kZoom = " onmousewheel=\"return bbimg(this)\" onload=resizepic(this) ";

class PageLinkProcessingTest : public ::testing::Test {
 protected:
  PageLinkProcessingTest() {
    // The page lives in site/pages, next to a shared folder inside the site and a private folder
    // outside the site.
    for (const fs::path& folder : {scratch_, site_ / "pages/pic", site_ / "pages/index.files",
                                   site_ / "shared", temp_.path() / "private"}) {
      fs::create_directories(folder);
    }
    WriteFileBytes(site_ / "pages/pic/" / "照片.jpg", "photo");
    WriteFileBytes(site_ / "pages/pic/b.jpg", "back");
    WriteFileBytes(site_ / "pages/m.swf", "movie");
    WriteFileBytes(site_ / "pages/other.htm", "<p>other</p>");
    WriteFileBytes(site_ / "pages/index.files/own.jpg", "own");
    WriteFileBytes(site_ / "shared/logo.png", "logo");
    WriteFileBytes(temp_.path() / "private/secret.jpg", "secret");
  }

  TempDir temp_;
  const fs::path site_ = temp_.path() / "site";
  const fs::path scratch_ = temp_.path() / "scratch";
};

TEST_F(PageLinkProcessingTest, CopiesReferencedFilesAndRewritesOnlyTheirValues) {
  const std::string secret = (temp_.path() / "private/secret.jpg").string();
  // A GBK page that refers to the same files in several ways: quoted and unquoted, in CSS url(),
  // percent-encoded with a query, with a fragment, by absolute path, by file URL, and by a
  // relative path that climbs out of the site.
  const std::string page = Gbk(
      "<html><head><meta charset=\"gbk\"><title>首页</title>\n"
      "<style>body { background: url( pic/b.jpg ) }</style></head>\n"
      "<body background=pic/b.jpg>\r\n<p>正文 &amp; 图片</p>\n"
      "<IMG SRC=\"pic/照片.jpg\" alt='照片'><img src='../shared/logo.png'>\n"
      "<img src=\"pic/%E7%85%A7%E7%89%87.jpg?v=2\">\n"
      "<a href=\"other.htm#s2\">下一页</a> <a href=\"http:ml-12\">条目</a>\n"
      "<a href=\"https://example.org/a.htm\">网</a> <a href=\"#top\">顶</a>\n"
      "<img src=\"index.files/own.jpg\"><img src=\"missing.jpg\">\n"
      "<object><param name=\"movie\" value=\"m.swf\"></object>\n"
      "<img src=\"" + secret + "\"><img src=\"file://" + secret + "\">\n"
      "<img src=\"../../private/secret.jpg\"></body></html>\n");
  WriteFileBytes(site_ / "pages/index.htm", page);

  const fs::path target = scratch_ / "index.htm";
  Result<ProcessedPage> processed = ProcessPageLinks(site_ / "pages/index.htm", target, site_);
  ASSERT_TRUE(processed.ok()) << processed.status().message();

  std::string expected = page;
  // Copies get "mz" and a running number in order of first reference: b.jpg from the style is 1,
  // the photo is 2, the logo 3, other.htm 4 and m.swf 5. The percent-encoded reference finds the
  // photo again and reuses mz2, dropping "?v=2". "#s2" is kept, and the unquoted background value
  // gains quotes.
  expected = Replaced(expected, "url( pic/b.jpg )", "url( index.files/bmz1.jpg )");
  expected = Replaced(expected, "background=pic/b.jpg", "background=\"index.files/bmz1.jpg\"");
  expected = Replaced(expected, Gbk("\"pic/照片.jpg\""),
                      Gbk("\"index.files/照片mz2.jpg\"") + std::string(kZoom));
  expected = Replaced(expected, "'../shared/logo.png'",
                      "'index.files/logomz3.png'" + std::string(kZoom));
  expected = Replaced(expected, "\"pic/%E7%85%A7%E7%89%87.jpg?v=2\"",
                      Gbk("\"index.files/照片mz2.jpg\"") + std::string(kZoom));
  expected = Replaced(expected, "\"other.htm#s2\"", "\"index.files/othermz4.htm#s2\"");
  expected = Replaced(expected, "\"m.swf\"", "\"index.files/mmz5.swf\"");
  // Web addresses, "#top", "missing.jpg" and the page's own index.files reference are left as they
  // were. The zoom script is added after a CRLF at the very end.
  expected += "\r\n" + std::string(kPictureZoomScript);
  EXPECT_EQ(ReadFileBytes(target), expected);

  const fs::path files = scratch_ / "index.files";
  EXPECT_EQ(ReadFileBytes(files / "bmz1.jpg"), "back");
  EXPECT_EQ(ReadFileBytes(files / "照片mz2.jpg"), "photo");
  EXPECT_EQ(ReadFileBytes(files / "logomz3.png"), "logo");
  // own.jpg keeps its name. copied_files is 5, so it counts only the renamed copies.
  EXPECT_EQ(ReadFileBytes(files / "own.jpg"), "own");  // the page's own folder, copied whole
  EXPECT_EQ(ReadFileBytes(files / "mzimagelist.txt"), "logomz3.png\r\n照片mz2.jpg\r\n");
  // Background pictures get their own list, even though both kinds of picture are .jpg files.
  EXPECT_EQ(ReadFileBytes(files / "mzbackimglist.txt"), "bmz1.jpg\r\n");
  EXPECT_EQ(ReadFileBytes(files / "mzmovielist.txt"), "mmz5.swf\r\n");
  EXPECT_EQ(ReadFileBytes(files / "mzlinklist.txt"), "othermz4.htm\r\n");
  EXPECT_EQ(processed->copied_files, 5u);
  EXPECT_TRUE(processed->pictures_marked);

  // The private file is named three ways and copied by none of them.
  ASSERT_EQ(processed->refused.size(), 3u);
  for (const RefusedReference& refused : processed->refused) {
    EXPECT_EQ(refused.target, fs::canonical(secret));
  }
  for (const auto& entry : fs::directory_iterator(files)) {
    EXPECT_NE(ReadFileBytes(entry.path()), "secret") << entry.path();
  }
}

// Without an imported folder, only the page's folder tree counts: the shared logo is refused by
// its value, and numbering starts again at mz1. The copies folder is named after the target,
// "u.files". A UTF-8 page gets its new values in UTF-8.
TEST_F(PageLinkProcessingTest, AUtf8PageGetsUtf8ValuesAndASinglePageStaysInItsFolder) {
  const std::string page =
      "<html><head><meta charset=\"utf-8\"></head><body>"
      "<img src=\"pic/照片.jpg\"><img src=\"../shared/logo.png\">"
      "<script>function CheckComment(){}</script></body></html>";
  WriteFileBytes(site_ / "pages/u.htm", page);
  const fs::path target = scratch_ / "u.htm";
  // No imported folder: only the page's own folder tree may be copied from.
  Result<ProcessedPage> processed = ProcessPageLinks(site_ / "pages/u.htm", target, {});
  ASSERT_TRUE(processed.ok());
  const std::string expected =
      Replaced(page, "\"pic/照片.jpg\"", "\"u.files/照片mz1.jpg\"" + std::string(kZoom));
  // The page already has the script: it is not added twice.
  EXPECT_EQ(ReadFileBytes(target), expected);
  ASSERT_EQ(processed->refused.size(), 1u);
  EXPECT_EQ(processed->refused[0].value, "../shared/logo.png");
}

// A source page that does not exist is an error, and the target is never created.
TEST_F(PageLinkProcessingTest, AMissingSourceFailsAndWritesNothing) {
  Result<ProcessedPage> processed =
      ProcessPageLinks(site_ / "pages/none.htm", scratch_ / "none.htm", site_);
  EXPECT_FALSE(processed.ok());
  EXPECT_FALSE(fs::exists(scratch_ / "none.htm"));
}

}  // namespace
}  // namespace mz
