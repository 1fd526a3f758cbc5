/*
 * Checks both plain-text forms of a document read from RTF: GBK with CRLF line ends, and UTF-8
 * with LF; tabs stay and the picture is dropped.
 */
#include "documents/plain_text.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/rtf_reader.h"

namespace mz {
namespace {

TEST(PlainTextTest, OneParagraphPerLineInGbk) {
  const rich::RichText text = rich::ReadRtf(
      R"({\rtf1\ansi\ansicpg936 \'d6\'d0{\b a}\tab b{\pict\pngblip 00}\line c\par\par)"
      R"(\u-10179?\u-8704?d\page e\par})");
  // The character pair with no GBK form becomes '?' here.
  EXPECT_EQ(PlainTextOfRichText(text),
            "\xd6\xd0"
            "a\tb\r\nc\r\n\r\n?d\r\ne");
  EXPECT_EQ(PlainTextOfRichTextUtf8(text), "中a\tb\nc\n\n😀d\ne");
}

}  // namespace
}  // namespace mz
