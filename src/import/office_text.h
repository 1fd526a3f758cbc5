// The text of office documents, by LibreOffice headless: `soffice --headless
// --convert-to txt:...` started with an argument vector (never a shell), with a
// private profile folder so that an office program the user has open is not disturbed.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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

}  // namespace mz
