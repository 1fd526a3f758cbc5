// Changing the form of an entry's document: a Word, WPS, rich-text or web-page document
// into a web page, plain text, rich text or a Word document. The entry keeps its place,
// name and properties; its new document is stored as an import stores one, and the old
// data stays unused in its store (as after any replaced document) until the next save.
//
// Text into rich text and text into a web page are this program's own (the RTF writer,
// the text-to-page conversion); rich text into text is the RTF reader's; every other
// conversion goes through the office converter (LibreOffice headless), a web page made
// by it taking its pictures along in its files folder.
//
// Refused, with nothing changed: a read-only or browse-mode book, an entry whose
// document is an outside file (kOutsideFileConversionMessage), an entry without a
// stored document, a document already in the asked form, a kind that cannot be
// converted. A missing converter fails with its own message.
#pragma once

#include <string_view>

#include "app/workbench.h"
#include "base/status.h"
#include "import/office_text.h"

namespace mz {

enum class ConversionTarget { kWebPage, kPlainText, kRichText, kWord };

inline constexpr std::string_view kOutsideFileConversionMessage = "外部链接文件不能进行转换!";
inline constexpr std::string_view kAlreadyInFormMessage = "文档已经是该格式";
inline constexpr std::string_view kNotConvertibleMessage = "该类文档不能进行这种转换";
inline constexpr std::string_view kNoStoredDocumentMessage = "目录没有存入的文档";

Status ConvertEntryDocument(Workbench& workbench, NodeHandle node, ConversionTarget target,
                            const OfficeConverter& converter);

}  // namespace mz
