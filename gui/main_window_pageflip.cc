// The window's page-picture commands and the page-flip preview: the core renders and
// stores the pictures (app/page_pictures.h), a hidden browser draws them, and the
// page-flip window shows the book's pages.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <system_error>

#include "app/page_flip_pages.h"
#include "app/page_pictures.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "cancellable_progress.h"
#include "catalogue_dialogs.h"
#include "floating_window.h"
#include "main_window.h"
#include "page_flip_view.h"
#include "page_picture_renderer.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The page-flip window's size from the settings: a width above 10 with a height above
// 10 sets it; otherwise (and for -1, "full screen") it takes most of the screen.
QSize PageFlipWindowSize(const SettingsRecord& settings, const QWidget* near) {
  const int width = settings.Integer(settings::kPageFlipWidth);
  const int height = settings.Integer(settings::kPageFlipHeight);
  if (width > 10 && height > 10) {
    return {width, height};
  }
  const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
  return {free.width() * 9 / 10, free.height() * 9 / 10};
}

}  // namespace

void MainWindow::BuildPageFlipMenu(QMenu* menu) {
  menu->addSeparator();
  const auto add = [this, menu](const char* caption, auto run) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  add("翻页预览", [this] { PageFlipPreviewCommand(); });
  add("显示悬浮窗(&C)", [this] { ShowFloatingWindowCommand(); });
  add("放大镜(&J)", [this] { ShowMagnifierCommand(); });
  Govern(ModeCommand::kAssistantMenu,
         add("生成当前目录网页翻页图片", [this] { PagePictureCommand(false); }));
  Govern(ModeCommand::kAssistantMenu,
         add("生成当前及子目录翻页图片", [this] { PagePictureCommand(true); }));
  Govern(ModeCommand::kAssistantMenu,
         add("当前网页转换成图片", [this] { ReplacePageByPictureCommand(); }));
}

void MainWindow::PagePictureCommand(bool descendants) {
  if (!current_.valid() || !StoreShownDocument()) {
    return;
  }
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  CancellableProgress window(this, QStringLiteral("翻页图片"), QStringLiteral("pictures:progress"));
  BrowserPageRenderer renderer;
  const Result<size_t> made = MakePagePictures(
      *workbench_, current_, descendants, renderer,
      PagePictureOptions(&setup_.program_settings.record),
      [&window](size_t done, size_t total, std::string_view caption) {
        return window.Step(QStringLiteral(" 正在处理：") + FromGbk(caption), done, total);
      });
  QApplication::restoreOverrideCursor();
  UpdateTitle();
  if (!made.ok()) {
    if (!made.status().IsCancelled()) {
      TellFailure(prompts_, made.status());
    }
    return;
  }
  prompts_.Tell(kPagePicturesDoneMessage);
}

void MainWindow::ReplacePageByPictureCommand() {
  if (!current_.valid() || !StoreShownDocument()) {
    return;
  }
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  BrowserPageRenderer renderer;
  const Result<size_t> replaced = ReplacePagesByPictures(
      *workbench_, current_, false, renderer, PagePictureOptions(&setup_.program_settings.record));
  QApplication::restoreOverrideCursor();
  UpdateTitle();
  if (!replaced.ok()) {
    if (!replaced.status().IsNotFound()) {  // not a web page: left alone
      TellFailure(prompts_, replaced.status());
    }
    return;
  }
  if (std::optional<size_t> index = current_index()) {
    ShowEntry(*index);  // the entry is a picture now
  }
}

PageFlipView* MainWindow::page_flip_view() const {
  return page_flip_;
}

PageFlipView* MainWindow::PageFlipPreviewCommand() {
  if (page_flip_) {
    page_flip_->showNormal();
    page_flip_->raise();
    page_flip_->activateWindow();
    return page_flip_;
  }
  if (!StoreShownDocument()) {
    return nullptr;
  }
  if (!HasEnoughFlipPages(workbench_->catalogue())) {
    prompts_.Tell(kTooFewFlipPagesMessage);
    if (!workbench_->read_only()) {
      ImportCommand();  // so that pages can be added
    }
    return nullptr;
  }
  const SettingsRecord& settings = setup_.program_settings.record;
  page_flip_ = new PageFlipView(*workbench_, PageFlipWindowSize(settings, this));
  page_flip_->setWindowTitle(windowTitle());
  page_flip_->SetAutoTurnSeconds(settings.Integer(settings::kPageTurnInterval));
  connect(page_flip_, &PageFlipView::Closed, this, [this] {
    if (std::optional<size_t> index = current_index()) {
      ShowEntry(*index);
    }
    activateWindow();
  });
  if (settings.Integer(settings::kPageFlipWidth) == -1) {
    page_flip_->showMaximized();
  } else {
    page_flip_->show();
  }
  page_flip_->activateWindow();
  return page_flip_;
}

}  // namespace mz::gui
