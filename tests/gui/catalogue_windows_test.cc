// The windows of the catalogue commands and of the entry properties, shown for real
// (Xvfb in the test run) on a workbench holding the sample book:
//   0 前言 (rich text)  1 春晓 (web page)  2 山水 (picture)  3 示例 (PDF)
// Each test drives the controls and presses the buttons a user would, then checks the
// entry records. With MZ_SCREENSHOTS naming a folder, a picture of each window is
// written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "catalogue_dialogs.h"
#include "entry_properties_dialog.h"
#include "recycle_bin_panel.h"
#include "storage/book_format.h"
#include "summary_box.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "sample_book.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

using testing::Screenshot;
using testing::ShowNow;

// Each test opens the sample book into a fresh workbench. host_ is a shown 900 by 600 parent for
// the dialogs.
class CatalogueWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = books_.path() / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
    workbench_ = OpenWorkbench();
    ASSERT_EQ(catalogue().visible_count(), 4u);
    host_.resize(900, 600);
    ShowNow(host_);
  }

  // A new working folder is made on each call, so a reopen after saving reads the book back from
  // disk. EXPECT is used rather than ASSERT because the function returns a value.
  std::unique_ptr<Workbench> OpenWorkbench() {
    Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
    EXPECT_TRUE(working.ok());
    auto workbench =
        std::make_unique<Workbench>(std::move(*working), prompts_, progress_, dialogs_);
    EXPECT_TRUE(workbench->OpenBook(book_).ok());
    return workbench;
  }

  Catalogue& catalogue() { return workbench_->catalogue(); }
  NodeHandle Node(size_t index) { return catalogue().NodeAtIndex(index); }
  // The record is looked up anew on each call, so it reflects writes and a replaced workbench_.
  const EntryRecord& Record(size_t index) { return catalogue().record(Node(index)); }
  // Names come from a preorder walk of the visible tree, converted from GBK to UTF-8.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (NodeHandle node : catalogue().Preorder(CatalogueTree::kVisible)) {
      names.push_back(gbk::ToUtf8Lossy(catalogue().name(node)));
    }
    return names;
  }
  // Every recorded message is searched, not only the last one.
  bool Told(std::string_view text) {
    const std::vector<std::string> texts = prompts_.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  testing::TempDir root_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<Workbench> workbench_;
  QWidget host_;
};

// --- The properties panel ---

TEST_F(CatalogueWindowsTest, IconPageSetsTheBranchIconsAndTheyAreSaved) {
  // The PDF entry's icon is kept so the test can show that a change made to a branch leaves it
  // alone.
  const uint8_t pdf_icon = Record(3).display_icon();
  EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
  int applied = 0;
  QObject::connect(&dialog, &EntryPropertiesDialog::Applied, [&] { ++applied; });
  ASSERT_TRUE(dialog.Load());
  ShowNow(dialog);
  IconsPage* icons = dialog.icons_page();
  // Combo index 11 is stored as image 22. Including descendants applies it to 前言 (the current
  // entry) and its children 春晓 and 山水.
  icons->display_icon()->setCurrentIndex(11);
  icons->include_descendants()->setChecked(true);
  Screenshot(dialog, "catalogue-01-entry-properties");
  icons->ok_button()->click();

  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(workbench_->changed());
  for (size_t index : {0u, 1u, 2u}) {
    EXPECT_EQ(Record(index).display_icon(), 22) << "icon 11 is image 22, entry " << index;
  }
  EXPECT_EQ(Record(3).display_icon(), pdf_icon) << "outside the branch";
  // A page's OK applies its settings without closing the panel.
  EXPECT_TRUE(dialog.isVisible()) << "a page's OK keeps the panel open";

  // After saving and reopening, the stored 22 is shown again as index 11.
  ASSERT_TRUE(workbench_->SaveTo(book_, WriterMode::kSave).ok());
  workbench_ = OpenWorkbench();
  EXPECT_EQ(Record(0).display_icon(), 22);
  EXPECT_EQ(Record(2).display_icon(), 22);
  EntryPropertiesDialog reopened(&host_, *workbench_, prompts_);
  ASSERT_TRUE(reopened.Load());
  EXPECT_EQ(reopened.icons_page()->display_icon()->currentIndex(), 11);
}

TEST_F(CatalogueWindowsTest, SetAsDefaultStoresTheIconNumberInTheSoftwareSettings) {
  EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
  ASSERT_TRUE(dialog.Load());
  // The set-as-default buttons stay disabled until software settings are given.
  EXPECT_FALSE(dialog.icons_page()->display_default_button()->isEnabled())
      << "not offered without the software settings";
  SettingsRecord settings = SettingsRecord::Defaults();
  const fs::path file = books_.path() / "mzsini1.ini";
  dialog.SetSoftwareSettings(&settings, file);
  dialog.icons_page()->display_icon()->setCurrentIndex(11);
  dialog.icons_page()->selected_icon()->setCurrentIndex(4);
  dialog.icons_page()->display_default_button()->click();
  dialog.icons_page()->selected_default_button()->click();
  // Here index 11 is stored as 20 (11 + 9), while selected-icon index 4 stays 4.
  EXPECT_EQ(settings.Byte(settings::kDefaultIcon), 20) << "numbers above 10 are stored + 9";
  EXPECT_EQ(settings.Byte(settings::kDefaultSelectedIcon), 4);
  EXPECT_TRUE(fs::exists(file)) << "saved at once";
}

// Each page's OK writes that page, to the entry the panel was opened on.
TEST_F(CatalogueWindowsTest, EachPageOkWritesItsOwnSettings) {
  const fs::path music = books_.path() / "song.RMVB";
  ASSERT_TRUE(WriteFileAtomically(music, std::string(3000, 'm')).ok());
  // Each case gives a page caption ("&&" is a literal "&" in a Qt caption), the entry the panel
  // opens on, what to set, and how to see it in the record.
  const struct {
    const char* page;
    size_t entry;
    std::function<void(EntryPropertiesDialog&)> set;
    std::function<bool(const EntryRecord&)> written;
  } kCases[] = {
      {"目录权限", 0,
       [](EntryPropertiesDialog& d) {
         d.permissions_page()->reading_password()->setChecked(true);
         d.permissions_page()->ok_button()->click();
       },
       [](const EntryRecord& r) { return r.reading_password_mark(); }},
      {"音乐&&视频", 0,
       [&](EntryPropertiesDialog& d) {
         d.music_page()->has_music()->setChecked(true);
         d.music_page()->path_box()->setText(QString::fromStdString(music.string()));
         d.music_page()->ok_button()->click();
       },
       [](const EntryRecord& r) {
         return r.music_length() > 0 && static_cast<int>(r.music_kind()) == 22;
       }},
      {"翻页设置", 0,
       [](EntryPropertiesDialog& d) {
         d.page_flip_page()->mode_button(PageFlipMode::kFullPage)->setChecked(true);
         d.page_flip_page()->ok_button()->click();
       },
       [](const EntryRecord& r) { return r.page_flip_mode() == PageFlipMode::kFullPage; }},
      {"PDF设置", 3,
       [](EntryPropertiesDialog& d) {
         d.pdf_page()->actual_size()->setChecked(true);
         d.pdf_page()->layout_button(PdfPageLayout::kPageFlip)->setChecked(true);
         d.pdf_page()->ok_button()->click();
       },
       [](const EntryRecord& r) {
         return r.pdf_actual_size() && r.pdf_page_layout() == PdfPageLayout::kPageFlip;
       }},
      {"其它设置", 0,
       [](EntryPropertiesDialog& d) {
         d.other_page()->expand_on_open()->setChecked(true);
         d.other_page()->hidden()->setChecked(true);
         d.other_page()->ok_button()->click();
       },
       [](const EntryRecord& r) {
         return r.expand_on_open() && r.hidden_mark() == HiddenMark::kHidden;
       }},
  };
  // Each case makes its entry current, checks the setting is absent, applies the page, then checks
  // it is present there and absent on the other entry (3 or 0).
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.page);
    workbench_->marks().set_current(Node(test.entry));
    const EntryRecord before = Record(test.entry);
    ASSERT_FALSE(test.written(before));
    EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
    ASSERT_TRUE(dialog.Load());
    ShowNow(dialog);
    test.set(dialog);
    EXPECT_TRUE(test.written(Record(test.entry)));
    const size_t other_entry = test.entry == 0 ? 3 : 0;
    EXPECT_FALSE(test.written(Record(other_entry)));
  }
  // None of the pages asked or told anything.
  EXPECT_TRUE(prompts_.shown().empty()) << prompts_.texts().front();
}

TEST_F(CatalogueWindowsTest, OtherPageClosesThePanelAndOutsideFileAsksFirst) {
  // Entry 0 has content, so linking it to an outside file must ask first.
  const uint32_t length = Record(0).content_length();
  ASSERT_GT(length, 0u);
  for (const MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
    EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
    ASSERT_TRUE(dialog.Load());
    ShowNow(dialog);
    dialog.other_page()->outside_file()->setText(QStringLiteral("/srv/文档/说明.doc"));
    prompts_.Script(answer);
    dialog.other_page()->ok_button()->click();
    // No scripted answer is left over, which proves the question was asked. Both answers close the
    // panel as accepted.
    EXPECT_EQ(prompts_.unused_answers(), 0u) << "the question was asked";
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(Told("数据文件不为空，是否设置目录文件链接，设置后数据将清空!"));
  // Only the yes turns the entry into a link; the path is then shown when the panel is loaded
  // again.
  EXPECT_EQ(Record(0).content_form(), ContentForm::kOutsideFile) << "Yes makes it a link";
  EntryPropertiesDialog again(&host_, *workbench_, prompts_);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.other_page()->outside_file()->text(), QStringLiteral("/srv/文档/说明.doc"));
}

TEST_F(CatalogueWindowsTest, PictureOptionIsOfferedOnlyForPictures) {
  EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
  ASSERT_TRUE(dialog.Load());
  // For the rich-text entry 0 the picture option is disabled. Even when checked from code, an OK
  // on another page does not set the mark.
  EXPECT_FALSE(dialog.other_page()->picture_in_new_window()->isEnabled()) << "rich text";
  dialog.other_page()->picture_in_new_window()->setChecked(true);
  dialog.icons_page()->ok_button()->click();
  EXPECT_FALSE(Record(0).link_pos_is_mark()) << "a rich-text entry keeps its link pos";
}

TEST_F(CatalogueWindowsTest, RefusalsAreTold) {
  // A read-only book: the panel opens, its OKs change nothing and say why.
  ASSERT_TRUE(testing::RewriteBookHeader(book_, [](BookHeader& header) {
                testing::ScriptedRandom random{5};
                EncodeOpeningMode(header, OpeningMode::kReadOnly, random);
              }).ok());
  workbench_ = OpenWorkbench();
  ASSERT_TRUE(workbench_->read_only());
  EntryPropertiesDialog dialog(&host_, *workbench_, prompts_);
  ASSERT_TRUE(dialog.Load());
  dialog.page_flip_page()->mode_button(PageFlipMode::kHalfPage)->setChecked(true);
  dialog.page_flip_page()->ok_button()->click();
  // The page-flip mode stays at default, and the read-only message is the only text told.
  EXPECT_EQ(Record(0).page_flip_mode(), PageFlipMode::kDefault);
  EXPECT_EQ(prompts_.texts(), std::vector<std::string>{std::string(kReadOnlyCommandMessage)});

  // An empty catalogue: the panel does not open, and the user is told once.
  ASSERT_TRUE(workbench_->NewBook().ok());
  EntryPropertiesDialog empty(&host_, *workbench_, prompts_);
  EXPECT_FALSE(empty.Load());
  EXPECT_EQ(prompts_.texts().back(), std::string(kCreateEntryFirstMessage));
  EXPECT_EQ(prompts_.texts().size(), 2u);
}

TEST_F(CatalogueWindowsTest, SummaryBoxStoresAnEditedSummaryAndRemovesAnEmptyOne) {
  SummaryBox box(&host_, *workbench_, prompts_);
  box.resize(300, 200);
  box.Load();
  ShowNow(box);
  EXPECT_TRUE(box.text_box()->toPlainText().isEmpty());
  // A box that was never edited stores nothing and reports false.
  EXPECT_FALSE(box.Store()) << "nothing edited, nothing stored";

  box.text_box()->insertPlainText(QStringLiteral("第一行摘要\n第二行"));
  Screenshot(box, "catalogue-02-summary-box");
  box.ok_button()->click();
  EXPECT_GT(Record(0).summary_length(), 0u);
  EXPECT_TRUE(workbench_->changed());

  // A new box loads the stored summary. Trimmed text is compared.
  SummaryBox shown(&host_, *workbench_, prompts_);
  shown.Load();
  EXPECT_EQ(shown.text_box()->toPlainText().trimmed(), QStringLiteral("第一行摘要\n第二行"));

  // Clearing all the text and storing removes the summary: its position and length both become 0.
  QTextCursor cursor(shown.text_box()->document());
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  EXPECT_TRUE(shown.Store());
  EXPECT_EQ(Record(0).summary_pos(), 0u);
  EXPECT_EQ(Record(0).summary_length(), 0u);

  // Read-only hides OK.
  shown.SetReadOnly(true);
  EXPECT_TRUE(shown.ok_button()->isHidden());
}

// --- The recycle bin ---

TEST_F(CatalogueWindowsTest, RecycleBinRestoresADeletedBranchBeforeTheCurrentEntry) {
  CatalogueEditor editor(*workbench_);
  const NodeHandle preface = Node(0);
  // Delete acts on the current entry, 前言, together with its children 春晓 and 山水, leaving only 示例.
  ASSERT_TRUE(editor.Delete().ok());  // 前言 with its two children
  ASSERT_EQ(Names(), std::vector<std::string>{"示例"});

  RecycleBinPanel panel(&host_, *workbench_, prompts_);
  int changes = 0;
  QObject::connect(&panel, &RecycleBinPanel::Changed, [&] { ++changes; });
  panel.resize(420, 300);
  ShowNow(panel);
  ASSERT_EQ(panel.tree()->topLevelItemCount(), 1);
  EXPECT_EQ(panel.tree()->topLevelItem(0)->text(0), QStringLiteral("前言"));
  EXPECT_EQ(panel.tree()->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(panel.selected(), preface) << "the bin's first node is selected";
  Screenshot(panel, "catalogue-03-recycle-bin");

  // The branch goes back before the current entry 示例, which restores the sample's order. It
  // becomes current, and Changed fires once with no prompt.
  panel.restore_button()->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"前言", "春晓", "山水", "示例"}));
  EXPECT_EQ(workbench_->marks().current(), preface);
  EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
  EXPECT_EQ(catalogue().Count(CatalogueTree::kRecycleBin), 0u);
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(CatalogueWindowsTest, RecycleBinRestoresAllInBinOrderAndDeletesAfterAsking) {
  CatalogueEditor editor(*workbench_);
  // The bin keeps deletion order: 示例, then 山水, so top-level item 1 is 山水.
  ASSERT_TRUE(editor.DeleteBranch(Node(3)).ok());  // 示例
  ASSERT_TRUE(editor.DeleteBranch(Node(2)).ok());  // 山水
  RecycleBinPanel panel(&host_, *workbench_, prompts_);
  ASSERT_EQ(panel.tree()->topLevelItemCount(), 2);

  // "删除" asks; Cancel keeps the branch, OK removes it for good.
  panel.tree()->setCurrentItem(panel.tree()->topLevelItem(1));
  // Cancel on the question keeps both branches.
  prompts_.Script(MessageAnswer::kCancel);
  panel.delete_button()->click();
  EXPECT_EQ(panel.tree()->topLevelItemCount(), 2);
  EXPECT_TRUE(Told("是否要删除选中的节点??"));

  // Another deletion, then everything back: in bin order, before the current entry.
  ASSERT_TRUE(editor.DeleteBranch(Node(1)).ok());  // 春晓
  // The panel is refreshed by hand after deleting through the editor, before its items are
  // counted.
  panel.Refresh();
  ASSERT_EQ(panel.tree()->topLevelItemCount(), 3);
  workbench_->marks().set_current(Node(0));
  // With 前言 current, restore-all puts 示例, 山水 and 春晓 before it in bin order.
  panel.restore_all_button()->click();
  EXPECT_EQ(Names(), (std::vector<std::string>{"示例", "山水", "春晓", "前言"}));

  // Deleting Node(0) twice removes 示例, then 山水, leaving 春晓 and 前言 visible. OK then deletes one bin
  // item, and empty removes the other.
  ASSERT_TRUE(editor.DeleteBranch(Node(0)).ok());
  ASSERT_TRUE(editor.DeleteBranch(Node(0)).ok());
  panel.Refresh();
  ASSERT_EQ(panel.tree()->topLevelItemCount(), 2);
  prompts_.Script(MessageAnswer::kOk);
  panel.delete_button()->click();
  EXPECT_EQ(panel.tree()->topLevelItemCount(), 1);
  prompts_.Script(MessageAnswer::kOk);
  panel.empty_button()->click();
  EXPECT_TRUE(Told("是否要清空回收站??"));
  EXPECT_EQ(catalogue().Count(CatalogueTree::kRecycleBin), 0u);
  EXPECT_EQ(catalogue().visible_count(), 2u);
}

// --- Batch rename and jump ---

TEST_F(CatalogueWindowsTest, BatchRenameNumbersTheMarkedEntries) {
  BatchRenameDialog dialog(&host_, *workbench_, prompts_);
  ShowNow(dialog);
  dialog.prefix_box()->setText(QStringLiteral("第"));
  // With nothing marked, Apply refuses and names stay as they are.
  EXPECT_FALSE(dialog.Apply()) << "nothing is marked";
  EXPECT_EQ(Names()[0], "前言");

  CatalogueEditor editor(*workbench_);
  // A Ctrl-click also marks the current entry, 前言.
  editor.Click(Node(1), ClickModifier::kCtrl);  // marks 前言 (current) and 春晓
  editor.Click(Node(3), ClickModifier::kCtrl);  // and 示例
  dialog.start_box()->setText(QStringLiteral("8"));
  dialog.digits_box()->setText(QStringLiteral("2"));
  Screenshot(dialog, "catalogue-04-batch-rename");
  // Start 8 with 2 digits numbers the marked entries in catalogue order, 第08, 第09 and 第10, and
  // skips the unmarked 山水.
  dialog.ok_button()->click();
  EXPECT_TRUE(dialog.changed());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Names(), (std::vector<std::string>{"第08", "第09", "山水", "第10"}));

  // A start that is not a number and empty digits both reset to 1, so numbering restarts at 第1
  // with no padding.
  dialog.start_box()->setText(QStringLiteral("八"));
  dialog.digits_box()->setText(QString());
  EXPECT_TRUE(dialog.Apply());
  EXPECT_EQ(dialog.start_box()->text(), QStringLiteral("1")) << "not a number shows 1";
  EXPECT_EQ(dialog.digits_box()->text(), QStringLiteral("1"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"第1", "第2", "山水", "第3"}));
}

TEST_F(CatalogueWindowsTest, JumpMakesTheNumberedEntryCurrent) {
  JumpPanel panel(&host_, *workbench_, prompts_);
  int jumps = 0;
  QObject::connect(&panel, &JumpPanel::Jumped, [&] { ++jumps; });
  ShowNow(panel);
  // Numbers are 1-based, so 3 jumps to Node(2). Return in the box triggers the jump.
  panel.number_box()->setText(QStringLiteral("3"));
  Screenshot(panel, "catalogue-05-jump");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(panel.number_box(), &enter);
  EXPECT_EQ(workbench_->marks().current(), Node(2));
  EXPECT_EQ(jumps, 1);

  // 5 is past the four entries; 0, 二 and the empty box are refused; 3 is already current. None of
  // them emits Jumped.
  for (const char* ignored : {"5", "0", "二", "", "3"}) {
    panel.number_box()->setText(QString::fromUtf8(ignored));
    panel.jump_button()->click();
    EXPECT_EQ(workbench_->marks().current(), Node(2)) << ignored;
  }
  EXPECT_EQ(jumps, 1) << "nothing else changed the current entry";

  // The window may keep the shown entry (an edited document the user does not leave).
  int asked = 0;
  bool may_leave = false;
  // The leave check is asked on every jump. False keeps the current entry, and true lets the jump
  // to entry 1 (Node(0)) go ahead.
  panel.SetLeaveCheck([&] {
    ++asked;
    return may_leave;
  });
  panel.number_box()->setText(QStringLiteral("1"));
  EXPECT_FALSE(panel.Jump());
  EXPECT_EQ(workbench_->marks().current(), Node(2));
  may_leave = true;
  EXPECT_TRUE(panel.Jump());
  EXPECT_EQ(workbench_->marks().current(), Node(0));
  EXPECT_EQ(asked, 2);

  panel.close_button()->click();
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace mz::gui
