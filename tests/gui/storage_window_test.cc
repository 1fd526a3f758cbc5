// The book-safety and transfer commands of the real window (Xvfb in the test run), each
// triggered from its menu item as a user would, the file dialogs and questions answered
// by the platform doubles, and the outcome checked on disk with the real mzs: backups on
// request and before a save, recovery from a killed program's working folder, merging
// another book, a branch saved as a book, and big-file mode.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/book_transfer.h"
#include "app/messages.h"
#include "base/clock.h"
#include "base/gbk.h"
#include "main_window.h"
#include "storage/big_file_folder.h"
#include "storage/book_recovery.h"
#include "storage/branch_writer.h"
#include "support/bytes.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// The single quotes keep paths with spaces or Chinese names as one shell word.
std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

struct ShellRun {
  // Stays -1 when popen fails or when the command did not exit normally.
  int status = -1;
  std::string out;
};

// Runs `command` in the shell; its exit status and standard output.
ShellRun Shell(const std::string& command) {
  ShellRun run;
  // Only standard output is read; standard error goes wherever the test's own goes.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  // Reads in 4 KB chunks until fread returns 0 at end of file.
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.out.append(buffer, got);
  }
  const int status = pclose(pipe);
  // pclose gives the raw wait status; only a normal exit yields a code, and termination by a
  // signal maps to -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Whether two byte strings are equal; a failure tells where they part instead of
// printing whole documents.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) {
    return ::testing::AssertionSuccess();
  }
  size_t at = 0;
  // `at` ends as the length of the common prefix. For "abcX" against "abcY" it is 3, and up to 24
  // bytes from there are shown. substr at the end of a string gives "".
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    ++at;
  }
  return ::testing::AssertionFailure()
         << "the bytes differ at " << at << " (sizes " << a.size() << " and " << b.size() << "): \""
         << a.substr(at, 24) << "\" against \"" << b.substr(at, 24) << "\"";
}

// Every file under `folder` with its bytes.
std::map<fs::path, std::string> FilesUnder(const fs::path& folder) {
  // Keys are paths relative to `folder`, so snapshots of one folder taken at different times
  // compare equal when nothing changed; the map keeps them sorted.
  std::map<fs::path, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder)] = testing::ReadFileBytes(entry.path());
    }
  }
  return files;
}

// Total bytes of all regular files under `folder`, counted recursively.
uint64_t SizeUnder(const fs::path& folder) {
  uint64_t size = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      size += entry.file_size();
    }
  }
  return size;
}

class StorageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window gets prompts_ and dialogs_; window_ is declared after them, so it is destroyed
    // before them.
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "storage-test", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    src_ = books_.path() / "src";
    fs::create_directories(src_);
    // The trees expected below list these sources as rich-text, pdf and archive entries. The noise
    // files are 5000 and 300000 bytes, with seeds 7 and 11.
    testing::WriteFileBytes(src_ / "说明.rtf", "{\\rtf1\\ansicpg936 text}");
    testing::WriteFileBytes(src_ / "手册.pdf", "%PDF-1.4\n1 0 obj\n");
    testing::WriteFileBytes(src_ / "附件.dat", testing::Noise(5000, 7));
    testing::WriteFileBytes(src_ / "数据.bin", testing::Noise(300000, 11));
  }

  // mzs with `arguments`, run in the books folder.
  ShellRun Mzs(const std::string& arguments) const {
    // MZ_MZS_BINARY is a string literal joined to its neighbours at compile time. The cd makes
    // relative names resolve in the books folder.
    return Shell("cd " + Quoted(books_.path()) + " && '" MZ_MZS_BINARY "' " + arguments);
  }
  void MustRun(const std::string& arguments) const {
    // Output is thrown away; only the exit status matters here.
    const ShellRun run = Mzs(arguments + " > /dev/null");
    ASSERT_EQ(run.status, 0) << "mzs " << arguments;
  }
  // The tree listing as text; tests compare two books by these strings.
  std::string Tree(const fs::path& book) const { return Mzs("tree " + Quoted(book)).out; }
  bool Verifies(const fs::path& book) const {
    return Mzs("verify " + Quoted(book) + " > /dev/null").status == 0;
  }
  // Entry `entry`'s document (or attachment `attachment`) as mzs extracts it.
  std::string Extracted(const fs::path& book, int entry, int attachment = 0) const {
    // Each book, entry and attachment gets its own output file; for example, book.mzs with entry 3
    // and attachment 1 goes to extracted/book-3-1.
    const fs::path out =
        books_.path() / "extracted" /
        (book.stem().string() + "-" + std::to_string(entry) + "-" + std::to_string(attachment));
    std::string arguments = "extract " + Quoted(book) + " " + std::to_string(entry);
    if (attachment > 0) {
      arguments += " --attachment " + std::to_string(attachment);
    }
    fs::remove(out);  // mzs never writes over a file
    const ShellRun run = Mzs(arguments + " -o " + Quoted(out) + " > /dev/null");
    if (run.status != 0) {
      ADD_FAILURE() << "mzs " << arguments << " failed";
      // ADD_FAILURE already fails the test; the marker lets the caller go on comparing.
      return "(not extracted)";
    }
    return testing::ReadFileBytes(out);
  }

  // A book of four entries: 说明, 数据 with the children 手册 and 说明; 手册 carries an
  // attachment.
  fs::path FourEntryBook(const std::string& name) {
    // Built with the mzs command line. The two top-level entries are 0 说明 and 1 数据; `--under 1`
    // adds 2 手册 and 3 说明 as children of 数据, and the attachment goes to entry 2.
    const fs::path book = books_.path() / name;
    const std::string b = Quoted(book);
    MustRun("new " + b);
    MustRun("add " + b + " " + Quoted(src_ / "说明.rtf") + " " + Quoted(src_ / "数据.bin"));
    MustRun("add " + b + " --under 1 " + Quoted(src_ / "手册.pdf") + " " +
            Quoted(src_ / "说明.rtf"));
    MustRun("attach " + b + " 2 " + Quoted(src_ / "附件.dat"));
    return book;
  }

  void Trigger(const char* caption) {
    // Finds the menu action by its visible caption; a missing or disabled action fails the test
    // before triggering.
    QAction* action = window_->action(QString::fromUtf8(caption));
    ASSERT_NE(action, nullptr) << caption;
    ASSERT_TRUE(action->isEnabled()) << caption;
    action->trigger();
  }
  void TriggerNamed(const char* object_name) {
    // Found by object name, for actions reached this way; unlike Trigger, it does not check
    // whether the action is enabled.
    QAction* action = window_->findChild<QAction*>(QString::fromUtf8(object_name));
    ASSERT_NE(action, nullptr) << object_name;
    action->trigger();
  }

  // The last message the window told, or "".
  std::string LastTold() const {
    return prompts_.shown().empty() ? std::string() : prompts_.shown().back().text;
  }
  // Searches every text told so far for the substring, not just the last one.
  bool Told(std::string_view part) const {
    for (const std::string& text : prompts_.texts()) {
      if (text.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // Entry ids of the visible rows in display order, one per line.
  std::string Ids() const {
    const Catalogue& catalogue = window_->workbench().catalogue();
    std::string ids;
    for (size_t i = 0; i < catalogue.visible_count(); ++i) {
      ids += catalogue.record(catalogue.NodeAtIndex(i)).entry_id() + "\n";
    }
    return ids;
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path src_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

// --- Backups ---

TEST_F(StorageWindowTest, BackupOnRequestIsADatedCopyInTheBackupFolder) {
  const fs::path book = FourEntryBook("book.mzs");
  // Expected backup name: the book's stem, today's date, then "#.bak1".
  const std::string dated = "book" + FormatDate(LocalTime::Now()) + "#.bak1";
  struct Case {
    const char* configured;  // the software settings' backup folder; "" for none
    fs::path expected;
  };
  const Case cases[] = {
      {"", books_.path() / "备份文件" / dated},
      {"elsewhere", books_.path() / "elsewhere" / dated},
  };
  ASSERT_TRUE(window_->OpenBookFile(book));
  for (const Case& c : cases) {
    // An empty name stores "" as the backup folder, meaning none is set, so the default "备份文件"
    // beside the book is used.
    const std::string configured =
        *c.configured == '\0' ? "" : (books_.path() / c.configured).string();
    // ApplySettings is not called here: the backup command picks up the remembered folder when it
    // runs.
    ASSERT_TRUE(
        SettingsFolder(settings_.path()).Remember(RememberedPath::kBackupFolder, configured).ok());
    Trigger("备份数据");
    ASSERT_TRUE(fs::exists(c.expected)) << c.expected;
    // The backup must be a byte-identical copy that mzs verifies and lists with the same tree.
    EXPECT_TRUE(SameBytes(testing::ReadFileBytes(c.expected), testing::ReadFileBytes(book)));
    EXPECT_TRUE(Verifies(c.expected));
    EXPECT_EQ(Tree(c.expected), Tree(book));
    EXPECT_EQ(LastTold(),
              "备份的文件为：" + c.expected.string() + "\n需要恢复数据把后缀名.bak1改为.mzs即可");
  }

  // A book that was never saved has nothing to back up.
  window_->NewBookCommand();
  Trigger("备份数据");
  EXPECT_EQ(LastTold(), "请先进行保存，再进行备份吧!");
}

TEST_F(StorageWindowTest, TheBackupSettingCopiesTheBookBeforeEverySave) {
  const fs::path book = FourEntryBook("book.mzs");
  const fs::path backup = books_.path() / "备份文件" / "book#.bak1";
  // Backup-on-save is switched on and applied before the book is opened.
  window_->settings_record().SetSwitch(settings::kBackupOnSave, true);
  window_->ApplySettings();
  ASSERT_TRUE(window_->OpenBookFile(book));
  Catalogue& catalogue = window_->workbench().catalogue();
  for (const char* name : {"第一次改名", "第二次改名"}) {
    // Taken each round, so the backup is checked against the file as it was just before this save,
    // not against the original.
    const std::string before = testing::ReadFileBytes(book);
    // Catalogue names are stored in GBK, so the UTF-8 literal is converted first.
    catalogue.set_name(catalogue.NodeAtIndex(0), *gbk::FromUtf8(name));
    // Marks the book changed so the save command really writes it.
    window_->workbench().MarkChanged();
    window_->command(Command::kSaveBook)->trigger();
    ASSERT_FALSE(window_->workbench().changed()) << name;
    // The one automatic backup is replaced by the book as it was before this save.
    ASSERT_TRUE(fs::exists(backup)) << name;
    EXPECT_TRUE(SameBytes(testing::ReadFileBytes(backup), before)) << name;
    EXPECT_TRUE(Verifies(backup));
    EXPECT_TRUE(testing::ReadFileBytes(book) != before) << name;
  }
  // After two saves there is still only one file in the backup folder, so each save replaces the
  // backup rather than adding another.
  EXPECT_EQ(std::distance(fs::directory_iterator(backup.parent_path()), fs::directory_iterator()),
            1);
  // The backup holds the first rename, which is the state before the second save, while the book
  // holds the second.
  EXPECT_NE(Tree(backup).find("第一次改名"), std::string::npos);
  EXPECT_NE(Tree(book).find("第二次改名"), std::string::npos);

  // With a backup folder in the software settings, the automatic backup goes there.
  const fs::path elsewhere = books_.path() / "elsewhere";
  ASSERT_TRUE(SettingsFolder(settings_.path())
                  .Remember(RememberedPath::kBackupFolder, elsewhere.string())
                  .ok());
  // Unlike the on-request backup, the automatic one needs ApplySettings to see the new folder.
  window_->ApplySettings();
  const std::string before = testing::ReadFileBytes(book);
  catalogue.set_name(catalogue.NodeAtIndex(0), *gbk::FromUtf8("第三次改名"));
  window_->workbench().MarkChanged();
  window_->command(Command::kSaveBook)->trigger();
  ASSERT_FALSE(window_->workbench().changed());
  EXPECT_TRUE(SameBytes(testing::ReadFileBytes(elsewhere / "book#.bak1"), before));
}

// --- Recovery ---

// A real process that saves book.mzs, edits on and is killed with SIGKILL; the working
// folder it leaves behind.
fs::path KilledWorkingFolder(const fs::path& books) {
  fs::create_directories(books / "killed-root");
  // The helper works under killed-root and prints the path of its working folder on standard
  // output.
  const ShellRun run = Shell("cd " + Quoted(books) + " && '" MZ_EDIT_THEN_DIE "' " +
                             Quoted(books / "killed-root") + " book.mzs");
  // The shell reports a child killed by a signal as 128 plus the signal number and itself exits
  // normally, so Shell sees that value as the status.
  EXPECT_EQ(run.status, 128 + SIGKILL) << "killed, as the shell reports it";
  std::string folder = run.out;
  // Trailing newlines from the helper's output are stripped before the text is used as a path.
  while (!folder.empty() && folder.back() == '\n') {
    folder.pop_back();
  }
  return folder;
}

// The content store "N.tmp" of a working folder: the file the recovery dialog asks for.
fs::path ContentStoreOf(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // A file "bf3.tmp", for example, yields folder/"3.tmp". The path returned is
    // folder/name.substr(2), built without checking that the file exists; an empty path means no
    // match.
    if (name.starts_with("bf") && name.ends_with(".tmp")) {
      return folder / name.substr(2);
    }
  }
  return {};
}

TEST_F(StorageWindowTest, RecoveryRebuildsTheSavedBookIntoANewFileOnly) {
  const fs::path folder = KilledWorkingFolder(books_.path());
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  const fs::path book = books_.path() / "book.mzs";
  ASSERT_TRUE(Verifies(book));
  const fs::path store = ContentStoreOf(folder);
  ASSERT_TRUE(fs::exists(store)) << store;
  // Snapshot taken before recovery, compared at the end to show the working folder is only read.
  const std::map<fs::path, std::string> left_behind = FilesUnder(folder);

  const fs::path recovered = books_.path() / "recovered.mzs";
  // Two file-dialog answers, in order: the content store to read, then the target given without an
  // extension.
  dialogs_.Script(store);
  dialogs_.Script(books_.path() / "recovered");  // the extension is added
  Trigger("恢复出错临时数据");
  ASSERT_TRUE(fs::exists(recovered));
  EXPECT_EQ(LastTold(), "数据已恢复到：" + recovered.string() + "\n请打开该文件检查数据是否正确。");
  EXPECT_TRUE(Verifies(recovered));
  const std::string tree = Tree(recovered);
  // The recovered tree is compared with the book as last saved.
  EXPECT_EQ(tree, Tree(book)) << "the book of the last save, without the later edits";
  // Entries 0 to 3 are compared by the bytes mzs extracts from each book.
  for (int entry = 0; entry < 4; ++entry) {
    EXPECT_TRUE(SameBytes(Extracted(recovered, entry), Extracted(book, entry))) << entry;
  }
  EXPECT_EQ(FilesUnder(folder), left_behind) << "the working folder is only read";

  // Never over an existing book: the file stays as it was and the window says so.
  const fs::path kept = books_.path() / "kept.mzs";
  // A copy of a valid book, so its bytes before and after recovery can be compared.
  fs::copy_file(book, kept);
  const std::string kept_bytes = testing::ReadFileBytes(kept);
  dialogs_.Script(store);
  dialogs_.Script(kept);
  Trigger("恢复出错临时数据");
  EXPECT_TRUE(SameBytes(testing::ReadFileBytes(kept), kept_bytes));
  EXPECT_TRUE(LastTold().starts_with(kRecoveryTargetExistsMessage)) << LastTold();
  EXPECT_NE(LastTold().find(kept.string()), std::string::npos) << LastTold();
  EXPECT_FALSE(window_->workbench().changed()) << "the open book is left alone";
}

// The same recovery in a window with real message boxes: each box is read, pictured
// where it tells the new file, and closed with its button.
TEST_F(StorageWindowTest, RecoveryTellsWhereTheBookWentInAMessageBox) {
  const fs::path folder = KilledWorkingFolder(books_.path());
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  // A root of its own, so this second window's working folder is kept apart from the fixture
  // window's.
  testing::TempDir root;
  gui::WindowSetup setup =
      testing::ScriptedWindowSetup(settings_.path(), "recovery-boxes", prompts_, dialogs_);
  // With no scripted prompts the window shows real message boxes; the file dialogs stay scripted.
  setup.prompts = nullptr;
  std::unique_ptr<MainWindow> window = testing::ShowMainWindow(root.path(), std::move(setup));
  ASSERT_NE(window, nullptr);
  const fs::path recovered = books_.path() / "恢复的书.mzs";
  dialogs_.Script(ContentStoreOf(folder));
  dialogs_.Script(recovered);

  std::vector<std::string> boxes;
  QTimer answer;
  // Every 50 ms, any visible message box is recorded, pictured if it tells the recovered file, and
  // closed with its first button.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      return;
    }
    boxes.push_back(box->text().toStdString());
    if (box->text().contains(QStringLiteral("数据已恢复到"))) {
      testing::Screenshot(*box, "storage-03-recovery-message");
    }
    box->buttons().front()->click();
  });
  answer.start(50);
  // trigger() returns only after both boxes are closed; the timer fires from the boxes' own event
  // loops.
  window->action(QStringLiteral("恢复出错临时数据"))->trigger();
  answer.stop();
  // The second of the two boxes is the one that tells where the recovered book went.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "数据已恢复到：" + recovered.string() + "\n请打开该文件检查数据是否正确。");
  EXPECT_TRUE(Verifies(recovered));
}

// --- Merging and branches ---

TEST_F(StorageWindowTest, MergeAppendsAnotherBookWithItsDocumentsAndFreshIds) {
  const fs::path other = FourEntryBook("other.mzs");
  const fs::path book = books_.path() / "book.mzs";
  MustRun("new " + Quoted(book));
  MustRun("add " + Quoted(book) + " " + Quoted(src_ / "手册.pdf"));
  ASSERT_TRUE(window_->OpenBookFile(book));
  // With the first entry selected, the merged entries appear after it at the top level, as the
  // expected tree shows.
  window_->SelectEntry(0);

  // Merged twice: the second time every id is taken and renumbered.
  for (int round = 0; round < 2; ++round) {
    dialogs_.Script(other);
    Trigger("合并导入文件(&T)");
    // The book starts with 1 entry and gains 4 per merge: 5 after the first round, 9 after the
    // second.
    ASSERT_EQ(window_->workbench().catalogue().visible_count(), 1u + 4u * (round + 1)) << round;
  }
  EXPECT_TRUE(window_->workbench().changed());
  window_->catalogue_tree()->expandAll();
  testing::Screenshot(*window_, "storage-01-merged-catalogue");
  const std::string ids = Ids();
  std::set<std::string> unique;
  // Splits the id list on newlines; nine distinct ids for nine rows means no id repeats after the
  // second merge.
  for (size_t at = 0, end; (end = ids.find('\n', at)) != std::string::npos; at = end + 1) {
    unique.insert(ids.substr(at, end - at));
  }
  EXPECT_EQ(unique.size(), 9u) << ids;

  window_->command(Command::kSaveBook)->trigger();
  ASSERT_FALSE(window_->workbench().changed());
  ASSERT_TRUE(Verifies(book));
  // Each line of the tree gives the index, the kind and the name, with two spaces of indent for a
  // child.
  EXPECT_EQ(Tree(book),
            "0\tpdf\t手册\n"
            "1\trich-text\t说明\n2\tarchive\t数据\n3\tpdf\t  手册\n4\trich-text\t  说明\n"
            "5\trich-text\t说明\n6\tarchive\t数据\n7\tpdf\t  手册\n8\trich-text\t  说明\n");
  for (int entry = 0; entry < 4; ++entry) {
    // Entries 1 to 4 and 5 to 8 are the two merged copies of the other book's entries 0 to 3.
    EXPECT_TRUE(SameBytes(Extracted(book, 1 + entry), Extracted(other, entry))) << entry;
    EXPECT_TRUE(SameBytes(Extracted(book, 5 + entry), Extracted(other, entry))) << entry;
  }
  // Entries 3 and 7 are the two copies of 手册, each carrying attachment 1 from the other book.
  EXPECT_TRUE(SameBytes(Extracted(book, 3, 1), testing::ReadFileBytes(src_ / "附件.dat")));
  EXPECT_TRUE(SameBytes(Extracted(book, 7, 1), testing::ReadFileBytes(src_ / "附件.dat")));
}

TEST_F(StorageWindowTest, MergeRefusesABookWithAPasswordAndLeavesTheBookAsItWas) {
  const fs::path locked = FourEntryBook("locked.mzs");
  // printf feeds the password twice on standard input; --open sets the password needed to open the
  // book.
  ASSERT_EQ(Shell("printf 'k3y\\nk3y\\n' | '" MZ_MZS_BINARY "' passwd " + Quoted(locked) +
                  " --open > /dev/null 2>&1")
                .status,
            0);
  const fs::path book = FourEntryBook("book.mzs");
  ASSERT_TRUE(window_->OpenBookFile(book));
  // Taken before the merge to show afterwards that the catalogue is unchanged.
  const std::string ids = Ids();
  dialogs_.Script(locked);
  Trigger("合并导入文件(&T)");
  EXPECT_EQ(LastTold(), kMergePasswordsMessage);
  EXPECT_TRUE(prompts_.password_requests().empty()) << "the password is not asked";
  EXPECT_EQ(Ids(), ids);
  EXPECT_FALSE(window_->workbench().changed());
}

TEST_F(StorageWindowTest, ABranchIsSavedAsABookOfItsOwn) {
  const fs::path book = FourEntryBook("book.mzs");
  const std::string book_bytes = testing::ReadFileBytes(book);
  ASSERT_TRUE(window_->OpenBookFile(book));
  // Showing the archive entry offers it for export; that offer is cancelled.
  window_->SelectEntry(1);
  QApplication::processEvents();
  // Counts the dialog requests made so far, so the three below are counted on their own.
  const size_t asked = dialogs_.requests().size();
  const fs::path branch = books_.path() / "branch.mzs";
  // The book's own file and another existing book are refused; the dialog comes again.
  const fs::path other = FourEntryBook("other.mzs");
  const std::string other_bytes = testing::ReadFileBytes(other);
  // Answers in order: the open book's own file, an existing book, then a new name.
  dialogs_.Script(book);
  dialogs_.Script(other);
  dialogs_.Script(branch);
  Trigger("目录另存为文书(mzs)");
  EXPECT_TRUE(Told(kBranchOverOwnBookMessage));
  EXPECT_TRUE(Told(kFileExists));
  // The save dialog comes up three times: once at first, then again after each of the two
  // refusals.
  ASSERT_EQ(dialogs_.requests().size(), asked + 3);
  EXPECT_TRUE(SameBytes(testing::ReadFileBytes(book), book_bytes));
  EXPECT_TRUE(SameBytes(testing::ReadFileBytes(other), other_bytes));
  ASSERT_TRUE(Verifies(branch));
  // The branch of entry 1 is 数据 with its two children, renumbered 0 to 2.
  EXPECT_EQ(Tree(branch), "0\tarchive\t数据\n1\tpdf\t  手册\n2\trich-text\t  说明\n");
  for (int entry = 0; entry < 3; ++entry) {
    // Branch entries 0 to 2 match the book's entries 1 to 3.
    EXPECT_TRUE(SameBytes(Extracted(branch, entry), Extracted(book, 1 + entry))) << entry;
  }
  // 手册 is entry 1 in the branch and still carries its attachment.
  EXPECT_TRUE(SameBytes(Extracted(branch, 1, 1), testing::ReadFileBytes(src_ / "附件.dat")));
  EXPECT_FALSE(window_->workbench().changed());
}

// --- Long transfers ---

// Counts what the progress bar of the window's status bar shows while it is up.
class ProgressWatch : public QObject {
 public:
  // Watches only the progress bars in the status bar when the watch is built; a bar added later is
  // not counted.
  explicit ProgressWatch(MainWindow& window) {
    for (QProgressBar* bar : window.statusBar()->findChildren<QProgressBar*>()) {
      bar->installEventFilter(this);
      // Values go into a set, so values() counts distinct positions, not updates.
      connect(bar, &QProgressBar::valueChanged, this, [this](int value) { values_.insert(value); });
    }
  }
  size_t values() const { return values_.size(); }
  int paints() const { return paints_; }
  void Reset() {
    values_.clear();
    paints_ = 0;
  }

 protected:
  // Counts paint events without consuming them; the event then goes on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints_;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::set<int> values_;
  int paints_ = 0;
};

TEST_F(StorageWindowTest, ALargeMergeAndBranchShowProgressAndKeepPainting) {
  // A book of 3 000 text entries in 30 folders.
  const fs::path parts = books_.path() / "parts";
  for (int i = 0; i < 3000; ++i) {
    // Each folder holds 100 files; for example, i = 2345 goes to part23, giving folders part0 to
    // part29.
    const fs::path folder = parts / ("part" + std::to_string(i / 100));
    fs::create_directories(folder);
    testing::WriteFileBytes(folder / ("t" + std::to_string(i) + ".txt"),
                            "entry " + std::to_string(i) + "\r\n" + testing::Noise(200, i));
  }
  const fs::path large = books_.path() / "large.mzs";
  MustRun("new " + Quoted(large));
  MustRun("import " + Quoted(large) + " " + Quoted(parts));
  const fs::path book = books_.path() / "book.mzs";
  MustRun("new " + Quoted(book));
  MustRun("add " + Quoted(book) + " " + Quoted(src_ / "说明.rtf"));
  ASSERT_TRUE(window_->OpenBookFile(book));

  ProgressWatch watch(*window_);
  dialogs_.Script(large);
  Trigger("合并导入文件(&T)");
  // 3031 merged entries: the 3000 texts and their 30 folders under one top entry, which is why the
  // branch of entry 1 below has the whole large book's tree.
  ASSERT_EQ(window_->workbench().catalogue().visible_count(), 1u + 3031u);
  // At least 10 distinct values shows the bar moving in steps, not jumping from start to end.
  EXPECT_GE(watch.values(), 10u) << "the bar moves along the entries";
  EXPECT_GE(watch.paints(), 2) << "the window paints while the merge runs";
  EXPECT_TRUE(window_->centralWidget()->isEnabled()) << "enabled again at the end";

  // The merged branch saved as a book: the same entries, with progress again.
  watch.Reset();
  window_->SelectEntry(1);
  const fs::path branch = books_.path() / "branch.mzs";
  dialogs_.Script(branch);
  Trigger("目录另存为文书(mzs)");
  ASSERT_TRUE(Verifies(branch));
  EXPECT_EQ(Tree(branch), Tree(large));
  EXPECT_GE(watch.paints(), 2) << "the window paints while the branch is written";
  EXPECT_TRUE(window_->centralWidget()->isEnabled());
}

// --- Big-file mode ---

rich::RichText Text(const std::string& utf8) {
  rich::Paragraph paragraph;
  // One run of plain text, with the run's other fields left at their defaults.
  paragraph.runs = {rich::Run{utf8, {}, {}, {}}};
  rich::RichText text;
  text.paragraphs = {paragraph};
  return text;
}

TEST_F(StorageWindowTest, ABigFileBookIsMadeCompactedAndSwitchedFromTheMenus) {
  const fs::path big = books_.path() / "big.mzs";
  // Answer to the new-book dialog, given without an extension.
  dialogs_.Script(books_.path() / "big");  // the extension is added
  Trigger("新建大文件方式文书(&G)");
  Workbench& workbench = window_->workbench();
  ASSERT_TRUE(workbench.big_file_mode());
  ASSERT_EQ(workbench.book_path(), big);
  // The data folder that goes with the big-file book.
  const fs::path data = BigFileFolder(big);
  ASSERT_TRUE(fs::is_directory(data));

  FileImport import;
  import.options.page_links = PageLinks::kProcess;
  ASSERT_TRUE(window_->RunImport({src_ / "数据.bin"}, import).status.ok());
  ASSERT_TRUE(window_->RunImport({src_ / "说明.rtf"}, import).status.ok());
  ASSERT_EQ(workbench.catalogue().visible_count(), 2u);
  // Each save of an edited document leaves the earlier text behind in the data files.
  const std::string letters = testing::Noise(120000, 5);
  for (char round : {'a', 'b', 'c'}) {
    std::string text;
    for (unsigned char byte : letters) {
      text += static_cast<char>(round + byte % 20);
    }
    ASSERT_TRUE(
        workbench.StoreRichText(workbench.catalogue().NodeAtIndex(1), Text(text), false).ok());
    window_->command(Command::kSaveBook)->trigger();
    ASSERT_FALSE(workbench.changed()) << round;
    // The 120000-byte text is not in the book file, so its content must sit in the data folder.
    EXPECT_LT(fs::file_size(big), 100000u) << "the book file holds the index only";
  }
  ASSERT_TRUE(Verifies(big));
  const std::string archive = Extracted(big, 0);
  const std::string edited = Extracted(big, 1);
  EXPECT_TRUE(SameBytes(archive, testing::ReadFileBytes(src_ / "数据.bin")));
  // Size of the data folder before compaction, kept to show that compaction shrinks it.
  const uint64_t before = SizeUnder(data);

  prompts_.Script(MessageAnswer::kYes);  // enough room on the disk
  // Found by object name; the compaction asks first, which the scripted yes answers.
  TriggerNamed("command:CompactBigFile");
  EXPECT_TRUE(LastTold().starts_with("大约整理出空间：")) << LastTold();
  EXPECT_LT(SizeUnder(data), before);
  EXPECT_TRUE(workbench.big_file_mode());
  ASSERT_TRUE(Verifies(big));
  EXPECT_TRUE(SameBytes(Extracted(big, 0), archive));
  EXPECT_TRUE(SameBytes(Extracted(big, 1), edited));

  // Out of big-file mode the book file holds its data; back in, the index only.
  TriggerNamed("command:BigFileMode");
  EXPECT_FALSE(workbench.big_file_mode());
  ASSERT_TRUE(Verifies(big));
  // Above 300000 because the 300000-byte 数据.bin is now held inside the book file itself.
  EXPECT_GT(fs::file_size(big), 300000u);
  EXPECT_TRUE(SameBytes(Extracted(big, 0), archive));
  EXPECT_TRUE(SameBytes(Extracted(big, 1), edited));
  TriggerNamed("command:BigFileMode");
  EXPECT_TRUE(workbench.big_file_mode());
  ASSERT_TRUE(Verifies(big));
  EXPECT_LT(fs::file_size(big), 100000u);
  EXPECT_TRUE(SameBytes(Extracted(big, 0), archive));
  EXPECT_TRUE(SameBytes(Extracted(big, 1), edited));
  testing::Screenshot(*window_, "storage-02-big-file-book");

  // A backup of a big-file book holds its index only, and the window says so first.
  Trigger("备份数据");
  // The big-file notice is told first; the last message is still the one naming the backup file.
  EXPECT_TRUE(Told("大文件方式管理，只备份索引数据!"));
  EXPECT_TRUE(LastTold().starts_with("备份的文件为：")) << LastTold();
}

}  // namespace
}  // namespace mz::gui
