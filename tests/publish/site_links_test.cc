/*
 * Tests the site export links. SiteTreeArray turns a flat list of level, caption and target into a
 * nested JavaScript menu array. BookLinks rewrites ml- links in a GBK page into paths relative to
 * the page's own folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbk.h"
#include "publish/book_links.h"
#include "publish/site_tree_array.h"

namespace mz {
namespace {

TEST(SiteTreeArray, NestsChildrenAndClosesEveryLevel) {
  // A child list opens inside its parent's entry without closing it, and the parent closes once
  // the level returns.
  EXPECT_EQ(SiteTreeArray({{0, "A", "a"}, {1, "B", "b"}, {1, "C", "c"}, {0, "D", "d"}}),
            "var menu =[\r\n[null,'A','a',null,\r\n[null,'B','b',null],\r\n[null,'C','c',null],"
            "\r\n],\r\n[null,'D','d',null],];");
  // Ending two levels down closes both.
  EXPECT_EQ(SiteTreeArray({{0, "A", "a"}, {1, "B", "b"}, {2, "C", "c"}}),
            "var menu =[\r\n[null,'A','a',null,\r\n[null,'B','b',null,\r\n[null,'C','c',null]"
            "\r\n]\r\n],\r\n];");
  EXPECT_EQ(SiteTreeArray({}), "var menu =[\r\n];");
}

class BookLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* captions[] = {"封面", "第一章", "第二章"};
    for (size_t i = 0; i < 3; ++i) {
      records_[i].set_entry_id("{AAAAAAAA-0000-0000-0000-00000000000" + std::to_string(i) + "}");
      PublishedEntry entry;
      entry.index = i;
      entry.caption = captions[i];
      entry.record = &records_[i];
      entries_.push_back(entry);
    }
  }
  std::string Rewritten(std::string_view href_utf8, size_t position, std::string_view folder) {
    // Entry 0 is written to b/0.htm and entry 1 to b/1/1.htm; entry 2 has no file, so links to it
    // fall back to b/mzblank.htm.
    const BookLinks links(entries_, {"b/0.htm", "b/1/1.htm", ""}, "b/mzblank.htm", "");
    // Rewrite works on GBK bytes, so the link goes in as GBK and the result comes back as UTF-8
    // for comparison.
    const std::string page = "<a href=\"" + gbk::FromUtf8Lossy(href_utf8) + "\">x</a>";
    return gbk::ToUtf8Lossy(links.Rewrite(page, position, folder));
  }

  EntryRecord records_[3];
  std::vector<PublishedEntry> entries_;
};

TEST_F(BookLinksTest, ResolvesIdsWordsAndCaptionsRelativeToThePage) {
  const struct {
    std::string href;
    size_t position;
    std::string folder;
    std::string written;
  } cases[] = {
      {"http://ml-{aaaaaaaa-0000-0000-0000-000000000001}", 0, "b", "1/1.htm"},
      {"HTTP://ML-%7BAAAAAAAA-0000-0000-0000-000000000000%7D", 1, "b/1", "../0.htm"},
      {"http://ml-下一页", 0, "b", "1/1.htm"},
      {"http://ml-下一页", 2, "b", ""},  // past the last entry: empty
      {"http://ml-上一页", 0, "b", ""},
      {"http://ml-第二章", 0, "b", "mzblank.htm"},  // no file: the blank page
      {"http://ml-首页", 2, "b/1", "../0.htm"},
      {"http://ml-顶部", 1, "b", "#top"},
      {"http://ml-没有这个", 0, "b", "没有这个"},  // unresolved: the target alone
      {"https://example.org/", 0, "b", "https://example.org/"},
  };
  // Ids match in any letter case and with percent-encoded braces. The next, previous and first
  // page words go by the position given. From folder b/1, the file b/0.htm is reached as ../0.htm.
  for (const auto& c : cases) {
    EXPECT_EQ(Rewritten(c.href, c.position, c.folder), "<a href=\"" + c.written + "\">x</a>")
        << c.href;
  }
}

}  // namespace
}  // namespace mz
