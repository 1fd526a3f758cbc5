// Which files a folder import takes: the folder type filter.
//
// The filter is one string, the patterns of the chosen file types run together
// (".html.txt*.doc;*.docx..."). A file is taken when its lower-cased extension, dot
// included, occurs anywhere in that string: ".htm" is taken through ".html" and ".doc"
// through "*.doc;*.docx". A name without an extension is never taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mz {

// One choosable file type: the caption of its box (UTF-8) and its pattern.
struct ImportFileType {
  std::string_view caption;
  std::string_view pattern;
};

// The choosable types, in the order of the import options.
std::span<const ImportFileType> ImportFileTypes();

class TypeFilter {
 public:
  TypeFilter() = default;
  explicit TypeFilter(std::string patterns) : patterns_(std::move(patterns)) {}

  // The filter of the types whose boxes are checked (indexes into ImportFileTypes()).
  static TypeFilter OfTypes(std::span<const size_t> chosen);
  // The filter of extensions given by name ("htm", ".pdf", "DOC", case ignored): a name
  // found in a choosable type's pattern takes that whole type ("htm" takes ".html",
  // "doc" ".docx"); any other is taken as ".ext". An empty name is ignored.
  static TypeFilter OfExtensions(std::span<const std::string> extensions);
  // Every type of ImportFileTypes().
  static TypeFilter AllTypes();

  bool empty() const { return patterns_.empty(); }
  const std::string& patterns() const { return patterns_; }
  // Whether a file of this name (UTF-8 or GBK, with or without folders) is taken.
  bool Accepts(std::string_view file_name) const;

 private:
  std::string patterns_;
};

// The text said when a folder import is started without a file type.
inline constexpr std::string_view kNoFileTypeMessage = "至少要选择某一类型文件导入";

}  // namespace mz
