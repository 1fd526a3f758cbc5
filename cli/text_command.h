// `mzs text BOOK N`: prints an entry's plain text.
#pragma once

#include <cstddef>
#include <filesystem>

namespace mz::cli {

// Prints the text of entry `index` as UTF-8 on standard output: rich text through the
// RTF reader (one paragraph per line), a plain-text document as stored, a web page by
// its text. Other document kinds and link entries are refused. Returns the exit code.
int RunText(const std::filesystem::path& book, size_t index);

}  // namespace mz::cli
