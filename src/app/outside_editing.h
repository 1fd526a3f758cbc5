// Editing an entry's document in an outside program: which documents may be, the copy
// the program gets, and the new empty Word and Excel documents.
//
// Office documents (Word, Excel, PowerPoint) go to the program as a copy beside the
// shown file, so that the shown file stays what the book holds until the edit is taken
// over; a web page is edited in place, with its files folder beside it. When the
// program saves, the window asks and then stores the file into the entry
// (app/page_store_back.h, StoreShownFile).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/status.h"
#include "import/office_text.h"
#include "storage/entry_record.h"

namespace mz {

inline constexpr std::string_view kOnlyOfficeOrPagesMessage =
    "打开的是网页或word、excel、ppt文档才可操作!";
inline constexpr std::string_view kPackedSiteMessage = "该目录是网站打包，不能进行编辑!";
inline constexpr std::string_view kOutsideCopyBusyMessage =
    "前次调用的外部编辑器还没关闭，请先关闭后再调用!";
inline constexpr std::string_view kStoreOutsideEditQuestion =
    "文档已在外部程序中保存，要把它存入目录吗？（目录中原来的文档将被替换）";
inline constexpr std::string_view kNewDocumentFailedMessage = "无法用 LibreOffice 建立新文档";
// The HTML editor of the software settings is not there, or did not start; the desktop
// has no program for pages.
inline constexpr std::string_view kPageEditorMissingMessage =
    "找不到设置的网页外部编辑器，请到软件设置中设置第57项外部编辑程序!";
inline constexpr std::string_view kPageEditorFailedMessage =
    "调用外部程序失败，请到软件设置中设置第57项外部编辑程序!";

enum class OutsideEditKind { kWord, kExcel, kPowerPoint, kWebPage };

// The kind of outside edit the entry's document allows; none for any other kind (and
// for a document that is not stored in the book).
std::optional<OutsideEditKind> OutsideEditKindOf(const EntryRecord& record);

// The copy an office document is edited as: the shown file's name without its last
// four characters, then "mse" (Word) or "emse" (Excel, PowerPoint) and the extension:
// "tmp3.doc" -> "tmp3mse.doc", "tmp3.docx" -> "tmp3.mse.docx". A web page is its own
// copy.
std::filesystem::path OutsideCopyPath(const std::filesystem::path& shown, OutsideEditKind kind);

// A new empty Word (".docx") or Excel (".xlsx") document made by the office converter
// from an empty text or table file, as `stem` + extension in `folder`.
Result<std::filesystem::path> MakeEmptyOfficeDocument(const OfficeConverter& converter,
                                                      OutsideEditKind kind,
                                                      const std::filesystem::path& folder,
                                                      std::string_view stem);

}  // namespace mz
