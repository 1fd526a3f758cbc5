/*
 * Maps entry documents to outside-edit kinds and names the copy a program edits. It also makes a
 * new empty Word or Excel document by converting an empty text or CSV file, written in a scratch
 * folder, through the office converter.
 */
#include "app/outside_editing.h"

#include <system_error>

#include "base/atomic_file.h"

namespace mz {
namespace fs = std::filesystem;

std::optional<OutsideEditKind> OutsideEditKindOf(const EntryRecord& record) {
  // A document not stored in the book never gets an outside-edit kind.
  if (record.content_form() != ContentForm::kStored) {
    return std::nullopt;
  }
  switch (record.document_kind()) {
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
      return OutsideEditKind::kWord;
    case DocumentKind::kExcelWorkbook:
    case DocumentKind::kExcelWorkbook2007:
      return OutsideEditKind::kExcel;
    case DocumentKind::kPresentation:
    case DocumentKind::kPresentation2007:
      return OutsideEditKind::kPowerPoint;
    case DocumentKind::kWebPageFolder:
      return OutsideEditKind::kWebPage;
    default:
      return std::nullopt;
  }
}

fs::path OutsideCopyPath(const fs::path& shown, OutsideEditKind kind) {
  if (kind == OutsideEditKind::kWebPage) {
    return shown;
  }
  const std::string name = shown.filename().string();
  // The last four characters are dropped, so "tmp3.doc" gives head "tmp3", then the mark, then
  // ".doc". A name of four characters or fewer gives an empty head.
  const std::string head = name.size() > 4 ? name.substr(0, name.size() - 4) : "";
  // PowerPoint shares the "emse" mark with Excel.
  const std::string mark = kind == OutsideEditKind::kWord ? "mse" : "emse";
  return shown.parent_path() / (head + mark + shown.extension().string());
}

Result<fs::path> MakeEmptyOfficeDocument(const OfficeConverter& converter, OutsideEditKind kind,
                                         const fs::path& folder, std::string_view stem) {
  const bool word = kind == OutsideEditKind::kWord;
  const fs::path scratch = folder / "new-document";
  std::error_code error;
  // Any leftover scratch folder is cleared first; removal errors are ignored here and after
  // conversion.
  fs::remove_all(scratch, error);
  const fs::path empty = scratch / (std::string(stem) + (word ? ".txt" : ".csv"));
  if (Status written = WriteFileAtomically(empty, "", MissingFolder::kCreate); !written.ok()) {
    return written;
  }
  Result<fs::path> made =
      word
          ? ConvertOfficeDocument(converter, empty, "docx:MS Word 2007 XML", ".docx", folder)
          : ConvertOfficeDocument(converter, empty, "xlsx:Calc MS Excel 2007 XML", ".xlsx", folder);
  // The scratch folder goes whether or not conversion succeeded, and the conversion result is
  // returned as it came.
  fs::remove_all(scratch, error);
  return made;
}

}  // namespace mz
