// The program-wide settings, the interface language and the end of the program in the
// real main window (Xvfb in the test run). With MZ_SCREENSHOTS naming a folder,
// pictures of the windows are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/appearance_files.h"
#include "app/settings_record.h"
#include "main_window.h"
#include "sample_book.h"
#include "software_settings_dialog.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
namespace s = settings;
using testing::Screenshot;
using testing::WaitFor;

class AppSettingsWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> MakeWindow(const SettingsRecord& record,
                                         const fs::path& language = {}) {
    WindowSetup setup =
        testing::ScriptedWindowSetup(settings_.path(), "settings-test", prompts_, dialogs_);
    setup.program_settings = LoadedSettings{record, SettingsSource::kFile};
    setup.language_file = language;
    return testing::ShowMainWindow(root_.path(), std::move(setup));
  }

  fs::path SampleBook() {
    const fs::path book = books_ / "sample.mzs";
    EXPECT_TRUE(testing::MakeSampleBook(book));
    return book;
  }

  static QToolButton* ToolbarButton(MainWindow& window, Command command) {
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
      if (button->defaultAction() == window.command(command) &&
          qobject_cast<QToolBar*>(button->parentWidget()) != nullptr) {
        return button;
      }
    }
    return nullptr;
  }

  static QMenu* FileMenu(MainWindow& window) {
    return window.findChild<QMenu*>(QStringLiteral("menu:File"));
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
};

TEST_F(AppSettingsWindowTest, TheRecordSetsTitleToolbarAndPositionBar) {
  struct Case {
    const char* title_text;  // GBK
    bool captions;
    bool hide_position_bar;
    const char* expected_title;
  };
  const Case cases[] = {
      {"", false, false, "mzbook-无标题"},
      {"\xCA\xE9\xB7\xBF", true, true, "书房-无标题"},  // 书房 in GBK
  };
  for (const Case& c : cases) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetText(s::kFloatingText, c.title_text);
    record.SetSwitch(s::kToolbarCaptions, c.captions);
    record.SetSwitch(s::kHidePositionBar, c.hide_position_bar);
    std::unique_ptr<MainWindow> window = MakeWindow(record);
    EXPECT_TRUE(window->windowTitle().startsWith(QString::fromUtf8(c.expected_title)))
        << window->windowTitle().toStdString();
    QToolButton* save = ToolbarButton(*window, Command::kSaveBook);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->toolButtonStyle(),
              c.captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    EXPECT_EQ(window->location_bar()->isVisible(), !c.hide_position_bar);
    if (c.captions) {
      Screenshot(*window, "settings-record-title-and-captions");
    }
  }
}

TEST_F(AppSettingsWindowTest, LanguageFileRenamesTheFileMenuAndAToolbarCaption) {
  const fs::path language = books_ / "slanguage.ini";
  testing::WriteFileBytes(language,
                          "[MainMenu]\r\nFile=Book(&B)\r\n"
                          "[SButtonCa]\r\nSpeedButton4=Store it\r\n"
                          "[SButtonHint]\r\nSpeedButton4=Store the book\r\n"
                          "[PageControl]\r\nTabSheet1=Contents\r\n"
                          "[USERTS]\r\nmstsarr111=Search ended\r\n");
  SettingsRecord record = SettingsRecord::Defaults();
  record.SetSwitch(s::kToolbarCaptions, true);
  std::unique_ptr<MainWindow> window = MakeWindow(record, language);

  ASSERT_NE(FileMenu(*window), nullptr);
  EXPECT_EQ(FileMenu(*window)->title(), QStringLiteral("Book(&B)"));
  QToolButton* save = ToolbarButton(*window, Command::kSaveBook);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Store it"));
  EXPECT_EQ(save->toolTip(), QStringLiteral("Store the book"));
  EXPECT_GE(save->width(), save->fontMetrics().horizontalAdvance(QStringLiteral("Store it")))
      << "the button is as wide as its new caption";
  // What the file does not name keeps its Chinese text.
  EXPECT_EQ(ToolbarButton(*window, Command::kOpenBook)->text(), QStringLiteral("打开"));
  EXPECT_EQ(window->language().message_box_caption(), "MZWS 8.9.6");
  Screenshot(*window, "language-file-menu-and-toolbar");

  // A window without a language file keeps the defaults.
  std::unique_ptr<MainWindow> plain = MakeWindow(record, books_ / "missing.ini");
  EXPECT_EQ(FileMenu(*plain)->title(), QStringLiteral("文件(&F)"));
  EXPECT_EQ(ToolbarButton(*plain, Command::kSaveBook)->text(), QStringLiteral("保存"));
}

TEST_F(AppSettingsWindowTest, LanguageFileWordsCaptionThePasswordPrompts) {
  const fs::path language = books_ / "slanguage.ini";
  testing::WriteFileBytes(language, "[BLSTR]\r\nopenbtsmm=Book password\r\n");
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults(), language);
  const fs::path book = SampleBook();
  ASSERT_TRUE(window->OpenBookFile(book));
  ASSERT_TRUE(window->workbench().ChangeBookPassword(BookPassword::kOpen, "", "abc", "abc").ok());
  prompts_.ScriptPassword("abc");
  ASSERT_TRUE(window->OpenBookFile(book));
  ASSERT_FALSE(prompts_.password_requests().empty());
  const std::string title = prompts_.password_requests().back().title;
  EXPECT_TRUE(title.ends_with("-Book password")) << title;
}

TEST_F(AppSettingsWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheBook) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  const fs::path book = SampleBook();
  ASSERT_TRUE(window->OpenBookFile(book));
  window->workbench().MarkChanged();
  const fs::path working = window->workbench().working_folder().path();
  ASSERT_TRUE(fs::exists(working));

  prompts_.Script(MessageAnswer::kCancel);
  window->close();
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window";
  EXPECT_EQ(window->workbench().book_path(), book);
  EXPECT_TRUE(window->workbench().changed()) << "and the book with its changes";
  EXPECT_TRUE(fs::exists(working));
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_NE(prompts_.shown().back().text.find("已修改，是否保存?"), std::string::npos);

  prompts_.Script(MessageAnswer::kNo);
  window->close();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(fs::exists(working)) << "a normal exit leaves no working folder";
}

TEST_F(AppSettingsWindowTest, EndWithoutQuestionsKeepsUnsavedWorkOnly) {
  for (bool changed : {false, true}) {
    std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
    ASSERT_TRUE(window->OpenBookFile(SampleBook()));
    if (changed) {
      window->workbench().MarkChanged();
    }
    const fs::path working = window->workbench().working_folder().path();
    const size_t asked = prompts_.shown().size();
    window->EndWithoutQuestions();
    EXPECT_EQ(prompts_.shown().size(), asked) << "nothing is asked";
    EXPECT_EQ(fs::exists(working), changed) << "changed: " << changed;
  }
}

TEST_F(AppSettingsWindowTest, SettingsDialogOpensOnEveryPageAndItsChangeHoldsAfterARestart) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  {  // the dialog goes before its window
    SoftwareSettingsDialog dialog(window.get(), window->settings_record(),
                                  SettingsFolder(settings_.path()), prompts_, dialogs_);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    ASSERT_EQ(dialog.pages()->count(), 9);
    for (int page = 0; page < dialog.pages()->count(); ++page) {
      dialog.pages()->setCurrentIndex(page);
      ASSERT_TRUE(WaitFor([&] { return dialog.pages()->currentWidget()->isVisible(); }));
      const std::string name = "software-settings-" + std::to_string(page + 1);
      Screenshot(dialog, name.c_str());
    }

    auto* title = qobject_cast<QLineEdit*>(
        dialog.FieldControl("15.悬浮窗文字(最多为10个汉字；不显示文字用一个空格)"));
    ASSERT_NE(title, nullptr);
    title->setText(QStringLiteral("书房"));
    auto* captions = qobject_cast<QCheckBox*>(dialog.FieldControl("18.显示图标栏提示文字"));
    ASSERT_NE(captions, nullptr);
    captions->setChecked(true);
    auto* effects = dialog.findChild<QListWidget*>();
    ASSERT_NE(effects, nullptr);
    effects->setCurrentRow(11);  // "11-模糊到清晰"
    ASSERT_TRUE(dialog.Store());
    dialog.close();
  }

  const LoadedSettings saved = ReadSettingsFile(SettingsFolder(settings_.path()).RecordFile());
  ASSERT_EQ(saved.source, SettingsSource::kFile);
  EXPECT_EQ(saved.record.version(), "8.9.6") << "a deliberate save stamps the version";
  EXPECT_EQ(saved.record.Integer(s::kTransitionEffect), 12);
  EXPECT_TRUE(saved.record.Switch(s::kToolbarCaptions));

  window->close();
  window.reset();
  std::unique_ptr<MainWindow> again = MakeWindow(saved.record);
  EXPECT_TRUE(again->windowTitle().startsWith(QStringLiteral("书房-无标题")))
      << again->windowTitle().toStdString();
  EXPECT_EQ(ToolbarButton(*again, Command::kSaveBook)->toolButtonStyle(),
            Qt::ToolButtonTextUnderIcon);
}

TEST_F(AppSettingsWindowTest, ChosenCataloguePictureIsShownBehindTheTree) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 40));
  const fs::path source = books_ / "red.bmp";
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));
  ASSERT_TRUE(
      StorePicture(SettingsFolder(settings_.path()), kCatalogueBackgroundPicture, source).ok());
  std::unique_ptr<MainWindow> again = MakeWindow(SettingsRecord::Defaults());
  const QImage tree = again->catalogue_tree()->viewport()->grab().toImage();
  EXPECT_EQ(tree.pixelColor(tree.width() / 2, tree.height() / 2), QColor(200, 30, 40));
  Screenshot(*again, "settings-catalogue-background");
}

// The author's colours, menu colours, toolbar gradient and captions travel in a
// browse-mode book and are shown by a reader whose own settings are the defaults; the
// same reader opening a normal-mode book keeps their own look.
TEST_F(AppSettingsWindowTest, ABrowseModeBookShowsTheAuthorsLook) {
  SettingsRecord author = SettingsRecord::Defaults();
  author.SetInteger(s::kMenuBackground, 0x00203040);  // 0x00BBGGRR
  author.SetInteger(s::kMenuText, 0x00F0F0F0);
  author.SetInteger(s::kMainWindowColour, 0x0080C0E0);
  author.SetSwitch(s::kToolbarCaptions, true);
  author.SetSwitch(s::kToolbarGradient, true);
  const uint8_t gradient[] = {220, 20, 20, 20, 20, 220};  // red to blue, left to right
  for (size_t i = 0; i < 6; ++i) {
    author.SetByte(s::kGradientStart + i, gradient[i]);
  }
  const fs::path book = SampleBook();
  const fs::path published = books_ / "published.mzs";
  {
    std::unique_ptr<MainWindow> window = MakeWindow(author);
    ASSERT_TRUE(window->OpenBookFile(book));
    EXPECT_TRUE(window->menuBar()->styleSheet().contains(QStringLiteral("#403020")));
    window->workbench().set_chosen_opening_mode(OpeningMode::kBrowse);
    window->workbench().MarkChanged();
    ASSERT_TRUE(window->workbench().SaveTo(published, WriterMode::kSaveAs).ok());
  }

  std::unique_ptr<MainWindow> reader = MakeWindow(SettingsRecord::Defaults());
  ASSERT_TRUE(reader->OpenBookFile(book));
  EXPECT_TRUE(reader->menuBar()->styleSheet().isEmpty()) << "a normal-mode book: own look";
  ASSERT_TRUE(reader->OpenBookFile(published));
  ASSERT_EQ(reader->workbench().opening_mode(), OpeningMode::kBrowse);
  EXPECT_TRUE(reader->menuBar()->styleSheet().contains(QStringLiteral("#403020")));
  EXPECT_EQ(reader->palette().color(QPalette::Window), QColor(0xE0, 0xC0, 0x80));
  QToolButton* find = ToolbarButton(*reader, Command::kFind);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  // The toolbar carries the author's gradient, red to blue from left to right. (Its
  // pixels are not compared: under Xvfb the bar of a browse-mode book grabs black.)
  QToolBar* bar = qobject_cast<QToolBar*>(find->parentWidget());
  EXPECT_TRUE(bar->styleSheet().contains(
      QStringLiteral("x2:1, y2:0, stop:0 #dc1414, stop:1 #1414dc")))
      << bar->styleSheet().toStdString();
  Screenshot(*reader, "settings-browse-book-authors-look");
}

// With the transition target on pictures, moving to another picture lays the old page
// over the pane, which gives way and is gone when the effect ends.
TEST_F(AppSettingsWindowTest, MovingToAPicturePlaysThePageTransition) {
  const fs::path folder = books_.path();
  std::string script = "cd '" + folder.string() + "' && '" + MZ_MZS_BINARY + "' new book.mzs";
  for (const auto& [name, colour] :
       {std::pair{"red.png", QColor(200, 30, 30)}, std::pair{"blue.png", QColor(30, 30, 200)}}) {
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / name).string())));
    script += std::string(" && '") + MZ_MZS_BINARY + "' add book.mzs " + name + " > /dev/null";
  }
  ASSERT_EQ(std::system(script.c_str()), 0) << script;

  SettingsRecord record = SettingsRecord::Defaults();
  record.SetByte(s::kTransitionTarget, 1);
  record.SetInteger(s::kTransitionEffect, 6);  // "从左往右"
  WindowSetup setup =
      testing::ScriptedWindowSetup(settings_.path(), "settings-test", prompts_, dialogs_);
  setup.program_settings = LoadedSettings{record, SettingsSource::kFile};
  setup.page_transitions = true;
  std::unique_ptr<MainWindow> window = testing::ShowMainWindow(root_.path(), std::move(setup));
  ASSERT_TRUE(window->OpenBookFile(folder / "book.mzs"));
  window->SelectEntry(0);
  ASSERT_TRUE(WaitFor([&] { return window->findChild<QLabel*>("page-transition") == nullptr; }));
  window->SelectEntry(1);
  EXPECT_NE(window->findChild<QLabel*>("page-transition"), nullptr);
  EXPECT_TRUE(WaitFor([&] { return window->findChild<QLabel*>("page-transition") == nullptr; }));

  // Turned off in the settings: no cover at all.
  window.reset();
  record.SetByte(s::kTransitionTarget, 0);
  setup = testing::ScriptedWindowSetup(settings_.path(), "settings-test", prompts_, dialogs_);
  setup.program_settings = LoadedSettings{record, SettingsSource::kFile};
  setup.page_transitions = true;
  window = testing::ShowMainWindow(root_.path(), std::move(setup));
  ASSERT_TRUE(window->OpenBookFile(folder / "book.mzs"));
  window->SelectEntry(0);
  window->SelectEntry(1);
  EXPECT_EQ(window->findChild<QLabel*>("page-transition"), nullptr);
}

}  // namespace
}  // namespace mz::gui
