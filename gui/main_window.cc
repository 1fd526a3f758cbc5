/*
 * The main window of an e-book maker and reader. It builds the menus, toolbar, catalogue tree,
 * search tab and document pane on top of a Workbench that holds the open book, and it turns user
 * commands into workbench and catalogue-editor calls. The constructor's order matters: the
 * progress display and the workbench come before the displayer and editor, and the actions come
 * before the menus and toolbar, which fetch them by Command. Shared state is items_ (node value to
 * tree item), current_ (the entry shown) and selecting_, which mutes the tree's handlers while the
 * code changes the tree. Showing an entry runs ChangeEntry, then LeaveAndShow, then LeaveDocument
 * (which may ask to store edited text), then ShowEntry, and the book-level commands end in
 * AfterBookChanged.
 */
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenuBar>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "app/settings_record.h"
#include "app/tidy_entries.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "catalogue/icons.h"
#include "catalogue_dialogs.h"
#include "documents/rich_text_rules.h"
#include "documents/tidy_text.h"
#include "help_window.h"
#include "node_icons.h"
#include "qt_text.h"
#include "replace_dialog.h"
#include "search/catalogue_filter.h"
#include "summary_box.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr int kSearchEndedSlot = 111;  // "查找结束!" in the message table
// Alternating caption and pattern fields separated by '|', used as the filter of the open dialog
// in InsertPicture.
constexpr std::string_view kPictureFilter =
    "All (*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif|BMP位图 (*.bmp)|*.BMP|JPEG图 (*.jpg)|*.jpg|GIF图 "
    "(*.gif)|*.gif";
// Shown by InsertPicture when the chosen picture file is larger than 2048 bytes.
constexpr std::string_view kLargePictureNotice =
    "在文本格式里导入图片，会导致打开的速度变慢及文件变大\n因此有图片的文档，强烈建议使用网页格式，"
    "点下最后一个HTM图标，再新建目录!";

// Measures a caption by the length of its GBK encoding, where a Chinese character takes two bytes
// and an ASCII one takes one byte. For example, a two-character Chinese caption gives 4.
size_t GbkBytes(const QString& text) { return gbk::FromUtf8Lossy(ToUtf8(text)).size(); }

}  // namespace

// Captions over 3 GBK bytes get 6 pixels per byte plus 6. Shorter ones take hide_button_width. The
// result is never narrower than the icon plus 2. Example: 4 bytes gives 6*4+6 = 30, and with a
// 24-pixel icon max(30, 26) = 30. With a 32-pixel icon it is max(30, 34) = 34.
int ToolbarButtonWidth(size_t caption_bytes, int hide_button_width, int icon_width) {
  const int width =
      caption_bytes > 3 ? static_cast<int>(6 * caption_bytes + 6) : hide_button_width;
  return std::max(width, icon_width + 2);
}

void FitToolbarButton(QToolButton* button) {
  const int icon_width = button->iconSize().width();
  // The hide button's width, computed with a fallback of 0, is the width used for captions of 3
  // bytes or fewer, so very short captions match the hide button.
  const int hide_width = ToolbarButtonWidth(GbkBytes(QStringLiteral("隐藏")), 0, icon_width);
  // BuildToolbar puts the short toolbar caption in the action's iconText, so that text is measured
  // rather than the longer menu caption.
  const QString caption = button->defaultAction() != nullptr ? button->defaultAction()->iconText()
                                                             : button->text();
  // The byte-based estimate is a floor. The width the font really needs plus 8 wins when it is
  // larger, so a wide font does not clip the caption.
  button->setFixedWidth(std::max(ToolbarButtonWidth(GbkBytes(caption), hide_width, icon_width),
                                 button->fontMetrics().horizontalAdvance(caption) + 8));
}

// Prompts and dialogs given in setup replace the Qt message boxes and file dialogs, so that
// another implementation can answer them. The Qt prompt object fetches its caption through
// MessageCaption at each use.
MainWindow::MainWindow(WorkingFolder working, WindowSetup setup)
    : setup_(std::move(setup)),
      qt_prompts_(this, [this] { return MessageCaption(); }),
      qt_dialogs_(this),
      prompts_(setup_.prompts != nullptr ? *setup_.prompts : qt_prompts_),
      dialogs_(setup_.dialogs != nullptr ? *setup_.dialogs : qt_dialogs_),
      recent_(RecentFiles::Load(setup_.settings.RecentFiles())) {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("central"));
  setCentralWidget(central);
  // The status-bar label and progress bar start hidden and are handed with the central widget to
  // QtProgress, which the workbench reports its long operations through.
  progress_text_ = new QLabel(this);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setMaximumWidth(240);
  statusBar()->addWidget(progress_text_, 1);
  statusBar()->addPermanentWidget(progress_bar_);
  progress_text_->hide();
  progress_bar_->hide();
  progress_ = std::make_unique<QtProgress>(central, progress_text_, progress_bar_);
  // The workbench keeps references to prompts_, progress_ and dialogs_, so all three are members
  // created before it. The change listener keeps the title's modified mark current after any
  // workbench change.
  workbench_ = std::make_unique<Workbench>(std::move(working), prompts_, *progress_, dialogs_);
  workbench_->set_error_log(setup_.settings.ErrorLog());
  workbench_->set_program_resource_folder(setup_.settings.PictureFolder());
  workbench_->access().set_remembered_file(setup_.settings.RememberedReadingPasswords());
  workbench_->set_change_listener([this] { UpdateTitle(); });
  WatchLongOpenings();
  // Both hold the workbench by reference and can only be made once it exists.
  displayer_ = std::make_unique<EntryDisplayer>(*workbench_);
  editor_ = std::make_unique<CatalogueEditor>(*workbench_);

  // Actions come first because the menus and toolbar take them through command(Command).
  // BuildPanes creates tree_, pane_, search_ and the other widgets that the later steps and
  // AfterBookChanged use.
  BuildActions();
  BuildMenus();
  BuildSettingsMenu();
  BuildToolbar();
  BuildPanes();
  BuildTransferCommands();
  // A default size that RestorePlacement overrides when a stored geometry loads.
  resize(1100, 720);
  RestorePlacement();
  ApplySettings();
  ApplyPictures();
  LoadLanguage(setup_.language_file);
  AfterBookChanged();
  InstallReadingKeys();
}

MainWindow::~MainWindow() = default;

// A loaded foreign language file gives its own caption. Otherwise the caption follows the opening
// mode. workbench_ is checked because the prompt's caption callback exists before the workbench
// has been created in the constructor.
std::string MainWindow::MessageCaption() const {
  if (language_.foreign()) {
    return language_.message_box_caption();
  }
  return MessageBoxCaption(workbench_ ? workbench_->opening_mode() : OpeningMode::kNormal);
}

// Linear search over every child action by exact text, mnemonic marker included. Returns the first
// match, or null when no action has that caption.
QAction* MainWindow::action(const QString& caption) const {
  for (QAction* candidate : findChildren<QAction*>()) {
    if (candidate->text() == caption) {
      return candidate;
    }
  }
  return nullptr;
}

// --- Building the window ---

void MainWindow::BuildActions() {
  // One row per command: its key, the menu caption with its mnemonic, the code it runs and an
  // optional shortcut that defaults to none.
  struct Spec {
    Command command;
    const char* caption;
    std::function<void()> run;
    QKeySequence keys = {};
  };
  // Wraps an editor command that returns a Status so that it runs through RunCatalogueCommand like
  // the other catalogue changes.
  const auto catalogue = [this](std::function<Status()> command) {
    return [this, command] { RunCatalogueCommand(command); };
  };
  // Builds the runner for one move direction, so the six move commands differ only in the
  // direction they capture.
  const auto mover = [this](MoveDirection direction) {
    return
        [this, direction] { RunCatalogueCommand([=, this] { return editor_->Move(direction); }); };
  };
  const std::vector<Spec> specs = {
      {Command::kNewBook, "新建(&N)", [this] { NewBookCommand(); }, QKeySequence::New},
      {Command::kOpenBook, "打开(&O)", [this] { OpenCommand(); }, QKeySequence::Open},
      {Command::kSaveBook, "保存(&S)", [this] { SaveCommand(); }, QKeySequence::Save},
      {Command::kSaveBookAs, "另存(&A)", [this] { SaveAsCommand(); }},
      {Command::kExit, "退出(&X)", [this] { close(); }},
      {Command::kStoreDocument, "确认修改文档(&W)", [this] { StoreShownDocument(); }},
      {Command::kTidyDocument, "文档整理(&Z)", [this] { TidyShownDocument(); }},
      {Command::kTidyAllEntries, "整理全部文档(&Q)", [this] { TidyEntriesCommand(true); }},
      {Command::kTidyBranch, "整理当前目录下文档(&P)", [this] { TidyEntriesCommand(false); }},
      {Command::kFind, "查找(&F)", [this] { FindInDocument(); }, QKeySequence::Find},
      {Command::kSelectAll, "全选(&A)",
       [this] {
         // Focus goes to the editor first so that the selection is visible and the next key acts
         // on the editor.
         rich_text_page()->editor()->setFocus();
         rich_text_page()->editor()->selectAll();
       }},
      {Command::kUnlockEditing, "输入修改密码(&I)", [this] { UnlockEditing(); }},
      {Command::kOpenPassword, "打开文件密码(&O)", [this] { ChangePassword(BookPassword::kOpen); }},
      {Command::kEditPassword, "编辑文书密码(&M)", [this] { ChangePassword(BookPassword::kEdit); }},
      {Command::kReadingPassword, "设置阅读密码(&S)",
       [this] { ChangePassword(BookPassword::kReading); }},
      {Command::kPrint, "打印(&P)", [this] { PrintToPdf(); }, QKeySequence::Print},
      {Command::kAbout, "关于(&A)",
       [this] {
         // When the book has no about page of its own, a generic box names the program and its
         // version.
         if (!ShowBookAbout()) {
           prompts_.Tell(std::string(kSoftwareName) + " " + std::string(kProgramVersion) +
                         "\n电子书制作与阅读");
         }
       }},
      {Command::kHelp, "用户指南(&G)", [this] { ShowUserGuide(this); }, QKeySequence::HelpContents},
      {Command::kHideCatalogue, "隐藏",
       [this] {
         // Toggles the widget two parents above the tree, which holds the catalogue page, so the
         // catalogue disappears and reappears as a whole.
         QWidget* left = tree_->parentWidget()->parentWidget();
         left->setVisible(!left->isVisible());
       }},
      {Command::kBack, "后退", [this] { StepHistory(true); }},
      {Command::kForward, "前进", [this] { StepHistory(false); }},
      {Command::kFirstEntry, "首页", [this] { SelectEntry(0); }},
      {Command::kPreviousEntry, "上页", [this] { StepEntry(-1); }},
      {Command::kNextEntry, "下页", [this] { StepEntry(1); }},
      {Command::kAddEntry, "添加新目录(&N)", [this] { AddEntry(AddPosition::kSameLevel); }},
      {Command::kAddChildEntry, "添加子目录(&Z)", [this] { AddEntry(AddPosition::kChild); }},
      {Command::kInsertEntry, "插入目录(前)(&I)", [this] { AddEntry(AddPosition::kBefore); }},
      {Command::kDeleteEntry, "删除目录(&D)",
       [this] {
         // Ignored while an item is being renamed in place.
         if (!tree_->editing()) {
           RunCatalogueCommand([this] { return editor_->Delete(); });
         }
       }},
      {Command::kMoveUp, "上移目录", mover(MoveDirection::kUp)},
      {Command::kMoveDown, "下移目录", mover(MoveDirection::kDown)},
      {Command::kMoveLeft, "左移目录", mover(MoveDirection::kLeft)},
      {Command::kMoveRight, "右移目录", mover(MoveDirection::kRight)},
      {Command::kMoveToTop, "移到顶部", mover(MoveDirection::kTop)},
      {Command::kMoveToBottom, "移到底部", mover(MoveDirection::kBottom)},
      {Command::kSortAscending, "升序",
       catalogue([this] { return editor_->Sort(SortOrder::kAscending); })},
      {Command::kSortDescending, "降序",
       catalogue([this] { return editor_->Sort(SortOrder::kDescending); })},
      {Command::kRenameEntry, "重命名目录(&F)",
       [this] {
         // Opens the in-place editor only when there is a current item and no edit is already
         // running. The finished name comes back through RenameRequested.
         if (QTreeWidgetItem* item = tree_->currentItem(); item != nullptr && !tree_->editing()) {
           tree_->editItem(item);
         }
       }},
      {Command::kShowAllHidden, "恢复全部目录为不隐藏",
       catalogue([this] { return editor_->ShowAllHidden(); })},
      {Command::kClearBranch, "清空当前目录及子目录内容",
       catalogue([this] { return editor_->ClearContents(ClearScope::kCurrentBranch); })},
      {Command::kClearAll, "清空所有目录内容",
       catalogue([this] { return editor_->ClearContents(ClearScope::kAll); })},
      {Command::kDeleteEmptyEntries, "删除空文档的目录",
       catalogue([this] { return editor_->DeleteEntriesWithoutData(); })},
      {Command::kDeleteRepeatedNames, "删除相同目录名的目录",
       catalogue([this] { return editor_->DeleteRepeatedNames(); })},
      {Command::kEntryPassword, "设置目录密码", [this] { SetEntryPassword(); }},
      {Command::kBatchRename, "批量修改目录名",
       [this] {
         // The shown document is stored before the dialog runs. The tree is refreshed only when
         // both steps succeed and the dialog reports a change.
         if (StoreShownDocument() && BatchRenameDialog::Run(this, *workbench_, prompts_)) {
           AfterCatalogueCommand();
         }
       }},
      {Command::kJump, "目录跳转", [this] { ShowJumpPanel(); }},
      {Command::kProperties, "目录属性设置", [this] { ShowProperties(); }},
      {Command::kRecycleBin, "回收站", [this] { ShowRecycleBin(); }},
      {Command::kCountEntries, "目录数统计", [this] { editor_->ShowCounts(); }},
      {Command::kExpandAll, "展开全部目录(&O)", [this] { tree_->expandAll(); }},
      {Command::kCollapseAll, "关闭全部目录(&C)", [this] { tree_->collapseAll(); }},
      {Command::kBookSettings, "文书设置(&L)", [this] { ShowBookSettings(); }},
      {Command::kWebPageIndex, "网页文档生成全文搜索索引", [this] { IndexCommand(Command::kWebPageIndex); }},
      {Command::kWordIndex, "Word文档生成全文搜索索引", [this] { IndexCommand(Command::kWordIndex); }},
      {Command::kWordIndexBranch, "生成当前及子目录word搜索索引",
       [this] { IndexCommand(Command::kWordIndexBranch); }},
      {Command::kClearSearchIndex, "清空搜索索引", [this] { IndexCommand(Command::kClearSearchIndex); }},
      {Command::kImport, "批量导入文档(&P)", [this] { ImportCommand(); }},
  };
  // Each action is owned by the window. Rows without keys get an empty shortcut. actions_ maps
  // each Command to its action for the menus and toolbar.
  for (const Spec& spec : specs) {
    auto* added = new QAction(QString::fromUtf8(spec.caption), this);
    added->setShortcut(spec.keys);
    connect(added, &QAction::triggered, this, spec.run);
    actions_[spec.command] = added;
  }
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  file->setObjectName(QStringLiteral("menu:File"));
  // The menu's menuAction is what gets registered, so hiding or disabling that action removes or
  // greys the whole menu in the menu bar.
  Govern(ModeCommand::kFileMenu, file->menuAction());
  Offer(ReaderItem::kFileMenu, file->menuAction());
  file->addAction(command(Command::kNewBook));
  file->addAction(command(Command::kOpenBook));
  // Filled and refilled by RebuildRecentMenu.
  recent_menu_ = file->addMenu(QStringLiteral("重新打开(&R)"));
  Offer(ReaderItem::kRecentFiles, recent_menu_->menuAction());
  file->addAction(command(Command::kSaveBook));
  Govern(ModeCommand::kFileSave, command(Command::kSaveBook));
  file->addAction(command(Command::kSaveBookAs));
  Govern(ModeCommand::kFileSaveAs, command(Command::kSaveBookAs));
  file->addAction(command(Command::kImport));
  AddPublishExeCommand(file);
  AddBigFileCommands(file);
  file->addSeparator();
  file->addAction(command(Command::kExit));

  QMenu* document = menuBar()->addMenu(QStringLiteral("文档(&D)"));
  document->setObjectName(QStringLiteral("menu:Document"));
  // The four document commands share the formatting toolbar's opening-mode rule with the replace
  // command below.
  for (Command each : {Command::kStoreDocument, Command::kTidyDocument, Command::kTidyAllEntries,
                       Command::kTidyBranch}) {
    document->addAction(command(each));
    Govern(ModeCommand::kFormattingToolbar, command(each));
  }
  document->addAction(command(Command::kFind));
  // Acts only when the rich text page is in front. The dialog runs modally on that page's editor.
  QAction* replace = document->addAction(QStringLiteral("替换(&R)"), this, [this] {
    if (pane() == Pane::kRichText) {
      ReplaceDialog(this, rich_text_page()->editor()).exec();
    }
  });
  Govern(ModeCommand::kFormattingToolbar, replace);
  document->addAction(command(Command::kSelectAll));
  document->addAction(command(Command::kUnlockEditing));

  QMenu* passwords = menuBar()->addMenu(QStringLiteral("密码修改(&M)"));
  passwords->setObjectName(QStringLiteral("menu:Password"));
  Govern(ModeCommand::kPasswordMenu, passwords->menuAction());
  Offer(ReaderItem::kPasswordMenu, passwords->menuAction());
  for (Command each : {Command::kOpenPassword, Command::kEditPassword, Command::kReadingPassword}) {
    passwords->addAction(command(each));
  }

  QMenu* print = menuBar()->addMenu(QStringLiteral("打印(&P)"));
  print->setObjectName(QStringLiteral("menu:Print"));
  Govern(ModeCommand::kPrintMenu, print->menuAction());
  Offer(ReaderItem::kPrintMenu, print->menuAction());
  print->addAction(command(Command::kPrint));

  QMenu* book_settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  book_settings->setObjectName(QStringLiteral("menu:Settings"));
  Govern(ModeCommand::kSettingsMenu, book_settings->menuAction());
  Offer(ReaderItem::kSettingsMenu, book_settings->menuAction());
  book_settings->addAction(command(Command::kBookSettings));

  QMenu* assistant = menuBar()->addMenu(QStringLiteral("文书助手(&G)"));
  assistant->setObjectName(QStringLiteral("menu:Assistant"));
  Govern(ModeCommand::kAssistantMenu, assistant->menuAction());
  Offer(ReaderItem::kAssistantMenu, assistant->menuAction());
  for (Command each : {Command::kWebPageIndex, Command::kWordIndex, Command::kClearSearchIndex}) {
    assistant->addAction(command(each));
  }
  BuildPageFlipMenu(assistant);

  BuildPublishMenu();

  // F1 works in every mode: the action belongs to the window as well as to the menu.
  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  help->setObjectName(QStringLiteral("menu:Help"));
  help->addAction(command(Command::kHelp));
  Offer(ReaderItem::kHelp, help->menuAction());
  addAction(command(Command::kHelp));

  QMenu* info = menuBar()->addMenu(QStringLiteral("软件信息(&I)"));
  info->setObjectName(QStringLiteral("menu:Information"));
  Govern(ModeCommand::kInformationMenu, info->menuAction());
  Offer(ReaderItem::kInformationMenu, info->menuAction());
  info->addAction(command(Command::kAbout));
}

void MainWindow::BuildToolbar() {
  // A fixed, unmovable toolbar with text under the icons. The fixed height leaves room for both
  // lines.
  toolbar_ = addToolBar(QStringLiteral("工具栏"));
  toolbar_->setMovable(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setFixedHeight(55);
  struct Button {
    Command command;
    const char* caption;  // the button's own, shorter than the menu's
    QStyle::StandardPixmap icon;
    std::optional<ModeCommand> rule;  // the toolbar's own opening-mode rule
  };
  const Button buttons[] = {
      {Command::kHideCatalogue, "隐藏", QStyle::SP_TitleBarShadeButton, {}},
      {Command::kBack, "后退", QStyle::SP_ArrowBack, ModeCommand::kToolbarBack},
      {Command::kForward, "前进", QStyle::SP_ArrowForward, ModeCommand::kToolbarForward},
      {Command::kFirstEntry, "首页", QStyle::SP_MediaSkipBackward, {}},
      {Command::kPreviousEntry, "上页", QStyle::SP_ArrowUp, {}},
      {Command::kNextEntry, "下页", QStyle::SP_ArrowDown, {}},
      {Command::kNewBook, "新建", QStyle::SP_FileIcon, ModeCommand::kToolbarNew},
      {Command::kOpenBook, "打开", QStyle::SP_DialogOpenButton, ModeCommand::kToolbarOpen},
      {Command::kSaveBook, "保存", QStyle::SP_DialogSaveButton, ModeCommand::kToolbarSave},
      {Command::kSaveBookAs, "另存", QStyle::SP_DriveFDIcon, ModeCommand::kToolbarSaveAs},
      {Command::kFind, "查找", QStyle::SP_FileDialogContentsView, {}},
      {Command::kPrint, "打印", QStyle::SP_ComputerIcon, {}},
      {Command::kHelp, "帮助", QStyle::SP_DialogHelpButton, ModeCommand::kToolbarHelp},
      {Command::kAbout, "关于", QStyle::SP_MessageBoxInformation, ModeCommand::kToolbarAbout},
  };
  for (const Button& button : buttons) {
    // The command's own action drives the button; the button's place in the toolbar is
    // an action of its own, so that the opening mode can hide the button while the menu
    // keeps the command (and the other way round).
    QAction* shared = command(button.command);
    // The icon is set on the shared action, but hidden in menus, so the menus stay text-only while
    // the button shows it.
    shared->setIcon(style()->standardIcon(button.icon));
    shared->setIconVisibleInMenu(false);
    // iconText holds the short toolbar caption while text() keeps the menu caption.
    // FitToolbarButton measures the short one.
    shared->setIconText(QString::fromUtf8(button.caption));
    auto* widget = new QToolButton(toolbar_);
    widget->setDefaultAction(shared);
    widget->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    widget->setIconSize(toolbar_->iconSize());
    widget->setAutoRaise(true);
    const QString caption = shared->iconText();
    FitToolbarButton(widget);
    // addWidget returns the action that stands for the button's place. Its object name is built
    // from the short caption so the place can be looked up.
    QAction* place = toolbar_->addWidget(widget);
    place->setObjectName(QStringLiteral("toolbar:") + caption);
    if (button.rule) {
      Govern(*button.rule, place);
    }
    // Buttons without a reader item are simply not offered.
    if (const std::optional<ReaderItem> item = ToolbarItemOf(button.command)) {
      Offer(*item, place);
    }
  }
}

void MainWindow::BuildPanes() {
  auto* layout = new QVBoxLayout(centralWidget());
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(centralWidget());
  layout->addWidget(splitter, 1);

  auto* tabs = new QTabWidget(splitter);
  tabs->setObjectName(QStringLiteral("catalogue-tabs"));
  auto* catalogue_page = new QWidget(tabs);
  auto* catalogue_layout = new QVBoxLayout(catalogue_page);
  catalogue_layout->setContentsMargins(0, 0, 0, 0);
  catalogue_layout->setSpacing(0);
  // The catalogue page stacks, from top to bottom, the catalogue bar, the hidden filter box, the
  // tree and, further down, the summary box.
  tree_ = new CatalogueView(catalogue_page);
  catalogue_layout->addWidget(BuildCatalogueBar(catalogue_page));
  catalogue_filter_ = new QLineEdit(catalogue_page);
  catalogue_filter_->setPlaceholderText(QStringLiteral("按回车进行搜索，清空后回车显示全部目录"));
  catalogue_filter_->setVisible(false);
  // Filtering runs only on Enter, not on each keystroke.
  connect(catalogue_filter_, &QLineEdit::returnPressed, this, [this] { FilterCatalogue(); });
  catalogue_layout->addWidget(catalogue_filter_);
  catalogue_layout->addWidget(tree_, 1);
  tabs->addTab(catalogue_page, QStringLiteral("目录"));
  // The lambda reads current_ on each call, so the search pane always sees the entry shown at that
  // moment.
  search_ = new SearchPane(tabs, *workbench_, prompts_, [this] { return current_; });
  tabs->addTab(search_, QStringLiteral("搜索"));
  BuildReadingAids(tabs, catalogue_layout);
  // A chosen result is shown like the target of a link: with the keyword marked once
  // the document is there, and recorded in the history.
  connect(search_, &SearchPane::EntryChosen, this, [this](size_t index, const QString& term) {
    FollowEntryLink(workbench_->catalogue().NodeAtIndex(index), term);
  });
  // The summary box under the catalogue: the shown entry's summary.
  summary_ = new SummaryBox(catalogue_page, *workbench_, prompts_);
  summary_->setMaximumHeight(140);
  catalogue_layout->addWidget(summary_);
  // Changes made by the code itself are ignored through selecting_. In a writable book, Ctrl or
  // Shift turns the click into a multi-selection step and the shown entry stays. While a
  // multi-selection is active, a plain click also goes to the editor before the entry changes.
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
  // The new name is compared in GBK, the catalogue's encoding. An unchanged name, a removed node
  // or a rename that arrives while the tree is being refilled is dropped. The queued connection
  // lets the tree finish its edit before RunCatalogueCommand rebuilds it.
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
    // Links carry a node value, written by UpdateLocationBar. A link whose node has no index does
    // nothing.
    if (auto index = workbench_->catalogue().IndexOf(NodeHandle{link.toUInt()})) {
      SelectEntry(*index);
    }
  });
  entry_number_ = new QLabel(right);
  position->addWidget(location_, 1);
  position->addWidget(entry_number_);
  right_layout->addLayout(position);

  pane_ = new DocumentPane(right, *workbench_, prompts_, dialogs_, setup_.office_converter);
  right_layout->addWidget(pane_, 1);
  BuildWebEditing();
  // The shown entry's attachments under the document pane; pages and pictures among
  // them open in the pane.
  attachments_ = new AttachmentPanel(right, *workbench_, prompts_, dialogs_);
  right_layout->addWidget(attachments_);
  // A listed file is shown in the pane for the current entry as a picture or web page, without
  // editing.
  connect(attachments_, &AttachmentPanel::ShowFileRequested, this, [this](const QString& file, bool picture) {
    EntryDisplay display;
    display.file = ToPath(file);
    display.viewer = picture ? Viewer::kPicture : Viewer::kWebPage;
    pane_->Show(current_, display, false);
  });
  connect(rich_text_page(), &RichTextPage::WordWrapRequested, this, [this] { ToggleWordWrap(); });
  // After a viewer for a document kind is confirmed as installed, the current entry is shown again
  // so it can use that viewer.
  connect(pane_, &DocumentPane::InstalledConfirmed, this, [this](DocumentKind kind) {
    displayer_->ConfirmInstalled(kind);
    if (const std::optional<size_t> index = current_index()) {
      ShowEntry(*index);
    }
  });
  connect(pane_, &DocumentPane::EntryLinkFollowed, this,
          [this](NodeHandle node, const QString& keyword) { FollowEntryLink(node, keyword); });
  connect(pane_, &DocumentPane::HistoryStepRequested, this,
          [this](bool back) { StepHistory(back); });
  connect(pane_, &DocumentPane::CommentPageRequested, this, [this] { ShowCommentPage(); });
  // Keywords marked in a page are counted in the search tab; a fruitless search may
  // go to the web.
  connect(pane_, &DocumentPane::KeywordsMarked, search_, &SearchPane::ShowMarkedCount);
  connect(search_, &SearchPane::WebSearchRequested, pane_, &DocumentPane::ShowWebAddress);
  connect(rich_text_page(), &RichTextPage::InsertPictureRequested, this,
          [this] { InsertPicture(); });
  // An edit in the editor is unsaved work too: the title shows it at once.
  connect(rich_text_page()->editor()->document(), &QTextDocument::modificationChanged, this,
          [this] { UpdateTitle(); });
  // Only the document side grows with the window. The initial split adds up to the default width
  // of 1100.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 840});
}

// Empty when no entry is shown or the shown entry has left the catalogue.
std::optional<size_t> MainWindow::current_index() const {
  if (!current_.valid() || !workbench_->catalogue().Contains(current_)) {
    return std::nullopt;
  }
  return workbench_->catalogue().IndexOf(current_);
}

// --- Book state in the window ---

void MainWindow::RebuildCatalogue(Expansion expansion) {
  // Filling the items must not read as the user's selections and renames.
  const QSignalBlocker blocker(tree_);
  // selecting_ stays true until the end, through SelectShownInTree, which restores it as it found
  // it.
  selecting_ = true;
  std::unordered_set<uint32_t> expanded;
  // kAsBefore remembers which node values were expanded before the old items are destroyed.
  // kAsMarked instead follows each record's expand-on-open flag.
  if (expansion == Expansion::kAsBefore) {
    for (const auto& [node, item] : items_) {
      if (item->isExpanded()) {
        expanded.insert(node);
      }
    }
  }
  tree_->clear();
  items_.clear();
  const Catalogue& catalogue = workbench_->catalogue();
  // The items are made apart from the tree and handed to it in one call: an item added
  // to a tree that shows it costs a model update each, which for a large book is most
  // of the window's start.
  std::vector<QTreeWidgetItem*> to_expand;
  // Builds each item and its subtree depth-first before the item joins the tree. The recursion
  // goes as deep as the catalogue.
  std::function<QTreeWidgetItem*(NodeHandle)> make = [&](NodeHandle node) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, FromGbk(catalogue.name(node)));
    // Only a writable book gets editable items, which is what allows in-place renaming.
    if (!workbench_->read_only()) {
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The node value is stored in the item so that an item can be turned back into its node.
    item->setData(0, Qt::UserRole, node.value);
    const EntryRecord& record = catalogue.record(node);
    const NodeIcons icons = ChooseNodeIcons(NodeIconInputs{
        record.display_icon(), record.selected_icon(), record.document_kind(),
        catalogue.HasChildren(node), false});
    item->setIcon(0, NodeImage(icons.image));
    items_[node.value] = item;
    if (expansion == Expansion::kAsMarked ? record.expand_on_open()
                                          : expanded.count(node.value) != 0) {
      to_expand.push_back(item);
    }
    QList<QTreeWidgetItem*> children;
    for (NodeHandle child : catalogue.Children(node)) {
      children.append(make(child));
    }
    item->addChildren(children);
    return item;
  };
  QList<QTreeWidgetItem*> roots;
  // Only the visible tree's roots are walked, so only its nodes get items.
  for (NodeHandle root : catalogue.RootNodes(CatalogueTree::kVisible)) {
    roots.append(make(root));
  }
  tree_->addTopLevelItems(roots);
  for (QTreeWidgetItem* item : to_expand) {
    item->setExpanded(true);  // only an item in the tree can be expanded
  }
  // Reselects current_ when it still has an item. Otherwise the tree is left without that
  // selection.
  SelectShownInTree();
  selecting_ = false;
}

void MainWindow::RebuildRecentMenu() {
  recent_menu_->clear();
  // Stored paths are GBK. They are converted to UTF-8 for the existence check that Rebuild uses to
  // judge each entry.
  const std::vector<std::string> captions = recent_.Rebuild([](const fs::path& stored) {
    std::error_code ignored;
    return fs::exists(gbk::ToUtf8Lossy(stored.string()), ignored);
  });
  // Bounded by both lists, so a mismatch in their lengths cannot index past either one.
  for (size_t i = 0; i < captions.size() && i < recent_.entries().size(); ++i) {
    const fs::path path = gbk::ToUtf8Lossy(recent_.entries()[i]);
    // The path is captured by value. When MaybeSave is cancelled, the current book stays open.
    recent_menu_->addAction(FromGbk(captions[i]), this, [this, path] {
      if (MaybeSave()) {
        workbench_->KeepBookmarkChanges();  // the book that ends keeps its bookmarks
        OpenBookFile(path);
      }
    });
  }
}

void MainWindow::UpdateTitle() {
  // "[*]" is where Qt shows the modified mark while the window is modified.
  QString title = ToQString(window_settings_.title_prefix.empty() ? std::string(kSoftwareName)
                                                                  : window_settings_.title_prefix);
  if (const std::string own = BookWindowTitle(workbench_->blocks()); !own.empty()) {
    title = QString::fromStdString(own);
  } else if (workbench_->book_path().empty()) {
    title += QStringLiteral("-无标题");
  } else {
    // A carried book shows the program's name rather than the path of the book file.
    const fs::path shown = carried_book_ ? carried_program_name_ : workbench_->book_path();
    title += QLatin1Char('-') + ToQString(shown.stem().string());
  }
  setWindowTitle(title + QStringLiteral("[*]"));
  // A read-only book never shows the mark. Otherwise either a workbench change or an edited,
  // unstored document sets it.
  setWindowModified(!workbench_->read_only() && (workbench_->changed() || DocumentPending()));
}

void MainWindow::ApplyOpeningMode() {
  const OpeningMode mode = workbench_->opening_mode();
  // Every registered action gets the visibility and enabled state that its rule has in the current
  // mode.
  for (const auto& [rule, places] : mode_actions_) {
    const CommandState state = CommandStateIn(mode, rule);
    for (QAction* each : places) {
      each->setVisible(state.visible);
      each->setEnabled(state.enabled);
    }
  }
  // Whether the rich text can be edited follows the formatting toolbar's rule rather than a rule
  // of its own.
  rich_text_page()->SetEditable(CommandStateIn(mode, ModeCommand::kFormattingToolbar).enabled);
  // The filter is emptied on every mode change. The box appears only in browse mode and only when
  // the search settings turn it on.
  catalogue_filter_->clear();
  catalogue_filter_->setVisible(mode == OpeningMode::kBrowse &&
                                search_->settings().browse_filter_box);
  ApplyBookSettings();
  HideFileCommandsOfCarriedBook();
}

void MainWindow::FilterCatalogue() {
  const Catalogue& catalogue = workbench_->catalogue();
  // The filter text is converted to GBK to match the catalogue's names.
  const std::vector<NodeHandle> kept =
      NodesKeptByFilter(catalogue, gbk::FromUtf8Lossy(ToUtf8(catalogue_filter_->text())));
  std::set<uint32_t> shown;
  for (NodeHandle node : kept) {
    shown.insert(node.value);
  }
  tree_->setEnabled(false);
  // Every item whose node is not kept is hidden, and every kept one is shown again, so a new
  // filter fully replaces the previous one.
  for (const auto& [handle, item] : items_) {
    item->setHidden(shown.count(handle) == 0);
  }
  tree_->setEnabled(true);
  // The first kept node is shown, and only when it has an index.
  if (!kept.empty()) {
    if (const std::optional<size_t> index = catalogue.IndexOf(kept.front())) {
      SelectEntry(*index);
    }
  }
}

void MainWindow::AfterBookChanged() {
  // current_ is cleared first, so nothing from the previous book counts as shown or as a pending
  // document.
  current_ = NodeHandle{};
  WebEditingBookChanged();
  ReadingAidsForBook();
  RebuildCatalogue(Expansion::kAsMarked);
  RebuildRecentMenu();
  ApplyOpeningMode();
  UpdateTitle();
  // A book with no visible entries gets a welcome text, and the summary, attachments, location and
  // entry number are cleared. Otherwise the first entry is shown.
  if (workbench_->catalogue().visible_count() == 0) {
    rich::RichText welcome;
    for (const char* line :
         {"欢迎使用mzbook软件", "第一次使用请看用户指南(按F1键，或菜单->帮助)",
          "文件菜单可新建、打开和保存电子书", "目录栏的按钮添加目录，右键目录有更多操作",
          "文件可用命令行工具 mzs 加入图书(mzs add)"}) {
      welcome.paragraphs.push_back(rich::Paragraph{{}, {rich::Run{line, {}, {}, {}}}});
    }
    pane_->ShowText(welcome);
    summary_->Load();
    attachments_->Load(NodeHandle{});
    location_->clear();
    entry_number_->setText(ToQString(EntryNumberText(std::nullopt)));
    UpdateTitle();
    return;
  }
  SelectEntry(0);
}

// --- Window placement ---

void MainWindow::RestorePlacement() {
  // A missing or unreadable file leaves the default size. The stored text is Base64 with a
  // trailing newline, which is trimmed off before decoding.
  Result<std::optional<std::string>> stored = ReadFileIfExists(setup_.settings.WindowPlacement());
  if (stored.ok() && stored->has_value()) {
    // Records whether Qt accepted the stored geometry.
    placement_restored_ =
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(**stored).trimmed()));
  }
}

// Saved as one Base64 line, in the form RestorePlacement reads.
void MainWindow::SavePlacement() const {
  // A lost placement only means the default size next time.
  (void)WriteFileAtomically(setup_.settings.WindowPlacement(),
                            saveGeometry().toBase64().toStdString() + "\n");
}

// --- File commands ---

bool MainWindow::OpenBookFile(const fs::path& path) {
  const Status opened = workbench_->OpenBook(path);
  // Books opened in browse mode are not added to the recent list.
  if (opened.ok() && workbench_->opening_mode() != OpeningMode::kBrowse) {
    recent_.Add(gbk::FromUtf8Lossy(path.string()));
  }
  if (opened.ok() && !workbench_->resource_folder().empty()) {
    // A book with a resource folder loads the language file found there, replacing the one loaded
    // at startup.
    LoadLanguage(workbench_->resource_folder() / "slanguage.ini");  // a book's own language
    WelcomePublishedBook();
  }
  // Pictures and the window state are refreshed even when opening fails, so the window reflects
  // whatever book the workbench now holds.
  ApplyPictures();
  AfterBookChanged();
  return opened.ok();
}

bool MainWindow::MaybeSave() {
  // The checks run in order and stop at the first refusal: the shown web or rich text edit, then
  // an outside edit, then the workbench's own question about unsaved changes.
  return LeaveDocument() && LeaveOutsideEdit() && workbench_->MaybeSave() != SaveAnswer::kCancel;
}

void MainWindow::NewBookCommand() {
  // A read-only book in browse mode cannot be replaced by a new one, and nothing is said.
  if (workbench_->read_only() && workbench_->opening_mode() == OpeningMode::kBrowse) {
    return;
  }
  if (!MaybeSave()) {
    return;
  }
  workbench_->NewBook();
  AfterBookChanged();
}

void MainWindow::OpenCommand() {
  if (!LeaveDocument() || !LeaveOutsideEdit()) {
    return;
  }
  if (workbench_->OpenCommand().ok()) {  // asks the same question before the file dialog
    // When no file ended up open, the recent list is left as it was.
    if (!workbench_->book_path().empty()) {
      recent_.Add(gbk::FromUtf8Lossy(workbench_->book_path().string()));
    }
    AfterBookChanged();
  }
}

bool MainWindow::SaveCommand() {
  // LeaveDocument may ask to store the shown document first. Cancel stops the save.
  if (!LeaveDocument()) {
    return false;
  }
  const bool saved = workbench_->SaveCommand().ok();
  if (saved) {
    // A successful save puts the book at the head of the recent list and refreshes the menu.
    recent_.Add(gbk::FromUtf8Lossy(workbench_->book_path().string()));
    RebuildRecentMenu();
    ShowSaved();
  }
  UpdateTitle();
  return saved;
}

void MainWindow::SaveAsCommand() {
  if (!LeaveDocument()) {
    return;
  }
  // Unlike SaveCommand, a successful save-as here does not touch the recent list.
  if (workbench_->SaveAsCommand().ok()) {
    ShowSaved();
  }
  UpdateTitle();
}

void MainWindow::ShowSaved() {
  statusBar()->showMessage(QStringLiteral("已保存 ") +
                           QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
}

// --- Showing entries ---

void MainWindow::SelectShownInTree() {
  // selecting_ is saved and restored, not just reset, so that inside RebuildCatalogue it stays
  // true. Moving the current item then does not run ChangeEntry.
  if (auto found = items_.find(current_.value); found != items_.end()) {
    const bool was_selecting = selecting_;
    selecting_ = true;
    tree_->setCurrentItem(found->second);
    selecting_ = was_selecting;
  }
}

bool MainWindow::DocumentPending() const {
  // True only when an entry is shown in a writable book, the rich text page is in front and shows
  // that entry, its text has changed, and the entry still exists.
  return current_.valid() && !workbench_->read_only() && pane_->front() == Pane::kRichText &&
         pane_->shown() == current_ && pane_->rich_text_page()->text_changed() &&
         workbench_->catalogue().Contains(current_);
}

bool MainWindow::StoreShownDocument() {
  if (!DocumentPending()) {
    return true;
  }
  RichTextPage* page = rich_text_page();
  if (!workbench_->StoreRichText(current_, page->Document(), page->plain_text()).ok()) {
    return false;  // the flag stays set: leaving asks again
  }
  // Clears the changed flag so that leaving the entry does not ask again.
  page->MarkStored();
  return true;
}

bool MainWindow::LeaveDocument() {
  // A pending web-page edit is settled first, and refusing there stops the leave.
  if (!LeaveWebEdit()) {
    return false;
  }
  if (!DocumentPending()) {
    return true;
  }
  const std::string name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
  const MessageAnswer answer =
      prompts_.Ask(Message{SaveEntryQuestion(name), {}, MessageButtons::kYesNoCancel,
                           MessageIcon::kQuestion});
  if (answer == MessageAnswer::kCancel) {
    return false;
  }
  // No drops the edits by clearing the changed flag, so the entry can be left without storing.
  if (answer == MessageAnswer::kNo) {
    rich_text_page()->MarkStored();
    return true;
  }
  return StoreShownDocument();
}

bool MainWindow::LeaveAndShow(NodeHandle node) {
  // A protected entry asks its password first; a refusal, or Cancel when leaving a
  // changed document, keeps the previous entry shown.
  const std::optional<size_t> index = workbench_->catalogue().IndexOf(node);
  if (!index || !workbench_->MayShowEntry(node).ok() || !LeaveDocument()) {
    return false;
  }
  summary_->Store();  // an edited summary belongs to the entry being left
  return ShowEntry(*index);
}

void MainWindow::ChangeEntry(NodeHandle node) {
  // Picking the shown entry again does nothing and records no history.
  if (node == current_) {
    return;
  }
  // On refusal, the tree goes back to the entry that is still shown.
  if (!LeaveAndShow(node)) {
    SelectShownInTree();
    return;
  }
  // Only a successful change is recorded in the history.
  workbench_->marks().history().Record(node);
}

void MainWindow::FollowEntryLink(NodeHandle node, const QString& keyword) {
  // A link to the shown entry only marks the keyword. Otherwise the pane keeps the keyword until
  // it has shown the target.
  if (node == current_) {
    pane_->HighlightKeyword(keyword);
    return;
  }
  pane_->set_pending_keyword(keyword);
  ChangeEntry(node);
  if (current_ != node) {
    // Cleared after a refused change, so that a later show does not mark a stale keyword.
    pane_->set_pending_keyword(QString());  // not shown after all
  }
  SelectShownInTree();
}

void MainWindow::StepHistory(bool back) {
  HistoryRing& history = workbench_->marks().history();
  // Peeking does not move the history. The position moves only below, after a skip or a successful
  // show.
  const std::optional<HistoryRing::Step> step = back ? history.PeekBack() : history.PeekForward();
  if (!step) {
    return;
  }
  // A slot that names no entry (never written, or its entry deleted) shows nothing; the
  // position still moves past it.
  if (!EntryMarks::IndexOf(workbench_->catalogue(), step->entry) || step->entry == current_) {
    history.MoveTo(*step);
    return;
  }
  if (LeaveAndShow(step->entry)) {
    history.MoveTo(*step);
  }
  SelectShownInTree();
}

// Selects by index in the visible order. An index with no tree item does nothing.
void MainWindow::SelectEntry(size_t index) {
  const NodeHandle node = workbench_->catalogue().NodeAtIndex(index);
  auto found = items_.find(node.value);
  if (found == items_.end()) {
    return;
  }
  tree_->setCurrentItem(found->second);  // runs ChangeEntry through the tree's signal
  // When the signal did not lead to node, for example because the item was already current and no
  // change fired, ChangeEntry is called directly.
  if (current_ != node) {
    ChangeEntry(node);
  }
}

// Shows the first visible entry, in index order, whose GBK name equals the caption exactly.
// Returns false when none matches.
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

// Moves one step without wrapping. Example: with 5 entries and entry 4 shown, +1 does nothing.
// With no entry shown, any step goes to entry 0.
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

bool MainWindow::ShowEntry(size_t index) {
  // A wait cursor while the display is prepared. It is lifted around the save dialog so the user
  // is not shown a busy cursor while choosing.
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
    // A cancelled dialog keeps the first display, which then shows nothing.
    display = target ? displayer_->Prepare(index, target) : display;
  }
  QApplication::restoreOverrideCursor();
  if (!display.ok()) {
    prompts_.Tell(EntryDataFailureMessage(workbench_->catalogue(), index, display.status()));
    SelectShownInTree();
    return false;
  }
  if (display->viewer == Viewer::kMessage) {
    prompts_.Tell(display->message);
    SelectShownInTree();  // nothing else changes
    return false;
  }
  // When the entry opens in a separate browse window, the main window keeps its current entry.
  if (OpenInBrowseWindow(index, *display)) {
    SelectShownInTree();  // the main window keeps what it showed
    return false;
  }
  // current_ changes only after every refusal case above has returned, so a failed show leaves the
  // previous entry current.
  current_ = workbench_->catalogue().NodeAtIndex(index);
  workbench_->marks().set_current(current_);
  summary_->Load();
  summary_->SetReadOnly(workbench_->read_only());
  // Editing needs a writable book and an index under the entry limit. Entries at or past the limit
  // are shown read-only.
  const bool editable = !workbench_->read_only() && index < workbench_->entry_limit().limit();
  FormatShownTitle(*display, editable);
  pane_->Show(current_, *display, editable);
  WebEditingEntryShown(*display, editable);
  attachments_->Load(current_);
  UpdateLocationBar(current_);
  UpdateTitle();
  // Runs after the pane shows the new display.
  displayer_->RemoveEarlierFiles();
  ReadingAidsForEntry(index);
  return true;
}

void MainWindow::UpdateLocationBar(NodeHandle node) {
  const Catalogue& catalogue = workbench_->catalogue();
  QString text = QStringLiteral("当前位置：");
  const std::vector<NodeHandle> trail = LocationTrail(catalogue, node);
  // Every element but the last becomes a link carrying its node value for the label's
  // linkActivated handler. Names are escaped because the label renders rich text. Example: trail
  // A, B, C gives links for A and B, then plain C.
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
  // Flips the entry record's wrap flag, marks the book changed and applies the new value to the
  // editor.
  if (!current_.valid() || workbench_->read_only()) {
    return;
  }
  const bool wrap = mz::ToggleWordWrap(&workbench_->catalogue().mutable_record(current_));
  workbench_->MarkChanged();
  rich_text_page()->SetWordWrap(wrap);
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
  // On failure, file_size returns the largest value, which is over 2048. The error check keeps an
  // unreadable size from showing the notice.
  if (fs::file_size(*file, error) > 2048 && !error) {
    prompts_.Tell(kLargePictureNotice);
  }
  rich_text_page()->InsertPicture(PathText(*file));  // a picture that cannot be read is ignored
}

void MainWindow::FindInDocument() {
  // Without entries there is nothing to search, and the user is asked to create one first.
  if (workbench_->catalogue().visible_count() == 0) {
    prompts_.Tell(kCreateEntryFirstMessage);
    return;
  }
  // A web page uses the pane's own find bar. Rich text gets a simple input dialog instead.
  if (pane_->front() == Pane::kWeb) {
    pane_->ShowFindBar();
    return;
  }
  bool ok = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("查找"),
                                             QStringLiteral("查找内容："), QLineEdit::Normal,
                                             QString(), &ok);
  // Cancel or empty text does nothing. When nothing more is found, the language table's message is
  // shown.
  if (ok && !text.isEmpty() && !rich_text_page()->FindNext(text)) {
    prompts_.Tell(language_.Message(kSearchEndedSlot));
  }
}

void MainWindow::TidyShownDocument() {
  // Only editable rich text in a writable book is tidied.
  if (workbench_->read_only() || pane() != Pane::kRichText || !rich_text_page()->editable()) {
    return;
  }
  if (prompts_.Ask(Message{"是否删除文档硬回车和空格？", {}, MessageButtons::kYesNo,
                           MessageIcon::kQuestion}) != MessageAnswer::kYes) {
    return;
  }
  // The tidied document is reloaded with the same plain text and the current wrap setting. The
  // editor is then marked modified so the result counts as unsaved work.
  rich_text_page()->Load(TidyDocument(rich_text_page()->Document()), rich_text_page()->plain_text(),
                         rich_text_page()->editor()->lineWrapMode() != QTextEdit::NoWrap);
  rich_text_page()->editor()->document()->setModified(true);
}

void MainWindow::TidyEntriesCommand(bool all) {
  if (workbench_->read_only() || workbench_->catalogue().visible_count() == 0) {
    return;
  }
  const std::string question = all ? "是否删除全部目录的文档硬回车和空格?"
                                   : "是否删除当前目录下的文档硬回车和空格?";
  // The shown document is stored first, so tidying reads its latest text. A store failure cancels
  // the command.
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
  // Falls back to entry 0 when the starting entry no longer has an index.
  SelectEntry(index.value_or(0));
}

// Writes the rich text editor's whole document straight to a PDF at high resolution, with no
// printer dialog.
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
  rich_text_page()->editor()->document()->print(&printer);
}

// --- Closing ---

void MainWindow::closeEvent(QCloseEvent* event) {
  // Once the window is finished, the close is accepted at once, so FinishExit's own close goes
  // through.
  if (finished_) {
    event->accept();
    return;
  }
  CloseOptions options;
  options.store_document_without_asking = window_settings_.store_document_without_asking;
  if (DocumentPending()) {
    options.document.modified = true;
    options.document.entry_name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
    // Stores the pending document when the workbench's close logic chooses to store it. The
    // changed flag is cleared only on success.
    options.document.store = [this] {
      const Status stored = workbench_->StoreRichText(current_, rich_text_page()->Document(),
                                                      rich_text_page()->plain_text());
      if (stored.ok()) {
        rich_text_page()->MarkStored();
      }
      return stored;
    };
  }
  // Refused, for example by Cancel on the save question, and the window stays open.
  if (!workbench_->CloseRequest(options)) {
    event->ignore();
    return;
  }
  // When an end screen is shown, this close is ignored and the window stays for now.
  if (ShowEndScreen()) {
    event->ignore();
    return;
  }
  FinishExit(false);
  event->accept();
}

}  // namespace mz::gui
