// The anchors of a page: raw hrefs as written (in-book addresses included), their text,
// in GBK pages with or without a declared character set.
#include "documents/page_links.h"

#include <gtest/gtest.h>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

TEST(PageLinksTest, GivesEachAnchorsRawAddressAndText) {
  const std::vector<PageLink> expected = {
      {"回去", "http://ml-第一章##洪水"},
      {"注 释", "HTTP://ZS-洪水/"},
      {"", "other.htm#top"},
  };
  for (const char* head :
       {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", ""}) {
    SCOPED_TRACE(head);
    const std::string page = Gbk(std::string("<html><head>") + head +
                                 "</head><body><p><a href=\"http://ml-第一章##洪水\">回去</a>"
                                 "<A HREF='HTTP://ZS-洪水/'> 注 <b>释</b> </A><a name=x>x</a>"
                                 "<a href=\"other.htm#top\"></a></body></html>");
    EXPECT_EQ(PageLinksOf(page), expected);
  }
}

TEST(PageLinksTest, DamagedOrEmptyPagesGiveWhatCanBeRead) {
  EXPECT_TRUE(PageLinksOf("").empty());
  const std::vector<PageLink> cut = {{"a", "x.htm"}};
  EXPECT_EQ(PageLinksOf("<a href=\"x.htm\">a"), cut);
}

}  // namespace
}  // namespace mz
