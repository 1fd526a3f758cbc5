// A fixture for the shell tests: gives an attachment of a saved book another stored
// name, as a crafted book might carry, with the book's checksums stamped again so that
// it still opens.
//   rename_attachment BOOK OLD_NAME NEW_NAME   (names as bytes, NEW_NAME at most 64)
#include <iostream>
#include <string>

#include "support/book_file_edit.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: rename_attachment BOOK OLD_NAME NEW_NAME\n";
    return 2;
  }
  const std::string old_name = argv[2];
  const std::string new_name = argv[3];
  constexpr size_t kNameField = 64;
  if (old_name.empty() || old_name.size() > kNameField || new_name.size() > kNameField) {
    std::cerr << "names must have 1..64 bytes (the new one 0..64)\n";
    return 2;
  }
  std::string bytes = mz::testing::ReadFileBytes(argv[1]);
  const std::string stored = static_cast<char>(old_name.size()) + old_name;
  const size_t at = bytes.find(stored);
  if (at == std::string::npos) {
    std::cerr << "no attachment named " << old_name << '\n';
    return 1;
  }
  std::string field(1 + kNameField, '\0');
  field[0] = static_cast<char>(new_name.size());
  field.replace(1, new_name.size(), new_name);
  bytes.replace(at, field.size(), field);
  mz::testing::WriteFileBytes(argv[1], bytes);
  const mz::Status status = mz::testing::RewriteBookHeader(argv[1], [](mz::BookHeader&) {});
  if (!status.ok()) {
    std::cerr << status.message() << '\n';
    return 1;
  }
  return 0;
}
