// Web page and office document editing in the main window: the editing bar and the
// source view placed in the web view's page of the document pane, told of every entry
// shown and asked before an entry with an unstored edit is left; the menu of editing
// commands, outside editing and new office documents.
#include <QApplication>
#include <QMenuBar>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "main_window.h"
#include "page_source_view.h"
#include "qt_text.h"
#include "web_page_editor.h"

namespace mz::gui {

void MainWindow::BuildWebEditing() {
  office_editing_ = new OfficeEditing(this, *workbench_, prompts_);
  office_editing_->set_office_program(setup_.office_converter);
  connect(office_editing_, &OfficeEditing::DocumentStored, this,
          [this](NodeHandle node) { ShowStoredDocumentAgain(node); });

  web_edit_menu_ = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  connect(web_edit_menu_->addAction(QStringLiteral("调用外部编辑器")), &QAction::triggered, this,
          [this] { EditOutsideCommand(); });
  QMenu* create = web_edit_menu_->addMenu(QStringLiteral("新建"));
  connect(create->addAction(QStringLiteral("Word 文档(&W)")), &QAction::triggered, this,
          [this] { NewOfficeDocumentCommand(OutsideEditKind::kWord); });
  connect(create->addAction(QStringLiteral("Excel 文档(&E)")), &QAction::triggered, this,
          [this] { NewOfficeDocumentCommand(OutsideEditKind::kExcel); });
  // The editing bar joins the web view when the pane makes it (the first page shown),
  // so a window that shows no web page never starts the web engine for it.
  pane_->set_on_web_view_built([this] { BuildWebPageEditor(); });
  BuildWebAddressBar();
}

void MainWindow::BuildWebAddressBar() {
  address_bar_ = new WebAddressBar(pane_->parentWidget(), *workbench_, prompts_, [this] {
    return workbench_->catalogue().Contains(current_) ? current_ : NodeHandle{};
  });
  // Right above the document pane.
  auto* layout = qobject_cast<QVBoxLayout*>(pane_->parentWidget()->layout());
  layout->insertWidget(layout->indexOf(pane_), address_bar_);
  connect(address_bar_, &WebAddressBar::Done, this, [this](NodeHandle added) {
    if (added.valid()) {
      AfterCatalogueCommand();
    }
  });
  connect(web_edit_menu_->addAction(QStringLiteral("显示搜索框")), &QAction::triggered, this,
          [this] { address_bar_->ShowAgain(); });
}

void MainWindow::BuildWebPageEditor() {
  QWidget* web_page = pane_->web_page_widget();
  auto* layout = qobject_cast<QVBoxLayout*>(web_page->layout());
  page_source_ = new PageSourceView(web_page);
  // Right under the web view, in its place while it is shown.
  layout->insertWidget(layout->indexOf(pane_->web_view()) + 1, page_source_, 1);
  web_editor_ = new WebPageEditor(web_page, *workbench_, prompts_, pane_->web_view(), page_source_);
  layout->insertWidget(0, web_editor_);
  connect(web_editor_, &WebPageEditor::PageStored, this,
          [this](NodeHandle node) { ShowStoredDocumentAgain(node); });
  connect(web_editor_, &WebPageEditor::ConvertRequested, this,
          [this](ConversionTarget target) { ConvertCommand(target); });

  QAction* first = web_edit_menu_->actions().value(0);
  web_edit_menu_->insertActions(first, {web_editor_->command(WebEditCommand::kToggleEditing),
                                        web_editor_->command(WebEditCommand::kSource),
                                        web_editor_->command(WebEditCommand::kConfirm)});
  web_edit_menu_->insertSeparator(first);
}

// A stored document is shown again as the book now holds it.
void MainWindow::ShowStoredDocumentAgain(NodeHandle node) {
  if (node == current_) {
    if (const std::optional<size_t> index = current_index()) {
      ShowEntry(*index);
    }
  }
}

void MainWindow::WebEditingBookChanged() {
  if (address_bar_ != nullptr) {
    address_bar_->SetAllowed(!workbench_->read_only());
  }
  if (office_editing_ != nullptr) {
    office_editing_->Forget();
  }
}

bool MainWindow::LeaveOutsideEdit() {
  return office_editing_ == nullptr || office_editing_->LeaveBook();
}

void MainWindow::WebEditingEntryShown(const EntryDisplay& display, bool editable) {
  const bool page =
      display.viewer == Viewer::kWebPage && display.address.empty() && !display.is_link;
  web_edit_file_ = display.is_link ? std::filesystem::path() : display.file;
  if (web_editor_ != nullptr) {
    web_editor_->EntryShown(current_, page ? display.file : std::filesystem::path(),
                            editable && page);
  }
  web_edit_menu_->menuAction()->setVisible(!workbench_->read_only());
  address_bar_->SetAllowed(!workbench_->read_only());
}

bool MainWindow::LeaveWebEdit() {
  if (!current_.valid() || !workbench_->catalogue().Contains(current_)) {
    return true;
  }
  return web_editor_ == nullptr || web_editor_->LeaveEdited(gbk::ToUtf8Lossy(workbench_->catalogue().name(current_)));
}

void MainWindow::EditOutsideCommand() {
  if (workbench_->read_only()) {
    return;
  }
  office_editing_->set_html_editor(
      ToQString(setup_.settings.Remembered(RememberedPath::kExternalPageEditor)));
  office_editing_->Edit(current_, web_edit_file_);
}

void MainWindow::NewOfficeDocumentCommand(OutsideEditKind kind) {
  if (workbench_->read_only() || !LeaveDocument()) {
    return;
  }
  OfficeConverter office;
  office.program = ToUtf8(setup_.office_converter);
  office.profile = workbench_->working_folder().path() / "office-profile";
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Result<NodeHandle> made = office_editing_->NewDocument(kind, current_, office);
  QApplication::restoreOverrideCursor();
  AfterCatalogueCommand();
  if (made.ok() && current_ == *made) {
    office_editing_->Edit(current_, web_edit_file_);
  }
}

}  // namespace mz::gui

namespace mz::gui {

bool MainWindow::OpenInBrowseWindow(size_t index, const EntryDisplay& display) {
  const Catalogue& catalogue = workbench_->catalogue();
  const NodeHandle node = catalogue.NodeAtIndex(index);
  if (!OpensInBrowseWindow(catalogue.record(node), workbench_->opening_mode(),
                           workbench_->blocks().settings)) {
    return false;
  }
  if (browse_window_ == nullptr) {
    browse_window_ = new BrowseContentWindow(this, *workbench_, prompts_);
    connect(browse_window_, &BrowseContentWindow::OpenInMainWindowRequested, this,
            [this](NodeHandle entry) {
              if (const std::optional<size_t> at = workbench_->catalogue().IndexOf(entry)) {
                // Queued: the window that asks closes first.
                QMetaObject::invokeMethod(
                    this, [this, at] { SelectEntry(*at); }, Qt::QueuedConnection);
              }
            });
  }
  return browse_window_->Show(node, display, !workbench_->read_only());
}

}  // namespace mz::gui
