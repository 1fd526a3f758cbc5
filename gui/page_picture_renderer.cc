#include "page_picture_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QEventLoop>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <functional>
#include <memory>

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// How long one step (loading, measuring, printing) may take before the page is given up.
constexpr int kStepPatienceMs = 60000;
// The browser's height while the page is measured: one ordinary screen.
constexpr int kScreenHeight = 800;
// CSS pixels are 1/96 inch, PDF points 1/72 inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// The tallest PDF page the printer is asked for, in points; a taller page is printed on
// several PDF pages of this height and put together again.
constexpr double kTallestPdfPage = 14400.0;

// Runs `start`, which must call the function it is given once done, and waits for that
// call in a local event loop; false when the patience ran out first. A call that comes
// after the wait gave up does nothing, so callbacks keep their results in shared state.
bool Await(const std::function<void(std::function<void()>)>& start) {
  struct Wait {
    bool done = false;
    QEventLoop* loop = nullptr;
  };
  auto wait = std::make_shared<Wait>();
  QEventLoop loop;
  start([wait] {
    wait->done = true;
    if (wait->loop != nullptr) {
      wait->loop->quit();
    }
  });
  if (!wait->done) {
    wait->loop = &loop;
    QTimer::singleShot(kStepPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    wait->loop = nullptr;
  }
  return wait->done;
}

// The page's full height in CSS pixels as its layout has it now.
const char kHeightScript[] =
    "Math.max(document.documentElement ? document.documentElement.scrollHeight : 0,"
    " document.body ? document.body.scrollHeight : 0)";

// Draws every page of the PDF one below the other, `width` pixels wide.
QImage Rasterise(QByteArray pdf, int width, int height) {
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) {
    return {};
  }
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  int top = 0;
  for (int i = 0; i < document.pageCount() && top < height; ++i) {
    const QSizeF points = document.pagePointSize(i);
    const int page_height =
        std::max(1, static_cast<int>(points.height() * width / std::max(1.0, points.width())));
    painter.drawImage(0, top, document.render(i, QSize(width, page_height)));
    top += page_height;
  }
  return picture;
}

}  // namespace

BrowserPageRenderer::BrowserPageRenderer() = default;
BrowserPageRenderer::~BrowserPageRenderer() = default;

Result<std::string> BrowserPageRenderer::RenderPage(const fs::path& page,
                                                    const PageRenderOptions& options) {
  const int width = std::clamp(options.width, 100, 8000);
  if (!view_) {
    view_ = std::make_unique<QWebEngineView>();
    view_->setAttribute(Qt::WA_DontShowOnScreen);
  }
  // The page is laid out at the picture's width, so what is measured is what prints.
  view_->resize(width, kScreenHeight);
  view_->show();
  QWebEnginePage* browser = view_->page();
  QObject connections;  // ends the connections made for this page
  auto loaded = std::make_shared<bool>(false);
  const bool load_done = Await([&](std::function<void()> done) {
    QObject::connect(
        browser, &QWebEnginePage::loadFinished, &connections,
        [loaded, done](bool ok) {
          *loaded = ok;
          done();
        },
        Qt::SingleShotConnection);
    browser->setUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
  });
  if (!load_done || !*loaded) {
    view_->hide();
    return Status::Error("网页无法加载: " + page.filename().string());
  }
  auto measured = std::make_shared<double>(0);
  Await([&](std::function<void()> done) {
    browser->runJavaScript(QString::fromLatin1(kHeightScript), [measured, done](const QVariant& v) {
      *measured = v.toDouble();
      done();
    });
  });
  const int height = std::clamp(static_cast<int>(*measured), kScreenHeight, kTallestPagePicture);
  const double page_points = std::min(height * kPointsPerPixel, kTallestPdfPage);
  const QPageLayout layout(QPageSize(QSizeF(width * kPointsPerPixel, page_points), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  auto pdf = std::make_shared<QByteArray>();
  Await([&](std::function<void()> done) {
    browser->printToPdf(
        [pdf, done](const QByteArray& bytes) {
          *pdf = bytes;
          done();
        },
        layout);
  });
  view_->hide();
  const QImage picture = Rasterise(*pdf, width, height);
  if (picture.isNull()) {
    return Status::Error("网页无法转换成图片: " + page.filename().string());
  }
  QByteArray jpeg;
  QBuffer out(&jpeg);
  out.open(QIODevice::WriteOnly);
  if (!picture.save(&out, "JPEG", std::clamp(options.quality, 1, 100))) {
    return Status::Error("图片无法保存为JPEG");
  }
  return std::string(jpeg.constData(), static_cast<size_t>(jpeg.size()));
}

}  // namespace mz::gui
