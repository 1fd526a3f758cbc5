// Moving entries in the real window (Xvfb in the test run): files and folders dropped on
// the catalogue are imported where they fall, and a branch copied in one window is
// pasted within its book and into another window's book, documents and all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "main_window.h"
#include "storage/entry_data.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

class TransferWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> Window(const char* name) {
    return testing::ShowMainWindow(
        root_.path(), testing::ScriptedWindowSetup(settings_.path(), name, prompts_, dialogs_));
  }

  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = sources_.path() / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(WriteFileAtomically(path, bytes).ok());
    return path;
  }

  // The visible catalogue as "name" lines, indented two blanks per level.
  static std::string Outline(MainWindow& window) {
    const Catalogue& catalogue = window.workbench().catalogue();
    std::string out;
    for (size_t i = 0; i < catalogue.visible_count(); ++i) {
      const NodeHandle node = catalogue.NodeAtIndex(i);
      out += std::string(2 * catalogue.Depth(node), ' ') +
             gbk::ToUtf8Lossy(catalogue.name(node)) + "\n";
    }
    return out;
  }

  static std::string Document(MainWindow& window, size_t index) {
    Workbench& workbench = window.workbench();
    const Result<std::string> content =
        ReadEntryPiece(workbench.catalogue().record(workbench.catalogue().NodeAtIndex(index)),
                       EntryPiece::kContent, workbench.data_sources());
    return content.ok() ? *content : "?";
  }

  static std::string Id(MainWindow& window, size_t index) {
    const Catalogue& catalogue = window.workbench().catalogue();
    return catalogue.record(catalogue.NodeAtIndex(index)).entry_id();
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir sources_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
};

TEST_F(TransferWindowTest, FilesDroppedOnAnEntryBecomeItsChildren) {
  std::unique_ptr<MainWindow> window = Window("drop-test");
  ASSERT_NE(window, nullptr);
  const fs::path folder = sources_.path() / "资料";
  Source("资料/b.txt", "b text");
  Source("资料/a.rtf", "{\\rtf1 a}");
  const fs::path single = Source("单独.txt", "single");
  FileImport first;
  first.options.page_links = PageLinks::kProcess;
  ASSERT_TRUE(window->RunImport({Source("目标.txt", "target")}, first).status.ok());
  ASSERT_EQ(Outline(*window), "目标\n");

  // A real drop from outside the program on the label of the first entry.
  CatalogueView* tree = window->catalogue_tree();
  QTreeWidgetItem* item = tree->topLevelItem(0);
  ASSERT_NE(item, nullptr);
  const QPoint on_label = tree->visualItemRect(item).center() + QPoint(20, 0);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string())),
                QUrl::fromLocalFile(QString::fromStdString(single.string()))});
  QDragEnterEvent enter(on_label, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the tree takes files from the desktop";
  QDropEvent drop(QPointF(on_label), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &drop);
  ASSERT_TRUE(WaitFor([&] { return window->workbench().catalogue().visible_count() == 5; }));
  // Sorted by path as every import is: the folder "单独.txt" < "资料" in the collation.
  EXPECT_EQ(Outline(*window), "目标\n  单独\n  资料\n    a\n    b\n");
  EXPECT_EQ(Document(*window, 4), "b text");
  testing::Screenshot(*window, "transfer-01-dropped-files");
}

TEST_F(TransferWindowTest, ABranchIsPastedWithinItsBookAndIntoAnotherBook) {
  std::unique_ptr<MainWindow> first = Window("copy-from");
  ASSERT_NE(first, nullptr);
  FileImport import;
  import.options.page_links = PageLinks::kProcess;
  Source("篇章/一.txt", "chapter one");
  Source("篇章/二.rtf", "{\\rtf1 two}");
  ASSERT_TRUE(first->RunImport({sources_.path() / "篇章"}, import).status.ok());
  ASSERT_EQ(Outline(*first), "篇章\n  二\n  一\n");

  first->SelectEntry(0);
  first->CopyBranchCommand();
  first->SelectEntry(0);
  first->PasteBranchCommand();
  EXPECT_EQ(Outline(*first), "篇章\n  二\n  一\n篇章\n  二\n  一\n");
  EXPECT_EQ(Document(*first, 5), "chapter one");
  EXPECT_NE(Id(*first, 5), Id(*first, 2)) << "a pasted copy gets ids of its own";
  testing::Screenshot(*first, "transfer-02-pasted-within");

  // Another window, another book: the copy is still there until a paste takes it.
  first->SelectEntry(2);
  first->CopyBranchCommand();
  std::unique_ptr<MainWindow> second = Window("paste-into");
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->RunImport({Source("已有.txt", "present")}, import).status.ok());
  second->SelectEntry(0);
  second->PasteBranchCommand();
  EXPECT_EQ(Outline(*second), "已有\n一\n");
  EXPECT_EQ(Document(*second, 1), "chapter one");

  // Saved and opened again, the pasted entry keeps its document.
  const fs::path book = sources_.path() / "second.mzs";
  ASSERT_TRUE(second->workbench().SaveTo(book, WriterMode::kSaveAs).ok());
  ASSERT_TRUE(second->OpenBookFile(book));
  EXPECT_EQ(Outline(*second), "已有\n一\n");
  EXPECT_EQ(Document(*second, 1), "chapter one");
  testing::Screenshot(*second, "transfer-03-pasted-into-another-book");
}

}  // namespace
}  // namespace mz::gui
