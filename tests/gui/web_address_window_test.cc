// The web address row: an internet page with its two pictures is fetched from a local
// server the test starts and stored as a new web page entry; other schemes are refused
// without a request; a server that never answers ends in the timeout; a fetch can be
// stopped. No test reaches beyond 127.0.0.1.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "import/web_page_capture.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "web_page_fetch.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// A small HTTP server on 127.0.0.1: each path answers with its body, a path marked
// silent is accepted and never answered; every request is counted.
class LocalServer : public QObject {
 public:
  // Each new connection gets its readyRead hooked to Answer, so a request is handled as its bytes
  // arrive, on the test's own event loop.
  LocalServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal can stand for several waiting connections, so the loop drains
      // them all until nextPendingConnection gives null.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
      }
    });
    // No port is given, so the system picks a free one; Address reads it back through serverPort.
    // A failed listen only fails the expectation and does not stop the test.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
  }

  // Sets or replaces the answer for an exact request path. The type "silent" marks a path that is
  // counted but never answered, and its body is not used.
  void Serve(const std::string& path, std::string type, std::string body) {
    bodies_[path] = {std::move(type), std::move(body)};
  }
  QString Address(const std::string& path) const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()) + QString::fromStdString(path);
  }
  // Counts every request whose head arrived, whether it was answered, silent or a 404, so a zero
  // proves that nothing reached the server.
  int requests() const { return requests_; }

 private:
  // A request head can arrive over several readyRead calls, so its bytes collect in pending_ under
  // the socket. Only once the blank line that ends the head has arrived is the request counted and
  // answered.
  void Answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) {
      return;
    }
    ++requests_;
    // The path is the second space-separated word of the head, so "GET /shared/two%20b.png
    // HTTP/1.1" gives "/shared/two%20b.png". Percent escapes stay as they were sent, so paths must
    // be registered in that form. A head with fewer words gives an empty path, which is answered
    // with a 404.
    const std::string path = request.split(' ').value(1).toStdString();
    const auto found = bodies_.find(path);
    // For a silent path the socket stays open and nothing is written, so the client waits until
    // its own timeout or cancel.
    if (found != bodies_.end() && found->second.first == "silent") {
      return;  // holds the connection and says nothing
    }
    // Unknown paths get a 404 with the body "not here"; known paths get a 200 with their
    // registered content type.
    const std::string body = found == bodies_.end() ? "not here" : found->second.second;
    const std::string head =
        found == bodies_.end() ? "HTTP/1.1 404 Not Found\r\n"
                               : "HTTP/1.1 200 OK\r\nContent-Type: " + found->second.first + "\r\n";
    // Content-Length is the body's byte count, so GBK bytes are counted as bytes. "Connection:
    // close" and the disconnect that follows end each connection after one answer; Qt writes any
    // data still pending before it closes.
    socket->write(QByteArray::fromStdString(head +
                                            "Content-Length: " + std::to_string(body.size()) +
                                            "\r\nConnection: close\r\n\r\n" + body));
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  // Maps each path to its content type and body.
  std::map<std::string, std::pair<std::string, std::string>> bodies_;
  std::map<QTcpSocket*, QByteArray> pending_;
  int requests_ = 0;
};

// A GBK page without a charset of its own (the server names it), two pictures (one
// by a relative and one by an absolute path), a link, a reference to a local file.
const char* const kNewsPage =
    "<html><head><title>新闻</title></head><body><p>今日新闻</p>"
    "<img src=\"pics/one.png\"><img src=\"/shared/two%20b.png\">"
    "<img src=\"file:///etc/passwd\"><a href=\"more.htm\">更多</a></body></html>";

class WebAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page's charset is named only in the Content-Type header, not in the page itself.
    server_.Serve("/news/today.htm", "text/html; charset=GBK", *gbk::FromUtf8(kNewsPage));
    // Different colours make the two PNG files differ byte for byte, so the tests can tell which
    // saved file holds which picture.
    one_ = Png(QColor(200, 40, 40));
    two_ = Png(QColor(40, 40, 200));
    // The relative "pics/one.png" resolves against /news/today.htm to /news/pics/one.png; the
    // absolute picture path is taken from the server root.
    server_.Serve("/news/pics/one.png", "image/png", one_);
    server_.Serve("/shared/two%20b.png", "image/png", two_);
    server_.Serve("/never", "silent", "");
  }

  // Encodes a 160x90 picture of one colour as PNG bytes in memory. The window test looks for this
  // natural width of 160.
  static std::string Png(const QColor& colour) {
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
  }

  // Runs a fetch of `path` to its end.
  const Result<fs::path>& Fetch(WebPageFetch& fetch, const std::string& path) {
    // The spy exists before Start, and the count is checked before waiting, so a Finished signal
    // sent at once is not missed.
    QSignalSpy finished(&fetch, &WebPageFetch::Finished);
    fetch.Start(QUrl(QStringLiteral("http://") + server_.Address(path)), folder_.path() / "fetch");
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
    // The returned reference points into `fetch` and is valid only while `fetch` lives.
    return fetch.result();
  }

  LocalServer server_;
  testing::TempDir folder_;
  std::string one_;
  std::string two_;
};

TEST_F(WebAddressTest, PageComesWithBothPicturesUnderSafeNames) {
  WebPageFetch fetch(nullptr);
  const Result<fs::path>& page = Fetch(fetch, "/news/today.htm");
  ASSERT_TRUE(page.ok()) << page.status().message();
  EXPECT_EQ(page->filename(), "127.0.0.1.htm");
  const fs::path files = page->parent_path() / "127.0.0.1.files";
  EXPECT_EQ(testing::ReadFileBytes(files / "1_one.png"), one_);
  EXPECT_EQ(testing::ReadFileBytes(files / "2_two_b.png"), two_);
  EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 2);

  const std::string bytes = testing::ReadFileBytes(*page);
  EXPECT_TRUE(
      bytes.starts_with("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"));
  EXPECT_NE(bytes.find(*gbk::FromUtf8("<p>今日新闻</p>")), std::string::npos) << "kept as GBK";
  EXPECT_NE(bytes.find("<img src=\"127.0.0.1.files/1_one.png\">"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<img src=\"127.0.0.1.files/2_two_b.png\">"), std::string::npos);
  EXPECT_NE(bytes.find("<img src=\"\">"), std::string::npos) << "no local file named";
  EXPECT_NE(bytes.find("href=\"http://" + server_.Address("/news/more.htm").toStdString() + "\""),
            std::string::npos)
      << "links lead to their pages";
}

TEST_F(WebAddressTest, ServerThatNeverAnswersEndsInTheTimeout) {
  // A 300 ms limit keeps the wait short; the silent path makes the timeout the only way the fetch
  // can end.
  WebPageFetch fetch(nullptr, WebPageFetch::Limits{.timeout_ms = 300});
  const Result<fs::path>& page = Fetch(fetch, "/never");
  ASSERT_TRUE(page.status().IsIoError());
  EXPECT_EQ(page.status().message(), kFetchTimeoutMessage);
}

TEST_F(WebAddressTest, StoppedFetchEndsCancelled) {
  WebPageFetch fetch(nullptr);
  QSignalSpy finished(&fetch, &WebPageFetch::Finished);
  fetch.Start(QUrl(QStringLiteral("http://") + server_.Address("/never")), folder_.path() / "f");
  // Waiting until the server has counted the request makes Cancel stop a request that is in
  // flight, not one that was never sent.
  ASSERT_TRUE(WaitFor([&] { return server_.requests() == 1; }));
  fetch.Cancel();
  ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
  EXPECT_TRUE(fetch.result().status().IsCancelled());
  EXPECT_FALSE(fetch.running());
}

class WebAddressWindowTest : public WebAddressTest {
 protected:
  void SetUp() override {
    WebAddressTest::SetUp();
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    bar_ = window_->web_address_bar();
    ASSERT_TRUE(bar_->isVisible());
  }

  // Types `address` and goes; the entry made, or none.
  NodeHandle Go(const QString& address) {
    // The spy is made before Go so that a Done sent during Go is still caught.
    QSignalSpy done(bar_, &WebAddressBar::Done);
    bar_->field()->setText(address);
    bar_->Go();
    EXPECT_TRUE(done.count() > 0 || done.wait(20000));
    // Done's first argument carries the new entry; an empty handle is returned when no Done came
    // or nothing was added.
    return done.isEmpty() ? NodeHandle{} : done.front().front().value<NodeHandle>();
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
  WebAddressBar* bar_ = nullptr;
};

TEST_F(WebAddressWindowTest, FetchedPageBecomesAWebPageEntryWithItsPictures) {
  const NodeHandle added = Go(server_.Address("/news/today.htm"));
  ASSERT_TRUE(added.valid()) << (prompts_.texts().empty() ? "" : prompts_.texts().back());
  const Workbench& workbench = window_->workbench();
  ASSERT_EQ(workbench.catalogue().visible_count(), 1u);
  const EntryRecord& record = workbench.catalogue().record(added);
  EXPECT_EQ(record.document_kind(), DocumentKind::kWebPageFolder);
  EXPECT_EQ(gbk::ToUtf8Lossy(workbench.catalogue().name(added)), "新闻");
  EXPECT_TRUE(workbench.changed());
  // The bar's scratch folder "web-fetch" in the working folder must be gone once the entry is
  // made.
  EXPECT_FALSE(fs::exists(workbench.working_folder().path() / "web-fetch")) << "scratch removed";

  testing::TempDir out;
  Result<std::optional<fs::path>> page =
      ExtractEntryDocument(record, workbench.data_sources(), out.path() / "index.htm");
  ASSERT_TRUE(page.ok() && page->has_value());
  const std::string bytes = testing::ReadFileBytes(**page);
  EXPECT_NE(bytes.find("127.0.0.1.files/1_one.png"), std::string::npos);
  bool one = false;
  bool two = false;
  // The pictures may sit anywhere below `out`, so every file there is compared byte for byte with
  // the two served PNGs.
  for (const auto& file : fs::recursive_directory_iterator(out.path())) {
    one = one || testing::ReadFileBytes(file.path()) == one_;
    two = two || testing::ReadFileBytes(file.path()) == two_;
  }
  EXPECT_TRUE(one && two) << "both pictures are stored with the page";

  // The new entry is shown, its two pictures from the book.
  ASSERT_TRUE(WaitFor([&] { return window_->web_view()->title() == QStringLiteral("新闻"); }));
  // Each try runs the script again and counts the images that have fully loaded at the served
  // width of 160; the outer wait repeats this until the count reaches 2.
  ASSERT_TRUE(WaitFor([&] {
    QVariant answer;
    bool answered = false;
    window_->web_view()->page()->runJavaScript(
        QStringLiteral("Array.from(document.images).filter(function (i) {"
                       " return i.complete && i.naturalWidth === 160; }).length"),
        QWebEngineScript::UserWorld, [&](const QVariant& value) {
          answer = value;
          answered = true;
        });
    return WaitFor([&] { return answered; }) && answer.toInt() == 2;
  }));
  testing::Screenshot(*window_, "webaddress-01-fetched");
}

TEST_F(WebAddressWindowTest, OtherSchemesAreRefusedWithoutARequest) {
  // Four kinds of input are tried: an ftp address, a file address, a javascript address and a
  // Windows path.
  for (const char* typed :
       {"ftp://127.0.0.1/a.htm", "file:///etc/passwd", "javascript:alert(1)", "c:\\pages\\a.htm"}) {
    EXPECT_FALSE(Go(QString::fromUtf8(typed)).valid()) << typed;
    ASSERT_FALSE(prompts_.texts().empty()) << typed;
    EXPECT_EQ(prompts_.texts().back(), kOnlyWebAddressesMessage) << typed;
  }
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_EQ(window_->workbench().catalogue().visible_count(), 0u);
}

TEST_F(WebAddressWindowTest, ProgressCancelStopsTheFetchAndAddsNothing) {
  QSignalSpy done(bar_, &WebAddressBar::Done);
  bar_->field()->setText(server_.Address("/never"));
  bar_->Go();
  // The progress dialog and its button are checked only after the request has arrived, while the
  // fetch is still waiting on the silent path.
  ASSERT_TRUE(WaitFor([&] { return server_.requests() == 1; }));
  ASSERT_NE(bar_->progress(), nullptr);
  // The cancel button is found as the progress dialog's push button child.
  auto* cancel = bar_->progress()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
  cancel->click();
  ASSERT_TRUE(done.count() > 0 || done.wait(20000));
  EXPECT_FALSE(done.front().front().value<NodeHandle>().valid());
  EXPECT_TRUE(prompts_.texts().empty()) << "a stop is not an error";
  EXPECT_EQ(window_->workbench().catalogue().visible_count(), 0u);
}

}  // namespace
}  // namespace mz::gui
