// Storing an edited document back into its entry: a web page edited in the window's
// editor (or in its source view, or in an outside program), or an office document
// edited in an outside program.
//
// The page in the working folder is the one the entry showed, unpacked with its files
// folder (documents/extract_document.h), so storing it again keeps its pictures. The
// editor hands over the page as the browser holds it, in UTF-8; the page is written back
// in its own encoding first: a GBK page stays GBK with its charset declaration as it
// was, and a character GBK cannot hold becomes a numeric character reference ("&#54620;" for "한"),
// which every browser reads as that character.
//
// Every store is refused in a read-only or browse-mode book (CheckEditable) and leaves
// the entry as it was on failure; a successful one marks the book changed. The entry
// keeps its name: the page's title does not rename it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/workbench.h"
#include "base/status.h"

namespace mz {

// The page text `utf8_page` in the encoding `charset` (as PageCharset names it: "gbk",
// "utf-8", or another name ICU knows). Characters the encoding cannot hold become
// "&#N;" with N the decimal code point; a broken UTF-8 sequence counts as U+FFFD. An
// encoding ICU does not know is taken as GBK.
Result<std::string> EncodeEditedPage(std::string_view utf8_page, std::string_view charset);

// Writes `utf8_page` over `page` (atomically) in the encoding the file on disk is in
// now: the encoding its bytes declare or show, as PageCharset decides; a UTF-8
// byte-order mark is kept. Stores nothing.
Status WriteEditedPage(const std::filesystem::path& page, std::string_view utf8_page);

// WriteEditedPage, then stores the page with its files folder into the entry `node` (a
// web page with its folder from then on).
Status StoreEditedPage(Workbench& workbench, NodeHandle node, const std::filesystem::path& page,
                       std::string_view utf8_page);

// Stores the file `file` into the entry `node` as it is: a page (an extension holding
// ".htm") with its files folder, anything else as a stored file whose kind follows its
// name.
Status StoreShownFile(Workbench& workbench, NodeHandle node, const std::filesystem::path& file);

}  // namespace mz
