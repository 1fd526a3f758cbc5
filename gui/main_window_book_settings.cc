// The main window's side of the book settings: what a book's settings show and hide
// when it opens (and after the dialog's OK), and the book settings dialog itself.
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QToolBar>

#include "about_window.h"
#include "app/book_settings_configuration.h"
#include "app/desktop_shortcut.h"
#include "banner_bar.h"
#include "base/gbk.h"
#include "book_settings_dialog.h"
#include "floating_window.h"
#include "main_window.h"
#include "picture_view.h"
#include "screen_window.h"

namespace mz::gui {

std::optional<ReaderItem> ToolbarItemOf(Command command) {
  switch (command) {
    case Command::kHideCatalogue:
      return ReaderItem::kCatalogueButton;
    case Command::kBack:
    case Command::kForward:
      return ReaderItem::kBackForwardButtons;
    case Command::kFirstEntry:
      return ReaderItem::kHomeButton;
    case Command::kPreviousEntry:
    case Command::kNextEntry:
      return ReaderItem::kPageButtons;
    case Command::kFind:
      return ReaderItem::kFindButton;
    case Command::kPrint:
      return ReaderItem::kPrintButton;
    case Command::kHelp:
      return ReaderItem::kHelp;
    case Command::kAbout:
      return ReaderItem::kAboutButton;
    default:
      return std::nullopt;
  }
}

void MainWindow::ApplyBookSettings() {
  // A book open read-only or in browse mode brings the author's look; the next book
  // that is not gives the program's own look back.
  if (workbench_->read_only() || authors_look_shown_) {
    ApplySettings();
    ApplyPictures();
  }
  authors_look_shown_ = workbench_->read_only();
  const BookBlocks& blocks = workbench_->blocks();
  const BookSettingsView view =
      ViewOfBookSettings(blocks.settings, blocks.header, workbench_->opening_mode());
  // The opening-mode table has just set every item; the settings only hide.
  bool toolbar_hidden = false;
  for (ReaderItem item : view.hidden) {
    toolbar_hidden = toolbar_hidden || item == ReaderItem::kToolbar;
    for (QAction* place : reader_items_[item]) {
      place->setVisible(false);
    }
  }
  toolbar_->setVisible(!toolbar_hidden);

  if (foot_notice_ == nullptr) {
    foot_notice_ = new QLabel(centralWidget());
    foot_notice_->setObjectName(QStringLiteral("foot notice"));
    foot_notice_->setWordWrap(true);
    centralWidget()->layout()->addWidget(foot_notice_);
  }
  foot_notice_->setText(QString::fromStdString(view.notice));
  foot_notice_->setVisible(!view.notice.empty());

  if (view.full_screen) {
    showFullScreen();
  } else if (isFullScreen()) {
    showNormal();
  }
  tree_->parentWidget()->parentWidget()->setVisible(!view.catalogue_hidden);
  if (view.catalogue_expanded) {
    tree_->expandAll();
  }
  switch (view.picture_fit) {
    case PictureFit::kWhole:
      picture_view()->ApplyFit(PictureView::Fit::kWhole);
      break;
    case PictureFit::kHeight:
      picture_view()->ApplyFit(PictureView::Fit::kHeight);
      break;
    case PictureFit::kWidth:
      picture_view()->ApplyFit(PictureView::Fit::kWidth);
      break;
    case PictureFit::kNormal:
    default:
      // The view keeps its own fit (the whole picture visible until the user chooses).
      break;
  }
  UpdateTitle();
}

void MainWindow::WelcomePublishedBook() {
  const BookSettingsRecord& settings = workbench_->blocks().settings;
  if (std::optional<ScreenContent> screen =
          FindBookScreen(workbench_->resource_folder(), settings, Screen::kStart)) {
    screen_window_ = ScreenWindow::Show(*screen, StartScreenTiming(settings), this);
  }
  if (settings.desktop_shortcut() && workbench_->opening_mode() == OpeningMode::kBrowse) {
    // A shortcut that cannot be written is no reason to trouble the reader.
    const std::filesystem::path& book = workbench_->book_path();
    const std::string title = gbk::ToUtf8Lossy(settings.window_title());
    (void)CreateBookShortcut(
        DesktopEntryFolder(), book.stem().string(), title.empty() ? book.stem().string() : title,
        std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()), book);
  }
}

bool MainWindow::ShowEndScreen() {
  if (end_screen_shown_ || workbench_->resource_folder().empty()) {
    return false;
  }
  end_screen_shown_ = true;
  const BookSettingsRecord& settings = workbench_->blocks().settings;
  std::optional<ScreenContent> screen =
      FindBookScreen(workbench_->resource_folder(), settings, Screen::kEnd);
  ScreenWindow* window =
      screen ? ScreenWindow::Show(*screen, EndScreenTiming(settings), nullptr) : nullptr;
  if (window == nullptr) {
    return false;
  }
  // Loaded: the file has done its work (a page or movie is read again while shown).
  DiscardLoadedEndScreen(*screen, settings.end_screen_form(), workbench_->resource_folder(),
                         workbench_->working_folder().root());
  screen_window_ = window;
  hide();
  if (floating_) {
    floating_->hide();
  }
  // The end screen's own close must not end the program before the exit's clean-up:
  // the main window's close does, and then ends the program, hidden as it is.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  connect(
      window, &QObject::destroyed, this,
      [this] {
        if (close()) {
          QApplication::quit();
        }
      },
      Qt::QueuedConnection);
  return true;
}

void MainWindow::ShowBookSettings(int page) {
  BookSettingsDialog dialog(*workbench_, prompts_, dialogs_, this, setup_.settings.path());
  dialog.OpenPage(page);
  if (dialog.exec() == QDialog::Accepted) {
    ApplyOpeningMode();
  }
}

QUrl MainWindow::CommentPageAddress() const {
  return BannerBar::OpenableAddress(
      QString::fromStdString(BookConfiguration(workbench_->ConfigurationFile()).comment_address()));
}

void MainWindow::ShowCommentPage() {
  const QUrl address = CommentPageAddress();
  if (address.isEmpty()) {
    prompts_.Tell("这本书没有设置评论网址（只能是 http 或 https 网址）");
    return;
  }
  QDesktopServices::openUrl(address);
}

bool MainWindow::ShowBookAbout() {
  const BookConfiguration configuration(workbench_->ConfigurationFile());
  if (!workbench_->read_only() || configuration.about().book_name.empty()) {
    return false;
  }
  auto* window = new AboutWindow(configuration, this);
  window->setObjectName(QStringLiteral("book about"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return true;
}

}  // namespace mz::gui
