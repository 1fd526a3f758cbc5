/*
 * Checks the link list kept beside a document. FormatLinkList writes each (text, target) record as
 * a marker, the text, a three-digit byte length and the target, and ParseLinkList reads the
 * records back by that length. LinkListOf collects the coloured link stretches of a RichText into
 * such a list, and ApplyLinkList gives the matching runs of a document their targets again. The
 * expected strings spell out the exact byte form.
 */
#include "documents/link_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

// Builds a run with default format except for its colour, and an empty link unless one is given;
// the colour constants below decide how the link functions treat a run.
rich::Run Coloured(std::string text, rich::Colour colour, std::string link = {}) {
  rich::Run run{std::move(text), {}, std::move(link), {}};
  run.format.colour = colour;
  return run;
}

constexpr rich::Colour kEntryLink{3, 3, 253};
constexpr rich::Colour kInternetLink{3, 4, 252};
constexpr rich::Colour kAnnotation{2, 3, 253};

TEST(LinkListTest, TargetLengthHasThreeDigits) {
  const struct {
    size_t target_length;
    std::string digits;
  } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}};
  for (const auto& c : cases) {
    // Only the target's length decides the three digits: a target of 7 'x's gives "007".
    const std::string target(c.target_length, 'x');
    const std::string list = FormatLinkList({{"a", target}});
    EXPECT_EQ(list, "??link!!a!@" + c.digits + target + "!!end??");
    const std::vector<LinkRecord> parsed = ParseLinkList(list);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].target, target);
  }
  // A thousand bytes cannot be written in three digits: such a record is left out.
  EXPECT_EQ(FormatLinkList({{"a", std::string(1000, 'x')}}), "");
}

TEST(LinkListTest, ParsingSkipsWhatIsNotAWholeRecord) {
  const std::string good = FormatLinkList({{Gbk("首页"), "http://a/"}, {"b", "c!!end??d"}});
  const struct {
    std::string list;
    size_t records;
  } cases[] = {
      {good, 2},
      {"Haslink" + good, 2},
      {"??link!!x!@0a1y!!end??" + good, 2},  // digits that are not digits
      {"??link!!x!@009abc!!end??", 0},       // the length runs past the end
      {good.substr(0, good.size() - 3), 1},  // the last record cut
      {"??link!!x!@", 0},
  };
  // Only whole records count. A bad or cut record is skipped and parsing goes on, so the good
  // records after a malformed one are still found.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLinkList(c.list).size(), c.records) << c.list;
  }
  // A target may hold the end marker: its length decides where it ends.
  EXPECT_EQ(ParseLinkList(good)[1].target, "c!!end??d");
}

TEST(LinkListTest, ListOfADocumentRecordsEachLinkOnce) {
  rich::RichText text;
  rich::Paragraph& first = text.paragraphs.emplace_back();
  first.runs = {rich::Run{"看", {}, {}, {}}, Coloured("第二", kEntryLink, "{ID}"),
                Coloured("章", kEntryLink, "{ID}")};
  rich::Paragraph& second = text.paragraphs.emplace_back();
  second.runs = {Coloured("第二章", kEntryLink, "{ID}"), Coloured("后一页", kEntryLink, "后一页")};
  // The two adjacent runs with the same target join into one stretch, and the same stretch in the
  // second paragraph is not written again. 后一页 links to its own text and gets no record, and 004
  // is the byte length of {ID}.
  EXPECT_EQ(LinkListOf(text), "??link!!" + Gbk("第二章") + "!@004{ID}!!end??");

  rich::RichText own_targets;
  own_targets.paragraphs.push_back({{}, {Coloured("首页", kEntryLink, "首页")}});
  // A document whose links all point at their own text gives no records, only the word Haslink; a
  // document without links gives the empty string.
  EXPECT_EQ(LinkListOf(own_targets), "Haslink");
  EXPECT_EQ(LinkListOf(rich::RichText{}), "");
}

TEST(LinkListTest, ApplyingGivesColouredStretchesTheirTargets) {
  rich::RichText text;
  rich::Run bold_part = Coloured("二章", kEntryLink);
  bold_part.format.bold = true;
  text.paragraphs.push_back({{},
                             {Coloured("第", kEntryLink), bold_part, rich::Run{"，", {}, {}, {}},
                              Coloured("网站", kInternetLink), Coloured("注", kAnnotation),
                              Coloured("前一页", kEntryLink)}});
  const std::string list =
      FormatLinkList({{Gbk("第二章"), "{ID}"}, {Gbk("网站"), "http://example.com/"}});
  // Stretches are found by colour: the entry-link runs 第 and the bold 二章 join into 第二章 although
  // their formats differ, and that text picks the record.
  ApplyLinkList(list, &text);
  const std::vector<rich::Run>& runs = text.paragraphs[0].runs;
  EXPECT_EQ(runs[0].link, "{ID}");
  EXPECT_EQ(runs[1].link, "{ID}");
  EXPECT_EQ(runs[2].link, "");
  EXPECT_EQ(runs[3].link, "http://example.com/");
  EXPECT_EQ(runs[4].link, "");  // annotations have no target
  EXPECT_EQ(runs[5].link, "前一页");  // no record: its own text
}

}  // namespace
}  // namespace mz
