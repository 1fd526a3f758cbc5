/*
 * Shows one picture file in a scroll area as a scaled QLabel, with a bar of fit and zoom buttons,
 * an editable zoom box and page buttons. Load picks the path: an animated GIF plays through a
 * QMovie, and any other file is read page by page with QImageReader in ShowPage. ApplyFit and
 * SetZoom both end in ZoomTo, which clamps the zoom, writes it into the box and redraws. `fit_`
 * and `following_` are the shared state: the fit buttons set both, while hand zooming clears
 * `following_`. While `following_` holds, each resize of the scroll area recomputes the fit.
 */
#include "picture_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mz::gui {
namespace {

// One step is a factor of 1.25, and ZoomTo clamps every zoom to 5%..1600%.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;

// Rounded to whole percent, e.g. 0.654 gives "65%".
QString ZoomText(double zoom) {
  return QStringLiteral("%1%").arg(std::lround(zoom * 100));
}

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
  // These buttons go through SetZoom, so they also stop the picture from following the pane.
  add_button(QStringLiteral("放大图片"), [this] { SetZoom(zoom_ * kZoomStep); });
  add_button(QStringLiteral("缩小图片"), [this] { SetZoom(zoom_ / kZoomStep); });
  add_button(QStringLiteral("图片全部可视"), [this] { ApplyFit(Fit::kWhole); });
  add_button(QStringLiteral("适合高度"), [this] { ApplyFit(Fit::kHeight); });
  add_button(QStringLiteral("适合宽度"), [this] { ApplyFit(Fit::kWidth); });
  // Editable, so that it can name any zoom shown, and take one typed in.
  zoom_box_ = new QComboBox(this);
  zoom_box_->setEditable(true);
  // NoInsert keeps typed zooms from being added to the list as new items.
  zoom_box_->setInsertPolicy(QComboBox::NoInsert);
  zoom_box_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,4}%?")), zoom_box_));
  zoom_box_->setMinimumContentsLength(5);
  for (const char* item : {"200%", "100%", "75%", "50%", "20%", "10%"}) {
    zoom_box_->addItem(QString::fromLatin1(item));
  }
  connect(zoom_box_, &QComboBox::textActivated, this,
          [this](const QString& text) { ApplyTypedZoom(text); });
  connect(zoom_box_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ApplyTypedZoom(zoom_box_->currentText()); });
  bar->addWidget(zoom_box_);

  page_buttons_ = new QWidget(this);
  auto* pages = new QHBoxLayout(page_buttons_);
  pages->setContentsMargins(0, 0, 0, 0);
  auto add_page_button = [&](const QString& text, auto target) {
    auto* button = new QPushButton(text, page_buttons_);
    // `target` maps the page at click time to the wanted page. ShowPage ignores results outside
    // 0..page_count_ − 1, so 上页 on the first page does nothing.
    connect(button, &QPushButton::clicked, this, [this, target] { ShowPage(target(page_)); });
    pages->addWidget(button);
  };
  add_page_button(QStringLiteral("首页"), [](int) { return 0; });
  add_page_button(QStringLiteral("上页"), [](int page) { return page - 1; });
  add_page_button(QStringLiteral("下页"), [](int page) { return page + 1; });
  // Captures `this` so the last page is read when the button is clicked, after Load has set
  // page_count_.
  add_page_button(QStringLiteral("末页"), [this](int) { return page_count_ - 1; });
  bar->addWidget(page_buttons_);
  bar->addStretch();
  layout->addLayout(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Resizes of the scroll area reach eventFilter, which keeps a fit in step with the pane.
  scroll_->installEventFilter(this);
  canvas_ = new QLabel(scroll_);
  canvas_->setAlignment(Qt::AlignCenter);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);
  // The page buttons stay hidden until Load finds a file with more than one page.
  page_buttons_->hide();
  zoom_box_->setEditText(QString());
}

// Clear leaves `fit_` and `zoom_` alone, so the next picture is shown with the same fit.
void PictureView::Clear() {
  movie_.reset();
  canvas_->clear();
  image_ = QImage();
  file_.clear();
  page_count_ = 0;
  page_ = 0;
  page_buttons_->hide();
  zoom_box_->setEditText(QString());
}

bool PictureView::Load(const QString& file) {
  Clear();
  file_ = file;
  // A new picture always starts with the last chosen fit, even after a hand zoom on the previous
  // one.
  following_ = true;
  QImageReader reader(file);
  // Only a GIF with more than one frame is played. A single-frame GIF is read by ShowPage like any
  // still picture.
  if (reader.format() == "gif" && reader.supportsAnimation() && reader.imageCount() > 1) {
    movie_ = std::make_unique<QMovie>(file);
    movie_->jumpToFrame(0);
    // The first frame is kept in image_ so shown_size and FitZoom have a picture size to work
    // from. page_count_ is 1, so the page buttons stay hidden.
    image_ = movie_->currentImage();
    canvas_->setMovie(movie_.get());
    movie_->start();
    page_count_ = 1;
    ApplyFit(fit_);
    return !image_.isNull();
  }
  // A reader that reports 0 images still yields one page.
  page_count_ = std::max(1, reader.imageCount());
  page_buttons_->setVisible(page_count_ > 1);
  ShowPage(0);
  return !image_.isNull();
}

void PictureView::ShowPage(int page) {
  // Paging is refused while a movie plays, because the movie owns the canvas.
  if (page < 0 || page >= page_count_ || movie_) {
    return;
  }
  QImageReader reader(file_);
  // Applies the orientation stored in the file, so a rotated photo is shown upright.
  reader.setAutoTransform(true);
  // Page 0 needs no jump. If the jump fails, the picture already shown and page_ are kept.
  if (page > 0 && !reader.jumpToImage(page)) {
    return;
  }
  image_ = reader.read();
  page_ = page;
  // A new page may have another size, so a holding fit is recomputed; otherwise the hand-set zoom
  // is kept.
  if (following_) {
    ApplyFit(fit_);
  } else {
    ZoomTo(zoom_);
  }
}

void PictureView::ApplyFit(Fit fit) {
  fit_ = fit;
  following_ = true;
  // With no picture, only the choice of fit is recorded. Load or ShowPage applies it to the next
  // picture.
  if (!image_.isNull()) {
    ZoomTo(FitZoom(fit));
  }
}

void PictureView::SetZoom(double zoom) {
  following_ = false;
  ZoomTo(zoom);
}

void PictureView::ApplyTypedZoom(const QString& text) {
  // "150%" becomes 150 and then zoom 1.5. "0" or empty text gives 0, and the box is set back to
  // the zoom that is shown.
  const double percent = QString(text).remove(QLatin1Char('%')).toDouble();
  if (percent > 0) {
    SetZoom(percent / 100.0);
  } else {
    zoom_box_->setEditText(ZoomText(zoom_));
  }
}

// Example: a pane of 800×600 and a picture of 1600×900 give width_zoom 0.5 and height_zoom ≈
// 0.667. Whole gives 0.5. Height would make the picture 1067 px wide, more than 800, so with a bar
// extent of 16 it uses (600 − 16) / 900 ≈ 0.649. Width makes it 450 px high, which fits, so it
// stays at 0.5.
double PictureView::FitZoom(Fit fit) const {
  // The room is the whole scroll area's, less a scroll bar only where the fitted
  // picture needs one across: the zoom never depends on the bars shown now, so showing
  // or hiding one cannot call for another zoom.
  const QSize area = scroll_->contentsRect().size();
  const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  const double width_zoom = static_cast<double>(area.width()) / image_.width();
  const double height_zoom = static_cast<double>(area.height()) / image_.height();
  switch (fit) {
    case Fit::kWhole:
      // Only a picture larger than the pane is made smaller.
      return std::min({1.0, width_zoom, height_zoom});
    case Fit::kHeight:
      if (image_.width() * height_zoom > area.width()) {
        return static_cast<double>(std::max(1, area.height() - bar)) / image_.height();
      }
      return height_zoom;
    case Fit::kWidth:
      if (image_.height() * width_zoom > area.height()) {
        return static_cast<double>(std::max(1, area.width() - bar)) / image_.width();
      }
      return width_zoom;
  }
  // This is reached only for a value outside the three fits, and then keeps the current zoom.
  return zoom_;
}

void PictureView::ZoomTo(double zoom) {
  // Clamped, e.g. a typed 2000% becomes 1600%.
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  zoom_box_->setEditText(ZoomText(zoom_));
  Redraw();
}

QSize PictureView::shown_size() const {
  if (image_.isNull()) {
    return QSize();
  }
  // The size is truncated, never below 1 px. A 3000-px side at 0.05 is 150 px, and a 10-px side at
  // 0.05 becomes 1 px instead of 0.
  return QSize(std::max(1, static_cast<int>(image_.width() * zoom_)),
               std::max(1, static_cast<int>(image_.height() * zoom_)));
}

void PictureView::Redraw() {
  if (image_.isNull()) {
    return;
  }
  const QSize size = shown_size();
  if (movie_) {
    movie_->setScaledSize(size);
  } else {
    // Each redraw scales the original image_, so repeated zooming does not pile up scaling loss.
    // Ignoring the aspect ratio is fine because shown_size already scaled both sides by the same
    // zoom.
    canvas_->setPixmap(
        QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
  // Resizing the label sets the scroll area's scrolling range to the drawn size.
  canvas_->resize(size);
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
  // A fit follows the pane: the first real size comes only when the pane is shown.
  if (watched == scroll_ && event->type() == QEvent::Resize && following_ && !image_.isNull()) {
    ZoomTo(FitZoom(fit_));
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mz::gui
