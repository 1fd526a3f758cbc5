/*
 * Builds the folder-import filter string from a fixed table of choosable file types and tests file
 * names against it. OfTypes and AllTypes join whole table patterns. OfExtensions maps free-form
 * names onto those patterns. Accepts does a substring search of the lower-cased extension in the
 * joined string, so the patterns need no common format.
 */
#include "import/type_filter.h"

#include <array>

#include "documents/document_kind.h"

namespace mz {
namespace {

// Patterns are joined without separators by OfTypes and AllTypes, so each entry must stand alone;
// the order is the order of the option boxes, which index into this table.
constexpr std::array<ImportFileType, 22> kTypes = {{
    {"CEB文件(*.ceb)", ".ceb"},
    {"DJVU文件(*.djvu)", ".djvu"},
    {"网页文件(*.htm)", ".html"},
    {"文本文件(*.txt)", ".txt"},
    {"Word文档(*.doc;*.docx)", "*.doc;*.docx"},
    {"Excel文档(*.xls;xlsx)", ".xls;*.xlsx"},
    {"幻灯片(*.ppt;*.pptx;*.pps)", "*.ppt;*.pptx;*.pps"},
    {"RTF文件(*.rtf)", ".rtf"},
    {"单一网页文件(*.mht)", ".mht"},
    {"动画文件(*.swf)", ".swf"},
    {"PDF文档(*.pdf)", ".pdf"},
    {"CHM文件(*.chm)", ".chm"},
    {"CAD文件(*.dwg;*.dxf;*.dwt)", "*.dwg;*.dwt;*.dxf"},
    {"PhotoShop文件(*.psd)", ".psd"},
    {"3DMAX文件(*.max)", ".max"},
    {"WPS文件(*.wps)", ".wps"},
    {"visio 绘图(*.vsd)", ".vsd"},
    {"书生文件(*.gd)", ".gd"},
    {"图像文件(jpg;gif;bmp;tif;ico;png)", "*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.ico"},
    {"可执行文件(*.EXE)(注) ", "*.exe"},
    {"压缩文件(*.rar)", "*.rar"},
    {"EPUB电子书(*.epub)", ".epub"},
}};

// ASCII-only lower-casing: GBK lead and trail bytes are all at or above 0x80 and stay untouched.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

}  // namespace

std::span<const ImportFileType> ImportFileTypes() {
  return kTypes;
}

// Patterns follow table order, not the order of `chosen`. An index listed twice is added once
// because of the break, and an index past the table matches nothing.
TypeFilter TypeFilter::OfTypes(std::span<const size_t> chosen) {
  std::string patterns;
  for (size_t index = 0; index < kTypes.size(); ++index) {
    for (size_t pick : chosen) {
      if (pick == index) {
        patterns += kTypes[index].pattern;
        break;
      }
    }
  }
  return TypeFilter(std::move(patterns));
}

TypeFilter TypeFilter::OfExtensions(std::span<const std::string> extensions) {
  std::string patterns;
  for (const std::string& extension : extensions) {
    if (extension.empty()) {
      continue;
    }
    // A name already starting with '.' keeps it, so ".PDF" and "pdf" both give ".pdf".
    const std::string dotted = (extension.front() == '.' ? "" : ".") + Lower(extension);
    // A name of one of the choosable types takes the whole type, as its box would
    // ("htm" takes ".html" too, "doc" takes ".docx").
    std::string_view pattern;
    for (const ImportFileType& type : kTypes) {
      if (type.pattern.find(dotted) != std::string_view::npos) {
        pattern = type.pattern;
        break;
      }
    }
    // A name found in no pattern is kept as typed, such as "abc" giving ".abc;".
    patterns += pattern.empty() ? std::string_view(dotted) : pattern;
    // A separator keeps ".doc" and ".x" from joining into ".doc.x".
    patterns += ';';
  }
  return TypeFilter(std::move(patterns));
}

TypeFilter TypeFilter::AllTypes() {
  std::string patterns;
  for (const ImportFileType& type : kTypes) {
    patterns += type.pattern;
  }
  return TypeFilter(std::move(patterns));
}

bool TypeFilter::Accepts(std::string_view file_name) const {
  const std::string extension = Lower(FileExtension(file_name));
  // The size check rejects names with no extension and a bare "."; the substring search lets
  // ".htm" match through ".html".
  return extension.size() > 1 && patterns_.find(extension) != std::string::npos;
}

}  // namespace mz
