// The main window: catalogue on the left, the document pane on the right, menus, the
// toolbar, the location bar and the progress panel. It turns user actions into calls on
// the workbench and shows what the core prepares; no book logic lives here.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWebEngineView>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/catalogue_editor.h"
#include "app/entry_display.h"
#include "app/settings_folder.h"
#include "app/startup.h"
#include "app/workbench.h"
#include "catalogue_view.h"
#include "pdf_pane.h"
#include "picture_view.h"
#include "qt_platform.h"
#include "rich_text_page.h"

namespace mz::gui {

// What the document pane shows in front.
enum class Pane { kRichText, kWeb, kPicture, kPdf, kNotice };

struct WindowSetup {
  SettingsFolder settings;
  std::string instance_id;
  // Office documents are converted for reading with this program when it exists.
  QString office_converter = QStringLiteral("soffice");
  // Stand-ins for the message boxes and file dialogs (tests); none: real windows.
  Prompts* prompts = nullptr;
  FileDialogs* dialogs = nullptr;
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
  // Selects and shows the entry at `index`, as a click in the catalogue does.
  void SelectEntry(size_t index);
  // Shows the entry whose name (UTF-8) is `caption`; false when there is none.
  bool ShowEntryNamed(const std::string& caption);

  // --- State ---
  Workbench& workbench() { return *workbench_; }
  Pane pane() const;
  std::optional<size_t> current_index() const;
  RichTextPage* rich_text_page() { return rich_text_; }
  PictureView* picture_view() { return picture_; }
  QWebEngineView* web_view() { return web_; }
  QPdfDocument* pdf_document() { return pdf_->document(); }
  PdfPane* pdf_pane() { return pdf_; }
  CatalogueView* catalogue_tree() { return tree_; }
  CatalogueEditor& catalogue_editor() { return *editor_; }
  QLabel* location_bar() { return location_; }
  QString notice_text() const;
  // Actions by their caption, for the opening-mode rules and the tests.
  QAction* action(const QString& caption) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  void BuildPanes();
  QWidget* BuildCatalogueBar(QWidget* parent);
  void BuildCatalogueMenu();
  void RebuildCatalogue();
  void RebuildRecentMenu();
  void ApplyOpeningMode();
  void UpdateTitle();
  void AfterBookChanged();

  // Leaving the shown document: asks about unsaved edits. False: stay (Cancel, or the
  // store failed).
  bool LeaveDocument();
  bool StoreShownDocument();
  // Selects the shown entry's node without treating it as the user's choice.
  void SelectShownInTree();
  void ChangeEntry(NodeHandle node);
  void ShowEntry(size_t index);
  void Present(size_t index, const EntryDisplay& display);
  void ShowOffice(const std::filesystem::path& file);
  void OpenOutside(const std::filesystem::path& file, bool is_program);
  void ShowNotice(const QString& text, bool offer_export);
  void ExportShownEntry();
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

  CatalogueView* tree_ = nullptr;
  std::map<uint32_t, QTreeWidgetItem*> items_;  // by node handle
  QStackedWidget* stack_ = nullptr;
  RichTextPage* rich_text_ = nullptr;
  class SummaryBox* summary_ = nullptr;
  QWebEngineView* web_ = nullptr;
  PictureView* picture_ = nullptr;
  PdfPane* pdf_ = nullptr;
  QWidget* notice_page_ = nullptr;
  QLabel* notice_label_ = nullptr;
  QPushButton* notice_export_ = nullptr;
  QLabel* location_ = nullptr;
  QLabel* entry_number_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::map<ModeCommand, std::vector<QAction*>> mode_actions_;
  QMenu* catalogue_menu_ = nullptr;

  NodeHandle current_;        // the entry shown
  bool selecting_ = false;    // the window itself changes the tree's selection
  std::vector<NodeHandle> history_;
  size_t history_pos_ = 0;
};

// The width of a toolbar button: 6 per byte of its caption (GBK) plus 6 when the caption
// has more than 3 bytes, else the width of the hide button; never narrower than its
// icon + 2.
int ToolbarButtonWidth(size_t caption_bytes, int hide_button_width, int icon_width);

}  // namespace mz::gui
