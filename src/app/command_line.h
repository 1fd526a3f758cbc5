// What the program was started with: the book to open, the entry to show in it, and
// the launch key by which a second start finds the instance that already shows that
// book.
//
// The program is started with no argument, with the path of a book, or with the path
// of a book followed by the caption of one of its entries. The arguments are joined by
// single blanks, as a launcher that does not quote a path with blanks would have split
// it, and the book path is the text up to the first ".mzs" (any letter case) that ends
// a name: followed by the end, a blank or a double quote. A ".mzs" inside a folder name
// ("my.mzs.books/a.mzs") is therefore not taken for the extension.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace mz {

struct CommandLine {
  // The book path as given (original letter case, surrounding quotes dropped); empty
  // when no argument names a book.
  std::string book_path;
  // The caption of the entry to show, trimmed, in its original letter case; empty when
  // nothing follows the book path.
  std::string target_entry;
  // Identifies "this program showing this book": equal for two starts with the same
  // program and the same book file whatever entry caption follows, different for
  // different books. Empty when no book is given; such a start never finds another
  // instance.
  std::string launch_key;

  bool book_given() const { return !book_path.empty(); }
};

// Parses the arguments that follow the program path. A relative book path is taken
// relative to working_folder for the launch key (the key must not depend on how the
// path was spelled); book_path itself stays as given.
CommandLine ParseCommandLine(std::string_view program_path, std::span<const std::string> arguments,
                             const std::filesystem::path& working_folder);

// The launch key of a program path and a book path (lexically normalised, absolute
// against working_folder).
std::string LaunchKey(std::string_view program_path, std::string_view book_path,
                      const std::filesystem::path& working_folder);

}  // namespace mz
