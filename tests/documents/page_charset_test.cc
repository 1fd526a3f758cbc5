// The one reader of a page's declared charset: byte-order marks, <meta charset> and
// http-equiv content types anywhere in the head (however long), never a word
// "charset" in the text, nothing from the body behind a closed head.
#include "documents/page_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(DeclaredCharsetTest, ReadsTheDeclarationOfTheHead) {
  const std::string long_script = "<script>var s='" + std::string(5000, 'x') + "';</script>";
  const struct {
    std::string page;
    std::string charset;
  } cases[] = {
      {"\xEF\xBB\xBF<meta charset=gbk>", "UTF-8"},
      {"\xFF\xFE<", "UTF-16LE"},
      {"<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; CHARSET=GB2312\">", "gb2312"},
      {"<meta charset = 'utf-8' >", "utf-8"},
      {"<title>charset test</title><meta charset=\"big5\">", "big5"},
      {"<meta content=\"text/html; charset=\"><meta charset=utf8>", "utf8"},
      {"<meta charset=iso_8859-1:1987>", "iso_8859-1:1987"},
      {"<head>" + long_script + "<meta charset=utf-8></head>", "utf-8"},
      {"<head>" + long_script + "</head><body><meta charset=utf-8>", ""},
      {"<p>no head</p><meta charset=utf-8>", "utf-8"},
      {"<html><body>nothing declared</body></html>", ""},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(DeclaredCharset(one.page), one.charset) << one.page.substr(0, 80);
  }
}

}  // namespace
}  // namespace mz
