#include "picture_view.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace mz::gui {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  auto add_button = [&](const QString& text, auto slot) {
    auto* button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, slot);
    bar->addWidget(button);
    return button;
  };
  add_button(QStringLiteral("放大图片"), [this] { SetZoom(zoom_ * kZoomStep); });
  add_button(QStringLiteral("缩小图片"), [this] { SetZoom(zoom_ / kZoomStep); });
  add_button(QStringLiteral("图片全部可视"), [this] { ApplyFit(Fit::kWhole); });
  add_button(QStringLiteral("适合高度"), [this] { ApplyFit(Fit::kHeight); });
  add_button(QStringLiteral("适合宽度"), [this] { ApplyFit(Fit::kWidth); });
  zoom_box_ = new QComboBox(this);
  for (const char* item : {"200%", "100%", "75%", "50%", "20%", "10%"}) {
    zoom_box_->addItem(QString::fromLatin1(item));
  }
  zoom_box_->setCurrentIndex(-1);
  connect(zoom_box_, &QComboBox::textActivated, this, [this](const QString& text) {
    fit_ = Fit::kNone;
    SetZoom(QString(text).remove(QLatin1Char('%')).toDouble() / 100.0);
  });
  bar->addWidget(zoom_box_);

  page_buttons_ = new QWidget(this);
  auto* pages = new QHBoxLayout(page_buttons_);
  pages->setContentsMargins(0, 0, 0, 0);
  auto add_page_button = [&](const QString& text, auto target) {
    auto* button = new QPushButton(text, page_buttons_);
    connect(button, &QPushButton::clicked, this, [this, target] { ShowPage(target(page_)); });
    pages->addWidget(button);
  };
  add_page_button(QStringLiteral("首页"), [](int) { return 0; });
  add_page_button(QStringLiteral("上页"), [](int page) { return page - 1; });
  add_page_button(QStringLiteral("下页"), [](int page) { return page + 1; });
  add_page_button(QStringLiteral("末页"), [this](int) { return page_count_ - 1; });
  bar->addWidget(page_buttons_);
  bar->addStretch();
  layout->addLayout(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  canvas_ = new QLabel(scroll_);
  canvas_->setAlignment(Qt::AlignCenter);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);
  page_buttons_->hide();
}

void PictureView::Clear() {
  movie_.reset();
  canvas_->clear();
  image_ = QImage();
  file_.clear();
  page_count_ = 0;
  page_ = 0;
  page_buttons_->hide();
}

bool PictureView::Load(const QString& file) {
  Clear();
  file_ = file;
  QImageReader reader(file);
  if (reader.format() == "gif" && reader.supportsAnimation() && reader.imageCount() > 1) {
    movie_ = std::make_unique<QMovie>(file);
    canvas_->setMovie(movie_.get());
    movie_->start();
    image_ = movie_->currentImage();
    page_count_ = 1;
    canvas_->adjustSize();
    return !image_.isNull();
  }
  page_count_ = std::max(1, reader.imageCount());
  page_buttons_->setVisible(page_count_ > 1);
  ShowPage(0);
  return !image_.isNull();
}

void PictureView::ShowPage(int page) {
  if (page < 0 || page >= page_count_ || movie_) {
    return;
  }
  QImageReader reader(file_);
  reader.setAutoTransform(true);
  if (page > 0 && !reader.jumpToImage(page)) {
    return;
  }
  image_ = reader.read();
  page_ = page;
  ApplyFit(fit_);
}

void PictureView::ApplyFit(Fit fit) {
  fit_ = fit;
  if (image_.isNull()) {
    return;
  }
  const QSize area = scroll_->viewport()->size();
  const double width_zoom = static_cast<double>(area.width()) / image_.width();
  const double height_zoom = static_cast<double>(area.height()) / image_.height();
  switch (fit) {
    case Fit::kWhole:
      // Only a picture larger than the view is made smaller.
      SetZoom(std::min({1.0, width_zoom, height_zoom}));
      break;
    case Fit::kHeight:
      SetZoom(height_zoom);
      break;
    case Fit::kWidth:
      SetZoom(width_zoom);
      break;
    case Fit::kNone:
      SetZoom(zoom_);
      break;
  }
}

void PictureView::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  Redraw();
}

void PictureView::Redraw() {
  if (image_.isNull() || movie_) {
    return;
  }
  const QSize size(std::max(1, static_cast<int>(image_.width() * zoom_)),
                   std::max(1, static_cast<int>(image_.height() * zoom_)));
  canvas_->setPixmap(QPixmap::fromImage(
      image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  canvas_->resize(size);
}

}  // namespace mz::gui
