// Publishing the open book as an e-book executable.
#include "app/book_settings_display.h"
#include "app/book_version_file.h"
#include "app/error_report.h"
#include "app/messages.h"
#include "app/workbench.h"
#include "base/gbk.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

// Title, author and version of the book as launchers show them: the book's window
// title (else the file name), the author, and the date of the book's last save.
VersionInformation VersionOf(const BookBlocks& blocks, const fs::path& book) {
  VersionInformation version;
  version.title = BookWindowTitle(blocks);
  if (version.title.empty()) {
    version.title = book.empty() ? std::string(kUntitledBookName) : book.stem().string();
  }
  version.author = gbk::ToUtf8Lossy(blocks.header.author());
  version.version = blocks.header.save_date();
  return version;
}

// The e-book information the author gave in the book settings, when the book has it,
// names the executable instead: product name, company and file version.
VersionInformation WithBookInformation(VersionInformation version,
                                       const fs::path& configuration_file) {
  if (configuration_file.empty()) {
    return version;
  }
  const BookConfiguration configuration(configuration_file);
  if (BookVersionFile(configuration).empty()) {
    return version;
  }
  Result<BookVersionFields> fields = ReadBookVersionFields(configuration);
  if (!fields.ok()) {
    return version;
  }
  for (auto [field, target] : {std::pair{&fields->product_name, &version.title},
                               std::pair{&fields->company_name, &version.author},
                               std::pair{&fields->file_version, &version.version}}) {
    if (!field->empty()) {
      *target = *field;
    }
  }
  return version;
}

constexpr std::string_view kNoBranchChosen = "请先选择要生成的目录!";

}  // namespace

VersionInformation Workbench::ExecutableVersion() const {
  return WithBookInformation(VersionOf(blocks_, book_path_), configuration_file_);
}

Status Workbench::PublishExecutable(const fs::path& target, const ExecutableChoice& choice) {
  if (catalogue_.visible_count() == 0) {
    prompts_.Tell(kNothingToSave);
    return Status::Refused(std::string(kNothingToSave)).Shown();
  }
  WriteRequest request = WriteRequestFor(target, WriterMode::kExecutable);
  request.opening_mode = choice.page_flip ? OpeningMode::kBrowse : choice.mode;
  request.blocks.header.set_page_flip_book(choice.page_flip);
  ExecutableOptions options;
  if (choice.branch.valid()) {
    options.branch_first = catalogue_.IndexOf(choice.branch);
    if (!options.branch_first) {
      prompts_.Tell(kNoBranchChosen);
      return Status::InvalidArgument(std::string(kNoBranchChosen)).Shown();
    }
  }
  options.reader = choice.reader;
  options.version = ExecutableVersion();
  options.icon_png = choice.icon_png;
  Result<WrittenBook> written = WriteExecutable(request, options);
  progress_.Finish();
  if (!written.ok()) {
    const Status& failure = written.status();
    // The organise step may have moved pieces into the stores before the failure.
    data_in_doubt_ = data_in_doubt_ || failure.step() > 0;
    const std::string message =
        failure.step() > 0 ? ErrorReportHeading(failure.step(), "sd") + "\n" + failure.message()
                           : failure.message();
    prompts_.Tell(message);
    return failure.WithMessage(message).Shown();
  }
  return Status::Ok();
}

}  // namespace mz
