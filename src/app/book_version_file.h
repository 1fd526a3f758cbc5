// The e-book information of a book: the version texts an author gives its published
// executables ("文件版本", "产品名称", "公司名称" ...). They are kept as a compressed block
// holding an ini text (section "softinfo") in the file "bookinfo/bookinfo.zip" of the
// book configuration's files folder, whose path the configuration file stores; the
// file travels with the book and can be exported to and imported from an ".eif" file.
//
// The file comes from a book and is untrusted: reading decodes at most
// kLargestBookVersionFile bytes and takes only the keys it knows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/book_settings_configuration.h"
#include "base/random.h"
#include "base/status.h"

namespace mz {

inline constexpr uint64_t kLargestBookVersionFile = 64 * 1024;
inline constexpr std::string_view kBookVersionFileFilter = "E书信息文件(*.eif)|*.eif";

// The texts, UTF-8. Defaults as a new book shows them.
struct BookVersionFields {
  std::string file_version = "1.0.0.0";   // "文件版本", at most 7 characters
  std::string description;                // "说明"
  std::string copyright;                  // "版权信息"
  std::string comments;                   // "备注"
  std::string product_version = "8.9.5";  // "产品版本", at most 10 characters
  std::string product_name;               // "产品名称"
  std::string company_name;               // "公司名称"
  std::string internal_name;              // "内部名称"
  std::string trademarks;                 // "合法商标"
  std::string original_file_name;         // "源文件名", at most 20 characters

  friend bool operator==(const BookVersionFields&, const BookVersionFields&) = default;
};

// The fields the book holds: the defaults when it has no such file; a key the file
// lacks keeps its default, and an empty file version reads as "1.0.0.0". A file that
// is too large or does not decode is an error.
Result<BookVersionFields> ReadBookVersionFields(const BookConfiguration& configuration);

// Writes the fields as the book's file and stores its path ("确定修改").
Status WriteBookVersionFields(const BookConfiguration& configuration,
                              const BookVersionFields& fields, RandomSource& random);

// The book's file, for export; empty when the book has none.
std::filesystem::path BookVersionFile(const BookConfiguration& configuration);

// Takes an exported file as the book's own after checking that it decodes; a file
// that does not is refused with nothing changed.
Status ImportBookVersionFile(const BookConfiguration& configuration,
                             const std::filesystem::path& source);

}  // namespace mz
