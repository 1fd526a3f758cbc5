#include "documents/plain_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "documents/rtf_reader.h"

namespace mz {
namespace {

TEST(PlainTextTest, OneParagraphPerLineInGbk) {
  const rich::RichText text = rich::ReadRtf(
      R"({\rtf1\ansi\ansicpg936 \'d6\'d0{\b a}\tab b{\pict\pngblip 00}\line c\par\par)"
      R"(\u-10179?\u-8704?d\page e\par})");
  EXPECT_EQ(PlainTextOfRichText(text),
            "\xd6\xd0"
            "a\tb\r\nc\r\n\r\n?d\r\ne");
  EXPECT_EQ(PlainTextOfRichTextUtf8(text), "中a\tb\nc\n\n😀d\ne");
}

struct PageCase {
  const char* name;
  std::string page;
  std::string text;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PageCase& value, std::ostream* out) {
  *out << value.name;
}

class PageTextTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTextTest, StripsTags) {
  EXPECT_EQ(PlainTextOfPage(GetParam().page), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageTextTest,
    ::testing::Values(
        PageCase{"GbkPage", "<html><body><p>\xd6\xd0\xce\xc4</p><p>b</p></body></html>", "中文\nb"},
        PageCase{"Utf8Page", "<meta charset=\"UTF-8\"><p>中文 <b>粗</b></p>", "中文 粗"},
        PageCase{"ScriptStyleAndComments",
                 "<style>p{x}</style><script>var a='<p>';</script><!-- c -->text", "text"},
        PageCase{"Entities", "a&nbsp;&lt;b&gt; &amp; &#20013;&#x6587; &bogus; &",
                 "a <b> & 中文 &bogus; &"},
        PageCase{"BlanksAndBreaks", "  a \r\n  b<br><br>c<div>d</div>", "a b\nc\nd"},
        PageCase{"UnclosedTag", "a<p", "a"}),
    [](const ::testing::TestParamInfo<PageCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace mz
