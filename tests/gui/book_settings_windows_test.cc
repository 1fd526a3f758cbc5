// The book settings in the real window (Xvfb in the test run): the dialog opens on
// every page, a title set there is the window title after saving and reopening, and a
// browse-mode book hides the menus and toolbar buttons its settings hide. With
// MZ_SCREENSHOTS naming a folder, a picture of each page and window is written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/about_pictures.h"
#include "app/book_settings_configuration.h"
#include "base/gbk.h"
#include "book_settings_dialog.h"
#include "main_window.h"
#include "qt_text.h"
#include "sample_book.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::Screenshot;
using testing::WaitFor;
using ScreenControls = BookSettingsDialog::ScreenControls;

class BookSettingsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = books_.path() / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
    window_ = MakeWindow();
  }

  static void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
  }

  std::unique_ptr<MainWindow> MakeWindow() {
    return testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
  }

  bool ToolbarButtonVisible(const char* caption) const {
    QAction* place =
        window_->findChild<QAction*>(QStringLiteral("toolbar:") + QString::fromUtf8(caption));
    EXPECT_NE(place, nullptr) << caption;
    return place != nullptr && place->isVisible();
  }

  // The main toolbar (the catalogue and the editor have toolbars of their own).
  QToolBar* MainToolbar() const {
    for (QToolBar* bar : window_->findChildren<QToolBar*>()) {
      if (bar->windowTitle() == QStringLiteral("工具栏")) {
        return bar;
      }
    }
    ADD_FAILURE() << "no main toolbar";
    return nullptr;
  }

  // A click on the start or end window after its click delay: it closes and is gone.
  void CloseScreenWindow() {
    window_->screen_window()->close();
    // The test runs outside the event loop that the window's deletion waits for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  bool MenuVisible(const char* caption) const {
    QAction* menu = window_->action(QString::fromUtf8(caption));
    EXPECT_NE(menu, nullptr) << caption;
    return menu != nullptr && menu->isVisible();
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(BookSettingsWindowsTest, DialogOpensOnEveryPage) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  BookSettingsDialog dialog(window_->workbench(), prompts_, dialogs_, window_.get());
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
  const std::vector<QString>& names = BookSettingsDialog::PageNames();
  ASSERT_EQ(dialog.pages()->count(), static_cast<int>(names.size()));
  for (int page = 0; page < dialog.pages()->count(); ++page) {
    dialog.OpenPage(page);
    EXPECT_EQ(dialog.pages()->tabText(page), names[page]);
    EXPECT_TRUE(dialog.pages()->currentWidget()->isVisible());
    Screenshot(dialog,
               "book-settings-0" + std::to_string(page + 1) + "-" + names[page].toStdString());
  }
}

TEST_F(BookSettingsWindowsTest, ChangedTitleShowsAfterSaveAndReopen) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  {
    BookSettingsDialog dialog(window_->workbench(), prompts_, dialogs_, window_.get());
    auto* title = qobject_cast<QLineEdit*>(dialog.control("title"));
    auto* notice = qobject_cast<QLineEdit*>(dialog.control("notice"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(notice, nullptr);
    title->setText(QStringLiteral("唐诗选读"));
    notice->setText(QStringLiteral("本书仅供学习"));
    dialog.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(window_->workbench().changed());
  ASSERT_TRUE(window_->SaveCommand());
  window_.reset();
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("唐诗选读[*]"));
  ASSERT_NE(window_->foot_notice(), nullptr);
  EXPECT_TRUE(window_->foot_notice()->isVisible());
  EXPECT_EQ(window_->foot_notice()->text(), QStringLiteral("本书仅供学习"));
  Screenshot(*window_, "book-settings-08-title-and-notice");
}

TEST_F(BookSettingsWindowsTest, BrowseModeHidesWhatTheSettingsHide) {
  const std::string hide = std::string(MZ_MZS_BINARY) + " settings '" + book_.string() +
                           "' hide-help-menu=1 hide-find-icon=1"
                           " hide-home-icon=1 hide-page-icons=1";
  Run(hide);
  // In normal mode the author keeps every command.
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_TRUE(MenuVisible("帮助(&H)"));
  EXPECT_TRUE(ToolbarButtonVisible("查找"));

  Run(std::string(MZ_MZS_BINARY) + " settings '" + book_.string() + "' opening-mode=browse");
  ASSERT_TRUE(window_->OpenBookFile(book_));
  ASSERT_EQ(window_->workbench().opening_mode(), OpeningMode::kBrowse);
  EXPECT_FALSE(MenuVisible("帮助(&H)"));
  for (const char* hidden : {"查找", "首页", "上页", "下页", "帮助"}) {
    EXPECT_FALSE(ToolbarButtonVisible(hidden)) << hidden;
  }
  for (const char* shown : {"隐藏", "后退", "前进", "打印"}) {
    EXPECT_TRUE(ToolbarButtonVisible(shown)) << shown;
  }
  EXPECT_TRUE(MainToolbar()->isVisible());
  Screenshot(*window_, "book-settings-09-browse-mode-hidden-items");
}

TEST_F(BookSettingsWindowsTest, BrowseModeWithoutToolbar) {
  Run(std::string(MZ_MZS_BINARY) + " settings '" + book_.string() +
      "' toolbar-hidden=1 catalogue-hidden-on-open=1 opening-mode=browse");
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_FALSE(MainToolbar()->isVisible());
  EXPECT_FALSE(window_->catalogue_tree()->isVisible());
  Screenshot(*window_, "book-settings-10-browse-mode-no-toolbar");
}

// The upgrade page's password box sets the book's upgrade password; an empty box, as
// the dialog shows it again, leaves it as it is.
TEST_F(BookSettingsWindowsTest, TheUpgradePasswordIsSetAndAnEmptyBoxKeepsIt) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  Workbench& workbench = window_->workbench();
  for (const QString& typed : {QStringLiteral("升级abc"), QString()}) {
    BookSettingsDialog dialog(workbench, prompts_, dialogs_, window_.get());
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("upgrade-password"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().isEmpty());  // a stored password is never shown
    box->setText(typed);
    dialog.Accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(workbench.access().CheckUpgradePassword(workbench.blocks().settings,
                                                      *gbk::FromUtf8("升级abc")),
              PasswordCheck::kMatch);
    EXPECT_EQ(workbench.access().CheckUpgradePassword(workbench.blocks().settings, "other"),
              PasswordCheck::kMismatch);
  }
}

// The start and end screens: chosen on their pages, stored in the settings folder by
// OK, carried by a browse-mode save, shown when the published book opens and closes.
TEST_F(BookSettingsWindowsTest, APublishedBookShowsItsStartAndEndScreens) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QImage cover(320, 200, QImage::Format_RGB32);
  cover.fill(QColor(30, 90, 160));
  const fs::path cover_file = books_.path() / "Cover.JPG";
  ASSERT_TRUE(cover.save(PathText(cover_file), "JPG"));
  {
    BookSettingsDialog dialog(window_->workbench(), prompts_, dialogs_, window_.get(),
                              settings_.path());
    dialogs_.Script(cover_file);
    dialog.OpenPage(3);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("导入文件") && button->isVisible()) {
        button->click();
      }
    }
    EXPECT_TRUE(dialog.screen_controls(Screen::kStart).file->isChecked());
    qobject_cast<QSpinBox*>(dialog.control("start-auto-close"))->setValue(60);
    Screenshot(dialog, "book-settings-11-start-screen-chosen");
    ScreenControls& end = dialog.screen_controls(Screen::kEnd);
    end.text->setChecked(true);
    end.text_box->setPlainText(QStringLiteral("谢谢阅读"));
    qobject_cast<QSpinBox*>(dialog.control("end-close-delay"))->setValue(59);
    // The preview refuses a screen with nothing chosen.
    end.none->setChecked(true);
    EXPECT_EQ(dialog.PreviewScreen(Screen::kEnd), nullptr);
    EXPECT_EQ(prompts_.texts().back(), std::string(kNoEndScreenMessage));
    end.text->setChecked(true);
    dialog.Accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  const fs::path screens = settings_.path() / "inifile";
  EXPECT_TRUE(fs::exists(screens / "qdfile.jpg"));
  EXPECT_TRUE(fs::exists(screens / "qdfile2.txt"));

  Workbench& author = window_->workbench();
  author.set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path published = books_.path() / "published.mzs";
  ASSERT_TRUE(author.SaveTo(published, WriterMode::kSaveAs).ok());

  window_.reset();
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(published));
  ASSERT_NE(window_->screen_window(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return window_->screen_window()->isVisible(); }));
  Screenshot(*window_->screen_window(), "book-settings-12-start-screen");
  CloseScreenWindow();
  ASSERT_EQ(window_->screen_window(), nullptr);

  const fs::path working = window_->workbench().working_folder().path();
  EXPECT_FALSE(window_->close());  // the end screen comes first
  ASSERT_NE(window_->screen_window(), nullptr);
  EXPECT_FALSE(window_->isVisible());
  Screenshot(*window_->screen_window(), "book-settings-13-end-screen");
  CloseScreenWindow();
  // Its close ends the program's window: the exit's clean-up removes the working folder.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(working); }));
}

// The about page's pictures and the e-book information are written into the book at
// once; a browse-mode copy shows them in its about window.
TEST_F(BookSettingsWindowsTest, APublishedBookShowsItsAboutWindow) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QImage banner(450, 80, QImage::Format_RGB32);
  banner.fill(QColor(160, 40, 40));
  const fs::path banner_file = books_.path() / "banner.png";
  ASSERT_TRUE(banner.save(PathText(banner_file), "PNG"));
  Workbench& author = window_->workbench();
  ASSERT_TRUE(BookConfiguration(author.ConfigurationFile())
                  .set_about({"唐诗选读", "编者", "", "https://example.org", ""})
                  .ok());
  {
    BookSettingsDialog dialog(author, prompts_, dialogs_, window_.get(), settings_.path());
    dialog.ChooseAboutPicture(AboutPicture::kBackground, banner_file);
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("about-background-preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->pixmap().isNull());
    dialog.OpenPage(5);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    Screenshot(dialog, "book-settings-14-about-page-with-picture");

    dialog.OpenPage(6);
    for (QLineEdit* box : dialog.pages()->currentWidget()->findChildren<QLineEdit*>()) {
      if (box->maxLength() == 40 && box->text().isEmpty()) {
        box->setText(QStringLiteral("唐诗"));
      }
    }
    dialog.StoreInformation();
    EXPECT_EQ(prompts_.texts().back(), "设置成功!");
    EXPECT_EQ(dialog.InformationShown().product_name, "唐诗");
    EXPECT_EQ(dialog.InformationShown().file_version, "1.0.0.0");
    Screenshot(dialog, "book-settings-15-ebook-information");
  }
  author.set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path published = books_.path() / "published.mzs";
  ASSERT_TRUE(author.SaveTo(published, WriterMode::kSaveAs).ok());

  window_.reset();
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(published));
  {
    // The reader's dialog shows the author's information.
    BookSettingsDialog dialog(window_->workbench(), prompts_, dialogs_, window_.get());
    EXPECT_EQ(dialog.InformationShown().company_name, "唐诗");
  }
  window_->command(Command::kAbout)->trigger();
  auto* about = window_->findChild<QDialog*>(QStringLiteral("book about"));
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(WaitFor([&] { return about->isVisible(); }));
  auto* background = about->findChild<QLabel*>(QStringLiteral("about-background"));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->pixmap().toImage().pixelColor(10, 10), QColor(160, 40, 40));
  Screenshot(*about, "book-settings-16-about-window");
}

}  // namespace
}  // namespace mz::gui
