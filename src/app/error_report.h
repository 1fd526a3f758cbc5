// The error report: what the user is shown when an operation fails, and the line the
// error log keeps of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/status.h"
#include "platform/prompts.h"

namespace mz {

struct ErrorReport {
  int step = 0;         // the failing step of the operation
  std::string tag;      // the operation: "cs" start-up, "fini", "op", "sd", ...
  std::string contact;  // the open book's contact text; may be empty
  std::string detail;   // what went wrong; may be empty
};

// "出错G " + step + " " + tag, then the contact text, a line with the detail when there
// is one, and a line with the program version.
std::string ErrorReportText(const ErrorReport& report);

// The log line: the time "yyyy-mm-dd hh:nn:ss", a blank and the report text with its
// line breaks turned into blanks, so that one report is one line.
std::string ErrorLogLine(const ErrorReport& report, const LocalTime& time);

// Appends the log line to the error log (created when missing).
Status AppendErrorLog(const std::filesystem::path& log, const ErrorReport& report,
                      const LocalTime& time);

// Shows the report and logs it; a failure to log is not reported again.
void ShowErrorReport(Prompts& prompts, const std::filesystem::path& log, const ErrorReport& report);

}  // namespace mz
