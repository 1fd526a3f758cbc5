/*
 * Carries out the book commands: making a new book, opening, saving, closing, and storing rich
 * text into an entry. OpenBook checks the header and the open password, then LoadBook resets to a
 * new book through NewBook and ResetBook before taking the catalogue, blocks, marks and data
 * sources from the loader's result. Save, Save As and the rewrite at open all go through SaveTo.
 * SaveTo refuses a repeat after a failure and checks that the file was not changed by another
 * program. It then copies settings into the record, builds a WriteRequest and adopts the written
 * header, identity and layout. change_state_ is set through SetChangeState, so the change listener
 * hears only real transitions, and data_in_doubt_ decides at CleanUp whether the working folder is
 * kept.
 */
#include "app/workbench.h"

#include <cstdio>
#include <system_error>

#include "app/book_search.h"
#include "app/book_settings_configuration.h"
#include "app/error_report.h"
#include "app/messages.h"
#include "app/screen_files.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/same_file.h"
#include "catalogue/catalogue_lines.h"
#include "documents/rich_text_store.h"
#include "storage/big_file_book.h"
#include "storage/big_file_folder.h"
#include "storage/book_backup.h"
#include "storage/book_reader.h"
#include "storage/bookmark_marks.h"
#include "storage/data_store.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The writer versions whose books are rewritten in the current format right after
// they have been opened.
bool RewrittenAtOpen(std::string_view version) {
  return version == "7.0.1" || version == "5.2.4" || version == "5.2.4.8";
}

// The name of a new book's notes file: its creation time as twelve digits
// (yymmddhhnnss) + ".bj".
std::string NotesFileName(const LocalTime& time) {
  // year % 100 keeps the year at two digits, so the twelve digits, ".bj" and the terminator fit in
  // the buffer; snprintf truncates rather than overflowing if a field prints wider.
  char name[24];
  std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d%02d.bj", time.year % 100, time.month,
                time.day, time.hour, time.minute, time.second);
  return name;
}

// "notes" and "notes.txt" both become "notes.mzs"; a path already ending in ".mzs" comes back
// unchanged.
fs::path WithBookExtension(fs::path path) {
  if (path.extension() != ".mzs") {
    path.replace_extension(".mzs");
  }
  return path;
}

}  // namespace

// The platform interfaces and the random source are stored as references, so they must outlive the
// workbench.
Workbench::Workbench(WorkingFolder working, Prompts& prompts, Progress& progress,
                     FileDialogs& dialogs, RandomSource& random)
    : working_(std::move(working)),
      prompts_(prompts),
      progress_(progress),
      dialogs_(dialogs),
      random_(random) {
  // software_settings_ is still null here, so the first new book takes no transition settings from
  // the software settings.
  ResetBook();
}

// Only the two unchanged states move; a book that is already changed keeps its state, so repeated
// edits notify the listener once.
void Workbench::MarkChanged() {
  if (change_state_ == ChangeState::kSaved) {
    SetChangeState(ChangeState::kSavedChanged);
  } else if (change_state_ == ChangeState::kNew) {
    SetChangeState(ChangeState::kNewChanged);
  }
}

// The listener runs only when the state really differs; setting kSaved on a book that is already
// kSaved stays silent.
void Workbench::SetChangeState(ChangeState state) {
  const ChangeState was = change_state_;
  change_state_ = state;
  if (change_listener_ && state != was) {
    change_listener_();
  }
}

// A too-large status is only a message for the user, so it skips the error report and its log; any
// other failure becomes a report carrying the status's step and the tag.
void Workbench::ReportFailure(std::string_view tag, const Status& status) {
  if (status.IsTooLarge()) {
    prompts_.Tell(status.message());
    return;
  }
  ShowErrorReport(prompts_, error_log_,
                  ErrorReport{status.step(), std::string(tag), {}, std::string(status.message())});
}

// Returns Ok without storing anything in a read-only book, for a node no longer in the catalogue,
// or for an entry whose content form is not kStored.
Status Workbench::StoreRichText(NodeHandle node, const rich::RichText& text,
                                bool plain_text_storage) {
  if (read_only() || !catalogue_.Contains(node)) {
    return Status::Ok();
  }
  EntryRecord& record = catalogue_.mutable_record(node);
  if (record.content_form() != ContentForm::kStored) {
    return Status::Ok();
  }
  const RichTextStores stores{working_.StorePath(Store::kContent),
                              working_.StorePath(Store::kLink)};
  // SaveRichText updates the record in place; the size it returns is checked against
  // kLargeDocumentBytes below.
  Result<uint64_t> written =
      SaveRichText(text, plain_text_storage, stores, LocalTime::Now(), random_, &record);
  if (!written.ok()) {
    // On failure the book is not marked changed, so the change state stays as it was.
    ReportFailure("sd", written.status());
    return written.status().Shown();
  }
  MarkChanged();
  // The notice comes after the store and the change mark, so a large document is kept and only
  // reported.
  if (*written > kLargeDocumentBytes) {
    prompts_.Tell(kLargeDocumentNotice);
  }
  return Status::Ok();
}

// The settings are copied out before blocks_ is replaced and are laid back over the new header's
// blocks. ResetForNewBook then sets fresh per-book values while the display settings carry over.
void Workbench::ResetBook() {
  access_.Reset();
  summary_index_.reset();
  catalogue_.Clear();
  marks_.Clear();
  // A new book keeps some display settings of the book open before.
  const BookSettingsRecord previous = blocks_.settings;
  blocks_ = BookBlocks{};
  const LocalTime now = LocalTime::Now();
  blocks_.header = NewBookHeader(random_, now);
  blocks_.settings = previous;
  // The notes name uses the same moment as the header; a book made at 14:07:09 gets a name ending
  // in "140709.bj".
  blocks_.settings.ResetForNewBook(static_cast<uint8_t>(random_.Between(10, 109)),
                                   NotesFileName(now));
  // Skipped while no software settings are set; the transition values then stay those of the
  // previous book.
  if (software_settings_ != nullptr) {
    blocks_.settings.set_transition_target(software_settings_->Byte(settings::kTransitionTarget));
    blocks_.settings.set_transition_effect(
        software_settings_->Integer(settings::kTransitionEffect));
  }
  external_links_.clear();
  std::error_code ignored;
  // Removes the previous book's web template page and configuration file, each with its ".files"
  // folder; errors are ignored, so a missing file does not stop the reset.
  for (const fs::path& leftover : {web_template_page_, configuration_file_}) {
    if (!leftover.empty()) {
      fs::remove(leftover, ignored);
      fs::path folder = leftover;
      folder += ".files";
      fs::remove_all(folder, ignored);
    }
  }
  web_template_page_.clear();
  configuration_file_.clear();
  if (!browse_root_.empty()) {
    // The previous browse-mode book's root and the levels above it that it made.
    fs::remove_all(browse_root_, ignored);
    // fs::remove deletes only empty directories, so a parent level that still holds other content
    // stays.
    fs::remove(browse_root_.parent_path(), ignored);
    fs::remove(browse_root_.parent_path().parent_path(), ignored);
    browse_root_.clear();
  }
  resource_folder_.clear();
  book_path_.clear();
  book_start_ = 0;
  book_identity_.reset();
  mode_ = OpeningMode::kNormal;
  chosen_mode_.reset();
  SetChangeState(ChangeState::kNew);
  last_save_failed_ = false;
  data_in_doubt_ = false;
  bookmarks_changed_ = false;
  // The redirect is cleared before the store paths are read back below, so sources_ gets the
  // working folder's own store paths.
  working_.ClearStoreRedirect();
  entry_limit_.set_big_file_mode(false);
  sources_ = EntryDataSources{};
  for (Store store : kAllStores) {
    sources_.stores[static_cast<size_t>(store)] = working_.StorePath(store);
  }
}

// A loaded book's own configuration file is kept. Otherwise the working-folder path is fixed on
// the first call and remembered, so ResetBook deletes that file later.
fs::path Workbench::ConfigurationFile() {
  if (configuration_file_.empty()) {
    configuration_file_ = working_.FilePath(BookConfiguration::kFileName);
  }
  return configuration_file_;
}

// The book is reset before the stores are truncated; a truncation failure is returned with the
// book already reset.
Status Workbench::NewBook() {
  ResetBook();
  return working_.TruncateStores();
}

Status Workbench::OpenBook(const fs::path& path, uint64_t start) {
  // A failed check is shown and returned before anything of the current book is touched; the same
  // holds for a password refusal below.
  Result<BookHeader> header = CheckBook(path, start);
  if (!header.ok()) {
    prompts_.Tell(header.status().message());
    return header.status().Shown();
  }
  // An opening notice that cannot be read does not stop the opening; the password check then gets
  // an empty notice.
  Result<std::string> notice = ReadOpeningNotice(path, start, *header);
  if (Status allowed = access_.CheckOpenPassword(*header, notice.ok() ? *notice : std::string(),
                                                 path.stem().string());
      !allowed.ok()) {
    return allowed;
  }
  const std::optional<OpeningMode> stored_mode = DecodeOpeningMode(*header);
  const bool browse = stored_mode == OpeningMode::kBrowse;
  // Needs a stored mode other than normal, more than kLongOpeningEntries entries and a listener;
  // for example, a read-only book of 201 entries qualifies.
  const bool long_opening = stored_mode.has_value() && *stored_mode != OpeningMode::kNormal &&
                            header->entry_count() > kLongOpeningEntries && long_opening_listener_;
  if (long_opening) {
    long_opening_ = true;
    long_opening_listener_(LongOpening::kBegins);
  }
  const Status loaded = LoadBook(path, start, browse);
  // kEnds follows kBegins whether loading succeeded or failed, so the listener always sees a
  // matching pair.
  if (long_opening) {
    long_opening_ = false;
    long_opening_listener_(LongOpening::kEnds);
  }
  if (!loaded.ok()) {
    return loaded;
  }
  // A book from one of the listed versions is saved straight over its file once loaded, unless it
  // opened in a read-only mode; a failed save is what OpenBook then returns, although the book
  // stays loaded.
  if (RewrittenAtOpen(header->writer_version()) && !read_only()) {
    return SaveTo(path, WriterMode::kSave);
  }
  return Status::Ok();
}

Status Workbench::LoadBook(const fs::path& path, uint64_t start, bool browse) {
  // NewBook empties the stores and resets every field, so from here on the old book is gone; each
  // failure below calls ResetBook, so an empty new book remains.
  if (Status reset = NewBook(); !reset.ok()) {
    prompts_.Tell(reset.message());
    return reset.Shown();
  }
  progress_.Report(kOpeningProgress);
  LoadOptions options;
  options.start = start;
  options.working_folder = working_.path();
  // A browse-mode book brings its own resource folder; it goes into a root of its own.
  if (browse) {
    Result<fs::path> root = CreateBrowseRoot(working_.root(), random_);
    // If no browse root can be made, loading goes on without resource_root and resource_folder_
    // stays empty.
    if (root.ok()) {
      browse_root_ = *root;
      options.resource_root = browse_root_;
    }
  }
  // A big-file book reads and appends its data in the data folder beside it.
  const bool big_file = !browse && start == 0 && IsBigFileBook(path);
  if (big_file) {
    if (Status data = OpenBigFileFolder(path); !data.ok()) {
      progress_.Finish();
      prompts_.Tell(data.message());
      ResetBook();
      return data.Shown();
    }
  }
  options.big_file_mode = big_file;
  Result<LoadedBook> loaded = mz::LoadBook(path, options);
  progress_.Finish();
  if (!loaded.ok()) {
    const Status& failure = loaded.status();
    // The heading built from the failing step and the tag "op" is put before the message; the
    // combined text is both shown and carried in the returned status.
    const std::string message = ErrorReportHeading(failure.step(), "op") + "\n" + failure.message();
    prompts_.Tell(message);
    ResetBook();
    return failure.WithMessage(message).Shown();
  }
  blocks_ = std::move(loaded->blocks);
  external_links_ = std::move(loaded->external_links);
  web_template_page_ = std::move(loaded->web_template_page);
  configuration_file_ = std::move(loaded->configuration_file);
  if (!browse_root_.empty()) {
    resource_folder_ = ResourceFolder(true, {}, browse_root_);
  }
  catalogue_ = CatalogueFromLines(std::move(loaded->lines));
  mode_ = loaded->mode;
  if (mode_ == OpeningMode::kBrowse && !blocks_.header.page_flip_book()) {
    MoveLastHiddenBranch(catalogue_);
  }
  // The summary index is read only for browse mode; otherwise summary_index_ stays empty, as
  // ResetBook left it.
  if (mode_ == OpeningMode::kBrowse) {
    summary_index_ = LoadSummaryIndex(path);
  }
  if (loaded->settings_reset) {
    // The record was not written to its end: its values cannot be trusted.
    blocks_.settings.ResetForNewBook(static_cast<uint8_t>(random_.Between(10, 109)),
                                     NotesFileName(LocalTime::Now()));
    // Window colours are taken only when software settings are set; otherwise the reset values
    // stay.
    if (software_settings_ != nullptr) {
      TakeWindowColours(*software_settings_, blocks_.settings);
    }
    prompts_.Tell(kSettingsIncompleteMessage);
  }
  // Marks are loaded after the catalogue and the final settings, since both are passed in.
  marks_.LoadFromBook(catalogue_, blocks_.settings);
  book_path_ = path;
  book_start_ = start;
  book_identity_ = loaded->identity;
  sources_.book_file = path;
  sources_.layout = loaded->layout;
  // UseBigFileData runs after sources_ has been filled from the loaded layout, so its changes are
  // not overwritten.
  if (big_file) {
    UseBigFileData(path);
  }
  // Upgrade files are read before the state becomes kSaved, so their entries do not count as
  // unsaved changes.
  LoadUpgradeFiles();
  SetChangeState(ChangeState::kSaved);
  entry_limit_.NoteBookFileOpened();
  return Status::Ok();
}

SaveAnswer Workbench::MaybeSave(const SaveQuestion& question) {
  // A pending document counts only when it is modified and has a store callback. In a read-only
  // book kSave is returned without a question, even with a pending edit.
  const bool document_pending = question.document.modified && question.document.store;
  if (read_only() || (!changed() && !document_pending)) {
    return SaveAnswer::kSave;
  }
  const std::string text =
      question.text.empty() ? std::string(kSaveChangesQuestion) : question.text;
  const MessageAnswer answer =
      prompts_.Ask(Message{text, {}, MessageButtons::kYesNoCancel, MessageIcon::kQuestion});
  if (answer == MessageAnswer::kCancel) {
    return SaveAnswer::kCancel;
  }
  // Any answer other than Cancel or Yes is treated as a discard.
  if (answer != MessageAnswer::kYes) {
    return SaveAnswer::kDiscard;
  }
  // The document is stored before the book is saved, so a failed store cancels before any save is
  // tried.
  if (document_pending && !question.document.store().ok()) {
    return SaveAnswer::kCancel;  // the edit is still only in the editor
  }
  // A refusal by SaveCommand (an empty catalogue, an earlier failed save) or a cancelled file
  // dialog gives kCancel.
  return SaveCommand().ok() ? SaveAnswer::kSave : SaveAnswer::kCancel;
}

Status Workbench::OpenCommand() {
  // Cancel stops the command before any dialog opens; Discard goes on, and OpenBook drops the old
  // book.
  if (MaybeSave() == SaveAnswer::kCancel) {
    return Status::Cancelled();
  }
  std::optional<fs::path> chosen = dialogs_.AskOpenPath(
      FileDialogRequest{std::string(kOpenFileTitle),
                        std::string(kBookFilter) + "|" + std::string(kBackupFilter),
                        {},
                        {}});
  if (!chosen) {
    return Status::Cancelled();
  }
  fs::path path = *chosen;
  if (path.extension() == ".bak1") {
    // A backup is opened under its book name, unless a book of that name exists.
    fs::path book = path;
    book.replace_extension(".mzs");
    std::error_code error;
    // When the ".mzs" name is taken the user is told and that existing book is opened. Otherwise
    // the backup is renamed and opened under the book name; the rename's error is not checked
    // here.
    if (fs::exists(book, error)) {
      prompts_.Tell(BackupNameTakenMessage(book.string()));
    } else {
      fs::rename(path, book, error);
    }
    path = book;
  }
  return OpenBook(path);
}

std::optional<fs::path> Workbench::AskNewBookPath(std::string_view title) {
  // Loops until the user picks a usable name or cancels. The extension is added before the
  // existence check, so choosing "a" checks for "a.mzs"; with overwrite off, an existing file
  // shows kFileExists and the dialog opens again.
  for (;;) {
    std::optional<fs::path> chosen = dialogs_.AskSavePath(
        FileDialogRequest{std::string(title), std::string(kBookFilter), {}, {}});
    if (!chosen) {
      return std::nullopt;
    }
    const fs::path path = WithBookExtension(*chosen);
    std::error_code error;
    if (!allow_overwrite_ && fs::exists(path, error)) {
      prompts_.Tell(kFileExists);
      continue;
    }
    return path;
  }
}

Status Workbench::SaveCommand() {
  // Checks run in order: an empty visible catalogue, then an earlier failed save, then a first
  // name. A never-saved book is written even when unchanged.
  if (catalogue_.visible_count() == 0) {
    prompts_.Tell(kNothingToSave);
    return Status::Refused(std::string(kNothingToSave)).Shown();
  }
  if (last_save_failed_) {
    prompts_.Tell(kLastSaveFailed);
    return Status::Refused(std::string(kLastSaveFailed)).Shown();
  }
  if (book_path_.empty()) {
    std::optional<fs::path> path = AskNewBookPath(kSaveFileTitle);
    if (!path) {
      return Status::Cancelled();
    }
    return SaveTo(*path, WriterMode::kSave);
  }
  if (!changed()) {
    return Status::Ok();
  }
  // The backup is made from the file still on disk, before it is written over.
  BackUpBeforeSaving();
  return SaveTo(book_path_, WriterMode::kSave);
}

void Workbench::BackUpBeforeSaving() {
  // A book that starts inside a larger file (start not 0) is never backed up.
  if (!backup_before_save_ || book_start_ != 0) {
    return;
  }
  // A backup that cannot be made is told (too large, not sound) or silent; the save goes on.
  Result<fs::path> backup = BackUpBeforeSave(book_path_, BackupFolder(book_path_, backup_folder_));
  if (!backup.ok() && (backup.status().IsTooLarge() || backup.status().IsRefused())) {
    prompts_.Tell(backup.status().message());
  }
}

// Unlike SaveCommand, this does not check last_save_failed_; SaveTo refuses only when the chosen
// file is the book's own file.
Status Workbench::SaveAsCommand() {
  if (catalogue_.visible_count() == 0) {
    prompts_.Tell(kNothingToSaveAs);
    return Status::Refused(std::string(kNothingToSaveAs)).Shown();
  }
  std::optional<fs::path> chosen = dialogs_.AskSavePath(
      FileDialogRequest{std::string(kSaveAsTitle), std::string(kBookFilter), {}, {}});
  if (!chosen) {
    return Status::Cancelled();
  }
  if (mode_ == OpeningMode::kBrowse) {
    const MessageAnswer keep = prompts_.Ask(Message{
        std::string(kKeepBrowseModeQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
    // No switches mode_ back to normal, so chosen_opening_mode() writes normal unless a mode was
    // chosen in the book settings.
    if (keep == MessageAnswer::kNo) {
      mode_ = OpeningMode::kNormal;
    }
  }
  // The extension is forced after the dialog, and no existence check is made here.
  return SaveTo(WithBookExtension(*chosen), WriterMode::kSaveAs);
}

Status Workbench::CheckFileUnchanged(const fs::path& target) {
  // There is nothing to compare for a never-saved book or one without a recorded identity. An
  // identity that differs or cannot be read sets both flags, so later saves to this file are
  // refused and the working folder is kept at exit.
  if (book_path_.empty() || !book_identity_) {
    return Status::Ok();
  }
  Result<FileIdentity> now = IdentifyFile(book_path_);
  if (now.ok() && *now == *book_identity_) {
    return Status::Ok();
  }
  // Another program changed or replaced the file: its old data can no longer be trusted.
  last_save_failed_ = true;
  data_in_doubt_ = true;
  prompts_.Tell(BookChangedOutsideMessage(book_path_.string()));
  // Saving elsewhere goes on after the warning; saving over the changed file is refused with code
  // 3.
  if (SameFile(target, book_path_)) {
    const std::string message = SaveUnderAnotherNameMessage(book_path_.string());
    prompts_.Tell(message);
    return Status::Refused(message, 3).Shown();
  }
  return Status::Ok();
}

WriteRequest Workbench::WriteRequestFor(const fs::path& path, WriterMode mode) {
  WriteRequest request;
  request.target = path;
  request.mode = mode;
  request.opening_mode = chosen_opening_mode();
  // The home entry is written into blocks_.settings before blocks_ is copied into the request.
  marks_.StoreHomeEntry(catalogue_, blocks_.settings);
  request.blocks = blocks_;
  request.external_links = external_links_;
  request.entries = WriterEntriesOf(catalogue_);
  request.recycled = RecycledRecordsOf(catalogue_);
  request.sources = sources_;
  request.working = &working_;
  request.web_template_page = web_template_page_;
  request.configuration_file = configuration_file_;
  request.resource_folder = resource_folder_.empty() ? program_resources_ : resource_folder_;
  // The callbacks capture this, as do the working and random pointers, so the request must not
  // outlive the workbench.
  request.reports.step = [this](std::string_view text) { progress_.Report(text); };
  request.reports.advance = [this](uint64_t done, uint64_t total) {
    progress_.Advance(done, total);
  };
  request.reports.finished = [this] { progress_.Finish(); };
  request.random = &random_;
  request.now = LocalTime::Now();
  return request;
}

Status Workbench::SaveTo(const fs::path& path, WriterMode mode) {
  const bool same_target = !book_path_.empty() && SameFile(path, book_path_);
  // After a failed save, only the book's own file is refused (code 2); Save As to another name can
  // still write the data out.
  if (last_save_failed_ && same_target) {
    prompts_.Tell(kLastSaveFailedSameTarget);
    return Status::Refused(std::string(kLastSaveFailedSameTarget), 2).Shown();
  }
  if (Status unchanged = CheckFileUnchanged(path); !unchanged.ok()) {
    return unchanged;
  }
  // The snapshot goes into blocks_.settings before WriteRequestFor copies blocks_.
  TakeSaveSnapshot();
  // The screens are copied only for a write other than a plain save, in browse mode, when no
  // book-own resource folder is set and the program resources are known.
  if (mode != WriterMode::kSave && chosen_opening_mode() == OpeningMode::kBrowse &&
      resource_folder_.empty() && !program_resources_.empty()) {
    // The author's start and end screens travel in the resource pack. A screen that
    // cannot be copied is left out; the book itself is still written.
    (void)CopyScreensInto(ScreenFolder(program_resources_.parent_path()), program_resources_,
                          blocks_.settings);
  }
  WriteRequest request = WriteRequestFor(path, mode);
  // A Save As onto the book's own file also makes the written file the book file.
  request.becomes_book_file = mode == WriterMode::kSave || same_target;
  // A big-file book saved to its own file writes only its index.
  const bool big_file = blocks_.header.big_file_mode();
  // Only a big-file book written over its own file writes just the index into its data folder;
  // every other case writes a whole book.
  Result<WrittenBook> written = big_file && same_target
                                    ? WriteBigFileIndex(request, BigFileFolder(path))
                                    : WriteBook(request);
  // A failed write sets data_in_doubt_ but not last_save_failed_, so a retry is allowed; the error
  // heading is added only when the failure names a step above 0.
  if (!written.ok()) {
    data_in_doubt_ = true;
    progress_.Finish();
    const Status& failure = written.status();
    const std::string message =
        failure.step() > 0 ? ErrorReportHeading(failure.step(), "sd") + "\n" + failure.message()
                           : failure.message();
    prompts_.Tell(message);
    return failure.WithMessage(message).Shown();
  }
  // The records point into the stores and, for what was not edited, into the new file.
  blocks_.header = written->blocks.header;
  blocks_.header.set_big_file_mode(big_file);  // a copy saved elsewhere leaves the book as it is
  blocks_.settings = written->blocks.settings;
  // A Save As to another file leaves book_path_, identity and sources on the old file, while the
  // state below still becomes kSaved; mode_ returns to normal only after a plain save.
  if (mode == WriterMode::kSave || same_target) {
    book_path_ = path;
    book_start_ = 0;
    book_identity_ = written->identity;
    sources_.book_file = path;
    sources_.layout = written->layout;
    if (mode == WriterMode::kSave) {
      mode_ = OpeningMode::kNormal;
    }
  }
  SetChangeState(ChangeState::kSaved);
  bookmarks_changed_ = false;
  entry_limit_.NoteBookFileOpened();
  // The check uses the mode that was written, not mode_.
  if (request.opening_mode == OpeningMode::kBrowse) {
    // Readers search summaries through this file; a failure leaves the book saved.
    if (Status index = WriteSummaryIndexOf(catalogue_, sources_, path, progress_); !index.ok()) {
      prompts_.Tell(index.message());
    }
  }
  progress_.Report(kSavedProgress);
  progress_.Finish();
  return Status::Ok();
}

void Workbench::TakeSaveSnapshot() {
  // In read-only and browse mode the book's own snapshot stands in for the reader's
  // settings; it is the author's and stays.
  if (read_only()) {
    return;
  }
  // Each source is used only when it is set; otherwise the record keeps the values it holds.
  if (software_settings_ != nullptr) {
    TakeSoftwareSnapshot(*software_settings_, blocks_.settings);
    TakeWindowColours(*software_settings_, blocks_.settings);
    TakeCatalogueFont(*software_settings_, blocks_.settings);
  }
  if (window_layout_) {
    TakeWindowLayout(window_layout_(), blocks_.settings);
  }
}

bool Workbench::CloseRequest(const CloseOptions& options) {
  // An empty catalogue ends at once: no pending document is stored and no bookmark marks are
  // written.
  if (catalogue_.entry_count() == 0) {
    return true;
  }
  const PendingDocument& document = options.document;
  if (document.modified && document.store) {
    // The setting replaces the question; answering No leaves the edit unstored and closing goes
    // on.
    bool store = options.store_document_without_asking;
    if (!store) {
      const MessageAnswer answer = prompts_.Ask(Message{SaveEntryQuestion(document.entry_name),
                                                        {},
                                                        MessageButtons::kYesNo,
                                                        MessageIcon::kQuestion});
      store = answer == MessageAnswer::kYes;
    }
    if (store && !document.store().ok()) {
      return false;  // the edit is still only in the editor: do not lose it
    }
  }
  if (changed() && !read_only()) {
    // A save that fails or whose file dialog is cancelled keeps the program running:
    // ending now would lose the book.
    const std::string name =
        book_path_.empty() ? std::string(kUntitledBookName) : book_path_.string();
    // Returning here skips KeepBookmarkChanges; a successful save has already cleared
    // bookmarks_changed_ in SaveTo.
    return MaybeSave(SaveQuestion{SaveBookQuestion(name), {}}) != SaveAnswer::kCancel;
  }
  KeepBookmarkChanges();
  return true;
}

void Workbench::KeepBookmarkChanges() {
  // Runs only for a kSaved book with a file whose bookmarks changed. One byte per catalogue entry
  // in index order: three entries with the second marked give {0, 1, 0}.
  if (!bookmarks_changed_ || change_state_ != ChangeState::kSaved || book_path_.empty()) {
    return;
  }
  std::vector<uint8_t> marks;
  marks.reserve(catalogue_.entry_count());
  for (size_t index = 0; index < catalogue_.entry_count(); ++index) {
    marks.push_back(catalogue_.RecordAtIndex(index)->bookmark_mark() ? 1 : 0);
  }
  // The flag clears only on success, so a failed write is tried again at the next close.
  if (Status written = WriteBookmarkMarks(book_path_, book_start_, marks); written.ok()) {
    bookmarks_changed_ = false;
  } else {
    prompts_.Tell(written.message());  // the book itself is untouched
  }
}

void Workbench::CleanUp(const ExitFiles& files) {
  // Every step below ignores its own failure, so the later steps still run. The recent list is
  // written only when both files are given, start-up succeeded and the book is editable.
  if (files.recent != nullptr && files.settings != nullptr && files.started && !read_only()) {
    (void)files.recent->Save(files.settings->RecentFiles());
  }
  std::error_code ignored;
  // These two temporary files in the working root are removed whether or not the working folder is
  // kept.
  fs::remove(working_.root() / "rtf.tmp", ignored);
  fs::remove(working_.root() / "htmtmp.mht", ignored);
  // Kept when asked, or when data are in doubt in normal mode; data in doubt in browse mode still
  // lets the folder go.
  const bool keep =
      files.keep_working_folder || (data_in_doubt_ && mode_ == OpeningMode::kNormal);
  if (!keep && fs::exists(working_.path(), ignored)) {
    // The backup name is forgotten only together with an actual removal of the folder.
    fs::remove_all(working_.path(), ignored);
    (void)ForgetBackupName(working_.root(), working_.name());
  }
  if (files.settings != nullptr) {
    (void)ForgetWorkingFolder(files.settings->WorkingFolderJournal(), working_.path());
    // The open-book lines are forgotten only for a non-empty instance id.
    if (!files.instance_id.empty()) {
      (void)ForgetInstance(files.settings->OpenBookList(), files.instance_id);
    }
  }
}

}  // namespace mz
