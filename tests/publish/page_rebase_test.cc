/*
 * Tests RebasedReferences, which puts a prefix such as "../" in front of relative references in a
 * page. It covers src, href and background attribute values, quoted or not and in any letter case,
 * and CSS url() in style attributes and style elements.
 */
#include "publish/page_rebase.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(RebasedReferences, PrefixesOnlyRelativeReferences) {
  const struct {
    std::string page;
    std::string expected;
  } cases[] = {
      {"<img src=\"a.gif\">", "<img src=\"../a.gif\">"},
      {"<IMG SRC=a.gif>", "<IMG SRC=../a.gif>"},
      {"<a href=' x/y.htm'>", "<a href=' ../x/y.htm'>"},
      {"<body background=\"bg.jpg\">", "<body background=\"../bg.jpg\">"},
      {"<div style=\"background:url(p.png)\">", "<div style=\"background:url(../p.png)\">"},
      {"<style>h1{background:url('q.png')}</style>",
       "<style>h1{background:url('../q.png')}</style>"},
      {"<a href=\"http://ml-下一页\">", "<a href=\"http://ml-下一页\">"},
      {"<a href=\"#top\"><img src=\"/abs.gif\">", "<a href=\"#top\"><img src=\"/abs.gif\">"},
      {"<a href=\"mailto:a@b\"><a href=\"javascript:go()\">",
       "<a href=\"mailto:a@b\"><a href=\"javascript:go()\">"},
      {"<img src=\"data:image/gif;base64,R0\"><img src=\"\">",
       "<img src=\"data:image/gif;base64,R0\"><img src=\"\">"},
      {"<p title=\"a.gif\">a.gif</p>", "<p title=\"a.gif\">a.gif</p>"},
      // An attribute without a value: its name is no reference.
      {"<a href><img src>", "<a href><img src>"},
  };
  // Left alone are ml- links, fragments, absolute paths, mailto, javascript and data values, empty
  // values, other attributes and plain text.
  for (const auto& one : cases) {
    EXPECT_EQ(RebasedReferences(one.page, "../"), one.expected) << one.page;
  }
}

TEST(RebasedReferences, KeepsTheOtherBytesOfAGbkPage) {
  // "模板" in GBK around a reference; no byte but the prefix changes.
  const std::string page = "<p>\xC4\xA3\xB0\xE5<img src=\"\xC4\xA3.gif\"></p>";
  EXPECT_EQ(RebasedReferences(page, "../"), "<p>\xC4\xA3\xB0\xE5<img src=\"../\xC4\xA3.gif\"></p>");
}

}  // namespace
}  // namespace mz
