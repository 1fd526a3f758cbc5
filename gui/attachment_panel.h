// The attachment panel under the document pane: the shown entry's attachments in a
// list (large icons, small icons, or details: name, size, file type, number) with icons
// from the desktop's icon theme by MIME type, and the bar of commands: close, options,
// save as, import, delete, clear.
//
// The panel shows and asks; the commands themselves are the core's AttachmentEditor.
// Opening an attachment writes it into the working folder under its (checked) name:
// pages and pictures go to the document pane (ShowFileRequested), everything else to
// the desktop's program, a program only after the user agrees. With "外部程序保存时自动
// 保存" ticked, a file opened outside is watched and stored again as the same
// attachment when the outside program saves it.
#pragma once

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/attachment_editor.h"
#include "app/workbench.h"

class QAction;
class QToolButton;
class QPushButton;

namespace mz::gui {

class AttachmentPanel : public QWidget {
  Q_OBJECT

 public:
  AttachmentPanel(QWidget* parent, Workbench& workbench, Prompts& prompts, FileDialogs& dialogs);

  // Lists the attachments of `node` (none: empties the list). The editing buttons
  // follow the book's read-only state; a read-only book with no attachments hides the
  // panel, otherwise it is shown.
  void Load(NodeHandle node);

  // A low strip under the document pane: the document keeps most of the height.
  QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), kPreferredHeight); }

  // The commands, as the bar's buttons call them (tests call them directly).
  void Import(const std::vector<std::filesystem::path>& files);
  void DeleteSelected();
  void ClearAll();
  void SaveSelectedAs();
  void Open(int row);
  // Stores the watched file again when it changed since it was opened.
  void StoreAgainIfChanged();

  // The large- and small-icon views.
  QListWidget* list() { return list_; }
  // The details view: name, size (KB), file type, number.
  QTreeWidget* details() { return details_; }
  // Whether the details view is in front.
  bool showing_details() const { return views_->currentWidget() == details_; }
  QAction* open_outside_action() { return open_outside_; }
  QAction* store_again_action() { return store_again_; }
  QPushButton* import_button() { return import_; }
  QPushButton* delete_button() { return delete_; }
  QPushButton* clear_button() { return clear_; }
  // How files are handed to the desktop's program (QDesktopServices by default; a test
  // records them instead).
  void set_opener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }
  // The file opened with an outside program last, or empty.
  const std::filesystem::path& opened_file() const { return opened_; }

 signals:
  // A page (or, with `picture`, a picture) to be shown in the document pane.
  void ShowFileRequested(const QString& path, bool picture);

 private:
  static constexpr int kPreferredHeight = 130;

  void BuildBar();
  void BuildViews();
  void SetViewMode(QListView::ViewMode mode, int icon_size, bool details);
  void Refill();
  size_t SelectedNumber() const;
  void OpenOutside(const std::filesystem::path& file);

  Workbench& workbench_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  AttachmentEditor editor_;
  NodeHandle node_;
  std::vector<AttachmentItem> items_;

  QStackedWidget* views_ = nullptr;
  QListWidget* list_ = nullptr;
  QTreeWidget* details_ = nullptr;
  QAction* open_outside_ = nullptr;
  QAction* store_again_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* clear_ = nullptr;

  std::function<bool(const QUrl&)> opener_;
  QFileSystemWatcher watcher_;
  std::filesystem::path opened_;
  size_t opened_number_ = 0;
  NodeHandle opened_node_;
  qint64 opened_time_ = 0;
};

}  // namespace mz::gui
