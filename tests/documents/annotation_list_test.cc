// The book's annotation list: records read and written, looked up by name in any letter
// case, replaced by name, and refusals that would break the record layout.
#include "documents/annotation_list.h"

#include <gtest/gtest.h>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

TEST(AnnotationListTest, RecordsReadBackAsWritten) {
  const std::vector<Annotation> notes = {
      {Gbk("长江"), Gbk("中国最长的河流\n第二行")},
      {"Note", "x"},
  };
  const std::string list = FormatAnnotationList(notes);
  EXPECT_EQ(list, Gbk("..长江\n中国最长的河流\n第二行\n....\n..Note\nx\n....\n"));
  EXPECT_EQ(ParseAnnotationList(list), notes);
}

TEST(AnnotationListTest, ReadingToleratesCarriageReturnsAndACutRecord) {
  const std::vector<Annotation> expected = {{"a", "one\ntwo"}, {"b", "cut"}};
  EXPECT_EQ(ParseAnnotationList("..a\r\none\r\ntwo\r\n....\r\n..b\ncut"), expected);
  EXPECT_TRUE(ParseAnnotationList("").empty());
}

TEST(AnnotationListTest, FindsByNameInAnyLetterCase) {
  const std::string list = "..Flood\nwater\n....\n..flood\nsecond\n....\n";
  EXPECT_EQ(FindAnnotation(list, "FLOOD"), "water");  // the first of that name
  EXPECT_EQ(FindAnnotation(list, " flood "), "water");
  EXPECT_EQ(FindAnnotation(list, "drought"), std::nullopt);
}

TEST(AnnotationListTest, SettingANameReplacesItsRecordAtTheEnd) {
  Result<std::string> list = WithAnnotation("..a\n1\n....\n..b\n2\n....\n", "A", "new");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(*list, "..b\n2\n....\n..A\nnew\n....\n");
}

TEST(AnnotationListTest, RefusesWhatWouldBreakTheList) {
  const std::string list = "..a\n1\n....\n";
  const struct {
    const char* name;
    const char* content;
  } cases[] = {{"", "content"}, {"name", "  "}, {"two\nlines", "c"}, {"n", "x\n....\ny"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> result = WithAnnotation(list, c.name, c.content);
    EXPECT_TRUE(result.status().IsInvalidArgument());
  }
}

}  // namespace
}  // namespace mz
