#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <algorithm>

#include "base/gbk.h"
#include "app/settings_record.h"
#include "app/tidy_entries.h"
#include "catalogue/icons.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "documents/rich_text_rules.h"
#include "documents/tidy_text.h"
#include "entry_properties_dialog.h"
#include "help_window.h"
#include "node_icons.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSoftwareName = "mzbook";
constexpr std::string_view kNotFound = "查找结束!";
constexpr std::string_view kRunProgramQuestion =
    "该目录的文档是一个程序，运行来历不明的程序可能损害您的计算机。确定要运行吗？";
constexpr std::string_view kCannotOpen = "可执行文件出现错误，不能打开!";
constexpr std::string_view kConverting = "正在转换文档，请稍候……";
constexpr std::string_view kPictureFilter =
    "All (*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif|BMP位图 (*.bmp)|*.BMP|JPEG图 (*.jpg)|*.jpg|GIF图 "
    "(*.gif)|*.gif";
constexpr std::string_view kLargePictureNotice =
    "在文本格式里导入图片，会导致打开的速度变慢及文件变大\n因此有图片的文档，强烈建议使用网页格式，"
    "点下最后一个HTM图标，再新建目录!";

// A web page of a book: only pages and addresses a book may open are followed; other
// schemes (the book's own link addresses among them) are left to the window.
class BookPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
           scheme == QLatin1String("https") || scheme == QLatin1String("about") ||
           scheme == QLatin1String("data");
  }
};

size_t GbkBytes(const QString& text) { return gbk::FromUtf8Lossy(ToUtf8(text)).size(); }

}  // namespace

int ToolbarButtonWidth(size_t caption_bytes, int hide_button_width, int icon_width) {
  const int width =
      caption_bytes > 3 ? static_cast<int>(6 * caption_bytes + 6) : hide_button_width;
  return std::max(width, icon_width + 2);
}

MainWindow::MainWindow(WorkingFolder working, WindowSetup setup)
    : setup_(std::move(setup)),
      qt_prompts_(this, [this] { return MessageCaption(); }),
      qt_dialogs_(this),
      prompts_(setup_.prompts != nullptr ? *setup_.prompts : qt_prompts_),
      dialogs_(setup_.dialogs != nullptr ? *setup_.dialogs : qt_dialogs_),
      recent_(RecentFiles::Load(setup_.settings.RecentFiles())) {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  progress_text_ = new QLabel(this);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setMaximumWidth(240);
  statusBar()->addWidget(progress_text_, 1);
  statusBar()->addPermanentWidget(progress_bar_);
  progress_text_->hide();
  progress_bar_->hide();
  progress_ = std::make_unique<QtProgress>(central, progress_text_, progress_bar_);
  workbench_ = std::make_unique<Workbench>(std::move(working), prompts_, *progress_, dialogs_);
  workbench_->set_error_log(setup_.settings.ErrorLog());
  workbench_->access().set_remembered_file(setup_.settings.RememberedReadingPasswords());
  displayer_ = std::make_unique<EntryDisplayer>(*workbench_);
  editor_ = std::make_unique<CatalogueEditor>(*workbench_);

  BuildMenus();
  BuildToolbar();
  BuildPanes();
  resize(1100, 720);
  AfterBookChanged();
}

MainWindow::~MainWindow() {
  // The view does not own its page: the view goes first, then the page it showed.
  QWebEnginePage* page = web_->page();
  delete web_;
  delete page;
}

std::string MainWindow::MessageCaption() const {
  return MessageBoxCaption(workbench_ ? workbench_->opening_mode() : OpeningMode::kNormal);
}

QAction* MainWindow::action(const QString& caption) const {
  for (QAction* candidate : findChildren<QAction*>()) {
    if (candidate->text() == caption) {
      return candidate;
    }
  }
  return nullptr;
}

// --- Building the window ---

void MainWindow::BuildMenus() {
  auto remember = [this](ModeCommand command, QAction* action) {
    mode_actions_[command].push_back(action);
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  remember(ModeCommand::kFileMenu, file->menuAction());
  file->addAction(QStringLiteral("新建(&N)"), QKeySequence::New, this, [this] { NewBookCommand(); });
  file->addAction(QStringLiteral("打开(&O)"), QKeySequence::Open, this, [this] { OpenCommand(); });
  recent_menu_ = file->addMenu(QStringLiteral("重新打开(&R)"));
  remember(ModeCommand::kFileSave, file->addAction(QStringLiteral("保存(&S)"), QKeySequence::Save,
                                                   this, [this] { SaveCommand(); }));
  remember(ModeCommand::kFileSaveAs,
           file->addAction(QStringLiteral("另存(&A)"), this, [this] { SaveAsCommand(); }));
  file->addSeparator();
  file->addAction(QStringLiteral("退出(&X)"), this, [this] { close(); });

  QMenu* document = menuBar()->addMenu(QStringLiteral("文档"));
  remember(ModeCommand::kFormattingToolbar,
           document->addAction(QStringLiteral("确认修改文档(&W)"), this,
                               [this] { StoreShownDocument(); }));
  for (auto [caption, run] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
           {"文档整理(&Z)", [this] { TidyShownDocument(); }},
           {"整理全部文档(&Q)", [this] { TidyEntriesCommand(true); }},
           {"整理当前目录下文档(&P)", [this] { TidyEntriesCommand(false); }}}) {
    remember(ModeCommand::kFormattingToolbar,
             document->addAction(QString::fromUtf8(caption), this, run));
  }
  document->addAction(QStringLiteral("查找(&F)"), QKeySequence::Find, this,
                      [this] { FindInDocument(); });
  document->addAction(QStringLiteral("全选(&A)"), this, [this] {
    rich_text_->editor()->setFocus();
    rich_text_->editor()->selectAll();
  });

  document->addAction(QStringLiteral("输入修改密码(&I)"), this, [this] { UnlockEditing(); });

  QMenu* passwords = menuBar()->addMenu(QStringLiteral("密码修改(&M)"));
  remember(ModeCommand::kPasswordMenu, passwords->menuAction());
  passwords->addAction(QStringLiteral("打开文件密码(&O)"), this,
                       [this] { ChangePassword(BookPassword::kOpen); });
  passwords->addAction(QStringLiteral("编辑文书密码(&M)"), this,
                       [this] { ChangePassword(BookPassword::kEdit); });
  passwords->addAction(QStringLiteral("设置阅读密码(&S)"), this,
                       [this] { ChangePassword(BookPassword::kReading); });

  QMenu* print = menuBar()->addMenu(QStringLiteral("打印(&P)"));
  remember(ModeCommand::kPrintMenu, print->menuAction());
  print->addAction(QStringLiteral("打印(&P)"), QKeySequence::Print, this, [this] { PrintToPdf(); });

  // F1 works in every mode: the action belongs to the window as well as to the menu.
  addAction(menuBar()
                ->addMenu(QStringLiteral("帮助(&H)"))
                ->addAction(QStringLiteral("用户指南(&G)"), QKeySequence::HelpContents, this,
                            [this] { ShowUserGuide(this); }));

  QMenu* info = menuBar()->addMenu(QStringLiteral("软件信息(&I)"));
  remember(ModeCommand::kInformationMenu, info->menuAction());
  info->addAction(QStringLiteral("关于(&A)"), this, [this] {
    prompts_.Tell(std::string(kSoftwareName) + " " + std::string(kProgramVersion) +
                  "\n电子书制作与阅读");
  });
}

void MainWindow::BuildToolbar() {
  toolbar_ = addToolBar(QStringLiteral("工具栏"));
  toolbar_->setMovable(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setFixedHeight(55);
  struct Button {
    const char* caption;
    QStyle::StandardPixmap icon;
    std::function<void()> run;
    std::optional<ModeCommand> mode;
  };
  const std::vector<Button> buttons = {
      {"隐藏", QStyle::SP_TitleBarShadeButton,
       [this] {
         QWidget* left = tree_->parentWidget()->parentWidget();
         left->setVisible(!left->isVisible());
       },
       {}},
      {"后退", QStyle::SP_ArrowBack,
       [this] {
         if (history_pos_ > 0) {
           --history_pos_;
           if (auto index = workbench_->catalogue().IndexOf(history_[history_pos_])) {
             SelectEntry(*index);
           }
         }
       },
       ModeCommand::kToolbarBack},
      {"前进", QStyle::SP_ArrowForward,
       [this] {
         if (history_pos_ + 1 < history_.size()) {
           ++history_pos_;
           if (auto index = workbench_->catalogue().IndexOf(history_[history_pos_])) {
             SelectEntry(*index);
           }
         }
       },
       ModeCommand::kToolbarForward},
      {"首页", QStyle::SP_MediaSkipBackward, [this] { SelectEntry(0); }, {}},
      {"上页", QStyle::SP_ArrowUp, [this] { StepEntry(-1); }, {}},
      {"下页", QStyle::SP_ArrowDown, [this] { StepEntry(1); }, {}},
      {"新建", QStyle::SP_FileIcon, [this] { NewBookCommand(); }, ModeCommand::kToolbarNew},
      {"打开", QStyle::SP_DialogOpenButton, [this] { OpenCommand(); }, ModeCommand::kToolbarOpen},
      {"保存", QStyle::SP_DialogSaveButton, [this] { SaveCommand(); }, ModeCommand::kToolbarSave},
      {"另存", QStyle::SP_DriveFDIcon, [this] { SaveAsCommand(); }, ModeCommand::kToolbarSaveAs},
      {"查找", QStyle::SP_FileDialogContentsView, [this] { FindInDocument(); }, {}},
      {"打印", QStyle::SP_ComputerIcon, [this] { PrintToPdf(); }, {}},
      {"帮助", QStyle::SP_DialogHelpButton,
       [this] { ShowUserGuide(this); },
       ModeCommand::kToolbarHelp},
      {"关于", QStyle::SP_MessageBoxInformation,
       [this] { action(QStringLiteral("关于(&A)"))->trigger(); }, ModeCommand::kToolbarAbout},
  };
  const int icon_width = toolbar_->iconSize().width();
  const int hide_width = ToolbarButtonWidth(GbkBytes(QStringLiteral("隐藏")), 0, icon_width);
  for (const Button& button : buttons) {
    const QString caption = QString::fromUtf8(button.caption);
    QAction* added = toolbar_->addAction(style()->standardIcon(button.icon), caption);
    added->setObjectName(QStringLiteral("toolbar:") + caption);
    connect(added, &QAction::triggered, this, button.run);
    if (auto* widget = toolbar_->widgetForAction(added)) {
      widget->setFixedWidth(
          std::max(ToolbarButtonWidth(GbkBytes(caption), hide_width, icon_width),
                   widget->fontMetrics().horizontalAdvance(caption) + 8));
    }
    if (button.mode) {
      mode_actions_[*button.mode].push_back(added);
    }
  }
}

void MainWindow::BuildPanes() {
  auto* layout = new QVBoxLayout(centralWidget());
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(centralWidget());
  layout->addWidget(splitter, 1);

  auto* tabs = new QTabWidget(splitter);
  auto* catalogue_page = new QWidget(tabs);
  auto* catalogue_layout = new QVBoxLayout(catalogue_page);
  catalogue_layout->setContentsMargins(0, 0, 0, 0);
  catalogue_layout->setSpacing(0);
  tree_ = new CatalogueView(catalogue_page);
  catalogue_layout->addWidget(BuildCatalogueBar(catalogue_page));
  catalogue_layout->addWidget(tree_, 1);
  tabs->addTab(catalogue_page, QStringLiteral("目录"));
  // The summary box under the catalogue: the shown entry's summary.
  summary_ = new SummaryBox(catalogue_page, *workbench_, prompts_);
  summary_->setMaximumHeight(140);
  catalogue_layout->addWidget(summary_);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
            if (item == nullptr || selecting_) {
              return;
            }
            const NodeHandle node = CatalogueView::HandleOf(item);
            const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
            if (!workbench_->read_only() && (keys & (Qt::ControlModifier | Qt::ShiftModifier))) {
              editor_->Click(node, (keys & Qt::ShiftModifier) ? ClickModifier::kShift
                                                               : ClickModifier::kCtrl);
              MarkMultiSelection();
              return;
            }
            if (workbench_->marks().multi_selection_active()) {
              editor_->Click(node, ClickModifier::kNone);
              MarkMultiSelection();
            }
            ChangeEntry(node);
          });
  connect(tree_, &CatalogueView::DropRequested, this,
          [this](NodeHandle dragged, NodeHandle target, DropPoint point) {
            RunCatalogueCommand([=, this] { return editor_->Drop(dragged, target, point); });
          },
          Qt::QueuedConnection);  // the tree is rebuilt: not while it handles the event
  connect(tree_, &CatalogueView::RenameRequested, this, [this](NodeHandle node, const QString& name) {
    const std::string gbk_name = gbk::FromUtf8Lossy(ToUtf8(name));
    if (selecting_ || !workbench_->catalogue().Contains(node) ||
        workbench_->catalogue().name(node) == gbk_name) {
      return;
    }
    RunCatalogueCommand(
        [=, this] { return editor_->Rename(node, gbk_name); });
  }, Qt::QueuedConnection);
  BuildCatalogueMenu();

  auto* right = new QWidget(splitter);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  auto* position = new QHBoxLayout;
  location_ = new QLabel(right);
  location_->setTextFormat(Qt::RichText);
  connect(location_, &QLabel::linkActivated, this, [this](const QString& link) {
    if (auto index = workbench_->catalogue().IndexOf(NodeHandle{link.toUInt()})) {
      SelectEntry(*index);
    }
  });
  entry_number_ = new QLabel(right);
  position->addWidget(location_, 1);
  position->addWidget(entry_number_);
  right_layout->addLayout(position);

  stack_ = new QStackedWidget(right);
  right_layout->addWidget(stack_, 1);
  rich_text_ = new RichTextPage(stack_);
  connect(rich_text_, &RichTextPage::WordWrapRequested, this, [this] { ToggleWordWrap(); });
  connect(rich_text_, &RichTextPage::InsertPictureRequested, this, [this] { InsertPicture(); });
  web_ = new QWebEngineView(stack_);
  auto* page = new BookPage(this);
  // Pages come from books other people made: their scripts may not reach the network
  // from a local page, open windows or read the clipboard.
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  web_->setPage(page);
  picture_ = new PictureView(stack_);
  pdf_ = new PdfPane(stack_);
  notice_page_ = new QWidget(stack_);
  auto* notice_layout = new QVBoxLayout(notice_page_);
  notice_label_ = new QLabel(notice_page_);
  notice_label_->setWordWrap(true);
  notice_label_->setAlignment(Qt::AlignCenter);
  notice_export_ = new QPushButton(QStringLiteral("导出文件"), notice_page_);
  connect(notice_export_, &QPushButton::clicked, this, [this] { ExportShownEntry(); });
  notice_layout->addStretch();
  notice_layout->addWidget(notice_label_);
  notice_layout->addWidget(notice_export_, 0, Qt::AlignCenter);
  notice_layout->addStretch();
  for (QWidget* pane : {static_cast<QWidget*>(rich_text_), static_cast<QWidget*>(web_),
                        static_cast<QWidget*>(picture_), static_cast<QWidget*>(pdf_),
                        notice_page_}) {
    stack_->addWidget(pane);
  }
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 840});
}

Pane MainWindow::pane() const {
  QWidget* front = stack_->currentWidget();
  if (front == web_) {
    return Pane::kWeb;
  }
  if (front == picture_) {
    return Pane::kPicture;
  }
  if (front == pdf_) {
    return Pane::kPdf;
  }
  if (front == notice_page_) {
    return Pane::kNotice;
  }
  return Pane::kRichText;
}

QString MainWindow::notice_text() const { return notice_label_->text(); }

std::optional<size_t> MainWindow::current_index() const {
  if (!current_.valid() || !workbench_->catalogue().Contains(current_)) {
    return std::nullopt;
  }
  return workbench_->catalogue().IndexOf(current_);
}

// --- Book state in the window ---

void MainWindow::RebuildCatalogue() {
  // Filling the items must not read as the user's selections and renames.
  const QSignalBlocker blocker(tree_);
  selecting_ = true;
  tree_->clear();
  items_.clear();
  const Catalogue& catalogue = workbench_->catalogue();
  std::function<void(NodeHandle, QTreeWidgetItem*)> add = [&](NodeHandle node,
                                                             QTreeWidgetItem* parent) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, FromGbk(catalogue.name(node)));
    if (!workbench_->read_only()) {
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    item->setData(0, Qt::UserRole, node.value);
    const EntryRecord& record = catalogue.record(node);
    const NodeIcons icons = ChooseNodeIcons(NodeIconInputs{
        record.display_icon(), record.selected_icon(), record.document_kind(),
        catalogue.HasChildren(node), false});
    item->setIcon(0, NodeImage(icons.image));
    items_[node.value] = item;
    for (NodeHandle child : catalogue.Children(node)) {
      add(child, item);
    }
  };
  for (NodeHandle root : catalogue.RootNodes(CatalogueTree::kVisible)) {
    add(root, nullptr);
  }
  tree_->expandAll();
  SelectShownInTree();
  selecting_ = false;
}

void MainWindow::RebuildRecentMenu() {
  recent_menu_->clear();
  const std::vector<std::string> captions = recent_.Rebuild([](const fs::path& stored) {
    std::error_code ignored;
    return fs::exists(gbk::ToUtf8Lossy(stored.string()), ignored);
  });
  for (size_t i = 0; i < captions.size() && i < recent_.entries().size(); ++i) {
    const fs::path path = gbk::ToUtf8Lossy(recent_.entries()[i]);
    recent_menu_->addAction(FromGbk(captions[i]), this, [this, path] {
      if (LeaveDocument()) {
        OpenBookFile(path);
      }
    });
  }
}

void MainWindow::UpdateTitle() {
  QString title = ToQString(kSoftwareName);
  if (workbench_->book_path().empty()) {
    title += QStringLiteral("-无标题");
  } else {
    title += QLatin1Char('-') + ToQString(workbench_->book_path().stem().string());
  }
  setWindowTitle(title);
}

void MainWindow::ApplyOpeningMode() {
  const OpeningMode mode = workbench_->opening_mode();
  for (const auto& [command, actions] : mode_actions_) {
    const CommandState state = CommandStateIn(mode, command);
    for (QAction* each : actions) {
      each->setVisible(state.visible);
      each->setEnabled(state.enabled);
    }
  }
  rich_text_->SetEditable(CommandStateIn(mode, ModeCommand::kFormattingToolbar).enabled);
}

void MainWindow::AfterBookChanged() {
  current_ = NodeHandle{};
  history_.clear();
  history_pos_ = 0;
  RebuildCatalogue();
  RebuildRecentMenu();
  ApplyOpeningMode();
  UpdateTitle();
  if (workbench_->catalogue().visible_count() == 0) {
    rich::RichText welcome;
    for (const char* line :
         {"欢迎使用mzbook软件", "第一次使用请看用户指南(按F1键，或菜单->帮助)",
          "文件菜单可新建、打开和保存电子书", "目录栏的按钮添加目录，右键目录有更多操作",
          "文件可用命令行工具 mzs 加入图书(mzs add)"}) {
      welcome.paragraphs.push_back(rich::Paragraph{{}, {rich::Run{line, {}, {}, {}}}});
    }
    rich_text_->Load(welcome, false, true);
    stack_->setCurrentWidget(rich_text_);
    summary_->Load();
    location_->clear();
    entry_number_->setText(ToQString(EntryNumberText(std::nullopt)));
    return;
  }
  SelectEntry(0);
}

// --- File commands ---

bool MainWindow::OpenBookFile(const fs::path& path) {
  const Status opened = workbench_->OpenBook(path);
  if (opened.ok() && workbench_->opening_mode() != OpeningMode::kBrowse) {
    recent_.Add(gbk::FromUtf8Lossy(path.string()));
  }
  AfterBookChanged();
  return opened.ok();
}

void MainWindow::NewBookCommand() {
  if (workbench_->read_only() && workbench_->opening_mode() == OpeningMode::kBrowse) {
    return;
  }
  if (!LeaveDocument()) {
    return;
  }
  if (workbench_->changed() && !workbench_->read_only()) {
    const MessageAnswer answer =
        prompts_.Ask(Message{"文件已修改，是否保存?", {}, MessageButtons::kYesNoCancel,
                             MessageIcon::kQuestion});
    if (answer == MessageAnswer::kCancel ||
        (answer == MessageAnswer::kYes && !workbench_->SaveCommand().ok())) {
      return;
    }
  }
  workbench_->NewBook();
  AfterBookChanged();
}

void MainWindow::OpenCommand() {
  if (!LeaveDocument()) {
    return;
  }
  if (workbench_->OpenCommand().ok()) {
    if (!workbench_->book_path().empty()) {
      recent_.Add(gbk::FromUtf8Lossy(workbench_->book_path().string()));
    }
    AfterBookChanged();
  }
}

bool MainWindow::SaveCommand() {
  if (!LeaveDocument()) {
    return false;
  }
  const bool saved = workbench_->SaveCommand().ok();
  if (saved) {
    recent_.Add(gbk::FromUtf8Lossy(workbench_->book_path().string()));
    RebuildRecentMenu();
  }
  UpdateTitle();
  return saved;
}

void MainWindow::SaveAsCommand() {
  if (!LeaveDocument()) {
    return;
  }
  workbench_->SaveAsCommand();
  UpdateTitle();
}

// --- Showing entries ---

void MainWindow::SelectShownInTree() {
  if (auto found = items_.find(current_.value); found != items_.end()) {
    const bool was_selecting = selecting_;
    selecting_ = true;
    tree_->setCurrentItem(found->second);
    selecting_ = was_selecting;
  }
}

bool MainWindow::StoreShownDocument() {
  if (!current_.valid() || workbench_->read_only() || pane() != Pane::kRichText ||
      !rich_text_->text_changed() || !workbench_->catalogue().Contains(current_)) {
    return true;
  }
  if (!workbench_->StoreRichText(current_, rich_text_->Document(), rich_text_->plain_text()).ok()) {
    return false;  // the flag stays set: leaving asks again
  }
  rich_text_->MarkStored();
  return true;
}

bool MainWindow::LeaveDocument() {
  if (!current_.valid() || workbench_->read_only() || pane() != Pane::kRichText ||
      !rich_text_->text_changed() || !workbench_->catalogue().Contains(current_)) {
    return true;
  }
  const std::string name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
  const MessageAnswer answer =
      prompts_.Ask(Message{"目录:\"" + name + "\"的内容已修改，是否保存?", {},
                           MessageButtons::kYesNoCancel, MessageIcon::kQuestion});
  if (answer == MessageAnswer::kCancel) {
    return false;
  }
  if (answer == MessageAnswer::kNo) {
    rich_text_->MarkStored();
    return true;
  }
  return StoreShownDocument();
}

void MainWindow::ChangeEntry(NodeHandle node) {
  if (node == current_) {
    return;
  }
  // A protected entry asks its password first; a refusal, or Cancel when leaving a
  // changed document, keeps the previous entry selected and shown.
  const std::optional<size_t> index = workbench_->catalogue().IndexOf(node);
  if (!index || !workbench_->MayShowEntry(node).ok() || !LeaveDocument()) {
    SelectShownInTree();
    return;
  }
  summary_->Store();  // an edited summary belongs to the entry being left
  ShowEntry(*index);
  if (history_.empty() || history_[history_pos_] != node) {
    if (!history_.empty()) {
      history_.resize(history_pos_ + 1);
    }
    history_.push_back(node);
    history_pos_ = history_.size() - 1;
  }
}

void MainWindow::SelectEntry(size_t index) {
  const NodeHandle node = workbench_->catalogue().NodeAtIndex(index);
  auto found = items_.find(node.value);
  if (found == items_.end()) {
    return;
  }
  tree_->setCurrentItem(found->second);  // runs ChangeEntry through the tree's signal
  if (current_ != node) {
    ChangeEntry(node);
  }
}

bool MainWindow::ShowEntryNamed(const std::string& caption) {
  const Catalogue& catalogue = workbench_->catalogue();
  const std::string wanted = gbk::FromUtf8Lossy(caption);
  for (size_t index = 0; index < catalogue.visible_count(); ++index) {
    if (catalogue.name(catalogue.NodeAtIndex(index)) == wanted) {
      SelectEntry(index);
      return true;
    }
  }
  return false;
}

void MainWindow::StepEntry(int delta) {
  const size_t count = workbench_->catalogue().visible_count();
  const std::optional<size_t> index = current_index();
  if (count == 0) {
    return;
  }
  if (!index) {
    SelectEntry(0);
    return;
  }
  if (delta < 0 && *index > 0) {
    SelectEntry(*index - 1);
  } else if (delta > 0 && *index + 1 < count) {
    SelectEntry(*index + 1);
  }
}

void MainWindow::ShowEntry(size_t index) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Result<EntryDisplay> display = displayer_->Prepare(index);
  if (display.ok() && display->viewer == Viewer::kNothing && display->file.empty()) {
    // An archive is only saved out: ask where.
    const std::string name = gbk::ToUtf8Lossy(workbench_->catalogue().name(
        workbench_->catalogue().NodeAtIndex(index)));
    QApplication::restoreOverrideCursor();
    const std::optional<fs::path> target = dialogs_.AskSavePath(
        FileDialogRequest{"导出文件", "压缩文件(*.rar)|*.rar", {}, name + ".rar"});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    display = target ? displayer_->Prepare(index, target) : display;
  }
  QApplication::restoreOverrideCursor();
  if (!display.ok()) {
    prompts_.Tell("取目录：" + std::to_string(index + 1) + "　数据出错\n" +
                  display.status().message());
    SelectShownInTree();
    return;
  }
  if (display->viewer == Viewer::kMessage) {
    prompts_.Tell(display->message);
    SelectShownInTree();  // nothing else changes
    return;
  }
  current_ = workbench_->catalogue().NodeAtIndex(index);
  workbench_->marks().set_current(current_);
  summary_->Load();
  summary_->SetReadOnly(workbench_->read_only());
  Present(index, *display);
  UpdateLocationBar(current_);
  displayer_->RemoveEarlierFiles();
}

void MainWindow::Present(size_t index, const EntryDisplay& display) {
  switch (display.viewer) {
    case Viewer::kRichText: {
      rich_text_->Load(display.text.value_or(rich::RichText{}), display.plain_text,
                       display.word_wrap);
      const bool editable = !workbench_->read_only() && index < workbench_->entry_limit().limit();
      rich_text_->SetEditable(editable);
      stack_->setCurrentWidget(rich_text_);
      break;
    }
    case Viewer::kWebPage:
      web_->setUrl(display.address.empty() ? QUrl::fromLocalFile(PathText(display.file))
                                           : QUrl(ToQString(display.address)));
      stack_->setCurrentWidget(web_);
      break;
    case Viewer::kBlankPage:
      web_->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body></body></html>"));
      stack_->setCurrentWidget(web_);
      break;
    case Viewer::kPicture:
      picture_->Load(PathText(display.file));
      stack_->setCurrentWidget(picture_);
      break;
    case Viewer::kPdf:
      // Shown with the entry's own PDF display settings: page layout and zoom.
      stack_->setCurrentWidget(pdf_);
      pdf_->Load(PathText(display.file),
                 ReadPdfSettings(*workbench_->catalogue().RecordAtIndex(index)));
      break;
    case Viewer::kOfficeDocument:
      ShowOffice(display.file);
      break;
    case Viewer::kOutside:
      OpenOutside(display.file, display.is_program);
      break;
    case Viewer::kNotice:
      ShowNotice(ToQString(display.message), true);
      break;
    case Viewer::kNothing:
    case Viewer::kMessage:
      break;
  }
}

void MainWindow::ShowNotice(const QString& text, bool offer_export) {
  notice_label_->setText(text);
  notice_export_->setVisible(offer_export);
  stack_->setCurrentWidget(notice_page_);
}

void MainWindow::ShowOffice(const fs::path& file) {
  const QString converter = QStandardPaths::findExecutable(setup_.office_converter);
  if (converter.isEmpty()) {
    OpenOutside(file, false);
    return;
  }
  // Converted to PDF for reading, with a profile folder of its own inside the working
  // folder so that a running office program of the user is not disturbed.
  ShowNotice(ToQString(kConverting), false);
  const fs::path out_folder = file.parent_path() / (file.stem().string() + ".pdfout");
  const fs::path profile = workbench_->working_folder().path() / "office-profile";
  auto* process = new QProcess(this);
  const NodeHandle shown = current_;
  connect(process, &QProcess::finished, this, [=, this](int code, QProcess::ExitStatus) {
    process->deleteLater();
    const fs::path pdf = out_folder / (file.stem().string() + ".pdf");
    std::error_code ignored;
    if (current_ != shown) {
      return;  // another entry is shown meanwhile
    }
    if (code == 0 && fs::exists(pdf, ignored)) {
      stack_->setCurrentWidget(pdf_);
      pdf_->Load(PathText(pdf), PdfSettings{});
    } else {
      OpenOutside(file, false);
    }
  });
  process->start(converter, {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(PathText(profile)).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                             QStringLiteral("pdf"), QStringLiteral("--outdir"),
                             PathText(out_folder), PathText(file)});
}

void MainWindow::OpenOutside(const fs::path& file, bool is_program) {
  if (is_program) {
    const MessageAnswer answer = prompts_.Ask(
        Message{std::string(kRunProgramQuestion), {}, MessageButtons::kYesNo, MessageIcon::kWarning});
    if (answer != MessageAnswer::kYes) {
      return;
    }
  }
  ShowNotice(QStringLiteral("该文档已用其他程序打开：") + PathText(file.filename()), true);
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(file)))) {
    prompts_.Tell(kCannotOpen);
  }
}

void MainWindow::ExportShownEntry() {
  const std::optional<size_t> index = current_index();
  if (!index) {
    return;
  }
  const EntryRecord& record = *workbench_->catalogue().RecordAtIndex(*index);
  const std::string name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
  const std::optional<fs::path> target = dialogs_.AskSavePath(
      FileDialogRequest{"导出文件", "所有文件(*.*)|*.*", {},
                        name + std::string(FileExtensionOfKind(record.document_kind()))});
  if (!target) {
    return;
  }
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(record, workbench_->data_sources(), *target);
  if (!written.ok()) {
    prompts_.Tell("取目录：" + std::to_string(*index + 1) + "　数据出错\n" +
                  written.status().message());
  }
}

void MainWindow::UpdateLocationBar(NodeHandle node) {
  const Catalogue& catalogue = workbench_->catalogue();
  QString text = QStringLiteral("当前位置：");
  const std::vector<NodeHandle> trail = LocationTrail(catalogue, node);
  for (size_t i = 0; i < trail.size(); ++i) {
    if (i > 0) {
      text += QStringLiteral(" -&gt; ");
    }
    const QString name = FromGbk(catalogue.name(trail[i])).toHtmlEscaped();
    text += i + 1 < trail.size()
                ? QStringLiteral("<a href=\"%1\">%2</a>").arg(trail[i].value).arg(name)
                : name;
  }
  location_->setText(text);
  entry_number_->setText(ToQString(EntryNumberText(catalogue.IndexOf(node))));
}

// --- Editing commands ---

void MainWindow::ToggleWordWrap() {
  if (!current_.valid() || workbench_->read_only()) {
    return;
  }
  const bool wrap = mz::ToggleWordWrap(&workbench_->catalogue().mutable_record(current_));
  workbench_->MarkChanged();
  rich_text_->SetWordWrap(wrap);
}

void MainWindow::InsertPicture() {
  if (workbench_->read_only()) {
    return;
  }
  const std::optional<fs::path> file =
      dialogs_.AskOpenPath(FileDialogRequest{"导入图片", std::string(kPictureFilter), {}, {}});
  if (!file) {
    return;
  }
  std::error_code error;
  if (fs::file_size(*file, error) > 2048 && !error) {
    prompts_.Tell(kLargePictureNotice);
  }
  rich_text_->InsertPicture(PathText(*file));  // a picture that cannot be read is ignored
}

void MainWindow::FindInDocument() {
  if (workbench_->catalogue().visible_count() == 0) {
    prompts_.Tell(kCreateEntryFirstMessage);
    return;
  }
  bool ok = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("查找"),
                                             QStringLiteral("查找内容："), QLineEdit::Normal,
                                             QString(), &ok);
  if (ok && !text.isEmpty() && !rich_text_->FindNext(text)) {
    prompts_.Tell(kNotFound);
  }
}

void MainWindow::TidyShownDocument() {
  if (workbench_->read_only() || pane() != Pane::kRichText || !rich_text_->editable()) {
    return;
  }
  if (prompts_.Ask(Message{"是否删除文档硬回车和空格？", {}, MessageButtons::kYesNo,
                           MessageIcon::kQuestion}) != MessageAnswer::kYes) {
    return;
  }
  rich_text_->Load(TidyDocument(rich_text_->Document()), rich_text_->plain_text(),
                   rich_text_->editor()->lineWrapMode() != QTextEdit::NoWrap);
  rich_text_->editor()->document()->setModified(true);
}

void MainWindow::TidyEntriesCommand(bool all) {
  if (workbench_->read_only() || workbench_->catalogue().visible_count() == 0) {
    return;
  }
  const std::string question = all ? "是否删除全部目录的文档硬回车和空格?"
                                   : "是否删除当前目录下的文档硬回车和空格?";
  if (prompts_.Ask(Message{question, {}, MessageButtons::kYesNo, MessageIcon::kQuestion}) !=
          MessageAnswer::kYes ||
      !StoreShownDocument()) {
    return;
  }
  const NodeHandle shown = current_;
  (void)TidyEntries(*workbench_,
                    RichTextEntries(workbench_->catalogue(), all ? NodeHandle{} : shown),
                    *progress_);
  // Show the tidied text: the first entry, or the entry the command started from.
  current_ = NodeHandle{};
  tree_->collapseAll();
  const std::optional<size_t> index = all ? std::optional<size_t>(0)
                                          : workbench_->catalogue().IndexOf(shown);
  SelectEntry(index.value_or(0));
}

void MainWindow::PrintToPdf() {
  if (pane() != Pane::kRichText) {
    return;
  }
  const std::optional<fs::path> target =
      dialogs_.AskSavePath(FileDialogRequest{"打印", "PDF文件(*.pdf)|*.pdf", {}, "document.pdf"});
  if (!target) {
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(PathText(*target));
  printer.setDocName(ToQString(kSoftwareName));
  rich_text_->editor()->document()->print(&printer);
}

// --- Closing ---

void MainWindow::closeEvent(QCloseEvent* event) {
  CloseOptions options;
  if (current_.valid() && pane() == Pane::kRichText && rich_text_->text_changed() &&
      !workbench_->read_only() && workbench_->catalogue().Contains(current_)) {
    options.document.modified = true;
    options.document.entry_name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
    options.document.store = [this] {
      const Status stored =
          workbench_->StoreRichText(current_, rich_text_->Document(), rich_text_->plain_text());
      if (stored.ok()) {
        rich_text_->MarkStored();
      }
      return stored;
    };
  }
  if (!workbench_->CloseRequest(options)) {
    event->ignore();
    return;
  }
  ExitFiles files;
  files.settings = &setup_.settings;
  files.recent = &recent_;
  files.instance_id = setup_.instance_id;
  workbench_->CleanUp(files);
  event->accept();
}

}  // namespace mz::gui
