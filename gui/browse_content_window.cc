#include "browse_content_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "book_web_page.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The scripts run in a world of their own, apart from the page's scripts.
constexpr quint32 kWindowWorld = QWebEngineScript::ApplicationWorld;

// The size of the page's picture when it holds exactly one and it is an IMG element:
// its width and height attributes, or the picture's own size where they are missing.
const char* const kPictureSizeScript = R"(
(function () {
  if (document.images.length !== 1 || document.images[0].tagName !== 'IMG') return null;
  var picture = document.images[0];
  return [parseInt(picture.getAttribute('width'), 10) || picture.naturalWidth,
          parseInt(picture.getAttribute('height'), 10) || picture.naturalHeight];
})()
)";

}  // namespace

BrowseContentWindow::BrowseContentWindow(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QWidget(parent, Qt::Window), workbench_(workbench), prompts_(prompts) {
  setObjectName(QStringLiteral("browse-content-window"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("浏览内容"));
  resize(840, 630);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  picture_strip_ = new QWidget(this);
  auto* pictures = new QHBoxLayout(picture_strip_);
  pictures->setContentsMargins(4, 2, 4, 2);
  const struct {
    const char* caption;
    PictureSizing mode;
  } kButtons[] = {{"放大图片", PictureSizing::kEnlarge},
                  {"缩小图片", PictureSizing::kShrink},
                  {"图片全部可视", PictureSizing::kFitView}};
  for (const auto& each : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(each.caption), picture_strip_);
    connect(button, &QPushButton::clicked, this,
            [this, mode = each.mode] { ResizePictureCommand(mode); });
    pictures->addWidget(button);
  }
  pictures->addStretch();
  picture_strip_->hide();
  layout->addWidget(picture_strip_);

  views_ = new QStackedWidget(this);
  text_ = new RichTextPage(views_);
  text_->SetEditable(false);
  views_->addWidget(text_);
  web_ = new QWebEngineView(views_);
  web_->setPage(new BookWebPage(this));
  views_->addWidget(web_);
  layout->addWidget(views_, 1);
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool) { AfterPageLoaded(); });

  main_window_strip_ = new QWidget(this);
  auto* bottom = new QHBoxLayout(main_window_strip_);
  main_window_button_ = new QPushButton(QStringLiteral("在原窗口中打开图片"), main_window_strip_);
  connect(main_window_button_, &QPushButton::clicked, this, [this] { OpenInMainWindow(); });
  bottom->addStretch();
  bottom->addWidget(main_window_button_);
  bottom->addStretch();
  main_window_strip_->hide();
  layout->addWidget(main_window_strip_);
}

BrowseContentWindow::~BrowseContentWindow() {
  // The view goes before the page it shows.
  QWebEnginePage* page = web_->page();
  delete web_;
  delete page;
}

bool BrowseContentWindow::Show(NodeHandle node, const EntryDisplay& display,
                               bool offer_main_window) {
  switch (display.viewer) {
    case Viewer::kRichText:
      text_->Load(display.text.value_or(rich::RichText{}), display.plain_text, display.word_wrap);
      views_->setCurrentWidget(text_);
      picture_strip_->hide();
      break;
    case Viewer::kWebPage:
    case Viewer::kPicture:
      if (display.file.empty()) {
        return false;
      }
      web_->setUrl(QUrl::fromLocalFile(PathText(display.file)));
      views_->setCurrentWidget(web_);
      break;
    default:
      return false;
  }
  node_ = node;
  main_window_strip_->setVisible(offer_main_window);
  show();
  raise();
  activateWindow();
  return true;
}

void BrowseContentWindow::AfterPageLoaded() {
  picture_strip_->hide();
  if (!web_in_front()) {
    return;
  }
  QPointer<BrowseContentWindow> window(this);
  web_->page()->runJavaScript(QString::fromUtf8(kPictureSizeScript), kWindowWorld,
                              [window](const QVariant& size) {
                                if (window && size.toList().size() == 2) {
                                  window->picture_strip_->show();
                                }
                              });
}

void BrowseContentWindow::ResizePictureCommand(PictureSizing mode) {
  const PictureSize view{web_->width(), web_->height()};
  QPointer<BrowseContentWindow> window(this);
  web_->page()->runJavaScript(
      QString::fromUtf8(kPictureSizeScript), kWindowWorld,
      [window, mode, view](const QVariant& answer) {
        const QVariantList size = answer.toList();
        if (!window || size.size() != 2) {
          return;  // not exactly one picture: nothing to do
        }
        const PictureSize resized =
            ResizePicture(PictureSize{size[0].toInt(), size[1].toInt()}, mode, view);
        window->web_->page()->runJavaScript(
            QStringLiteral("(function () { var p = document.images[0];"
                           " p.setAttribute('width', '%1'); p.setAttribute('height', '%2');"
                           " return true; })()")
                .arg(resized.width)
                .arg(resized.height),
            kWindowWorld);
      });
}

void BrowseContentWindow::OpenInMainWindow() {
  const Status cleared = ClearNewWindowMark(workbench_, node_);
  if (!cleared.ok()) {
    prompts_.Tell(cleared.message());
    return;
  }
  emit OpenInMainWindowRequested(node_);
  close();
}

void BrowseContentWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) {
    return;
  }
  if (isActiveWindow()) {
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

}  // namespace mz::gui
