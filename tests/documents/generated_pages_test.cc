// The generated pages as golden texts, and the merge with the page template.
#include "documents/generated_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/gbk.h"
#include "support/gbk_text.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The head lines that every page from BlankPage and FlashPage begins with; the picture page
// repeats them without the leading html line.
const std::string kPrefix =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "<meta name=\"GENERATOR\" content=\"mzbook 8.9.6\">\r\n"
    "<meta name=\"ProgId\" content=\"mzbook.Page\">\r\n";

TEST(GeneratedPagesTest, TheBlankPageBuilderWritesThePrefixTitleAndBody) {
  EXPECT_EQ(PageHeadPrefix(), kPrefix);
  // With no parts set, the title falls back to mzbook and the body stays empty.
  EXPECT_EQ(BlankPage({}), kPrefix +
                               "<title>mzbook</title>\r\n</head>\r\n<body>\r\n"
                               "</body>\r\n</html>\r\n");
  BlankPageParts parts;
  // The picture path goes into src in GBK, like the title, as a centred full-size img paragraph
  // before the body; the trailer follows the closing html tag.
  parts.picture = fs::path("/w/图.jpg");
  parts.title = Gbk("书名");
  parts.body = "<p>text</p>";
  parts.trailer = "<!-- end -->";
  EXPECT_EQ(BlankPage(parts), kPrefix + "<title>" + Gbk("书名") +
                                  "</title>\r\n</head>\r\n<body>\r\n"
                                  "<p align=\"center\"><img border=\"0\" src=\"/w/" +
                                  Gbk("图") +
                                  ".jpg\" width=\"100%\" height=\"100%\"></p>\r\n"
                                  "<p>text</p>\r\n</body>\r\n</html>\r\n<!-- end -->\r\n");
}

TEST(GeneratedPagesTest, BookTextsAreEscapedWhereverTheyGo) {
  BlankPageParts parts;
  parts.title = Gbk("第<b>&章\"'");
  const std::string page = BlankPage(parts);
  // The title's markup characters and both kinds of quote come out as entities, and no raw <b>
  // survives anywhere in the page.
  EXPECT_NE(page.find("<title>" + Gbk("第") + "&lt;b&gt;&amp;" + Gbk("章") + "&quot;&#39;</title>"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // A path that closes the src attribute and opens a tag: each builder, and DjvuPage, must turn
  // its first characters into a&quot;&gt;&lt; and never let a\">< through.
  const fs::path hostile("/w/a\"><script>x</script>.jpg");
  for (const std::string& built :
       {PicturePage(hostile), FlashPage(hostile), FlashPlayerPage(hostile), DjvuPage("a\"><b>")}) {
    EXPECT_NE(built.find("a&quot;&gt;&lt;"), std::string::npos) << built;
    EXPECT_EQ(built.find("a\"><"), std::string::npos);
  }
  // A trail byte of a double-byte character is never taken for markup.
  EXPECT_EQ(EscapeHtml(Gbk("乗>")), Gbk("乗") + "&gt;");
}

TEST(GeneratedPagesTest, ThePicturePageNarrowsWidePicturesAndZoomsByTheWheel) {
  // The page has no opening html tag. Its script caps the picture's width at 570 pixels on load
  // and changes its zoom by wheelDelta / 12 percent, never setting a zoom of 0 or below.
  EXPECT_EQ(PicturePage("/w/p.jpg"),
            "<head>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
            "<meta name=\"GENERATOR\" content=\"mzbook 8.9.6\">\r\n"
            "<meta name=\"ProgId\" content=\"mzbook.Page\">\r\n"
            "<title>mzwspicture</title>\r\n"
            "</head>\r\n"
            "<body topmargin=\"0\" leftmargin=\"0\">\r\n"
            "<script>function resizepic(thispic){if(thispic.width>570) thispic.width=570;}"
            "function bbimg(o){  var zoom=parseInt(o.style.zoom, 10)||100;  "
            "zoom+=event.wheelDelta/12;  if (zoom>0) o.style.zoom=zoom+'%';  return false;}"
            "function CheckComment(){ \tfcm.submit(); \tfcm.s.disabled=true; } </script>\r\n"
            "<table border=\"0\" width=\"100%\" height=\"100%\">\r\n"
            "<tr>\r\n"
            "<td>\r\n"
            "<p align=\"center\"><img border=\"0\" onmousewheel=\"return bbimg(this)\" "
            "onload=resizepic(this)  src=\"/w/p.jpg\"></p>\r\n"
            "</td>\r\n"
            "</tr>\r\n"
            "</table>\r\n"
            "</body>\r\n"
            "</html>\r\n");
}

TEST(GeneratedPagesTest, TheFlashPagesEmbedTheMovieAndMoveOnWhenItStops) {
  EXPECT_EQ(FlashPage("/w/m.swf"),
            kPrefix +
                "<title>mzbook</title>\r\n</head>\r\n<body>\r\n"
                "<embed style=\"left: 0;width: 100%;position: absolute; top: 0;height: 100%\" "
                "src=\"/w/m.swf\" type=\"application/x-shockwave-flash\" quality=\"high\" "
                "wmode=\"transparent\">\r\n</body>\r\n</html>\r\n");
  const std::string player = FlashPlayerPage("/w/m.swf");
  // The player page has its own shorter head: only the content-type line, without the GENERATOR
  // and ProgId lines of kPrefix.
  EXPECT_TRUE(player.starts_with(
      "<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "<title>mzbook</title>\r\n</head>\r\n"));
  // Every 1000 ms checkmovie looks at the frame. rnum grows while the frame stays the same and
  // goes back to 1 when it changes; at the last frame, or once rnum reaches 3, the page moves on
  // to mzswfnext.htm.
  for (std::string_view part :
       {"id=\"movie\"", "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000", "#version=7,0,0,0",
        "<param name=\"movie\" value=\"/w/m.swf\">", "<param name=\"bgcolor\" value=\"#ffcc33\">",
        "name=\"demo\"", "var currentnum=1;", "var rnum=1;",
        "if(frame==m.TotalFrames()-1||rnum>=3){window.location=\"mzswfnext.htm\";return;}",
        "if(frame==currentnum){rnum++;}else{rnum=1;}", "setInterval(checkmovie,1000);"}) {
    EXPECT_NE(player.find(part), std::string::npos) << part;
  }
}

TEST(GeneratedPagesTest, TheDjvuPageHoldsTheViewerObject) {
  // Unlike the other pages this one uses upper-case markup and its own head, and the file name
  // goes unchanged into the SRC parameter.
  EXPECT_EQ(DjvuPage("book.djvu"),
            "<HTML lang=en xml:lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
            "<HEAD>\r\n"
            "<TITLE></TITLE>\r\n"
            "<META http-equiv=content-type content=\"text/html; charset=GB2312\">\r\n"
            "<BODY topmargin=\"0\" leftmargin=\"0\" onselectstart=\"return false;\" "
            "oncontextmenu=\"return false;\" scroll=\"no\">\r\n"
            "<DIV id=ipbwrapper>\r\n"
            "<OBJECT CLASSID=\"CLSID:0E8D0700-75DF-11D3-8B4A-0008C7450C4A\" WIDTH=\"100%\" "
            "HEIGHT=\"100%\">\r\n"
            "<PARAM NAME=\"SRC\" VALUE=\"book.djvu\">\r\n"
            "<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate\">\r\n"
            "<PARAM NAME=\"menu\" VALUE=\"no\"></OBJECT></DIV></BODY></HTML>\r\n");
}

TEST(GeneratedPagesTest, PagesGoIntoTheWorkingFolderUnderCountedNames) {
  TempDir folder;
  PageCounter counter;
  // Both writers share one counter, so picture and flash pages are numbered in one series from 1:
  // findhtmtmp1.htm, then findhtmtmp2.htm.
  auto first = WritePicturePage(folder.path(), counter, "/w/p.jpg");
  auto second = WriteFlashPage(folder.path(), counter, "/w/m.swf");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, folder / "findhtmtmp1.htm");
  EXPECT_EQ(*second, folder / "findhtmtmp2.htm");
  EXPECT_EQ(ReadFileBytes(*first), PicturePage("/w/p.jpg"));
  // The player page is not counted: it sits beside the movie, under the movie's full name plus
  // .htm.
  auto player = WriteFlashPlayerPage(folder / "m.swf");
  ASSERT_TRUE(player.ok());
  EXPECT_EQ(*player, folder / "m.swf.htm");
}

TEST(GeneratedPagesTest, DeclaredEncodings) {
  struct Case {
    const char* page;
    PageEncoding encoding;
  } cases[] = {
      {"<meta content=\"text/html; charset=gb2312\">", PageEncoding::kGbk},
      {"<META CHARSET=\"UTF-8\">", PageEncoding::kUtf8},
      {"<meta http-equiv=Content-Type content=text/html;charset=utf-8>", PageEncoding::kUtf8},
      {"\xEF\xBB\xBF<html>", PageEncoding::kUtf8},
      {"<html><body>no head</body></html>", PageEncoding::kGbk},
  };
  // The charset is matched in any letter case, quoted or not, and a leading UTF-8 byte order mark
  // also means UTF-8; a page that declares nothing counts as GBK.
  for (const Case& c : cases) {
    EXPECT_EQ(DeclaredPageEncoding(c.page), c.encoding) << c.page;
  }
}

// Every test writes its page as entry.htm and the template as htmlmodel.htm in one working folder.
// It uses an entry name full of markup, to see that the name is escaped.
class PageTemplateTest : public ::testing::Test {
 protected:
  fs::path Page(std::string_view text) {
    const fs::path page = folder_ / "entry.htm";
    WriteFileBytes(page, text);
    return page;
  }
  void Template(std::string_view text) { WriteFileBytes(folder_ / "htmlmodel.htm", text); }
  TemplateRequest Request(const fs::path& page) {
    TemplateRequest request;
    request.working_folder = folder_.path();
    request.page = page;
    request.entry_name = Gbk("第<b>&章");
    return request;
  }

  TempDir folder_;
};

TEST_F(PageTemplateTest, APageWithoutATemplateOrWithABlankOneStaysAsItIs) {
  const fs::path page = Page("<body>x</body>");
  auto shown = ApplyPageTemplate(Request(page));
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(*shown, page);
  // A template of only spaces, tabs and line breaks counts as none: the page is returned and its
  // bytes stay unchanged.
  Template(" \r\n\t");
  shown = ApplyPageTemplate(Request(page));
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(*shown, page);
  EXPECT_EQ(ReadFileBytes(page), "<body>x</body>");
}

// The marker is replaced by the page body without its BODY tag and attributes, and [文档标题] by the
// entry name with its markup escaped.
TEST_F(PageTemplateTest, TheMarkerTakesTheBodyAndThePlaceholderTheEscapedName) {
  const std::string gbk_template = "<html><head><title>" + Gbk("[文档标题]") +
                                   "</title></head><table><tr><td><p class=\"t\">" +
                                   Gbk("网页模板正文内容") + "</td></tr></table></html>";
  struct Case {
    std::string template_text;
    std::optional<std::string> plain_text;
    std::string expected;
  } cases[] = {
      // The body of the page.
      {gbk_template, std::nullopt,
       "<html><head><title>" + Gbk("第") + "&lt;b&gt;&amp;" + Gbk("章") +
           "</title></head><table><tr><td><p class=\"t\"><b>bold</b></td></tr></table></html>"},
      // Plain text in the paragraph tag that stands last before the marker, escaped.
      {gbk_template, std::string("a<1>\r\nb"),
       "<html><head><title>" + Gbk("第") + "&lt;b&gt;&amp;" + Gbk("章") +
           "</title></head><table><tr><td><p class=\"t\"><p class=\"t\">a&lt;1&gt;</p>"
           "<p class=\"t\">b</p></td></tr></table></html>"},
      // A table cell after the last paragraph: plain "<p>"; the ASCII marker.
      {"<p>x</p><td>mzebookhtm</td>", std::string("t"), "<p>x</p><td><p>t</p></td>"},
  };
  for (const Case& c : cases) {
    Template(c.template_text);
    const fs::path page = Page("<HTML><BODY bgcolor=red><b>bold</b></BODY></HTML>");
    TemplateRequest request = Request(page);
    request.plain_text = c.plain_text;
    auto shown = ApplyPageTemplate(request);
    ASSERT_TRUE(shown.ok()) << shown.status().message();
    // The merged result overwrites the page file itself, so the returned path is the page's own.
    EXPECT_EQ(*shown, page);
    EXPECT_EQ(ReadFileBytes(page), c.expected);
  }
}

TEST_F(PageTemplateTest, AUtf8TemplateGetsItsInsertedTextsInUtf8) {
  // The template declares utf-8, so the escaped name and the page's GBK body are both inserted as
  // UTF-8 bytes.
  Template("<meta charset=\"utf-8\"><h1>[文档标题]</h1><div>网页模板正文内容</div>");
  const fs::path page = Page("<meta charset=gbk><body>" + Gbk("正文") + "</body>");
  auto shown = ApplyPageTemplate(Request(page));
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(ReadFileBytes(*shown),
            "<meta charset=\"utf-8\"><h1>第&lt;b&gt;&amp;章</h1><div>正文</div>");
}

TEST_F(PageTemplateTest, AFramedTemplateShowsTheFramesetWithThePageInItsMainFrame) {
  // The frameset is written to htmlmodel1.htm. The main frame's file is copied into
  // htmlmodel.files under the page's file name, with the body at its marker, and the frameset
  // points at that copy.
  fs::create_directories(folder_ / "htmlmodel.files");
  Template(
      "<frameset><frame name=\"left\" src=\"htmlmodel.files/menu.htm\">"
      "<frame name=\"main\" src=\"htmlmodel.files/main.htm\"></frameset>");
  WriteFileBytes(folder_ / "htmlmodel.files" / "main.htm", "<div>mzebookhtm</div>");
  const fs::path page = Page("<body>text</body>");
  TemplateRequest request = Request(page);
  request.main_frame = "htmlmodel.files/main.htm";
  auto shown = ApplyPageTemplate(request);
  ASSERT_TRUE(shown.ok()) << shown.status().message();
  EXPECT_EQ(*shown, folder_ / "htmlmodel1.htm");
  EXPECT_EQ(ReadFileBytes(*shown),
            "<frameset><frame name=\"left\" src=\"htmlmodel.files/menu.htm\">"
            "<frame name=\"main\" src=\"htmlmodel.files/entry.htm\"></frameset>");
  EXPECT_EQ(ReadFileBytes(folder_ / "htmlmodel.files" / "entry.htm"), "<div>text</div>");
  // The original page is removed, and main.htm keeps its marker untouched.
  EXPECT_FALSE(fs::exists(page));
  EXPECT_EQ(ReadFileBytes(folder_ / "htmlmodel.files" / "main.htm"), "<div>mzebookhtm</div>");
}

}  // namespace
}  // namespace mz
