/*
 * Tests TidyText on a table of cases. It must join lines broken inside a sentence, keep breaks
 * after terminals or single-byte characters, drop leading blank lines and indents, and shrink runs
 * of empty lines to one.
 */
#include "documents/tidy_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk.h"
#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

TEST(TidyTextTest, JoinsBrokenSentencesAndShrinksEmptyLines) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"the book's example", "第一章\r\n　　天下大势，\r\n分久必合。\r\n\r\n\r\n合久必分。",
       "第一章\r\n天下大势，分久必合。\r\n\r\n合久必分。"},
      {"leading breaks and spaces before the title", "\r\n  \r\n标题\r\n正文", "标题\r\n正文"},
      {"a break after a terminal stays", "题\r\n一句。\r\n二句。", "题\r\n一句。\r\n二句。"},
      {"an ASCII space at a line start restores the break", "题\r\n中文\r\n 新段",
       "题\r\n中文\r\n新段"},
      {"a break after a single-byte character stays", "题\r\nabc\r\ndef", "题\r\nabc\r\ndef"},
      {"a line broken after a comma joins", "题\r\nabc,\r\ndef", "题\r\nabc,def"},
      {"only the first space after a letter survives", "题\r\na  b", "题\r\na b"},
      {"empty text", "", ""},
  };
  for (const Case& c : cases) {
    // Each input is turned into GBK, tidied, and converted back to UTF-8 for comparison; the case
    // name labels any failure.
    EXPECT_EQ(*gbk::ToUtf8(TidyText(Gbk(c.in))), c.out) << c.name;
  }
}

}  // namespace
}  // namespace mz
