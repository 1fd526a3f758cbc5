/*
 * Links file names to document kinds and kinds back to extensions. DocumentKindFromFileName takes
 * the name's last extension, lower-cases it and tests it against kKindTests in order by substring;
 * the first hit wins. A hit on ".txt" is flagged as plain text even though its kind is rich text.
 * FileExtensionOfKind gives each kind one canonical extension for writing files out.
 * KindHasNameHead forwards to the entry-data rule of the same meaning.
 */
#include "documents/document_kind.h"

#include <string>

#include "base/ascii.h"
#include "storage/entry_data.h"

namespace mz {
namespace {

// A text looked for inside a file's extension, and the kind it selects.
struct KindTest {
  std::string_view dotted_extension;
  DocumentKind kind;
};

// In the order the tests run; the first hit wins. The order matters wherever one test
// text lies inside another extension (".docx" before ".doc", ".htm" inside ".html").
constexpr KindTest kKindTests[] = {
    {".htm", DocumentKind::kWebPageFolder},      {".docx", DocumentKind::kWordDocument2007},
    {".xlsx", DocumentKind::kExcelWorkbook2007}, {".pptx", DocumentKind::kPresentation2007},
    {".mht", DocumentKind::kWebArchive},         {".doc", DocumentKind::kWordDocument},
    {".xls", DocumentKind::kExcelWorkbook},      {".pdf", DocumentKind::kPdfDocument},
    {".chm", DocumentKind::kHelpFile},           {".exe", DocumentKind::kProgram},
    {".ppt", DocumentKind::kPresentation},       {".rar", DocumentKind::kArchive},
    {".jpg", DocumentKind::kJpegPicture},        {".jpeg", DocumentKind::kJpegPicture},
    {".gif", DocumentKind::kGifPicture},         {".rtf", DocumentKind::kRichText},
    {".txt", DocumentKind::kRichText},  // also the plain-text mark
    {".swf", DocumentKind::kFlashMovie},         {".ico", DocumentKind::kIcon},
    {".tif", DocumentKind::kTiffPicture},        {".bmp", DocumentKind::kBmpPicture},
    {".dwg", DocumentKind::kCadDrawing},         {".max", DocumentKind::kScene3d},
    {".psd", DocumentKind::kPhotoshopImage},     {".dwt", DocumentKind::kCadTemplate},
    {".dxf", DocumentKind::kCadExchange},        {".wps", DocumentKind::kWpsDocument},
    {".vsd", DocumentKind::kVisioDrawing},       {".djvu", DocumentKind::kDjvuDocument},
    {".pps", DocumentKind::kPresentationShow},   {".ceb", DocumentKind::kCebDocument},
    {".png", DocumentKind::kPngPicture},         {".gd", DocumentKind::kGdDocument},
};

// The one test text whose hit sets KindMatch's plain-text flag.
constexpr std::string_view kPlainTextExtension = ".txt";

}  // namespace

std::string_view FileExtension(std::string_view file_name) {
  const size_t name_start = file_name.find_last_of("/\\");
  const size_t dot = file_name.rfind('.');
  // A dot before the last separator belongs to a folder, so "a.b/readme" has no extension.
  if (dot == std::string_view::npos || (name_start != std::string_view::npos && dot < name_start)) {
    return {};
  }
  // The dot is kept: "archive.tar.gz" gives ".gz".
  return file_name.substr(dot);
}

std::optional<KindMatch> DocumentKindFromFileName(std::string_view file_name) {
  const std::string extension = AsciiLower(FileExtension(file_name));
  if (extension.empty()) {
    return std::nullopt;
  }
  for (const KindTest& test : kKindTests) {
    // The test is a substring test, not equality. ".html" hits ".htm", ".mhtml" hits ".mht",
    // ".tiff" hits ".tif" and ".ppsx" hits ".pps". ".pptx" is caught by its own earlier entry
    // before ".ppt".
    if (extension.find(test.dotted_extension) != std::string::npos) {
      // ".rtf" gives the same kind as ".txt" but with the flag off.
      return KindMatch{test.kind, test.dotted_extension == kPlainTextExtension};
    }
  }
  return std::nullopt;
}

std::string_view FileExtensionOfKind(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kRichText:
      return ".rtf";
    case DocumentKind::kWebArchive:
      return ".mht";
    case DocumentKind::kWordDocument:
      return ".doc";
    case DocumentKind::kExcelWorkbook:
      return ".xls";
    case DocumentKind::kPdfDocument:
      return ".pdf";
    case DocumentKind::kHelpFile:
      return ".chm";
    case DocumentKind::kProgram:
      return ".exe";
    case DocumentKind::kPresentation:
      return ".ppt";
    case DocumentKind::kArchive:
      return ".rar";
    case DocumentKind::kWebPageFolder:
      return ".htm";
    case DocumentKind::kJpegPicture:
      return ".jpg";
    case DocumentKind::kGifPicture:
      return ".gif";
    case DocumentKind::kFlashMovie:
      return ".swf";
    case DocumentKind::kIcon:
      return ".ico";
    case DocumentKind::kTiffPicture:
      return ".tif";
    case DocumentKind::kBmpPicture:
      return ".bmp";
    case DocumentKind::kWpsDocument:
      return ".wps";
    case DocumentKind::kVisioDrawing:
      return ".vsd";
    case DocumentKind::kDjvuDocument:
      return ".djvu";
    case DocumentKind::kCadDrawing:
      return ".dwg";
    case DocumentKind::kCadTemplate:
      return ".dwt";
    case DocumentKind::kCadExchange:
      return ".dxf";
    case DocumentKind::kScene3d:
      return ".max";
    case DocumentKind::kPhotoshopImage:
      return ".psd";
    case DocumentKind::kPresentationShow:
      return ".pps";
    case DocumentKind::kCebDocument:
      return ".ceb";
    case DocumentKind::kPngPicture:
      return ".png";
    case DocumentKind::kGdDocument:
      return ".gd";
    case DocumentKind::kWordDocument2007:
      return ".docx";
    case DocumentKind::kExcelWorkbook2007:
      return ".xlsx";
    case DocumentKind::kPresentation2007:
      return ".pptx";
  }
  // Reached only for a value that matches no case, giving an empty extension.
  return {};
}

bool KindHasNameHead(DocumentKind kind) { return HasNameHead(kind); }

}  // namespace mz
