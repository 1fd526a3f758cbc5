// A fixture for the shell tests: gives a saved book another opening mode, as a book
// saved read-only or for browsing has, with its checksums stamped again.
//   set_opening_mode BOOK normal|read-only|browse
#include <cstring>
#include <iostream>

#include "base/random.h"
#include "support/book_file_edit.h"

int main(int argc, char** argv) {
  using mz::OpeningMode;
  if (argc != 3) {
    std::cerr << "usage: set_opening_mode BOOK normal|read-only|browse\n";
    return 2;
  }
  OpeningMode mode = OpeningMode::kNormal;
  if (std::strcmp(argv[2], "read-only") == 0) {
    mode = OpeningMode::kReadOnly;
  } else if (std::strcmp(argv[2], "browse") == 0) {
    mode = OpeningMode::kBrowse;
  } else if (std::strcmp(argv[2], "normal") != 0) {
    std::cerr << "unknown mode " << argv[2] << '\n';
    return 2;
  }
  const mz::Status status = mz::testing::RewriteBookHeader(argv[1], [mode](mz::BookHeader& header) {
    mz::EncodeOpeningMode(header, mode, mz::SystemRandom());
  });
  if (!status.ok()) {
    std::cerr << status.message() << '\n';
    return 1;
  }
  return 0;
}
