/*
 * Checks PageText, which turns an HTML page into UTF-8 text. The charset comes from the page's
 * declaration or byte-order mark, with GBK when neither is given, and only the body's visible text
 * stays, ending in a newline.
 */
#include "documents/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

TEST(PageText, VisibleTextOfAGbkPageByItsDeclaredCharset) {
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>" +
      Gbk("标题") +
      "</title><style>p{color:red}</style></head>"
      "<body><p>" +
      Gbk("第一段  有   空格") + "</p><script>var x='" + Gbk("脚本") +
      "';</script>"
      "<div>" +
      Gbk("第二段") + "<br>" + Gbk("第三行") + "</div><!-- " + Gbk("注释") + " --></body></html>";
  // Runs of spaces fold to one, the title, style, script and comment vanish, and <p>, <div> and
  // <br> each end a line; the result is UTF-8 although the page is GBK.
  EXPECT_EQ(PageText(page), "第一段 有 空格\n第二段\n第三行\n");
}

TEST(PageText, Utf8PagesByMetaCharsetOrByteOrderMark) {
  EXPECT_EQ(PageText("<html><head><meta charset=\"utf-8\"></head><body><p>中文 &amp; "
                     "&#x5B57;</p></body></html>"),
            "中文 & 字\n");
  EXPECT_EQ(PageText("\xEF\xBB\xBF<p>文字</p>"), "文字\n");
}

TEST(PageText, UndeclaredPagesAreGbkAndEmptyPagesGiveNothing) {
  EXPECT_EQ(PageText("<p>" + Gbk("默认") + "</p>"), "默认\n");
  EXPECT_EQ(PageText(""), "");
  // A page with nothing visible gives no newline at all, not a lone one.
  EXPECT_EQ(PageText("<html><body><script>x</script></body></html>"), "");
}

// The text of a page is its body's text: what `mzs text`, conversions, the text export
// and the full-text index all read.
TEST(PageText, IsTheBodysTextWithoutTheTitle) {
  struct Case {
    const char* name;
    std::string page;
    std::string text;
  } cases[] = {
      {"title", "<html><head><title>T</title></head><body><p>body</p></body></html>", "body\n"},
      {"title without head", "<title>T</title><p>body</p>", "body\n"},
      {"entities", "a&nbsp;&lt;b&gt; &amp; &#20013;&#x6587;", "a <b> & 中文\n"},
      {"blanks and breaks", "  a \r\n  b<br><br>c<div>d</div>", "a b\nc\nd\n"},
      {"comments, scripts, styles", "<style>p{x}</style><script>var a='<p>';</script><!-- c -->t",
       "t\n"},
      {"unclosed tag", "a<p", "a\n"},
      {"declared charset beats the default",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><p>中文</p>",
       "中文\n"},
      {"UTF-16 by its byte-order mark", std::string("\xFF\xFE<\0p\0>\0x\0", 10), "x\n"},
  };
  // The UTF-16 page is built with an explicit length of 10, since its zero bytes would end a C
  // string; the mark sets the charset and does not appear in the text.
  for (const Case& c : cases) {
    EXPECT_EQ(PageText(c.page), c.text) << c.name;
  }
}

}  // namespace
}  // namespace mz
