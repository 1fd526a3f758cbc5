// Web page editing in the main window: the editing bar and the source view placed in
// the web view's page of the document pane, told of every entry shown, and asked before
// an entry with an unstored edit is left.
#include <QVBoxLayout>

#include "base/gbk.h"
#include "main_window.h"
#include "page_source_view.h"
#include "web_page_editor.h"

namespace mz::gui {

void MainWindow::BuildWebEditing() {
  QWidget* web_page = pane_->web_page_widget();
  auto* layout = qobject_cast<QVBoxLayout*>(web_page->layout());
  page_source_ = new PageSourceView(web_page);
  // Right under the web view, in its place while it is shown.
  layout->insertWidget(layout->indexOf(pane_->web_view()) + 1, page_source_, 1);
  web_editor_ = new WebPageEditor(web_page, *workbench_, prompts_, pane_->web_view(), page_source_);
  layout->insertWidget(0, web_editor_);
  // A stored page is shown again as the book now holds it.
  connect(web_editor_, &WebPageEditor::PageStored, this, [this](NodeHandle node) {
    if (node == current_) {
      if (const std::optional<size_t> index = current_index()) {
        ShowEntry(*index);
      }
    }
  });
}

void MainWindow::WebEditingEntryShown(const EntryDisplay& display, bool editable) {
  const bool page =
      display.viewer == Viewer::kWebPage && display.address.empty() && !display.is_link;
  web_editor_->EntryShown(current_, page ? display.file : std::filesystem::path(),
                          editable && page);
}

bool MainWindow::LeaveWebEdit() {
  if (!current_.valid() || !workbench_->catalogue().Contains(current_)) {
    return true;
  }
  return web_editor_->LeaveEdited(gbk::ToUtf8Lossy(workbench_->catalogue().name(current_)));
}

}  // namespace mz::gui
