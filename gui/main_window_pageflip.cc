// The window's page-picture commands and the page-flip preview: the core renders and
// stores the pictures (app/page_pictures.h), a hidden browser draws them, and the
// page-flip window shows the book's pages.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <system_error>

#include "app/appearance_files.h"
#include "app/music_director.h"
#include "app/page_flip_pages.h"
#include "app/page_flip_skin.h"
#include "app/page_pictures.h"
#include "app/skins.h"
#include "app/software_settings.h"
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

// A background picture under text pages, read with a bound: the files may come with a
// book made by someone else.
QImage TextBackground(const SettingsFolder& folder, PictureSlot slot) {
  const std::optional<std::filesystem::path> file = FindPicture(folder, slot);
  // No picture for the slot gives a null image, meaning no background.
  if (!file) {
    return {};
  }
  QImageReader reader(PathText(*file));
  // Only the header's size is read before decoding. A size that is invalid, or any side over 8000,
  // skips decoding and gives a null image.
  constexpr int kLargestSide = 8000;
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kLargestSide || size.height() > kLargestSide) {
    return {};
  }
  return reader.read();
}

// What the page-flip window shows, from the settings it is shown with and the pictures
// of `pictures`.
PageFlipOptions PageFlipOptionsFrom(const SettingsRecord& settings, const BookSettingsRecord& book,
                                    const SettingsFolder& pictures) {
  PageFlipOptions options;
  // Each margin is the raw stored byte, passed with its offset through ShownMargin.
  const auto margin = [&settings](size_t offset) {
    return ShownMargin(offset, settings.Byte(offset));
  };
  options.text.margins = {margin(settings::kTextTopMargin), margin(settings::kTextBottomMargin),
                          margin(settings::kTextLeftMargin), margin(settings::kTextRightMargin)};
  options.text.left_page_shift = settings.Byte(settings::kLeftPageAdjust);
  options.text.right_page_shift = settings.Byte(settings::kRightPageAdjust);
  options.text.left_background = TextBackground(pictures, kLeftPageBackground);
  options.text.right_background = TextBackground(pictures, kRightPageBackground);
  options.text.whole_background = TextBackground(pictures, kWholePageBackground);
  options.text.stretch_backgrounds = settings.Switch(settings::kScaleTextBackground);
  options.page_box = !settings.Switch(settings::kHidePageJump);
  // The text pages show the page box exactly when the window does.
  options.text.page_box_shown = options.page_box;
  options.scaling = !settings.Switch(settings::kPageFlipNoScaling);
  options.caption_distance = margin(settings::kEntryNameBottomMargin);
  options.zoom_tools = !book.picture_icons_hidden();
  return options;
}

// The window buttons a width of -2 to -6 keeps: minimise, maximise, close.
std::array<bool, 3> PageFlipWindowButtons(const SettingsRecord& settings) {
  // For example, -3 keeps minimise and close but drops maximise. Any width outside -2 to -6 keeps
  // all three buttons.
  switch (settings.Integer(settings::kPageFlipWidth)) {
    case -2:
      return {false, true, true};
    case -3:
      return {true, false, true};
    case -4:
    case -6:
      return {false, false, true};
    case -5:
      return {false, false, false};
    default:
      return {true, true, true};
  }
}

// The window's frame: none with setting 104; widths -2 to -6 keep fewer window buttons.
Qt::WindowFlags PageFlipWindowFlags(const SettingsRecord& settings) {
  // The borderless setting wins over any width code.
  if (settings.Switch(settings::kNoWindowBorder)) {
    return Qt::Window | Qt::FramelessWindowHint;
  }
  const int width = settings.Integer(settings::kPageFlipWidth);
  // Outside -2 to -6, the window keeps the platform's default decorations.
  if (width > -2 || width < -6) {
    return Qt::Window;
  }
  const std::array<bool, 3> buttons = PageFlipWindowButtons(settings);
  // CustomizeWindowHint makes only the button hints set below appear.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  flags.setFlag(Qt::WindowMinimizeButtonHint, buttons[0]);
  flags.setFlag(Qt::WindowMaximizeButtonHint, buttons[1]);
  flags.setFlag(Qt::WindowCloseButtonHint, buttons[2]);
  return flags;
}

// The page-flip window's size from the settings: a width above 10 with a height above
// 10 sets it; otherwise (and for -1, "full screen") it takes most of the screen.
QSize PageFlipWindowSize(const SettingsRecord& settings, const QWidget* near) {
  const int width = settings.Integer(settings::kPageFlipWidth);
  const int height = settings.Integer(settings::kPageFlipHeight);
  // For example, 800 by 600 is used as is. A width of 0 or -1 on a free area of 1920 by 1040 gives
  // 1728 by 936.
  if (width > 10 && height > 10) {
    return {width, height};
  }
  const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, the fallback area gives 1152 by 810.
  const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
  return {free.width() * 9 / 10, free.height() * 9 / 10};
}

}  // namespace

// Adds a separator and then the preview, tile and magnifier items. The three picture items are
// governed by the assistant-menu mode.
void MainWindow::BuildPageFlipMenu(QMenu* menu) {
  menu->addSeparator();
  // The new action is returned so that Govern can take it.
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

// Needs a shown entry and a successful save of the shown document. Pictures are made for that
// entry, or for its whole branch when descendants is true. Each progress step passes back the
// progress window's Step result. A cancel ends quietly; any other failure is told.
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
  // The wait cursor is restored before any message, on every outcome, and the title is refreshed
  // whatever the result.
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

// Turns the shown web page into a picture, then shows the entry again. NotFound means the entry is
// not a web page and is left silent.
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
  // The entry is shown again so the pane matches its new picture form.
  if (std::optional<size_t> index = current_index()) {
    ShowEntry(*index);  // the entry is a picture now
  }
}

// Uses the window's current skin, else the one it would start with. The custom number reads the
// frame from the settings folder; other numbers unpack a built-in skin from the program file into
// the working folder. No skin, or a failed unpack, gives no frame.
std::optional<PageFlipFrame> MainWindow::PageFlipFrameOf(const SettingsRecord& settings) {
  // The skin the window wears, else the one it would start with.
  const int number = skin_ != kNoSkin
                         ? skin_
                         : StartSkin(settings.Byte(settings::kStartSkin),
                                     workbench_->blocks().header, workbench_->read_only());
  std::optional<FrameSkin> skin;
  if (number == kCustomSkinNumber) {
    skin = ReadCustomFrameSkin(setup_.settings);
  } else if (number != kNoSkin) {
    Result<FrameSkin> built_in = UnpackBuiltInFrameSkin(
        std::filesystem::path(ToUtf8(QCoreApplication::applicationFilePath())), number,
        workbench_->working_folder().path());
    if (built_in.ok()) {
      skin = std::move(*built_in);
    }
  }
  // The frame is loaded with the same button set as the window flags, so the two agree.
  return skin ? PageFlipFrame::Load(*skin, PageFlipWindowButtons(settings)) : std::nullopt;
}

PageFlipView* MainWindow::NewPageFlipView(QSize size) {
  // A read-only book is shown as its author's settings showed it.
  const SettingsRecord& settings = ShownSettings();
  const BookSettingsRecord& book = workbench_->blocks().settings;
  PageFlipOptions options = PageFlipOptionsFrom(settings, book, PictureFolder());
  options.music = [this] { music_->Toggle(current_index()); };
  options.about = [this] { command(Command::kAbout)->trigger(); };
  // The comments and help hooks are set only when there is a comment page, or when the book does
  // not hide Help. Otherwise they stay empty.
  if (!CommentPageAddress().isEmpty()) {
    options.comments = [this] { ShowCommentPage(); };
  }
  if (!book.menu_hidden(HiddenMenu::kHelp)) {
    options.help = [this] { command(Command::kHelp)->trigger(); };
  }
  auto* view = new PageFlipView(*workbench_, size, std::move(options));
  // Flags are set after construction, and the title is copied from the main window.
  view->setWindowFlags(PageFlipWindowFlags(settings));
  view->setWindowTitle(windowTitle());
  if (std::optional<PageFlipFrame> frame = PageFlipFrameOf(settings)) {
    view->ApplyFrame(std::move(*frame));
  }
  return view;
}

PageFlipView* MainWindow::page_flip_view() const {
  return page_flip_;
}

// An open preview is brought back and reused. Otherwise the shown document is saved, the page
// count is checked, and a new view is sized, timed and shown.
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
  // With too few pages, the user is told. An editable book then goes straight to the import panel.
  if (!HasEnoughFlipPages(workbench_->catalogue())) {
    prompts_.Tell(kTooFewFlipPagesMessage);
    if (!workbench_->read_only()) {
      ImportCommand();  // so that pages can be added
    }
    return nullptr;
  }
  const SettingsRecord& settings = ShownSettings();
  page_flip_ = NewPageFlipView(PageFlipWindowSize(settings, this));
  page_flip_->SetAutoTurnSeconds(settings.Integer(settings::kPageTurnInterval));
  // When the preview closes, the main window shows the current entry again and takes activation
  // back.
  connect(page_flip_, &PageFlipView::Closed, this, [this] {
    if (std::optional<size_t> index = current_index()) {
      ShowEntry(*index);
    }
    activateWindow();
  });
  const int width = settings.Integer(settings::kPageFlipWidth);
  // Width codes -1 and -6 open maximised; -6 also keeps only the close button.
  if (width == -1 || width == -6) {
    page_flip_->showMaximized();
  } else {
    page_flip_->show();
  }
  page_flip_->activateWindow();
  return page_flip_;
}

}  // namespace mz::gui
