// A fixture for the shell tests: a book with all four book-level packs and a title
// text, made by the separate writer of tests/storage/independent_book.h.
//   write_independent_book BOOK normal|browse [older]
// "older" writes the packs in the form this program wrote before.
#include <cstring>
#include <fstream>
#include <iostream>

#include "independent_book.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "older") != 0)) {
    std::cerr << "usage: write_independent_book BOOK normal|browse [older]\n";
    return 2;
  }
  using mz::independent::Pack;
  mz::independent::Book book;
  book.browse = std::strcmp(argv[2], "browse") == 0;
  book.older_form = argc == 4;
  book.title_text = "\xCA\xE9\xC3\xFB!end!\xD2\xB3\xBD\xC5";  // 书名!end!页脚 in GBK
  book.resource = Pack{"mzsinid", "", "mzsinid.files", {{"txtbt", "tb"}}};
  book.external_links = Pack{"outfile", "link\r\n", "", {}};
  book.web_template = Pack{"htmlmodel.htm", "<html></html>", "htmlmodel.files", {{"a.css", "p"}}};
  book.configuration = Pack{"inipzs", "[bookset]\r\n", "inipzs.files", {}};
  std::ofstream(argv[1], std::ios::binary) << mz::independent::WriteBook(book);
  return 0;
}
