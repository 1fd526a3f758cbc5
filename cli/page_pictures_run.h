// The work of `mzs pictures`: rendering the web pages of a book to page pictures with
// the desktop program's hidden browser. It runs in a program of its own,
// mzs-pictures (page_pictures_main.cc), the only command-line program that loads the
// browser engine, so that every other mzs command starts without it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace mz::cli {

struct PicturesArguments {
  std::filesystem::path book;
  std::optional<size_t> index;  // none: every entry of the book
  bool descendants = false;
  bool replace = false;
};

// Renders (or with `replace` replaces) the pages and saves the book; an exit status.
int RunPictures(const PicturesArguments& arguments);

}  // namespace mz::cli
