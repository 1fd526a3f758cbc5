// Entry names normalised to one line, as the catalogue text stores them.
#include "storage/node_text.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(NodeTextTest, NormalisesToOneTrimmedLineOfWholeCharacters) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"  \t inner  blanks stay \t ", "inner  blanks stay"},
      {"line\r\nbreaks\rremoved\n", "linebreaksremoved"},
      {"\r\n \x01\x1F", ""},
      // A complete double-byte character ("中") stays.
      {"\xD6\xD0", "\xD6\xD0"},
      // A trailing lone lead byte is cut, after the blanks around it are trimmed.
      {" name\xD6 \r\n", "name"},
      {"ab\xD6\xD0\xD6", "ab\xD6\xD0"},
      // A character whose trail byte lies in the lead-byte range is whole.
      {"a\xD6\xD6", "a\xD6\xD6"},
      {"a\xD6\xD6\xD6", "a\xD6\xD6"},
      // A trail byte that looks like a letter is not a blank and not cut.
      {"\x81\x40 ", "\x81\x40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseNodeText(c.name), c.expected) << "name: " << c.name;
  }
}

}  // namespace
}  // namespace mz
