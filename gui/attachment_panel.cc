/*
 * Shows the attachments of one catalogue node in two views stacked on each other, a list and a
 * detail table, both filled from items_ in the same order. An attachment is named by its number,
 * its row plus one. After every change, Load reads the list again from the editor. Open extracts
 * an attachment into the working folder and then shows it in the document pane or hands it to an
 * outside program. In the second case the file is watched, and when it changes,
 * StoreAgainIfChanged stores it back into the same node and number, but only if the auto-save
 * option is checked.
 */
#include "attachment_panel.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr int kMinimumHeight = 80;
constexpr const char* kOpenedFolder = "attachments";
constexpr std::string_view kSelectFirstToDelete = "请先选中要删除的附件";
constexpr std::string_view kSelectFirstToSave = "请先选中要另存为的附件";
constexpr std::string_view kReplaceQuestion = "文件已存在，是否替换？";
constexpr std::string_view kRunProgramQuestion = "该附件是可执行程序，确定要运行吗？";
constexpr std::string_view kCannotOpen = "打开文件出现异常，可能该附件已经打开!";

// Attachments the document pane shows itself (unless the outside program is asked for).
bool ShownInPane(const QString& name) {
  // Matched as suffixes of the lowercased name, so "A.JPG" counts as ".jpg".
  static const std::array<const char*, 10> kExtensions = {".txt", ".gif",  ".jpg", ".bmp", ".htm",
                                                          ".swf", ".djvu", ".mht", ".ico", ".tif"};
  const QString lower = name.toLower();
  for (const char* extension : kExtensions) {
    if (lower.endsWith(QLatin1String(extension))) {
      return true;
    }
  }
  return false;
}

bool IsPicture(const QString& name) {
  const QString lower = name.toLower();
  for (const char* extension : {".gif", ".jpg", ".bmp", ".ico", ".tif"}) {
    if (lower.endsWith(QLatin1String(extension))) {
      return true;
    }
  }
  return false;
}

// Whether opening the file would run a program.
bool IsProgram(const QMimeType& mime) {
  for (const char* type :
       {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-msdos-program", "application/x-ms-dos-executable", "application/x-desktop",
        "application/vnd.microsoft.portable-executable"}) {
    if (mime.inherits(QString::fromLatin1(type))) {
      return true;
    }
  }
  return false;
}

QMimeType MimeOf(const QString& name) {
  // MatchExtension judges by the name alone and never reads the file, so it also works for
  // attachments that have not been extracted.
  return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

// Outside a desktop session no icon theme is named and Qt looks only in "hicolor",
// which has no file-type icons; the common desktop theme (which inherits "hicolor")
// is named then.
void EnsureIconTheme() {
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  }
}

QIcon IconOf(const QMimeType& mime, const QStyle* style) {
  // Tries the type's own icon, then its generic family icon, then the style's plain file icon.
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) {
    icon = QIcon::fromTheme(mime.genericIconName());
  }
  return icon.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : icon;
}

qint64 ModifiedTime(const fs::path& file) {
  // Milliseconds since the epoch; only compared with an earlier reading to tell whether the file
  // was saved.
  return QFileInfo(PathText(file)).lastModified().toMSecsSinceEpoch();
}

}  // namespace

AttachmentPanel::AttachmentPanel(QWidget* parent, Workbench& workbench, Prompts& prompts,
                                 FileDialogs& dialogs)
    : QWidget(parent),
      workbench_(workbench),
      prompts_(prompts),
      dialogs_(dialogs),
      editor_(workbench),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  setMinimumHeight(kMinimumHeight);
  // A fixed vertical policy keeps the panel at its own height in the surrounding layout.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  EnsureIconTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  BuildBar();
  BuildViews();
  layout->addWidget(views_, 1);
  // Starts in large icons, the same settings as the first entry of the options menu.
  SetViewMode(QListView::IconMode, 32, false);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { StoreAgainIfChanged(); });
}

void AttachmentPanel::BuildBar() {
  auto* bar = new QHBoxLayout;
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("×"));
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  bar->addWidget(close);

  auto* options = new QToolButton(this);
  options->setText(QStringLiteral("选项"));
  options->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(options);
  menu->addAction(QStringLiteral("大图标(&G)"), this,
                  [this] { SetViewMode(QListView::IconMode, 32, false); });
  menu->addAction(QStringLiteral("小图标(&M)"), this,
                  [this] { SetViewMode(QListView::ListMode, 16, false); });
  menu->addAction(QStringLiteral("详细资料(&D)"), this,
                  [this] { SetViewMode(QListView::ListMode, 16, true); });
  menu->addSeparator();
  open_outside_ = menu->addAction(QStringLiteral("用外部程序打开"));
  open_outside_->setCheckable(true);
  store_again_ = menu->addAction(QStringLiteral("外部程序保存时自动保存"));
  store_again_->setCheckable(true);
  options->setMenu(menu);
  bar->addWidget(options);

  auto* save_as = new QPushButton(QStringLiteral("附件另存为"), this);
  connect(save_as, &QPushButton::clicked, this, [this] { SaveSelectedAs(); });
  import_ = new QPushButton(QStringLiteral("导入附件"), this);
  connect(import_, &QPushButton::clicked, this, [this] {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("导入附件"), QString(), QStringLiteral("所有文件 (*)"));
    std::vector<fs::path> files;
    for (const QString& path : chosen) {
      files.push_back(ToPath(path));
    }
    if (!files.empty()) {
      Import(files);
    }
  });
  delete_ = new QPushButton(QStringLiteral("删除"), this);
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  clear_ = new QPushButton(QStringLiteral("清空"), this);
  connect(clear_, &QPushButton::clicked, this, [this] { ClearAll(); });
  for (QPushButton* button : {save_as, import_, delete_, clear_}) {
    bar->addWidget(button);
  }
  bar->addStretch(1);
  // layout() is the QVBoxLayout made in the constructor, so BuildBar must run after it exists and
  // before BuildViews, which puts the bar above the views.
  static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void AttachmentPanel::BuildViews() {
  views_ = new QStackedWidget(this);
  views_->setMinimumHeight(0);
  // An Ignored vertical policy lets the panel's height, not the views' contents, decide how tall
  // the views are.
  views_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  list_ = new QListWidget(views_);
  list_->setResizeMode(QListView::Adjust);
  details_ = new QTreeWidget(views_);
  details_->setRootIsDecorated(false);
  details_->setIconSize(QSize(16, 16));
  details_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"),
                             QStringLiteral("文件类型"), QStringLiteral("编号")});
  details_->setColumnWidth(0, 240);
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)}) {
    view->setToolTip(QStringLiteral("双击打开运行"));
    view->setMinimumHeight(0);
    views_->addWidget(view);
  }
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Open(list_->row(item)); });
  connect(details_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { Open(details_->indexOfTopLevelItem(item)); });
}

void AttachmentPanel::SetViewMode(QListView::ViewMode mode, int icon_size, bool details) {
  list_->setViewMode(mode);
  list_->setIconSize(QSize(icon_size, icon_size));
  list_->setWordWrap(mode == QListView::IconMode);
  // The grid applies only in icon mode; an empty QSize removes it in list mode.
  list_->setGridSize(mode == QListView::IconMode ? QSize(96, 72) : QSize());
  views_->setCurrentWidget(details ? static_cast<QWidget*>(details_) : list_);
}

void AttachmentPanel::Load(NodeHandle node) {
  node_ = node;
  items_.clear();
  // An invalid node, or a listing that fails, leaves the list empty without any message.
  if (node.valid()) {
    Result<std::vector<AttachmentItem>> items = editor_.List(node);
    if (items.ok()) {
      items_ = std::move(*items);
    }
  }
  const bool editable = !workbench_.read_only();
  import_->setVisible(editable);
  delete_->setVisible(editable);
  clear_->setVisible(editable);
  Refill();
  // An editable book always shows the panel so that import stays reachable; a read-only one hides
  // it when there is nothing to show.
  setVisible(editable || !items_.empty());
}

void AttachmentPanel::Refill() {
  list_->clear();
  details_->clear();
  for (const AttachmentItem& item : items_) {
    const QString name = ToQString(item.display_name);
    const QMimeType mime = MimeOf(name);
    const QString type = mime.isDefault() ? QStringLiteral("文件") : mime.comment();
    const QString size = QStringLiteral("%1 KB").arg(item.size_kib);
    const QIcon icon = IconOf(mime, style());
    auto* entry = new QListWidgetItem(icon, name, list_);
    entry->setToolTip(name + QLatin1Char('\n') + size + QLatin1Char('\n') + type);
    auto* row = new QTreeWidgetItem(details_, {name, size, type, QString::number(item.number)});
    row->setIcon(0, icon);
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

size_t AttachmentPanel::SelectedNumber() const {
  if (showing_details()) {
    QTreeWidgetItem* item = details_->currentItem();
    // The current item counts only when it is also selected. The result is the row plus one, with
    // 0 for none: the third row gives 3.
    return item != nullptr && item->isSelected()
               ? static_cast<size_t>(details_->indexOfTopLevelItem(item)) + 1
               : 0;
  }
  QListWidgetItem* item = list_->currentItem();
  return item != nullptr && item->isSelected() ? static_cast<size_t>(list_->row(item)) + 1 : 0;
}

void AttachmentPanel::Import(const std::vector<fs::path>& files) {
  editor_.Import(node_, files);
  Load(node_);
}

void AttachmentPanel::DeleteSelected() {
  const size_t number = SelectedNumber();
  if (number == 0) {
    prompts_.Tell(kSelectFirstToDelete);
    return;
  }
  editor_.Delete(node_, number);
  Load(node_);
}

void AttachmentPanel::ClearAll() {
  if (node_.valid()) {
    editor_.Clear(node_);
  }
  Load(node_);
}

void AttachmentPanel::SaveSelectedAs() {
  const size_t number = SelectedNumber();
  if (number == 0) {
    prompts_.Tell(kSelectFirstToSave);
    return;
  }
  // The number is 1-based, so number - 1 is its index in items_.
  const AttachmentItem& item = items_[number - 1];
  const std::string extension = fs::path(item.display_name).extension().string();
  const std::optional<fs::path> target = dialogs_.AskSavePath(FileDialogRequest{
      "附件另存为", "文件(*" + extension + ")|*" + extension, {}, item.display_name});
  if (!target) {
    return;
  }
  std::error_code error;
  if (fs::exists(*target, error)) {
    const MessageAnswer answer = prompts_.Ask(
        Message{std::string(kReplaceQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
    if (answer != MessageAnswer::kYes) {
      return;
    }
  }
  editor_.SaveAs(node_, number, *target);
}

void AttachmentPanel::Open(int row) {
  // indexOfTopLevelItem and row give -1 for an item not found; such rows and rows past the list
  // are ignored.
  if (row < 0 || static_cast<size_t>(row) >= items_.size()) {
    return;
  }
  const size_t number = static_cast<size_t>(row) + 1;
  // A folder of their own: an attachment named like a file of the working folder (a
  // data store) must not replace it.
  const fs::path folder = workbench_.working_folder().path() / kOpenedFolder;
  std::error_code error;
  // A failure to create the folder is not reported here; the extraction that follows fails and
  // reports it.
  fs::create_directories(folder, error);
  Result<fs::path> file = editor_.ExtractInto(node_, number, folder);
  if (!file.ok()) {
    return;  // told by the editor
  }
  // The pane shows files it can show itself unless "用外部程序打开" is checked; the picture flag tells
  // the pane how to show the file.
  if (!open_outside_->isChecked() && ShownInPane(PathText(file->filename()))) {
    emit ShowFileRequested(PathText(*file), IsPicture(PathText(file->filename())));
    return;
  }
  if (IsProgram(MimeOf(PathText(*file)))) {
    const MessageAnswer answer = prompts_.Ask(Message{
        std::string(kRunProgramQuestion), {}, MessageButtons::kYesNo, MessageIcon::kWarning});
    if (answer != MessageAnswer::kYes) {
      return;
    }
  }
  OpenOutside(*file);
  // Only one opened attachment is watched at a time: opening another stops watching the one
  // before.
  if (!opened_.empty()) {
    watcher_.removePath(PathText(opened_));
  }
  opened_ = *file;
  opened_node_ = node_;
  opened_number_ = number;
  // The time at opening is the baseline, so a change notice that finds the same time stores
  // nothing.
  opened_time_ = ModifiedTime(*file);
  watcher_.addPath(PathText(*file));
}

void AttachmentPanel::OpenOutside(const fs::path& file) {
  if (!opener_(QUrl::fromLocalFile(PathText(file)))) {
    prompts_.Tell(kCannotOpen);
  }
}

void AttachmentPanel::StoreAgainIfChanged() {
  if (opened_.empty() || !store_again_->isChecked() || workbench_.read_only() ||
      !workbench_.catalogue().Contains(opened_node_)) {
    return;
  }
  std::error_code error;
  if (!fs::exists(opened_, error)) {
    return;  // an editor that saves by rename: the watcher sees the new file next time
  }
  const qint64 now = ModifiedTime(opened_);
  if (now == opened_time_) {
    return;
  }
  opened_time_ = now;
  // Some editors replace the file: watch the new one.
  watcher_.addPath(PathText(opened_));
  // The list is read again only when the panel still shows the node the file came from.
  if (editor_.Replace(opened_node_, opened_number_, opened_).ok() && opened_node_ == node_) {
    Load(node_);
  }
}

}  // namespace mz::gui
