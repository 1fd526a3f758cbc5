/*
 * Runs the office converter as a child process to turn documents into text or other formats. Both
 * entry points start from the argument prefix built by ConverterArguments, which creates the
 * private profile folder and names it by file URL. They then add the conversion switches and
 * files, run under the converter's time limit through RunAndWait, and find results in the output
 * folder by each document's stem. OfficeDocumentTexts converts many documents in one run and reads
 * each text back; ConvertOfficeDocument converts one and checks that its result exists.
 */
#include "import/office_text.h"

#include <cctype>
#include <system_error>

#include "base/atomic_file.h"
#include "base/child_process.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The file URL of a folder, as the converter's -env:UserInstallation wants it.
std::string FileUrl(const fs::path& folder) {
  std::string url = "file://";
  // Each byte outside letters, digits and "/-_.~" is escaped as '%' and two upper-case hex digits;
  // e.g. a space becomes "%20", and each byte of a multi-byte UTF-8 name is escaped on its own.
  for (unsigned char c : fs::absolute(folder).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      static const char* const kHex = "0123456789ABCDEF";
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Runs `arguments` and waits for it, at most `limit`. The exit status, or a failure.
Result<int> RunAndWait(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  ChildRun run;
  run.arguments = arguments;
  run.time_limit = limit;  // the converter's own chatter is not ours to show
  return RunChild(run);
}

// The start of every converter run: the private profile, no window, no recovery.
std::vector<std::string> ConverterArguments(const OfficeConverter& converter) {
  std::error_code error;
  // A profile folder that cannot be created is not reported here; the converter run decides the
  // outcome.
  fs::create_directories(converter.profile, error);
  return {converter.program, "-env:UserInstallation=" + FileUrl(converter.profile), "--headless",
          "--norestore"};
}

}  // namespace

Result<fs::path> ConvertOfficeDocument(const OfficeConverter& converter, const fs::path& document,
                                       std::string_view format, std::string_view extension,
                                       const fs::path& out_folder, std::string_view input_filter) {
  std::error_code error;
  fs::create_directories(out_folder, error);
  std::vector<std::string> arguments = ConverterArguments(converter);
  if (!input_filter.empty()) {
    arguments.push_back("--infilter=" + std::string(input_filter));
  }
  for (std::string_view each : {std::string_view("--convert-to"), format,
                                std::string_view("--outdir")}) {
    arguments.emplace_back(each);
  }
  arguments.push_back(out_folder.string());
  arguments.push_back(document.string());
  Result<int> ran = RunAndWait(arguments, converter.time_limit);
  // A nonzero exit status is not a failure here; only whether the result file exists decides.
  if (!ran.ok()) {
    return ran.status();
  }
  // The result is found by name: e.g. "report.doc" with extension ".html" is looked for as
  // "report.html" in out_folder.
  const fs::path result = out_folder / (document.stem().string() + std::string(extension));
  if (!fs::exists(result, error)) {
    return Status::Error(converter.program + " 没有转换 " + document.filename().string());
  }
  return result;
}

Result<std::vector<std::optional<std::string>>> OfficeDocumentTexts(
    const OfficeConverter& converter, const std::vector<fs::path>& documents,
    const fs::path& out_folder) {
  // One empty slot per document; a document whose text file cannot be read keeps its empty slot
  // while the others still fill in.
  std::vector<std::optional<std::string>> texts(documents.size());
  if (documents.empty()) {
    return texts;
  }
  std::error_code error;
  fs::create_directories(out_folder, error);
  std::vector<std::string> arguments = ConverterArguments(converter);
  for (const char* each : {"--convert-to", "txt:Text (encoded):UTF8", "--outdir"}) {
    arguments.emplace_back(each);
  }
  arguments.push_back(out_folder.string());
  for (const fs::path& document : documents) {
    arguments.push_back(document.string());
  }
  Result<int> ran = RunAndWait(arguments, converter.time_limit);
  if (!ran.ok()) {
    return ran.status();
  }
  for (size_t i = 0; i < documents.size(); ++i) {
    Result<std::string> text = ReadFile(out_folder / (documents[i].stem().string() + ".txt"));
    if (text.ok()) {
      std::string& body = *text;
      // A leading UTF-8 byte order mark is dropped so each text starts with its content.
      if (body.rfind("\xEF\xBB\xBF", 0) == 0) {
        body.erase(0, 3);
      }
      texts[i] = std::move(body);
    }
  }
  return texts;
}

}  // namespace mz
