/*
 * Tests PageText, which turns an HTML page into its visible text as UTF-8. It picks the charset
 * from a meta tag or a byte order mark and falls back to GBK.
 */
#include "search/page_text.h"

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
  // Title, style, script and comment are dropped, runs of blanks shrink to one, and paragraphs,
  // divs and br each end a line.
  EXPECT_EQ(PageText(page), "第一段 有 空格\n第二段\n第三行\n");
}

TEST(PageText, Utf8PagesByMetaCharsetOrByteOrderMark) {
  EXPECT_EQ(PageText("<html><head><meta charset=\"utf-8\"></head><body><p>中文 &amp; "
                     "&#x5B57;</p></body></html>"),
            "中文 & 字\n");
  EXPECT_EQ(PageText("\xEF\xBB\xBF<p>文字</p>"), "文字\n");
}

TEST(PageText, UndeclaredPagesAreGbkAndEmptyPagesGiveNothing) {
  // With no charset declared the bytes are read as GBK; a page with no visible text gives an empty
  // string.
  EXPECT_EQ(PageText("<p>" + Gbk("默认") + "</p>"), "默认\n");
  EXPECT_EQ(PageText(""), "");
  EXPECT_EQ(PageText("<html><body><script>x</script></body></html>"), "");
}

}  // namespace
}  // namespace mz
