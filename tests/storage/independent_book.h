// A second, deliberately separate reading of the book format's book-level packs.
//
// The writer and reader here are written from docs/format.md alone, with the standard
// library and zlib, and share no code with src/storage: a fault in our own writer and
// reader that the two make the same way (a field counted once too often, a word left
// out) shows up as a disagreement with this code. They cover only what the packs need:
// an empty book (no entries), its header, settings record, text format block, the
// resource pack and the three packs found by position, and the trailer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mz::independent {

// A pack made from a main file: the main file, then its files folder with its files.
// Names are ASCII (and so GBK).
struct Pack {
  std::string main_name;
  std::string main_bytes;
  std::string folder_name;                                        // empty: no files folder
  std::vector<std::pair<std::string, std::string>> folder_files;  // name, bytes
};

struct Book {
  bool browse = false;           // browse mode (no trailer) instead of normal mode
  std::string title_text;        // GBK: window title, "!end!", foot notice
  std::optional<Pack> resource;  // read by the program only in browse mode
  std::optional<Pack> external_links;
  std::optional<Pack> web_template;
  std::optional<Pack> configuration;
  // The form this program wrote before: the pack alone, its own zero word taking the
  // place of the section's word, the size counting the pack only.
  bool older_form = false;
};

// The bytes of a complete book file holding `book`'s packs.
std::string WriteBook(const Book& book);

// The files of every pack in a book file, keyed "<section>/<path>" with section one of
// "resource", "external_links", "web_template", "configuration" and path the main
// file's name or folder + "/" + file name. Throws std::runtime_error on anything the
// format text does not allow, the pack's leading zero word after the section's word
// included.
std::map<std::string, std::string> ReadPacks(const std::string& book_file);

}  // namespace mz::independent
