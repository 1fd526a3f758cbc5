// The workbench: the open book and the program state around it, without any window.
//
// It owns the catalogue, the book-level blocks, the working folder with its stores,
// the path of the book file, the opening mode and the change state, and it carries out
// the commands that open, create and save books. It talks to the user only through the
// platform interfaces, so the desktop program, the command-line tool and the tests
// drive the same logic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/auto_save_turn.h"
#include "app/book_access.h"
#include "app/book_settings_snapshot.h"
#include "app/entry_marks.h"
#include "app/settings_folder.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_limit.h"
#include "documents/rich_text.h"
#include "platform/file_dialogs.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "storage/book_data.h"
#include "storage/book_writer.h"
#include "storage/entry_data.h"
#include "storage/executable_writer.h"
#include "storage/working_folder.h"

namespace mz {

// Whether the open book has a file and unsaved changes. Marking the book changed moves
// kSaved to kSavedChanged and kNew to kNewChanged.
enum class ChangeState {
  kNewChanged = 0,    // never saved, with changes
  kSaved = 1,         // saved, no changes
  kSavedChanged = 2,  // saved, with changes
  kNew = 3,           // never saved, no changes
};

// The document shown in the editor, as far as closing the program needs it.
struct PendingDocument {
  bool modified = false;   // edited and not yet stored in the book
  std::string entry_name;  // UTF-8, for the question
  std::function<Status()> store;
};

struct CloseOptions {
  PendingDocument document;
  // Store an edited document without asking (a software setting).
  bool store_document_without_asking = false;
};

// What the clean-up at exit touches besides the working folder.
struct ExitFiles {
  const SettingsFolder* settings = nullptr;  // journal and open-book list; none: skipped
  RecentFiles* recent = nullptr;             // written unless read-only; none: skipped
  std::string instance_id;                   // this instance's lines in the open-book list
  bool started = true;  // false when start-up failed: the recent list is not written
  // The program ends without having asked about unsaved work (a termination signal, the
  // desktop session): the working folder stays so that the work can be recovered.
  bool keep_working_folder = false;
};

// The answer to the one "save changes?" question.
enum class SaveAnswer {
  kSave,     // saved (or nothing needed saving): go on
  kDiscard,  // the user chose not to save
  kCancel,   // the user cancelled, or the save failed or its file dialog was cancelled
};

// The question itself; empty text: "文件已修改，是否保存?".
struct SaveQuestion {
  std::string text;
  // An edit of the shown document not yet stored: it counts as a change, and answering
  // Yes stores it (without a second question) before the book is saved.
  PendingDocument document;
};


// How an e-book executable is made from the open book.
struct ExecutableChoice {
  OpeningMode mode = OpeningMode::kBrowse;  // the mode the executable opens in
  std::string icon_png;                     // empty: the program's own icon
  std::filesystem::path reader{kRunningProgram};
  // Only this entry and its sub-entries; an invalid handle: the whole book.
  NodeHandle branch;
  // A page-flip book: read in the page-flip view, in browse mode; it carries only
  // the entries that view shows.
  bool page_flip = false;
};

// The file name filter of the book dialogs.
inline constexpr std::string_view kBookFilter = "mzs格式文件(*.mzs)|*.mzs";

class Workbench {
 public:
  Workbench(WorkingFolder working, Prompts& prompts, Progress& progress, FileDialogs& dialogs,
            RandomSource& random = SystemRandom());

  // --- State ---
  Catalogue& catalogue() { return catalogue_; }
  const Catalogue& catalogue() const { return catalogue_; }
  BookBlocks& blocks() { return blocks_; }
  const BookBlocks& blocks() const { return blocks_; }
  std::string& external_links() { return external_links_; }
  const WorkingFolder& working_folder() const { return working_; }
  // The book file; empty while the book has never been saved.
  const std::filesystem::path& book_path() const { return book_path_; }
  uint64_t book_start() const { return book_start_; }
  OpeningMode opening_mode() const { return mode_; }
  // Set in read-only and browse mode: commands that change the book do nothing.
  bool read_only() const { return mode_ != OpeningMode::kNormal; }
  ChangeState change_state() const { return change_state_; }
  bool changed() const {
    return change_state_ == ChangeState::kNewChanged || change_state_ == ChangeState::kSavedChanged;
  }
  bool last_save_failed() const { return last_save_failed_; }
  // Set when a save failed or the book file was changed by someone else: the working
  // folder then holds the only good copy of some data and is kept at exit (normal mode).
  bool data_in_doubt() const { return data_in_doubt_; }
  // Bookmarks or page bookmarks were added or removed since the last save.
  bool bookmarks_changed() const { return bookmarks_changed_; }
  void MarkBookmarksChanged() { bookmarks_changed_ = true; }
  EntryLimit& entry_limit() { return entry_limit_; }
  // Where entries' data can be read from now.
  const EntryDataSources& data_sources() const { return sources_; }
  // What the program points at in the book (current entry, history, bookmarks, home
  // entry, search results, multi-selection), held by handle so that catalogue commands
  // cannot make it name other entries.
  EntryMarks& marks() { return marks_; }
  // Who owns the book for a while (a search, a long task): work that must not run in
  // between, such as the automatic save, waits while it is held.
  BookHolds& holds() { return holds_; }
  // The summaries of the summary index loaded with a browse-mode book, by entry index;
  // none otherwise (summary search then reads the summary store items).
  const std::optional<std::vector<std::string>>& summary_index() const { return summary_index_; }
  const EntryMarks& marks() const { return marks_; }
  // Messages and questions, for the commands built on the workbench.
  Prompts& prompts() { return prompts_; }
  Progress& progress() { return progress_; }
  // A browse-mode book's own resource folder (its language file, pictures); empty for
  // any other book.
  const std::filesystem::path& resource_folder() const { return resource_folder_; }
  RandomSource& random() { return random_; }

  // --- Book settings (the record and header live in blocks()) ---
  // The opening mode that a save-as writes: the one chosen in the book settings, else
  // the book's mode. A plain save always writes normal mode.
  OpeningMode chosen_opening_mode() const { return chosen_mode_.value_or(mode_); }
  void set_chosen_opening_mode(OpeningMode mode) { chosen_mode_ = mode; }
  // The book configuration file "inipzs" in the working folder: the book's own, or
  // where a new one goes (it is packed into the book when it exists at save).
  std::filesystem::path ConfigurationFile();

  void MarkChanged();
  // Called whenever the change state changes (an edit marks the book changed, a save or
  // a new book clears it), so that a window can show whether there is unsaved work.
  void set_change_listener(std::function<void()> listener) {
    change_listener_ = std::move(listener);
  }

  // The stages of opening a read-only book of more than kLongOpeningEntries entries,
  // for a window that asks the reader to wait: kBegins once the password is given,
  // kUpgrades when its upgrade files are read, kEnds when the opening ends either way.
  enum class LongOpening { kBegins, kUpgrades, kEnds };
  static constexpr uint32_t kLongOpeningEntries = 200;
  void set_long_opening_listener(std::function<void(LongOpening)> listener) {
    long_opening_listener_ = std::move(listener);
  }

  // Where failures are logged by the error report; none: reports are shown only.
  void set_error_log(std::filesystem::path log) { error_log_ = std::move(log); }

  // The program-wide resource folder ("mzsinid.files" of the settings folder): packed
  // into a browse-mode book at save, so that the book shows the author's pictures,
  // signature and language. A browse-mode book opened here packs its own instead.
  void set_program_resource_folder(std::filesystem::path folder) {
    program_resources_ = std::move(folder);
  }

  // Whether a program may replace an existing book file when saving to a first name.
  void set_allow_overwrite(bool allow) { allow_overwrite_ = allow; }

  // The author's software settings. A save in normal mode copies them (and the
  // window's colours and catalogue font) into the book settings; a damaged settings
  // record found at open is reset and takes the window colours from them; a new book
  // takes its page transition from them. None: the book keeps what it holds.
  // REQUIRES: `record` outlives the workbench or is unset first.
  void set_software_settings(const SettingsRecord* record) { software_settings_ = record; }
  // Whether opening a read-only or browse-mode book appends the upgrade files beside it
  // (on unless turned off). A book opened to be changed and saved over its file leaves
  // them out: the save would write their entries into the book, and they would come
  // twice once the book is read with the upgrade files beside it again.
  void set_reads_upgrade_files(bool reads) { reads_upgrade_files_ = reads; }
  // Asked at every save in normal mode for the window's size, place and panel sizes;
  // none: the book keeps the values it holds.
  void set_window_layout_source(std::function<WindowLayoutSnapshot()> source) {
    window_layout_ = std::move(source);
  }

  // The software setting "back up when saving": the Save command first copies the
  // book file to its ".bak1" backup in `folder` (empty: "备份文件" beside the book).
  void set_backup_before_save(bool on, std::filesystem::path folder = {}) {
    backup_before_save_ = on;
    backup_folder_ = std::move(folder);
  }

  // --- Commands ---

  // Resets to an empty new book: stores emptied, catalogue and lists cleared.
  Status NewBook();

  // Checks and loads the book at `path` (starting at `start` inside the file). Every
  // refusal is shown to the user and returned. The old book is gone once loading
  // starts; a failure in the loader leaves an empty new book.
  Status OpenBook(const std::filesystem::path& path, uint64_t start = 0);

  // The one "save changes?" question, used by every command that leaves or rewrites the
  // open book (new, open, a recent file, close, a password change). With nothing to save
  // (no change, no pending document, or a read-only book) answers kSave without asking.
  // Otherwise asks with Yes, No and Cancel: Yes stores the pending document and saves
  // (kSave, or kCancel when the store or the save fails or its file dialog is
  // cancelled, so that nothing is lost), No answers kDiscard, Cancel kCancel.
  SaveAnswer MaybeSave(const SaveQuestion& question = {});

  // The Open command: offers to save unsaved changes, asks for a file, opens it. A
  // backup ".bak1" is first renamed to ".mzs".
  Status OpenCommand();

  // The Save command: refuses an empty catalogue, asks for a first file name, saves a
  // changed book; an unchanged saved book writes nothing.
  Status SaveCommand();

  // The Save-as command.
  Status SaveAsCommand();

  // Writes the book to `path` with the given writer mode (save: 0, save as: 1). After a
  // successful save the book is "saved" and, for writer mode 0, `path` is its file.
  Status SaveTo(const std::filesystem::path& path, WriterMode mode);

  // Big-file mode (workbench_bigfile.cc): the book's data lives for good in the data
  // folder beside it and a save writes only the index. Switching saves a changed book
  // first, switches the book file on disk and opens it again; compacting asks first,
  // then rewrites the data files with the live data only and opens the book again. Every
  // refusal or failure is shown to the user and returned.
  bool big_file_mode() const { return blocks_.header.big_file_mode(); }
  Status SwitchBigFileMode(bool on);
  Status CompactBigFileCommand();

  // Publishes the open book as an e-book executable at `target`, opening in `mode`
  // (workbench_executable.cc): the book as it stands, unsaved edits included, as a save
  // would write it. Refuses an empty catalogue; every failure is shown to the user and
  // returned. The book's own file and change state stay as they were.
  Status PublishExecutable(const std::filesystem::path& target, const ExecutableChoice& choice);
  // Title, author and version that an executable of the open book carries.
  VersionInformation ExecutableVersion() const;

  // Stores `text` as the rich-text document of the entry `node` (with plain-text
  // storage: as its plain text) and marks the book changed. Nothing happens in a
  // read-only book or for a link entry. A document above kLargeDocumentBytes is stored
  // and then the large-document notice is shown. A full store shows its message, any
  // other failure the error report "sd"; the entry keeps its previous document then.
  Status StoreRichText(NodeHandle node, const rich::RichText& text, bool plain_text_storage);

  // --- Passwords and access (defined in workbench_access.cc) ---

  // The password rules of the open book and what has been unlocked in it.
  BookAccess& access() { return access_; }
  const BookAccess& access() const { return access_; }
  // In read-only or browse mode: asks the edit password (when the book has one) and
  // switches the book to editing, reporting kNowEditableMessage.
  Status UnlockEditing();
  // Asks what entry `node` needs before it is shown (reading password, entry password).
  Status MayShowEntry(NodeHandle node);
  // The change-password dialog of the open or edit password, or the reading password
  // of the book settings (no old password); nothing in read-only and browse mode, where
  // UnlockEditing comes first. A refusal changes nothing; otherwise the header takes the
  // new block, a book that has a file is saved at once so that the change takes effect
  // there, and kPasswordChangedMessage is shown.
  Status ChangeBookPassword(BookPassword which, std::string_view old_password,
                            std::string_view new_password, std::string_view confirm);
  // The entry password panel (BookAccess::SetEntryPassword); marks the book changed.
  Status SetEntryPassword(NodeHandle node, std::string_view old_password,
                          std::string_view new_password, std::string_view confirm,
                          bool sub_entries);
  // The caption prefix of the password prompts: the book title, else the file name.
  std::string PromptTitle() const;

  // --- Closing ---

  // The close request: with entries in the catalogue, an edited document is stored
  // (after asking, unless told not to ask) and a changed, editable book is offered for
  // saving with Yes, No and Cancel; otherwise changed bookmark marks are written into a
  // saved book's file in place. Returns true when the program may end: Cancel, or a
  // store or save that fails, keeps it running with nothing lost.
  bool CloseRequest(const CloseOptions& options);

  // The clean-up at exit, every step going on after a failure of the one before: the
  // recent-files list, the working folder (kept while data are in doubt in normal
  // mode), its journal line once it is gone, and this instance's open-book lines.
  void CleanUp(const ExitFiles& files);

  // Changed bookmark marks of a saved book without other changes are written into its
  // file in place (header and sections stay); a failure is told and changes nothing.
  void KeepBookmarkChanges();

 private:
  void ResetBook();
  // Points the stores, the data sources and the limits at a big-file book's data folder.
  void UseBigFileData(const std::filesystem::path& book);
  // The copies of the software settings and the window state a save puts into the
  // book settings record.
  void TakeSaveSnapshot();
  void BackUpBeforeSaving();
  // Appends the entries of the upgrade files found beside a read-only or browse-mode
  // book (defined in workbench_upgrades.cc).
  void LoadUpgradeFiles();
  void SetChangeState(ChangeState state);
  // The writer's request for the whole open book.
  WriteRequest WriteRequestFor(const std::filesystem::path& path, WriterMode mode);
  Status LoadBook(const std::filesystem::path& path, uint64_t start, bool browse);
  Status CheckFileUnchanged(const std::filesystem::path& target);
  void ReportFailure(std::string_view tag, const Status& status);
  std::optional<std::filesystem::path> AskNewBookPath(std::string_view title);

  WorkingFolder working_;
  Prompts& prompts_;
  Progress& progress_;
  FileDialogs& dialogs_;
  RandomSource& random_;

  Catalogue catalogue_;
  BookBlocks blocks_;
  std::string external_links_;
  std::filesystem::path web_template_page_;
  std::filesystem::path configuration_file_;
  std::filesystem::path resource_folder_;  // a browse-mode book's own, or empty
  std::filesystem::path browse_root_;      // where a browse-mode book's resources went
  std::filesystem::path program_resources_;

  std::filesystem::path book_path_;
  uint64_t book_start_ = 0;
  std::optional<FileIdentity> book_identity_;  // as opened or last saved
  EntryDataSources sources_;
  OpeningMode mode_ = OpeningMode::kNormal;
  std::optional<OpeningMode> chosen_mode_;
  ChangeState change_state_ = ChangeState::kNew;
  std::function<void()> change_listener_;
  bool last_save_failed_ = false;
  bool data_in_doubt_ = false;
  bool bookmarks_changed_ = false;
  bool allow_overwrite_ = false;
  bool backup_before_save_ = false;
  std::filesystem::path backup_folder_;
  EntryLimit entry_limit_;
  EntryMarks marks_;
  BookHolds holds_;
  BookAccess access_{prompts_};
  std::filesystem::path error_log_;
  std::optional<std::vector<std::string>> summary_index_;
  const SettingsRecord* software_settings_ = nullptr;
  std::function<WindowLayoutSnapshot()> window_layout_;
  std::function<void(LongOpening)> long_opening_listener_;
  bool long_opening_ = false;  // kBegins was told and kEnds not yet
  bool reads_upgrade_files_ = true;
};

}  // namespace mz
