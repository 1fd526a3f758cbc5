// The attachment panel as a real window: the list with theme icons, the three views,
// delete and save out with their questions, opening in the pane or outside (programs
// only after a yes), and storing again what an outside program saved. With
// MZ_SCREENSHOTS naming a folder, pictures of the panel are written there.
#include "attachment_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <thread>

#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using mz::testing::Gbk;
using mz::testing::ReadFileBytes;
using mz::testing::Screenshot;
using mz::testing::ShowNow;
using mz::testing::WriteFileBytes;

// Captions are compared whole, so the text passed in must keep the accelerator marker such as
// "(&M)". Only tool buttons with a drop-down menu are searched; the result is nullptr when no menu
// holds the caption.
QAction* MenuAction(AttachmentPanel& panel, const QString& text) {
  for (QToolButton* button : panel.findChildren<QToolButton*>()) {
    if (button->menu() == nullptr) {
      continue;
    }
    for (QAction* action : button->menu()->actions()) {
      if (action->text() == text) {
        return action;
      }
    }
  }
  return nullptr;
}

// Each test gets fresh temporary folders, a workbench on a new working folder with one visible
// entry, and a panel loaded on that entry and shown on screen.
class AttachmentPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The working folder lives under root_, apart from files_, so imported originals never sit
    // inside it.
    Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
    ASSERT_TRUE(working.ok());
    workbench_ = std::make_unique<Workbench>(std::move(*working), prompts_, progress_, dialogs_);
    // The dereference relies on the insertion at the root of the visible tree succeeding. The
    // entry name goes through Gbk because catalogue names are held as GBK bytes.
    node_ = *workbench_->catalogue().Insert(
        Place::AtRoot(CatalogueTree::kVisible), Gbk("第一章"),
        EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom()));
    // The panel and the workbench share prompts_ and dialogs_, so an answer a test queues reaches
    // whichever of them asks next.
    panel_ = std::make_unique<AttachmentPanel>(nullptr, *workbench_, prompts_, dialogs_);
    // The opener takes the place of starting an outside program. It records the local path and
    // reports success, so a test counts outside opens by opened_.size().
    panel_->set_opener([this](const QUrl& url) {
      opened_.push_back(url.toLocalFile());
      return true;
    });
    // The panel is sized before Load and ShowNow so screenshots and the minimum height check see a
    // known layout.
    panel_->resize(640, 200);
    panel_->Load(node_);
    ShowNow(*panel_);
  }

  fs::path File(const std::string& name, const std::string& bytes) {
    const fs::path path = files_.path() / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // There are two PDFs with different bytes, a text file and a shell script. The row numbers used
  // by the tests depend on the list being sorted by path, with exactly four rows.
  void ImportFour() {
    panel_->Import({File("报告.pdf", "%PDF-1.4\n"), File("附录.pdf", "%PDF-1.4\nmore"),
                    File("说明.txt", "text"), File("run.sh", "#!/bin/sh\necho hi\n")});
    ASSERT_EQ(panel_->list()->count(), 4);
  }

  // Both the current row and the selection are set, so a command that reads either one finds the
  // same attachment.
  void Select(int row) {
    panel_->list()->setCurrentRow(row);
    panel_->list()->item(row)->setSelected(true);
  }

  mz::testing::TempDir root_;
  mz::testing::TempDir files_;
  mz::testing::ScriptedPrompts prompts_;
  mz::testing::RecordingProgress progress_;
  mz::testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<Workbench> workbench_;
  NodeHandle node_;
  std::unique_ptr<AttachmentPanel> panel_;
  QStringList opened_;
};

TEST_F(AttachmentPanelTest, ListsWithThemeIconsInThreeViews) {
  ImportFour();
  // Sorted by path: run.sh, 报告.pdf, 说明.txt, 附录.pdf.
  EXPECT_EQ(panel_->list()->item(0)->text(), QStringLiteral("run.sh"));
  EXPECT_EQ(panel_->list()->item(1)->text(), QStringLiteral("报告.pdf"));
  // Every row must have an icon, including run.sh and the text file.
  for (int row = 0; row < panel_->list()->count(); ++row) {
    EXPECT_FALSE(panel_->list()->item(row)->icon().isNull()) << row;
  }
  // From the desktop's icon theme by MIME type: the two PDF files show the same icon.
  EXPECT_FALSE(panel_->list()->item(1)->icon().name().isEmpty());
  // Two PDFs with different contents share an icon name, while the text file's name differs. This
  // shows that icons follow the file type and not the file.
  EXPECT_EQ(panel_->list()->item(1)->icon().name(), panel_->list()->item(3)->icon().name());
  EXPECT_NE(panel_->list()->item(1)->icon().name(), panel_->list()->item(2)->icon().name());
  EXPECT_GE(panel_->minimumHeight(), 80);
  EXPECT_EQ(panel_->list()->viewMode(), QListView::IconMode);
  Screenshot(*panel_, "attachments-01-large-icons");

  // Small icons switch the list to list mode with 16 by 16 icons. The view is still the list, not
  // the details tree.
  MenuAction(*panel_, QStringLiteral("小图标(&M)"))->trigger();
  EXPECT_EQ(panel_->list()->viewMode(), QListView::ListMode);
  EXPECT_EQ(panel_->list()->iconSize(), QSize(16, 16));
  MenuAction(*panel_, QStringLiteral("详细资料(&D)"))->trigger();
  ASSERT_TRUE(panel_->showing_details());
  QTreeWidgetItem* row = panel_->details()->topLevelItem(1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(0), QStringLiteral("报告.pdf"));
  // 报告.pdf holds the 9 bytes "%PDF-1.4\n", and the size column shows that as "1 KB".
  EXPECT_EQ(row->text(1), QStringLiteral("1 KB"));
  EXPECT_FALSE(row->text(2).isEmpty());
  // Column 3 is the 1-based attachment number: row 1 shows "2".
  EXPECT_EQ(row->text(3), QStringLiteral("2"));
  EXPECT_EQ(row->text(2), panel_->details()->topLevelItem(3)->text(2));  // both PDF
  // A selection in the details view is what the commands act on.
  panel_->details()->setCurrentItem(panel_->details()->topLevelItem(2));
  prompts_.Script(MessageAnswer::kYes);
  panel_->DeleteSelected();
  ASSERT_EQ(panel_->details()->topLevelItemCount(), 3);
  EXPECT_EQ(panel_->details()->topLevelItem(2)->text(0), QStringLiteral("附录.pdf"));
  EXPECT_EQ(panel_->details()->topLevelItem(2)->text(3), QStringLiteral("3"));
  Screenshot(*panel_, "attachments-02-details");
  // Leaving the details view returns to the list in icon mode.
  MenuAction(*panel_, QStringLiteral("大图标(&G)"))->trigger();
  EXPECT_FALSE(panel_->showing_details());
  EXPECT_EQ(panel_->list()->viewMode(), QListView::IconMode);
}

TEST_F(AttachmentPanelTest, DeleteAsksAndRenumbers) {
  ImportFour();
  // With no selection and no current row, the delete only tells the user to select first. The
  // message is the last text recorded.
  panel_->list()->clearSelection();
  panel_->list()->setCurrentRow(-1);
  panel_->DeleteSelected();
  EXPECT_EQ(prompts_.texts().back(), "请先选中要删除的附件");
  Select(0);
  prompts_.Script(MessageAnswer::kYes);
  // The button asks kDeleteAttachmentQuestion first. A yes removes run.sh, and 报告.pdf becomes row
  // 0.
  panel_->delete_button()->click();
  ASSERT_EQ(panel_->list()->count(), 3);
  EXPECT_EQ(panel_->list()->item(0)->text(), QStringLiteral("报告.pdf"));
  EXPECT_EQ(prompts_.shown().back().text, std::string(kDeleteAttachmentQuestion));
  prompts_.Script(MessageAnswer::kYes);
  panel_->clear_button()->click();
  EXPECT_EQ(panel_->list()->count(), 0);
}

TEST_F(AttachmentPanelTest, SaveAsAsksBeforeReplacing) {
  ImportFour();
  Select(2);  // 说明.txt
  const fs::path target = files_.path() / "out.txt";
  // The queued path answers the next save dialog. The filter offered, "文件(*.txt)|*.txt", comes
  // from the attachment's extension.
  dialogs_.Script(target);
  panel_->SaveSelectedAs();
  EXPECT_EQ(ReadFileBytes(target), "text");
  EXPECT_EQ(dialogs_.requests().back().filter, "文件(*.txt)|*.txt");

  // Once the target exists, saving asks before replacing it. No keeps "mine"; yes writes the
  // attachment over it.
  WriteFileBytes(target, "mine");
  dialogs_.Script(target);
  prompts_.Script(MessageAnswer::kNo);
  panel_->SaveSelectedAs();
  EXPECT_EQ(ReadFileBytes(target), "mine");
  dialogs_.Script(target);
  prompts_.Script(MessageAnswer::kYes);
  panel_->SaveSelectedAs();
  EXPECT_EQ(ReadFileBytes(target), "text");
}

TEST_F(AttachmentPanelTest, OpensPagesInThePaneAndProgramsOnlyAfterAYes) {
  ImportFour();
  QSignalSpy shown(panel_.get(), &AttachmentPanel::ShowFileRequested);
  // A text attachment is not handed to the opener. The signal carries its path inside the working
  // folder's attachments directory.
  panel_->Open(2);  // 说明.txt: shown in the pane
  ASSERT_EQ(shown.count(), 1);
  const QString path = shown.at(0).at(0).toString();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/attachments/说明.txt"))) << path.toStdString();
  EXPECT_TRUE(opened_.isEmpty());

  // run.sh counts as a program: no leaves the opener unused, and only a yes reaches it.
  prompts_.Script(MessageAnswer::kNo);
  panel_->Open(0);  // run.sh: a program
  EXPECT_TRUE(opened_.isEmpty());
  prompts_.Script(MessageAnswer::kYes);
  panel_->Open(0);
  EXPECT_EQ(opened_.size(), 1);

  // With open-outside checked, even the text file goes to the opener, and ShowFileRequested stays
  // at one.
  panel_->open_outside_action()->setChecked(true);
  panel_->Open(2);  // now outside too
  EXPECT_EQ(opened_.size(), 2);
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(AttachmentPanelTest, StoresAgainWhatTheOutsideProgramSaved) {
  ImportFour();
  // Store-again must be checked before the open, so the panel keeps track of the copy it handed
  // out; opened_file() returns that copy.
  panel_->store_again_action()->setChecked(true);
  panel_->Open(1);  // 报告.pdf, outside
  ASSERT_EQ(opened_.size(), 1);
  const fs::path file = panel_->opened_file();
  ASSERT_FALSE(file.empty());
  // The outside program saves: a later modification time and new bytes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteFileBytes(file, "%PDF-1.4\nedited by hand");
  QElapsedTimer timer;
  timer.start();
  AttachmentEditor editor(*workbench_);
  const fs::path out = files_.path() / "back.pdf";
  // The loop polls for up to 5 seconds, processing events so the panel can notice the change and
  // store it. Attachment number 2 is 报告.pdf (row 1), read back through a separate editor.
  while (timer.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (editor.SaveAs(node_, 2, out).ok() && ReadFileBytes(out) == "%PDF-1.4\nedited by hand") {
      break;
    }
  }
  EXPECT_EQ(ReadFileBytes(out), "%PDF-1.4\nedited by hand");
  // Storing again keeps the attachment's name and marks the workbench as changed.
  EXPECT_EQ(panel_->list()->item(1)->text(), QStringLiteral("报告.pdf"));
  EXPECT_TRUE(workbench_->changed());
}

}  // namespace
}  // namespace mz::gui
