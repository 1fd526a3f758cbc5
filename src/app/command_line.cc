/*
 * Parses the arguments a start was given into a book path, an entry caption and a launch key.
 * ParseCommandLine joins the arguments with single blanks and trims the line. EndOfBookPath then
 * finds the end of the book path by trying IsExtensionAt at each position, Unquote strips the
 * quotes, and the trimmed rest becomes the caption. LaunchKey makes the path absolute against the
 * working folder and normalises it. The helpers only return views into the joined string, and the
 * results are copied into std::string before it goes away.
 */
#include "app/command_line.h"

#include "base/ascii.h"

namespace mz {
namespace {

constexpr std::string_view kBookExtension = ".mzs";

std::string_view Trim(std::string_view text) {
  // Every byte up to the blank counts as blank, control characters included; the unsigned cast
  // keeps bytes above 0x7F, such as GBK lead bytes, from being taken as blank.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsExtensionAt(std::string_view text, size_t position) {
  if (position + kBookExtension.size() > text.size()) {
    return false;
  }
  for (size_t i = 0; i < kBookExtension.size(); ++i) {
    // Only the text's byte is lowered, so ".MZS" matches; kBookExtension itself must stay lower
    // case.
    if (AsciiLower(text[position + i]) != kBookExtension[i]) {
      return false;
    }
  }
  // Example: in "a.mzs.x/b.mzs" the match at 1 fails because '.' follows, and the one at 9 ends
  // the text, so the path is the whole string.
  const size_t after = position + kBookExtension.size();
  return after == text.size() || text[after] == '"' ||
         static_cast<unsigned char>(text[after]) <= ' ';
}

// Position just after the first ".mzs" that ends a name, or npos.
size_t EndOfBookPath(std::string_view text) {
  for (size_t position = 0; position < text.size(); ++position) {
    if (IsExtensionAt(text, position)) {
      return position + kBookExtension.size();
    }
  }
  return std::string_view::npos;
}

std::string_view Unquote(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
  }
  if (!text.empty() && text.back() == '"') {
    text.remove_suffix(1);
  }
  return Trim(text);
}

}  // namespace

std::string LaunchKey(std::string_view program_path, std::string_view book_path,
                      const std::filesystem::path& working_folder) {
  std::filesystem::path book(book_path);
  if (book.is_relative()) {
    book = working_folder / book;
  }
  // The newline joins the two parts, and the caption is left out, so starts that differ only in
  // the entry share a key; normalising is purely lexical, so "d/./a.mzs" and "d/a.mzs" agree.
  return std::string(program_path) + '\n' + book.lexically_normal().string();
}

CommandLine ParseCommandLine(std::string_view program_path, std::span<const std::string> arguments,
                             const std::filesystem::path& working_folder) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) {
      joined += ' ';
    }
    joined += argument;
  }
  const std::string_view line = Trim(joined);

  CommandLine result;
  const size_t end = EndOfBookPath(line);
  // Without a ".mzs" that ends a name, every field stays empty, the launch key included.
  if (end == std::string_view::npos) {
    return result;
  }
  // Example: for `"/books/my notes/a.mzs" Intro`, end falls before the closing quote, Unquote
  // gives /books/my notes/a.mzs, and the rest `" Intro` loses its quote and trims to "Intro".
  const std::string_view book_path = Unquote(line.substr(0, end));
  if (book_path.size() <= kBookExtension.size()) {
    return result;  // ".mzs" alone names no book
  }
  result.book_path = std::string(book_path);
  std::string_view rest = line.substr(end);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);  // the closing quote of a quoted book path
  }
  result.target_entry = std::string(Trim(rest));
  result.launch_key = LaunchKey(program_path, result.book_path, working_folder);
  return result;
}

}  // namespace mz
