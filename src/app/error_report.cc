/*
 * Builds the text of an error report, shows it and appends a single-line copy with its time to the
 * error log. The log line flattens line breaks, so "\r\n" becomes two blanks.
 */
#include "app/error_report.h"

#include "app/messages.h"
#include "app/settings_record.h"
#include "base/line_file.h"

namespace mz {

std::string ErrorReportText(const ErrorReport& report) {
  std::string text = ErrorReportHeading(report.step, report.tag);
  if (!report.contact.empty()) {
    text += " " + report.contact;
  }
  if (!report.detail.empty()) {
    text += "\n" + report.detail;
  }
  text += "\n" + std::string(kProgramVersion);
  return text;
}

std::string ErrorLogLine(const ErrorReport& report, const LocalTime& time) {
  std::string text = ErrorReportText(report);
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  return FormatDateTime(time) + " " + text;
}

Status AppendErrorLog(const std::filesystem::path& log, const ErrorReport& report,
                      const LocalTime& time) {
  return line_file::Append(log, ErrorLogLine(report, time));
}

void ShowErrorReport(Prompts& prompts, const std::filesystem::path& log,
                     const ErrorReport& report) {
  (void)AppendErrorLog(log, report, LocalTime::Now());
  prompts.Ask(Message{ErrorReportText(report), {}, MessageButtons::kOk, MessageIcon::kError});
}

}  // namespace mz
