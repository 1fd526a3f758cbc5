// Importing into the real window (Xvfb in the test run): a folder of GBK and UTF-8
// pages whose pictures lie in a sibling folder and in a sub-folder becomes a branch of
// the catalogue, and every imported page shows its picture from the book. The import
// options panel follows its rules for the link options and the file types.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEngineView>
#include <filesystem>
#include <memory>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "import_dialog.h"
#include "import_panel.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

void Picture(const fs::path& file, QColor colour) {
  fs::create_directories(file.parent_path());
  QImage image(80, 60, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

class ImportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "import-test", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
  }

  // The width the first picture of the shown page has once loaded (0 while it has none).
  bool ShowsItsPicture() {
    struct Probe {
      bool asking = false;
      bool loaded = false;
    };
    auto probe = std::make_shared<Probe>();
    return WaitFor([&] {
      if (!probe->asking) {
        probe->asking = true;
        window_->web_view()->page()->runJavaScript(
            QStringLiteral("document.images.length > 0 && document.images[0].naturalWidth"),
            [probe](const QVariant& width) {
              probe->loaded = width.toInt() == 80;
              probe->asking = false;
            });
      }
      return probe->loaded;
    });
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir sources_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ImportWindowTest, ImportedPagesShowTheirPictures) {
  const fs::path site = sources_.path() / "site";
  Picture(site / "pic/red.png", Qt::red);
  Picture(site / "pages/img/blue.png", Qt::blue);
  const std::string gbk_page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>" + gbk::FromUtf8("国标网页").value() + "</title></head><body><p>" +
      gbk::FromUtf8("兄弟文件夹里的图片").value() + "</p><img src=\"../pic/red.png\"></body></html>";
  ASSERT_TRUE(WriteFileAtomically(site / "pages/gbk.htm", gbk_page).ok());
  ASSERT_TRUE(WriteFileAtomically(site / "pages/utf8.htm",
                                  "<html><head><meta charset=\"utf-8\"><title>统一码网页</title>"
                                  "</head><body><p>子文件夹里的图片</p>"
                                  "<img src=\"img/blue.png\"></body></html>")
                  .ok());
  FileImport import;
  import.options.page_links = PageLinks::kProcess;
  const ImportedFiles imported = window_->ImportPathsCommand({site}, import);
  ASSERT_TRUE(imported.status.ok()) << imported.status.message();
  ASSERT_NE(window_->import_panel(), nullptr);
  EXPECT_FALSE(window_->import_panel()->isVisible());
  EXPECT_EQ(window_->import_panel()->cancel_button()->text(), QStringLiteral("取消"));
  // 0 site, 1 pages, 2 the GBK page, 3 img, 4 blue, 5 the UTF-8 page, 6 pic, 7 red
  ASSERT_EQ(imported.entries.size(), 8u);

  window_->SelectEntry(2);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  EXPECT_TRUE(ShowsItsPicture()) << "the picture of the sibling folder came along";
  testing::Screenshot(*window_, "import-01-gbk-page");

  window_->SelectEntry(5);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  EXPECT_TRUE(ShowsItsPicture()) << "the picture of the sub-folder came along";
  testing::Screenshot(*window_, "import-02-utf8-page");
}

TEST_F(ImportWindowTest, TheOptionsPanelKeepsItsRules) {
  ImportDialog unsaved(window_.get(), /*book_saved=*/false);
  EXPECT_FALSE(unsaved.relative_box()->isEnabled());
  unsaved.link_box()->setChecked(true);
  EXPECT_TRUE(unsaved.relative_box()->isEnabled());
  // A book without a file has no folder to be relative to.
  unsaved.relative_box()->setChecked(true);
  EXPECT_FALSE(unsaved.relative_box()->isChecked());
  unsaved.link_box()->setChecked(false);
  EXPECT_FALSE(unsaved.relative_box()->isEnabled());

  ImportDialog saved(window_.get(), /*book_saved=*/true);
  saved.link_box()->setChecked(true);
  saved.relative_box()->setChecked(true);
  EXPECT_TRUE(saved.relative_box()->isChecked());
  saved.child_position()->setChecked(true);
  saved.no_link_processing_box()->setChecked(true);
  FileImport import = saved.Import();
  EXPECT_EQ(import.position, AddPosition::kChild);
  EXPECT_TRUE(import.options.as_outside_link);
  EXPECT_EQ(import.options.page_links, PageLinks::kSkip);
  EXPECT_TRUE(import.filter.Accepts("a.html"));

  // Only web pages: ".htm" files, no text files.
  for (size_t i = 0; i < saved.type_boxes().size(); ++i) {
    saved.type_boxes()[i]->setChecked(i == 2);
  }
  import = saved.Import();
  EXPECT_TRUE(import.filter.Accepts("a.htm"));
  EXPECT_FALSE(import.filter.Accepts("a.txt"));
  // No type at all: the folder import does not start.
  for (QCheckBox* box : saved.type_boxes()) {
    box->setChecked(false);
  }
  saved.Choose(ImportDialog::Choice::kFolder);
  EXPECT_EQ(saved.choice(), ImportDialog::Choice::kClose);
  EXPECT_EQ(saved.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace mz::gui
