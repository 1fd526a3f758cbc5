// The main window: catalogue on the left, the document pane on the right, menus, the
// toolbar, the location bar and the progress panel. It turns user actions into calls on
// the workbench and shows what the core prepares; no book logic lives here.
#pragma once

#include <QAction>
#include <QUrl>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSessionManager>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/book_settings_display.h"
#include "app/catalogue_editor.h"
#include "app/entry_display.h"
#include "app/entry_conversion.h"
#include "app/import_files.h"
#include "app/language.h"
#include "app/mode_commands.h"
#include "app/settings_folder.h"
#include "publish/publisher.h"
#include "app/settings_record.h"
#include "app/text_title_format.h"
#include "app/window_settings.h"
#include "app/workbench.h"
#include "attachment_panel.h"
#include "banner_bar.h"
#include "catalogue_view.h"
#include "search_pane.h"
#include "document_pane.h"
#include "browse_content_window.h"
#include "office_editing.h"
#include "web_page_editor.h"
#include "web_address_bar.h"
#include "publish_exe_dialog.h"
#include "qt_platform.h"
#include "reading_aids.h"
#include "app/music_director.h"
#include "app/reader_files.h"

namespace mz::gui {

class SummaryBox;
class PageFlipView;
class PageFlipFrame;
class LoadingWindow;
class Magnifier;
class FloatingWindow;
class ImportPanel;

// The window's commands. Each has one QAction, shared by every menu, toolbar and context
// menu that offers it.
enum class Command {
  kNewBook,
  kOpenBook,
  kSaveBook,
  kSaveBookAs,
  kExit,
  kStoreDocument,
  kTidyDocument,
  kTidyAllEntries,
  kTidyBranch,
  kFind,
  kSelectAll,
  kUnlockEditing,
  kOpenPassword,
  kEditPassword,
  kReadingPassword,
  kPrint,
  kAbout,
  kHelp,
  kHideCatalogue,
  kBack,
  kForward,
  kFirstEntry,
  kPreviousEntry,
  kNextEntry,
  kAddEntry,
  kAddChildEntry,
  kInsertEntry,
  kDeleteEntry,
  kMoveUp,
  kMoveDown,
  kMoveLeft,
  kMoveRight,
  kMoveToTop,
  kMoveToBottom,
  kSortAscending,
  kSortDescending,
  kRenameEntry,
  kShowAllHidden,
  kClearBranch,
  kClearAll,
  kDeleteEmptyEntries,
  kDeleteRepeatedNames,
  kEntryPassword,
  kBatchRename,
  kJump,
  kProperties,
  kRecycleBin,
  kCountEntries,
  kExpandAll,
  kCollapseAll,
  kBookSettings,
  kWebPageIndex,
  kWordIndex,
  kWordIndexBranch,
  kClearSearchIndex,
  kImport,
};

struct WindowSetup {
  SettingsFolder settings;
  std::string instance_id;
  // Office documents are converted for reading with this program when it exists.
  QString office_converter = QStringLiteral("soffice");
  // Stand-ins for the message boxes and file dialogs (tests); none: real windows.
  Prompts* prompts = nullptr;
  FileDialogs* dialogs = nullptr;
  // The interface language file beside the program; empty: none.
  std::filesystem::path language_file{};
  // The program-wide settings record as start-up read it.
  LoadedSettings program_settings{SettingsRecord::Defaults(), SettingsSource::kNoFile};
  // Off: the document pane plays no page transitions whatever the settings say (tests
  // that look at the pane right after a change).
  bool page_transitions = true;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(WorkingFolder working, WindowSetup setup);
  ~MainWindow() override;

  // --- Commands (also what the tests drive) ---
  bool OpenBookFile(const std::filesystem::path& path);
  void NewBookCommand();
  void OpenCommand();
  bool SaveCommand();
  void SaveAsCommand();
  // --- E-book executables (main_window_publish_exe.cc) ---
  // Opens the book that the program file `program` (this program's own,
  // /proc/self/exe) carries at `start`; the file commands stay hidden while it is open.
  bool OpenCarriedBook(const std::filesystem::path& program, uint64_t start);
  // The generation dialog, then PublishExecutable with its choice.
  void PublishExecutableCommand();
  // Asks where the executable goes and publishes the open book (or the current entry's
  // branch); makes the launcher when asked. False when cancelled or refused (told).
  bool PublishExecutable(const PublishExeChoice& choice);
  bool carries_book() const { return carried_book_; }
  // The reader program that PublishExecutable copies (tests: a built mzbook).
  void set_reader_program(std::filesystem::path program) { reader_program_ = std::move(program); }

  // Selects and shows the entry at `index`, as a click in the catalogue does.
  void SelectEntry(size_t index);
  // Shows the entry whose name (UTF-8) is `caption`; false when there is none.
  bool ShowEntryNamed(const std::string& caption);

  // --- State ---
  Workbench& workbench() { return *workbench_; }
  // True when the window took the size and place kept from an earlier start.
  bool placement_restored() const { return placement_restored_; }
  Pane pane() const { return pane_->front(); }
  std::optional<size_t> current_index() const;
  DocumentPane* document_pane() { return pane_; }
  RichTextPage* rich_text_page() { return pane_->rich_text_page(); }
  PictureView* picture_view() { return pane_->picture_view(); }
  QWebEngineView* web_view() { return pane_->web_view(); }
  QPdfDocument* pdf_document() { return pane_->pdf_document(); }
  PdfPane* pdf_pane() { return pane_->pdf_pane(); }
  CatalogueView* catalogue_tree() { return tree_; }
  AttachmentPanel* attachment_panel() { return attachments_; }
  SearchPane* search_pane() { return search_; }
  QLineEdit* catalogue_filter() { return catalogue_filter_; }
  // Shows only the entries whose name contains the filter box's text, with their
  // ancestors, and shows the first of them; an empty box shows every entry.
  void FilterCatalogue();
  CatalogueEditor& catalogue_editor() { return *editor_; }
  QLabel* location_bar() { return location_; }
  QString notice_text() const { return pane_->notice_text(); }
  // The one action of a command.
  QAction* command(Command which) const { return actions_.at(which); }
  // The foot notice bar of the book settings; hidden when the book has no notice.
  QLabel* foot_notice() const { return foot_notice_; }
  // The book settings dialog, opened on `page` (0: the first).
  void ShowBookSettings(int page = 0);
  // "关于" of a read-only or browse-mode book that names itself: shows the book's about
  // window and returns true; false otherwise (main_window_book_settings.cc).
  bool ShowBookAbout();
  // The book's comment page (the address set under "15.显示电子书评论 评论网址"), opened
  // in the desktop's browser when it is an http or https address; otherwise the user
  // is told. CommentPageAddress is that address, empty when there is none to open.
  void ShowCommentPage();
  QUrl CommentPageAddress() const;
  // The start or end window of a published book while it shows; none otherwise.
  QWidget* screen_window() const { return screen_window_; }
  // A menu or a menu item by its caption, for the tests only.
  QAction* action(const QString& caption) const;
  // The full-text index commands (main_window_search_index.cc): plain-text copies of
  // web pages and Word documents (all, or the current entry's branch), or clearing
  // them; the book is changed, and saved with the next save.
  void IndexCommand(Command which);
  // The import commands (main_window_import.cc): the options panel, then the chosen
  // documents or folder; ImportPathsCommand runs an import of `paths` with the
  // program-wide settings and the progress panel, and tells its problems at the end.
  void ImportCommand();
  ImportedFiles ImportPathsCommand(const std::vector<std::filesystem::path>& paths,
                                   FileImport import);
  ImportPanel* import_panel() const { return import_panel_; }
  // As ImportPathsCommand, placed against import.reference (not the current entry).
  ImportedFiles RunImport(const std::vector<std::filesystem::path>& paths, FileImport import);
  OfficeConverter WindowOfficeConverter() const;

  // --- Conversions, dropped files, branches, backups (main_window_transfer.cc) ---
  // The entry menu's conversions of the current entry's document, copy and paste of
  // branches, saving a branch as a book, merging a book; the file menu's backup and
  // recovery; files dropped on the catalogue imported where they fall.
  void BuildTransferCommands();
  void ConvertCommand(ConversionTarget target);
  ImportedFiles ImportDroppedFiles(const QStringList& paths, NodeHandle target, DropPoint point);
  void CopyBranchCommand();
  void PasteBranchCommand();
  void SaveBranchCommand();
  void MergeBookCommand();
  void BackupCommand();
  void RecoverCommand();

  // --- Page pictures and the page-flip view (main_window_pageflip.cc) ---
  // Page pictures of the shown web page, or of the selected entry and its descendants,
  // under a progress window whose "取消" stops them; the shown page replaced by its
  // picture; the page-flip preview of the open book (refused, with the import offered,
  // when the book has too few pages). Only one page-flip window exists.
  void PagePictureCommand(bool descendants);
  void ReplacePageByPictureCommand();
  PageFlipView* PageFlipPreviewCommand();
  PageFlipView* page_flip_view() const;
  // --- Start and reading windows (main_window_start.cc) ---
  // Shows the program's window after the start-up opening: a start screen that shows
  // holds it back until it closes; a published page-flip book shows the page-flip view
  // in its place, at the page read last. `maximised`: the window fills the screen.
  void ShowAtStart(bool maximised);
  // The loading window while a large read-only book opens; none otherwise.
  LoadingWindow* loading_window() const;
  // The magnifier ("放大镜"), made at first use.
  Magnifier* ShowMagnifierCommand();
  Magnifier* magnifier() const;
  // Whether the open book is a published page-flip book read here.
  bool ReadsPageFlipBook() const;
  // "显示悬浮窗": the floating tile (made at first use); files dropped on it are
  // imported, dropped or pasted text becomes a new text entry.
  FloatingWindow* ShowFloatingWindowCommand();
  FloatingWindow* floating_window() const;
  void MakeTextEntry(const QString& text);
  // --- The floating tile's side (main_window_floating.cc) ---
  // "新建目录粘贴" with the paste-as-page setting: a web-page entry from the clipboard.
  void MakePageEntry(const QString& text, const QString& html);
  // The double-click on the tile: the window to the front, a minimised one shown
  // without taking the focus.
  void BringMainWindowForward();
  // Entering a book: the tile, without paste and import, when the read-only book asks.
  void ShowFloatingWindowForBook();

  // --- Publishing (main_window_publish.cc) ---
  // The help-file dialog, the web site, the text exports and the counting tools.
  void ShowHelpFileDialog();
  void ExportSite();
  // The web site into `folder` (which must not exist yet); false after telling why.
  bool ExportSiteTo(const std::filesystem::path& folder);
  // The book as an EPUB e-book, to a file the user names.
  void ExportEpub();
  void ExportText();
  void ExportCatalogue();
  void ExportShownDocument();
  void ExportBranch();
  void CountBookCharacters();
  void CountShownDocument();
  void SumSelection();

  // --- Program-wide settings (main_window_settings.cc) ---
  SettingsRecord& settings_record() { return setup_.program_settings.record; }
  // The settings the window shows: the program's record, or in read-only and browse
  // mode that record with the author's look the book carries (main_window_settings.cc).
  const SettingsRecord& ShownSettings();
  const WindowSettings& window_settings() const { return window_settings_; }
  // Applies the record to the window: title, toolbar, tabs, colours, fonts, timers.
  void ApplySettings();
  // The start-up save of the record (normal mode only; a record the program could not
  // read is never replaced). True when the file was written.
  bool SaveSettingsAtStart();
  // The software settings dialog; its OK applies the new settings to the window.
  void ShowSoftwareSettings();

  // --- Appearance files (main_window_appearance.cc) ---
  // The banner strip: above or beside the toolbar, empty without a picture.
  BannerBar* banner() const { return banner_; }
  bool banner_above_toolbar() const { return banner_above_; }
  // The skin in use: 0 none, 1 to 5 the built-in skins, 20 the custom skin.
  int skin() const { return skin_; }
  void ApplySkin(int skin);

  // --- Interface language (main_window_language.cc) ---
  const LanguageTable& language() const { return language_; }
  // Loads a language file (when it exists) and applies the whole table to the window.
  bool LoadLanguage(const std::filesystem::path& file);

  // --- Reading aids (main_window_reading.cc) ---
  ReadingAids& reading_aids() { return reading_; }
  MusicDirector& music() { return *music_; }
  // The bookmark commands of the shown entry, and opening a page bookmark (from 0).
  void AddEntryBookmarkCommand();
  void AddPageBookmarkCommand();
  void OpenPageBookmark(size_t number);

  // --- Ending (main_window_shutdown.cc) ---
  // The end asked for from outside the window (a termination signal): no question is
  // asked; the state is kept and the working folder stays when it holds unsaved work.
  void EndWithoutQuestions();
  // The desktop session is ending: keeps the state, and asks about unsaved work only
  // when the session manager allows it; Cancel, or no leave to ask, holds the session.
  void AnswerSessionEnd(QSessionManager& manager);

  // --- Web page editing (main_window_webedit.cc) ---
  WebPageEditor* web_editor() { return web_editor_; }
  OfficeEditing* office_editing() { return office_editing_; }
  // The shown entry's document in its outside program; a new Word or Excel document
  // as a new entry, opened there.
  void EditOutsideCommand();
  void NewOfficeDocumentCommand(OutsideEditKind kind);
  // The browse content window while it is open; none otherwise.
  BrowseContentWindow* browse_window() const { return browse_window_; }
  // The web address row: an internet page fetched into a new entry.
  WebAddressBar* web_address_bar() { return address_bar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Minimised while the floating tile shows: hidden whole, the tile brings it back.
  void changeEvent(QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolbar();
  void BuildPanes();
  QWidget* BuildCatalogueBar(QWidget* parent);
  void BuildCatalogueMenu();
  void BuildPublishMenu();
  // Publishing: whether the book may be exported now (told why not); running one
  // publisher on the open book.
  bool MayExport();
  Status Publish(Publisher& publisher, const std::filesystem::path& target,
                 const PublishOptions& options, Progress& progress);
  bool PublishTo(Publisher& publisher, const std::filesystem::path& target,
                 NodeHandle branch = {});
  // Fills the catalogue tree anew. A book just opened shows expanded the entries marked
  // to expand on open; after an edit the nodes that were expanded stay so.
  enum class Expansion { kAsMarked, kAsBefore };
  void RebuildCatalogue(Expansion expansion = Expansion::kAsBefore);
  void RebuildRecentMenu();
  void ApplyOpeningMode();
  // Applies what the book settings show and hide (main_window_book_settings.cc).
  void ApplyBookSettings();
  // What a browse-mode book does once it has opened: its start screen over the window,
  // and the desktop shortcut its settings ask for.
  void WelcomePublishedBook();
  // At the first close of a browse-mode book with an end screen: shows it and closes
  // the window again when it has closed. True when it is shown (the close waits).
  bool ShowEndScreen();
  // Notes `place` as one of the window items a book's settings can hide.
  void Offer(ReaderItem item, QAction* place) { reader_items_[item].push_back(place); }
  void UpdateTitle();
  // The status bar's word after a save: "已保存" and the time.
  void ShowSaved();
  void AfterBookChanged();
  void RestorePlacement();
  void SavePlacement() const;

  // The one "save changes?" question of the window's commands: stores or drops the
  // shown document's edit, then asks the workbench's question. False: stay.
  bool MaybeSave();
  // Leaving the shown document: asks about unsaved edits. False: stay (Cancel, or the
  // store failed).
  bool LeaveDocument();
  bool DocumentPending() const;
  bool StoreShownDocument();
  // Selects the shown entry's node without treating it as the user's choice.
  void SelectShownInTree();
  // The user's choice of an entry: shown and recorded in the history.
  void ChangeEntry(NodeHandle node);
  // Shows `node` after its password and leaving the shown document; false when it stays.
  bool LeaveAndShow(NodeHandle node);
  void StepHistory(bool back);
  // An in-book link leads to `node`: shows it with `keyword` highlighted.
  void FollowEntryLink(NodeHandle node, const QString& keyword);
  bool ShowEntry(size_t index);
  void UpdateLocationBar(NodeHandle node);
  void ToggleWordWrap();
  void InsertPicture();
  void FindInDocument();
  void TidyShownDocument();
  // Tidies every rich-text entry, or those below the shown entry.
  void TidyEntriesCommand(bool all);
  void PrintToPdf();
  void StepEntry(int delta);

  // Runs a catalogue command after storing the shown document, then brings the tree and
  // the document pane in step with the catalogue and its current entry.
  void RunCatalogueCommand(const std::function<Status()>& command);
  void AfterCatalogueCommand();
  void MarkMultiSelection();
  void AddEntry(AddPosition position);
  void UnlockEditing();
  void ChangePassword(BookPassword which);
  void SetEntryPassword();
  void ShowProperties();
  void ShowRecycleBin();
  void ShowJumpPanel();
  std::string MessageCaption() const;
  void AutoSave();
  bool BookFreeForAutoSave() const;
  void SaveAutomatically();
  // The exit's clean-up; `keep_work` keeps the working folder for a later recovery.
  void FinishExit(bool keep_work);
  void MakeFloatingWindow();
  // Space and Enter paging and the swallowed Ctrl+N of a read-only book (reading_keys.h).
  void InstallReadingKeys();
  // The tile's bounds into the positions file ("form7"); the tile hides.
  void SaveFloatingWindowBounds();

  // Applies `rule` of the opening-mode table to `place` (an action, or a toolbar
  // button's place).
  void Govern(ModeCommand rule, QAction* place) { mode_actions_[rule].push_back(place); }
  void AddPublishExeCommand(QMenu* file);
  // Big-file mode: switching it and compacting the data (main_window_bigfile.cc).
  void AddBigFileCommands(QMenu* file);
  void HideFileCommandsOfCarriedBook();
  QAction* publish_exe_ = nullptr;
  bool carried_book_ = false;  // the open book is carried by this program's file
  std::filesystem::path carried_program_name_;  // that file's own name, for the title
  std::filesystem::path reader_program_{kRunningProgram};

  WindowSetup setup_;
  QtPrompts qt_prompts_;
  QtFileDialogs qt_dialogs_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  std::unique_ptr<QtProgress> progress_;
  std::unique_ptr<Workbench> workbench_;
  std::unique_ptr<EntryDisplayer> displayer_;
  std::unique_ptr<CatalogueEditor> editor_;
  RecentFiles recent_;

  std::map<Command, QAction*> actions_;
  CatalogueView* tree_ = nullptr;
  std::map<uint32_t, QTreeWidgetItem*> items_;  // by node handle
  DocumentPane* pane_ = nullptr;
  SummaryBox* summary_ = nullptr;
  AttachmentPanel* attachments_ = nullptr;
  SearchPane* search_ = nullptr;
  QLineEdit* catalogue_filter_ = nullptr;  // browse mode: filters the catalogue by name
  QLabel* location_ = nullptr;
  QLabel* entry_number_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  ImportPanel* import_panel_ = nullptr;  // made at the first import
  std::map<ModeCommand, std::vector<QAction*>> mode_actions_;
  std::map<ReaderItem, std::vector<QAction*>> reader_items_;
  QLabel* foot_notice_ = nullptr;
  QMenu* catalogue_menu_ = nullptr;

  void BuildReadingAids(QTabWidget* tabs, QBoxLayout* catalogue_layout);
  void BuildReadingMenu();
  // The files this reader keeps for the open book (page bookmarks, notes).
  ReaderFiles Readers() const;
  // After another book was loaded, and after an entry was shown.
  void ReadingAidsForBook();
  void ReadingAidsForEntry(size_t index);
  // Puts a video's picture in the document's place (when the reader wants it there)
  // while it plays, and back into the media panel after.
  void PlaceVideo(bool playing);
  // An entry chosen in a list of the reading aids: shown and recorded in the history.
  void OpenChosenEntry(NodeHandle node);
  void RemovePageBookmark(size_t number);
  void ExportMusicCommand();
  ReadingAids reading_;
  std::unique_ptr<MusicDirector> music_;

  void BuildPageFlipMenu(QMenu* menu);
  void WatchLongOpenings();
  void EnterBook(bool maximised);
  PageFlipView* OpenPageFlipReader();
  void RememberReadingPlace();
  QPointer<LoadingWindow> loading_;
  QPointer<Magnifier> magnifier_;
  QPointer<PageFlipView> page_flip_;
  QPointer<FloatingWindow> floating_;

  void ApplyLanguage();
  void BuildSettingsMenu();
  // The chosen pictures of the resource folder in use (the settings folder's, or a
  // browse-mode book's own) on the catalogue, the toolbar and the window.
  void ApplyPictures();
  // Where the chosen pictures lie: the open book's resource folder when it carries one,
  // else the settings folder.
  SettingsFolder PictureFolder() const;
  // The page-flip window's frame skin, when the skin in use has one that can be read
  // (main_window_pageflip.cc).
  std::optional<PageFlipFrame> PageFlipFrameOf(const SettingsRecord& settings);
  // A page-flip window of `size` for the open book, dressed by the settings it is shown
  // with: its options, frame and skin (main_window_pageflip.cc).
  PageFlipView* NewPageFlipView(QSize size);

  // The appearance files of `resources` (the settings folder's, or a browse-mode book's
  // own): the text document title, the banner, the custom icons, the skin.
  void ApplyAppearanceFiles(const SettingsFolder& resources);
  void ApplyBanner(const SettingsFolder& resources);
  void ApplyCustomIcons(const SettingsFolder& resources);
  // Gives a rich text shown read-only the title format of the appearance files.
  void FormatShownTitle(EntryDisplay& display, bool editable) const;
  std::optional<TextTitleFormat> text_title_;
  QToolBar* banner_bar_ = nullptr;
  BannerBar* banner_ = nullptr;
  bool banner_above_ = false;
  int skin_ = 0;

  WindowSettings window_settings_;
  SettingsRecord shown_settings_;  // what ShownSettings() gives
  bool authors_look_shown_ = false;  // a read-only or browse-mode book's look is shown
  LanguageTable language_;
  QTimer* auto_save_ = nullptr;
  // The automatic save waits while a modal dialog or a long task owns the book, and is
  // looked at again every second until the book is free.
  AutoSaveTurn auto_save_turn_;
  QTimer* auto_save_retry_ = nullptr;
  bool finished_ = false;  // the exit's clean-up ran
  QPointer<QWidget> screen_window_;
  bool end_screen_shown_ = false;

  // Web page editing (main_window_webedit.cc): the editing bar and the source view in
  // the web view's page, the entry shown handed to the bar, the leaving question.
  void BuildWebEditing();
  void BuildWebPageEditor();
  void ShowStoredDocumentAgain(NodeHandle node);
  void WebEditingEntryShown(const EntryDisplay& display, bool editable);
  bool LeaveWebEdit();
  WebPageEditor* web_editor_ = nullptr;
  PageSourceView* page_source_ = nullptr;
  OfficeEditing* office_editing_ = nullptr;
  QMenu* web_edit_menu_ = nullptr;
  WebAddressBar* address_bar_ = nullptr;
  void BuildWebAddressBar();
  // Another book is in the window: the address row follows its mode and the watch of
  // an outside edit (a file of the old book) ends.
  void WebEditingBookChanged();
  // Before another book replaces this one: an outside edit saved meanwhile is offered
  // for storing. False: stay.
  bool LeaveOutsideEdit();
  // Shows the entry at `index` in the browse content window when it opens there; true
  // when it did (the main window then keeps its entry).
  bool OpenInBrowseWindow(size_t index, const EntryDisplay& display);
  QPointer<BrowseContentWindow> browse_window_;
  std::filesystem::path web_edit_file_;  // the file the shown entry's document was written to

  NodeHandle current_;      // the entry shown
  bool placement_restored_ = false;
  bool selecting_ = false;  // the window itself changes the tree's selection
};

// The width of a toolbar button: 6 per byte of its caption (GBK) plus 6 when the caption
// has more than 3 bytes, else the width of the hide button; never narrower than its
// icon + 2.
int ToolbarButtonWidth(size_t caption_bytes, int hide_button_width, int icon_width);
// Gives a toolbar button the width of its action's caption by the rule above.
void FitToolbarButton(QToolButton* button);

// The item of a book's settings that hides the toolbar button of `command`; none when
// no setting hides it.
std::optional<ReaderItem> ToolbarItemOf(Command command);

// The number of the toolbar button of `command` ("SpeedButton" + n: its caption slot
// and its custom icon "btpic/n.bmp"); none for a command without a button.
std::optional<int> ToolbarButtonNumber(Command command);

}  // namespace mz::gui
