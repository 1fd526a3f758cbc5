/*
 * Builds the PDF pane: a bar of page and zoom controls above a QPdfView that shows a QPdfDocument,
 * both owned by the pane. ShowPage, ZoomBy and FitWidth are the only ways the bar changes the
 * view; they end in the page navigator or in SetZoom, and the view's page and zoom signals call
 * UpdateBar so the bar always mirrors the view. `fit_width_` is the shared state: FitWidth sets
 * it, ZoomBy and an actual-size Load clear it. While it is set, a resize of the view, or a page
 * change in single-page mode, recomputes the zoom through FitWidthZoom.
 */
#include "pdf_pane.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPdfPageNavigator>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mz::gui {
namespace {

// One zoom step multiplies or divides by 1.25, so two steps in from 100% give about 156%. SetZoom
// clamps every zoom to 10%..800%.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

// Logical pixels per point at zoom 1, as the view lays pages out.
double PixelsPerPoint() {
  // At 96 logical DPI this gives 96 / 72 ≈ 1.333, so a page 612 points wide takes about 816 pixels
  // at zoom 1. Only the primary screen is consulted.
  return QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
}

}  // namespace

PdfPane::PdfPane(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  // The filter sees the view's resizes, which is where a fit-width zoom is kept up to date.
  view_->installEventFilter(this);
  layout->addWidget(BuildBar());
  layout->addWidget(view_, 1);

  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] {
    if (fit_width_ && view_->pageMode() == QPdfView::PageMode::SinglePage) {
      SetZoom(FitWidthZoom());  // the new page may be wider or narrower
    }
    UpdateBar();
  });
  // This also covers zooms set through SetZoom, so no caller of SetZoom needs to refresh the label
  // itself.
  connect(view_, &QPdfView::zoomFactorChanged, this, [this] { UpdateBar(); });
  UpdateBar();
}

QWidget* PdfPane::BuildBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  auto add_button = [&](const QString& text, auto slot) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, slot);
    row->addWidget(button);
    return button;
  };
  previous_ = add_button(QStringLiteral("上一页"), [this] { ShowPage(page() - 1); });
  page_box_ = new QSpinBox(bar);
  // With keyboard tracking off, valueChanged fires once the number is confirmed, not for each
  // digit typed. The box counts from 1, so ShowPage gets shown - 1.
  page_box_->setKeyboardTracking(false);
  page_box_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  page_box_->setAlignment(Qt::AlignRight);
  connect(page_box_, &QSpinBox::valueChanged, this, [this](int shown) { ShowPage(shown - 1); });
  row->addWidget(page_box_);
  page_count_ = new QLabel(bar);
  page_count_->setObjectName(QStringLiteral("pageCount"));
  row->addWidget(page_count_);
  next_ = add_button(QStringLiteral("下一页"), [this] { ShowPage(page() + 1); });
  row->addSpacing(12);
  add_button(QStringLiteral("缩小"), [this] { ZoomBy(1 / kZoomStep); });
  zoom_label_ = new QLabel(bar);
  zoom_label_->setObjectName(QStringLiteral("zoom"));
  zoom_label_->setAlignment(Qt::AlignCenter);
  // The label is made wide enough for "800%", the widest text it can show given kMaxZoom, so the
  // bar does not shift as the zoom changes.
  zoom_label_->setMinimumWidth(
      zoom_label_->fontMetrics().horizontalAdvance(QStringLiteral("800%")) + 8);
  row->addWidget(zoom_label_);
  add_button(QStringLiteral("放大"), [this] { ZoomBy(kZoomStep); });
  add_button(QStringLiteral("适合宽度"), [this] { FitWidth(); });
  row->addStretch();
  return bar;
}

bool PdfPane::Load(const QString& path, const PdfSettings& settings) {
  // The rest of Load runs even when loading fails. The view and bar are then reset for a document
  // of 0 pages.
  const bool loaded = document_->load(path) == QPdfDocument::Error::None;
  // Continuous pages in a column; one page at a time otherwise (the page-flip layout
  // has no view of its own here).
  view_->setPageMode(settings.layout == PdfPageLayout::kContinuous
                         ? QPdfView::PageMode::MultiPage
                         : QPdfView::PageMode::SinglePage);
  // A page of the previous file must not stay the current one.
  view_->pageNavigator()->jump(0, {}, view_->zoomFactor());
  view_->verticalScrollBar()->setValue(0);
  view_->horizontalScrollBar()->setValue(0);
  // `fit_width_` is cleared before the zoom is set, so a later resize of the view does not replace
  // the actual size with a fitted one.
  if (settings.actual_size) {
    fit_width_ = false;
    SetZoom(1.0);
  } else {
    FitWidth();
  }
  UpdateBar();
  return loaded;
}

int PdfPane::page() const {
  return view_->pageNavigator()->currentPage();
}

// Clamps to the document, e.g. with 5 pages, 7 becomes 4 and -1 becomes 0. The navigator is moved
// only on a real change, but UpdateBar always runs, so a 9 typed into the box is shown back as 5.
void PdfPane::ShowPage(int page) {
  const int count = document_->pageCount();
  if (count == 0) {
    return;
  }
  page = std::clamp(page, 0, count - 1);
  if (page != this->page()) {
    view_->pageNavigator()->jump(page, {}, view_->zoomFactor());
  }
  UpdateBar();
}

// Clearing `fit_width_` first stops the next resize from undoing the hand-set zoom.
void PdfPane::ZoomBy(double factor) {
  fit_width_ = false;
  SetZoom(zoom() * factor);
}

void PdfPane::FitWidth() {
  fit_width_ = true;
  SetZoom(FitWidthZoom());
}

void PdfPane::SetZoom(double zoom) {
  view_->setZoomFactor(std::clamp(zoom, kMinZoom, kMaxZoom));
}

// Example: a view 900 px wide with a frame of 1, a bar extent of 16 and side margins of 6 each
// leaves 900 − 2 − 16 − 12 − 1 = 869 px. A 612-point page at 1.333 px per point is 816 px, so the
// zoom is 869 / 816 ≈ 1.065.
double PdfPane::FitWidthZoom() const {
  const double page_width = LaidOutWidth() * PixelsPerPoint();
  // With no pages there is nothing to fit, so the current zoom is kept.
  if (page_width <= 0) {
    return zoom();
  }
  // The room the pages have with the vertical scroll bar shown, whether it is shown or
  // not, so that showing or hiding it never changes the zoom. One pixel less keeps a
  // rounded-up page width from calling up the horizontal bar.
  const QMargins margins = view_->documentMargins();
  const int bar =
      view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar());
  const int room =
      view_->width() - 2 * view_->frameWidth() - bar - margins.left() - margins.right() - 1;
  // max(1, room) keeps the zoom positive when the view is narrower than its frame and bar. SetZoom
  // then raises that value to 10%.
  return std::max(1, room) / page_width;
}

// In single-page mode only the current page counts. Otherwise every page is scanned on each call,
// so one wide page sets the zoom for the whole column.
double PdfPane::LaidOutWidth() const {
  const int count = document_->pageCount();
  if (count == 0) {
    return 0;
  }
  if (view_->pageMode() == QPdfView::PageMode::SinglePage) {
    return document_->pagePointSize(std::clamp(page(), 0, count - 1)).width();
  }
  double widest = 0;
  for (int i = 0; i < count; ++i) {
    widest = std::max(widest, document_->pagePointSize(i).width());
  }
  return widest;
}

bool PdfPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Resize && fit_width_) {
    SetZoom(FitWidthZoom());
  }
  return QWidget::eventFilter(watched, event);
}

// The blocker stops setRange and setValue from emitting valueChanged, which would call ShowPage
// and then UpdateBar again. An empty document shows 0 in a 0..0 range.
void PdfPane::UpdateBar() {
  const int count = document_->pageCount();
  const QSignalBlocker quiet(page_box_);
  page_box_->setRange(count > 0 ? 1 : 0, count);
  page_box_->setValue(count > 0 ? page() + 1 : 0);
  page_box_->setEnabled(count > 1);
  page_count_->setText(QStringLiteral("/ %1").arg(count));
  previous_->setEnabled(count > 0 && page() > 0);
  next_->setEnabled(page() + 1 < count);
  // Rounded to whole percent, e.g. 1.065 shows as "107%".
  zoom_label_->setText(QStringLiteral("%1%").arg(std::lround(zoom() * 100)));
}

}  // namespace mz::gui
