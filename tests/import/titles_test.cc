// Entry titles from file names and pages. Texts are GBK; "\xD6\xD0\xCE\xC4" is 中文.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "import/store_document.h"

namespace mz {
namespace {

// kChinese is two double-byte GBK characters, four bytes in all. It is a whole-character unit for
// the length cuts, and it is the GBK text that the file-name and page tests expect UTF-8 input to
// turn into.
const std::string kChinese = "\xD6\xD0\xCE\xC4";  // 中文
// Every row whose title trims or cuts down to nothing expects this value, so the normaliser never
// returns an empty title.
const std::string kUntitled(kUntitledEntryName);

struct TitleCase {
  std::string raw;
  std::string expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to show a failing parameter.
// Printing raw alone through PrintToString shows its non-ASCII bytes escaped and leaves out the
// expected text.
void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.raw);
}

class NormaliseEntryTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Every table row runs through this one assertion. Outer blanks are trimmed. A run of four blanks
// ends the title and three do not. ';', '?', '!', a line break and their full-width GBK forms all
// end it too.
TEST_P(NormaliseEntryTitleTest, CutsAtTheFirstStop) {
  EXPECT_EQ(NormaliseEntryTitle(GetParam().raw), GetParam().expected);
}

// In the straddle row, reading the bytes in pairs gives B0A3 and then BBA1. The A3 BB that would
// be a full-width semicolon therefore never starts on a character boundary, so the normaliser has
// to step through whole characters. In the last row, D6 is a lead byte with no trail byte.
INSTANTIATE_TEST_SUITE_P(
    Table, NormaliseEntryTitleTest,
    ::testing::Values(TitleCase{"  Chapter 1  ", "Chapter 1"},
                      TitleCase{"Intro    to the book", "Intro"},  // four blanks end the title
                      TitleCase{"Intro   three blanks", "Intro   three blanks"},
                      TitleCase{"What; next", "What"}, TitleCase{"Why? Because", "Why"},
                      TitleCase{"Stop! Now", "Stop"}, TitleCase{"one\r\ntwo", "one"},
                      // 第一章 总论。以下: the full-width stop ends the title.
                      TitleCase{"\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xC2\xDB\xA1\xA3\xD2\xD4\xCF\xC2",
                                "\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xC2\xDB"},
                      TitleCase{kChinese + "\xA3\xBB"
                                           "x",
                                kChinese},  // ；
                      TitleCase{kChinese + "\xA3\xA1"
                                           "x",
                                kChinese},  // ！
                      TitleCase{kChinese + "\xA3\xBF"
                                           "x",
                                kChinese},  // ？
                      // Bytes A3 BB straddle two characters here: no stop.
                      TitleCase{"\xB0\xA3\xBB\xA1", "\xB0\xA3\xBB\xA1"},
                      TitleCase{"   ", kUntitled}, TitleCase{";", kUntitled},
                      TitleCase{"", kUntitled},
                      TitleCase{"ab\xD6", "ab"}));  // a trailing half character is dropped

// The cap counts bytes. 300 'a' come back as 250. With 249 'a' in front, the first Chinese
// character would take bytes 250 and 251, one past the cap, so it is dropped whole and 249 bytes
// remain.
TEST(NormaliseEntryTitleTest, KeepsAtMost250BytesOfWholeCharacters) {
  EXPECT_EQ(NormaliseEntryTitle(std::string(300, 'a')), std::string(250, 'a'));
  // A double-byte character over the 250-byte mark is dropped whole.
  const std::string text = std::string(249, 'a') + kChinese;
  EXPECT_EQ(NormaliseEntryTitle(text), std::string(249, 'a'));
}

// The extension is the part after the last dot, matched without regard to letter case. The name is
// cut where that extension first appears. "a.txt.TXT" has the extension TXT and matches at ".txt",
// which leaves "a". "Report.Final.PDF" has no earlier ".pdf", so only the last part goes. Blanks
// around the result are trimmed, and a UTF-8 name comes back as GBK.
TEST(FileNameTitleTest, CutsBeforeTheFirstOccurrenceOfTheExtension) {
  EXPECT_EQ(FileNameTitle("/x/Report.Final.PDF"), "Report.Final");
  EXPECT_EQ(FileNameTitle("/x/a.txt.TXT"), "a");
  EXPECT_EQ(FileNameTitle("/x/README"), "README");
  EXPECT_EQ(FileNameTitle("/x/ spaced name .doc"), "spaced name");
  EXPECT_EQ(FileNameTitle("/x/\xE4\xB8\xAD\xE6\x96\x87.doc"), kChinese);  // UTF-8 on disk
}

// The four-byte emoji becomes a single '?'. Because '?' is also a stop, the entry title built from
// the file name keeps only what comes before it.
TEST(FileNameTitleTest, CharactersGbkLacksBecomeQuestionMarks) {
  // x😀y.doc: the emoji has no GBK form.
  EXPECT_EQ(FileNameTitle("/x/x\xF0\x9F\x98\x80y.doc"), "x?y");
  // The normaliser then ends the entry title at the '?'.
  EXPECT_EQ(EntryTitleFromFileName("/x/x\xF0\x9F\x98\x80y.doc"), "x");
  EXPECT_EQ(EntryTitleFromFileName("/x/Lesson 1; notes.rtf"), "Lesson 1");
}

// The label names the row in failure output, because the page text is mostly non-ASCII bytes.
struct PageCase {
  std::string label;
  std::string page;
  std::string expected;
};

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.label;
}

class PageTitleTest : public ::testing::TestWithParam<PageCase> {};

// A byte-order mark or a declared utf-8 charset makes the title convert from UTF-8 to GBK. Big5 is
// converted as well. A page declaring gb2312, or no charset, is taken as GBK already. An unknown
// charset leaves the bytes as they are. The first row shows that the line break inside a title is
// dropped without leaving a blank.
TEST_P(PageTitleTest, TakesTheTextBetweenTheTitleTags) {
  EXPECT_EQ(PageTitle(GetParam().page), GetParam().expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageTitleTest,
    ::testing::Values(
        PageCase{"gbk, no charset", "<html><head><TITLE> " + kChinese + "\r\nPage </TITLE></head>",
                 kChinese + "Page"},
        PageCase{"gb2312 declared",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                 "<title>" +
                     kChinese + "</title>",
                 kChinese},
        PageCase{"utf-8 declared in a meta tag",
                 "<meta charset=\"UTF-8\"><title>\xE4\xB8\xAD\xE6\x96\x87 A</title>",
                 kChinese + " A"},
        PageCase{"utf-8 in the content type",
                 "<meta content=\"text/html; charset=utf-8\"><title>\xE4\xB8\xAD</title>",
                 "\xD6\xD0"},
        PageCase{"utf-8 byte-order mark", "\xEF\xBB\xBF<title>\xE6\x96\x87</title>", "\xCE\xC4"},
        PageCase{"utf-8 with a character GBK lacks",
                 "<meta charset=utf-8><title>a\xF0\x9F\x98\x80</title>", "a?"},
        PageCase{"big5 declared", "<meta charset=big5><title>\xA4\xA4</title>", "\xD6\xD0"},
        PageCase{"unknown charset: bytes kept",
                 "<meta charset=x-no-such-set><title>" + kChinese + "</title>", kChinese},
        PageCase{"letter case of the title kept", "<Title>My Page</Title>", "My Page"},
        PageCase{"trailing half character", "<title>ab\xD6</title>", "ab"},
        PageCase{"first title only", "<title>one</title><title>two</title>", "one"},
        PageCase{"no title", "<html><body>text</body></html>", ""},
        PageCase{"unclosed title", "<title>never ends", ""}),
    [](const ::testing::TestParamInfo<PageCase>& case_info) {
      // Test names are built from the row index, since the labels hold blanks and punctuation that
      // gtest names cannot contain.
      return std::to_string(case_info.index);
    });

// The tag and attribute names match without regard to letter case.
TEST(IsRefreshPageTest, SmallPagesThatAskForARefresh) {
  const std::string refresh = "<META HTTP-EQUIV=\"Refresh\" content=\"0; url=b.htm\">";
  EXPECT_TRUE(IsRefreshPage(refresh));
  EXPECT_FALSE(IsRefreshPage("<meta http-equiv=\"content-type\">"));
  // padded is exactly kRefreshPageLimit bytes long and is refused, while one byte fewer is
  // accepted, so the limit is exclusive.
  const std::string padded = refresh + std::string(kRefreshPageLimit - refresh.size(), ' ');
  EXPECT_FALSE(IsRefreshPage(padded)) << "a page of 3072 bytes or more is a real page";
  EXPECT_TRUE(IsRefreshPage(padded.substr(0, kRefreshPageLimit - 1)));
}

}  // namespace
}  // namespace mz
