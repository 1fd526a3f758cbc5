// The text of office documents, by LibreOffice headless: `soffice --headless
// --convert-to txt:...` started with an argument vector (never a shell), with a
// private profile folder so that an office program the user has open is not disturbed.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

struct OfficeConverter {
  std::string program = "soffice";  // found on PATH unless it holds a '/'
  std::filesystem::path profile;    // the private profile folder (created when missing)
  // The conversion is stopped (and counts as failed) after this long.
  std::chrono::seconds time_limit{300};
};

// Converts every file of `documents` in one run of the converter into `out_folder` and
// returns, in the same order, each document's text in UTF-8 (none for a document that
// did not convert). Fails as a whole only when the converter cannot be started or
// overruns its time.
Result<std::vector<std::optional<std::string>>> OfficeDocumentTexts(
    const OfficeConverter& converter, const std::vector<std::filesystem::path>& documents,
    const std::filesystem::path& out_folder);

// Converts one document into `out_folder` by the converter's export filter `format`
// ("html:HTML (StarWriter)", "docx:MS Word 2007 XML", "rtf:Rich Text Format",
// "txt:Text (encoded):UTF8"), the document read through `input_filter` when one is
// given (a web page as a text document: "HTML (StarWriter)"). Returns the result's path,
// the document's stem with `extension`; pictures a web page export writes go beside it.
// Fails when the converter cannot be started, overruns or writes no result.
Result<std::filesystem::path> ConvertOfficeDocument(const OfficeConverter& converter,
                                                    const std::filesystem::path& document,
                                                    std::string_view format,
                                                    std::string_view extension,
                                                    const std::filesystem::path& out_folder,
                                                    std::string_view input_filter = {});

}  // namespace mz
