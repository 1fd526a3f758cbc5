// The browse content window in the real window (Xvfb): a picture marked to open in a
// new window opens there instead of the document pane, its strip resizes the picture,
// and "在原窗口中打开图片" takes the mark off and shows the picture in the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <filesystem>
#include <memory>
#include <string>

#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

class BrowseContentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = books_ / "src";
    fs::create_directories(src);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 60));
    ASSERT_TRUE(picture.save(QString::fromStdString((src / "草地.jpg").string())));
    testing::WriteFileBytes(src / "说明.txt", "readme");
    book_ = books_ / "pictures.mzs";
    const std::string mzs = std::string("'") + MZ_MZS_BINARY + "' ";
    const std::string b = " '" + book_.string() + "' ";
    const std::string command = "set -e; " + mzs + "new" + b + "; " + mzs + "add" + b + "'" +
                                (src / "说明.txt").string() + "' '" + (src / "草地.jpg").string() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(book_));
  }

  QVariant Script(QWebEngineView* view, const char* script) {
    QVariant answer;
    bool answered = false;
    view->page()->runJavaScript(QString::fromUtf8(script), QWebEngineScript::UserWorld,
                                [&](const QVariant& value) {
                                  answer = value;
                                  answered = true;
                                });
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return answer;
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(BrowseContentWindowTest, MarkedPictureOpensInTheBrowseWindowAndCanGoBack) {
  Catalogue& catalogue = window_->workbench().catalogue();
  const NodeHandle picture = catalogue.NodeAtIndex(1);
  ASSERT_EQ(catalogue.record(picture).document_kind(), DocumentKind::kJpegPicture);
  catalogue.mutable_record(picture).set_link_pos(EntryRecord::kLinkPosMark);

  window_->SelectEntry(1);
  BrowseContentWindow* browse = window_->browse_window();
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(browse->isVisible());
  EXPECT_EQ(browse->windowTitle(), QStringLiteral("浏览内容"));
  EXPECT_EQ(window_->current_index(), std::optional<size_t>(0))
      << "the main window keeps its entry";
  ASSERT_TRUE(browse->web_in_front());
  ASSERT_TRUE(WaitFor([&] { return browse->picture_strip()->isVisible(); }));
  browse->ResizePictureCommand(PictureSizing::kEnlarge);
  ASSERT_TRUE(WaitFor([&] {
    return Script(browse->web_view(), "document.images[0].getAttribute('width')").toString() ==
           QStringLiteral("240");
  }));
  EXPECT_EQ(Script(browse->web_view(), "document.images[0].getAttribute('height')").toString(),
            QStringLiteral("120"));
  testing::Screenshot(*browse, "browse-window-01-picture");

  ASSERT_TRUE(browse->main_window_button()->isVisible());
  const QPointer<BrowseContentWindow> watching(browse);
  browse->main_window_button()->click();
  EXPECT_FALSE(catalogue.record(picture).link_pos_is_mark());
  EXPECT_TRUE(window_->workbench().changed());
  ASSERT_TRUE(WaitFor([&] { return window_->current_index() == std::optional<size_t>(1); }));
  EXPECT_TRUE(watching == nullptr || !watching->isVisible()) << "closed";
}

}  // namespace
}  // namespace mz::gui
