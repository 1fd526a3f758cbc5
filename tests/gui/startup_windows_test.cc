// What a new user meets first, with real windows (Xvfb in the test run): Qt's own
// dialogs in Chinese, the open password asked again after a mistake, the user guide on
// F1, message boxes wide enough for their caption, and small dialogs with a plain
// frame. With MZ_SCREENSHOTS naming a folder, pictures of the windows are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/book_access.h"
#include "app/startup.h"
#include "catalogue_dialogs.h"
#include "dialog_frame.h"
#include "display_hold.h"
#include "entry_properties_dialog.h"
#include "help_window.h"
#include "main_window.h"
#include "password_dialogs.h"
#include "qt_platform.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "sample_book.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::Screenshot;
using testing::WaitFor;

// Runs `answer` on each modal window that comes up while `run` is busy, in order, as a
// person answering them would; returns how many were answered.
int AnswerModals(const std::function<void()>& run,
                 std::vector<std::function<void(QWidget*)>> answers) {
  // Counts the answers given so far and is also the index of the next answer to use, so answers go
  // out strictly in list order, at most one for each poll.
  int answered = 0;
  // The polls run in the context of `alive`: when this function returns, a poll still
  // pending (fewer dialogs came than were answered) is dropped instead of reading the
  // finished call's locals.
  QObject alive;
  // The lambda captures `poll` itself by reference, so it can re-arm the same timer callback; this
  // works only while AnswerModals is still on the stack, which `alive` ensures.
  std::function<void()> poll = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Only a visible modal is answered. Because `answered` counts up at once, a poll 50 ms later
    // looks for the next window rather than answering the same one twice.
    if (modal != nullptr && modal->isVisible() && answered < static_cast<int>(answers.size())) {
      answers[answered++](modal);
    }
    // Polling stops as soon as every answer is used; until then it re-arms every 50 ms.
    if (answered < static_cast<int>(answers.size())) {
      QTimer::singleShot(50, &alive, poll);
    }
  };
  // Armed before run(), because run() does not return while a modal window it opens is up; the
  // poll fires from the event loop that keeps that window running.
  QTimer::singleShot(50, &alive, poll);
  run();
  // May be less than answers.size() when fewer modals came, so callers compare it with the count
  // they expect.
  return answered;
}

TEST(QtTextsTest, StandardButtonsAndTheFileDialogAreChinese) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("标题"), QStringLiteral("文字"),
                  QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  // The English column holds Qt's untranslated button texts, so a match means the Chinese
  // translation was not loaded for that button.
  const struct {
    QMessageBox::StandardButton button;
    const char* english;
  } buttons[] = {{QMessageBox::Ok, "OK"},
                 {QMessageBox::Cancel, "Cancel"},
                 {QMessageBox::Yes, "&Yes"},
                 {QMessageBox::No, "&No"}};
  for (const auto& b : buttons) {
    const QString text = box.button(b.button)->text();
    EXPECT_NE(text, QString::fromLatin1(b.english));
    // \p{Han} matches any character of the Han script, so one Chinese character anywhere in the
    // text is enough.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
        << text.toStdString();
  }

  QFileDialog dialog(nullptr, QStringLiteral("打开"));
  // Forces Qt's widget-based dialog; a native one would have no QLabel or button children to
  // search.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    labels << label->text();
  }
  // These are the English labels of Qt's own file dialog; either one present means the dialog was
  // not translated.
  EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join('|').toStdString();
  EXPECT_FALSE(labels.contains(QStringLiteral("File &name:"))) << labels.join('|').toStdString();
  const QDialogButtonBox* box_of_dialog = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(box_of_dialog, nullptr);
  for (QAbstractButton* button : box_of_dialog->buttons()) {
    EXPECT_TRUE(button->text().contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
        << button->text().toStdString();
  }
  Screenshot(dialog, "30-file-dialog");
  dialog.hide();
}

class StartupWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh sample book is written for every test, so a password set by one test never reaches
    // another.
    book_ = books_.path() / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
  }

  // A window with real message boxes and dialogs, as the program makes it: no scripted
  // stand-ins in its setup.
  std::unique_ptr<MainWindow> RealWindow() {
    // Starts the window over root_ with its settings kept in settings_. No prompt or dialog
    // doubles are passed in, so every question the window asks appears on screen.
    return testing::ShowMainWindow(root_.path(),
                                   WindowSetup{SettingsFolder(settings_.path()), "startup"});
  }

  // Sets the open password on book_ through a headless Workbench with scripted doubles, outside
  // any window. The tests then rely on the book on disk asking for that password.
  void SetOpenPassword(const std::string& password) {
    testing::ScriptedPrompts prompts;
    testing::RecordingProgress progress;
    testing::ScriptedFileDialogs dialogs;
    Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
    ASSERT_TRUE(working.ok());
    Workbench workbench(std::move(*working), prompts, progress, dialogs);
    ASSERT_TRUE(workbench.OpenBook(book_).ok());
    // The old password is empty, and the new one is given twice.
    ASSERT_TRUE(workbench.ChangeBookPassword(BookPassword::kOpen, "", password, password).ok());
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
};

// The password prompt, answered with `password` by typing it and pressing OK.
std::function<void(QWidget*)> TypePassword(const QString& password, QString* note = nullptr) {
  // `note` is held as a raw pointer, so the QString it points to must outlive the modal answer, as
  // the test locals do.
  return [password, note](QWidget* modal) {
    // A modal of any other kind fails this check, and the lambda returns before typing anything.
    ASSERT_EQ(modal->objectName(), QStringLiteral("passwordPrompt"));
    if (note != nullptr) {
      // The retry note is read before the password is typed. When the prompt has no such label,
      // the note is set to an empty string.
      auto* label = modal->findChild<QLabel*>(QStringLiteral("retryNote"));
      *note = label != nullptr ? label->text() : QString();
    }
    // Fills the first line edit found in the prompt.
    modal->findChild<QLineEdit*>()->setText(password);
    static_cast<QDialog*>(modal)->accept();
  };
}

TEST_F(StartupWindowsTest, AMistypedOpenPasswordIsAskedAgain) {
  SetOpenPassword("abc");
  std::unique_ptr<MainWindow> window = RealWindow();
  QString second_note;
  bool opened = false;
  const int answered = AnswerModals([&] { opened = window->OpenBookFile(book_); },
                                    {TypePassword(QStringLiteral("abd")), [&](QWidget* modal) {
                                       TypePassword(QStringLiteral("abc"), &second_note)(modal);
                                     }});
  EXPECT_EQ(answered, 2);
  EXPECT_TRUE(opened);
  // RetryNote(2) is the note expected on the second attempt, after one mistake.
  EXPECT_EQ(second_note.toStdString(), RetryNote(2));
  EXPECT_EQ(window->workbench().catalogue().visible_count(), 4u);
}

TEST_F(StartupWindowsTest, ThreeWrongOpenPasswordsShowTheMessageAndTheEmptyBook) {
  SetOpenPassword("abc");
  std::unique_ptr<MainWindow> window = RealWindow();
  QString message;
  // Starts at true, so the EXPECT_FALSE below can only pass if OpenBookFile really returned false.
  bool opened = true;
  const int answered =
      AnswerModals([&] { opened = window->OpenBookFile(book_); },
                   {TypePassword(QStringLiteral("x")), TypePassword(QStringLiteral("y")),
                    [](QWidget* modal) {
                      Screenshot(*modal, "31-password-third-try");
                      TypePassword(QStringLiteral("z"))(modal);
                    },
                    [&](QWidget* modal) {
                      // qobject_cast yields null when the fourth modal is not a message box, and
                      // the ASSERT then stops this answer.
                      auto* box = qobject_cast<QMessageBox*>(modal);
                      ASSERT_NE(box, nullptr);
                      message = box->text();
                      box->accept();
                    }});
  EXPECT_EQ(answered, 4);
  EXPECT_FALSE(opened);
  EXPECT_EQ(message.toStdString(), kWrongPasswordMessage);
  // After the third failure the window is left with an empty book: it shows no entries and has no
  // book path.
  EXPECT_EQ(window->workbench().catalogue().visible_count(), 0u);
  EXPECT_TRUE(window->workbench().book_path().empty());
}

TEST_F(StartupWindowsTest, F1OpensTheUserGuide) {
  std::unique_ptr<MainWindow> window = RealWindow();
  // The welcome text points to F1 and names no menu the program does not have.
  const QString welcome = window->rich_text_page()->editor()->toPlainText();
  EXPECT_TRUE(welcome.contains(QStringLiteral("F1"))) << welcome.toStdString();
  EXPECT_FALSE(welcome.contains(QStringLiteral("文件助手"))) << welcome.toStdString();

  // keyClick delivers to the window, but the shortcut needs it to be active, so the test waits up
  // to 5 s for activation first.
  window->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }, 5000));
  QTest::keyClick(window.get(), Qt::Key_F1);
  HelpWindow* help = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    // The guide window is looked up among the main window's children by its object name.
    help = window->findChild<HelpWindow*>(QStringLiteral("helpWindow"));
    return help != nullptr && help->isVisible();
  }));
  const QString text = help->browser()->toPlainText();
  // The guide itself, rendered: headings without their Markdown marks.
  EXPECT_TRUE(text.contains(QStringLiteral("mzbook 用户指南"))) << text.left(200).toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("## ")));
  EXPECT_TRUE(text.contains(QStringLiteral("不会加密")));
  Screenshot(*help, "32-user-guide");
  // F1 again raises the same window instead of opening a second one.
  EXPECT_EQ(ShowUserGuide(window.get()), help);
  help->close();
}

TEST(UserGuideTest, IsFoundInItsShareFolderOrNextToTheProgram) {
  testing::TempDir prefix;
  const fs::path bin = prefix.path() / "bin";
  const fs::path share = prefix.path() / "share" / "mzbook";
  fs::create_directories(bin);
  fs::create_directories(share);
  const QString bin_folder = QString::fromStdString(bin.string());
  // With neither copy written yet, the search finds nothing and returns an empty string.
  EXPECT_TRUE(FindUserGuide(bin_folder).isEmpty());
  testing::WriteFileBytes(share / kUserGuideFile, "# share\n");
  EXPECT_EQ(FindUserGuide(bin_folder), QString::fromStdString((share / kUserGuideFile).string()));
  // The installed place comes first; a copy next to the binary is the fallback.
  testing::WriteFileBytes(bin / kUserGuideFile, "# next to the binary\n");
  EXPECT_EQ(FindUserGuide(bin_folder), QString::fromStdString((share / kUserGuideFile).string()));
  fs::remove(share / kUserGuideFile);
  EXPECT_EQ(FindUserGuide(bin_folder), QString::fromStdString((bin / kUserGuideFile).string()));

  // Given a path that does not exist, the window shows a notice in its browser instead of the
  // guide.
  HelpWindow missing(QString::fromStdString((prefix.path() / "none.md").string()));
  EXPECT_TRUE(missing.browser()->toPlainText().contains(QStringLiteral("找不到用户指南")));
}

TEST(DisplayHoldTest, ReachesTheDisplayOrGivesUpAfterItsPatience) {
  // A patience of zero still reaches the display the tests run on; Release then drops the hold,
  // and reached() turns false.
  DisplayHold reached(qgetenv("DISPLAY").toStdString(), std::chrono::milliseconds(0));
  EXPECT_TRUE(reached.reached()) << "the test display";
  reached.Release();
  EXPECT_FALSE(reached.reached());

  QElapsedTimer timer;
  timer.start();
  DisplayHold missing(":4711", std::chrono::milliseconds(300));
  EXPECT_FALSE(missing.reached());
  // At least 300 ms elapsed, showing that the failed hold kept trying for its whole patience
  // before giving up.
  EXPECT_GE(timer.elapsed(), 300) << "tried until its patience ran out";
}

TEST(MessageBoxTest, IsWideEnoughForItsCaption) {
  QWidget parent;
  parent.show();
  // Normal-mode caption lengthened with extra Chinese text, so the caption, not the message, sets
  // the width the box needs.
  const std::string caption = MessageBoxCaption(OpeningMode::kNormal) + " 很长的标题文字";
  QtPrompts prompts(&parent, [&] { return caption; });
  int width = 0;
  int needed = 0;
  AnswerModals([&] { prompts.Tell("好"); }, {[&](QWidget* modal) {
                 Screenshot(*modal, "33-message-box-caption");
                 width = modal->width();
                 // The width the title needs, measured with the box's own font metrics.
                 needed = CaptionWidth(modal->windowTitle(), modal->fontMetrics());
                 static_cast<QDialog*>(modal)->accept();
               }});
  // Makes sure the caption really is wide enough for the width check to mean something.
  EXPECT_GT(needed, 120);
  EXPECT_GE(width, needed);
}

// A plain frame: custom window hints with a close button and neither a minimize nor a maximize
// button.
bool HasPlainFrame(const QWidget& dialog) {
  const Qt::WindowFlags flags = dialog.windowFlags();
  return (flags & Qt::CustomizeWindowHint) && (flags & Qt::WindowCloseButtonHint) &&
         !(flags & Qt::WindowMinimizeButtonHint) && !(flags & Qt::WindowMaximizeButtonHint);
}

// A fixed size, with minimum equal to maximum, means the dialog cannot be resized away from its
// laid-out contents.
bool FitsContents(const QWidget& dialog) {
  return dialog.minimumSize() == dialog.maximumSize();
}

TEST_F(StartupWindowsTest, SmallDialogsHaveAPlainFrame) {
  testing::ScriptedPrompts prompts;
  testing::RecordingProgress progress;
  testing::ScriptedFileDialogs dialogs;
  Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
  ASSERT_TRUE(working.ok());
  Workbench workbench(std::move(*working), prompts, progress, dialogs);
  ASSERT_TRUE(workbench.OpenBook(book_).ok());
  QWidget parent;
  parent.show();

  BatchRenameDialog rename(&parent, workbench, prompts);
  rename.show();
  EXPECT_TRUE(HasPlainFrame(rename));
  EXPECT_TRUE(FitsContents(rename));
  rename.hide();

  EntryPropertiesDialog properties(&parent, workbench, prompts);
  // Load must succeed before the properties dialog is shown; otherwise the test stops here.
  ASSERT_TRUE(properties.Load());
  properties.show();
  EXPECT_TRUE(HasPlainFrame(properties));
  // Labels name the settings without their internal numbers ("3.显示图标").
  for (QWidget* child : properties.findChildren<QWidget*>()) {
    // Widgets without a text property give an invalid QVariant, which converts to an empty string
    // and passes.
    const QString text = child->property("text").toString();
    // Matches text that starts with digits, a dot and then a non-digit, as in "3.显示图标".
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\D"))))
        << text.toStdString();
  }
  Screenshot(properties, "34-properties-without-numbers");
  properties.hide();

  // The host is a plain QDialog that gets no flags or fixed size here, so both checks depend on
  // what the panel does to the window it sits in.
  QDialog host(&parent);
  auto* layout = new QVBoxLayout(&host);
  layout->addWidget(new JumpPanel(&host, workbench, prompts));
  host.show();
  EXPECT_TRUE(HasPlainFrame(host));
  EXPECT_TRUE(FitsContents(host));
  host.hide();

  // Both kinds of the password-change dialog are checked; each one is rejected, so no password
  // changes.
  for (bool entry_panel : {false, true}) {
    bool plain = false;
    bool fits = false;
    AnswerModals([&] { AskPasswordChange(&parent, QStringLiteral("密码"), entry_panel); },
                 {[&](QWidget* modal) {
                   plain = HasPlainFrame(*modal);
                   fits = FitsContents(*modal);
                   static_cast<QDialog*>(modal)->reject();
                 }});
    EXPECT_TRUE(plain) << entry_panel;
    EXPECT_TRUE(fits) << entry_panel;
  }
}

}  // namespace
}  // namespace mz::gui
