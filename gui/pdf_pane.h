// The PDF view of the document pane: the pages of one PDF file under a small bar with
// the page number and page count, the previous and next page, and the zoom (larger,
// smaller, fit width).
//
// Fit width is computed here, from the view's outer width less the vertical scroll
// bar, once for each change of that width. It is never taken from the viewport: the
// viewport narrows when the vertical scroll bar appears, a zoom taken from it would
// shrink the pages until the bar is not needed, the bar would go, the viewport widen,
// and the view would lay itself out again and again without end.
#pragma once

#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QSpinBox>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "catalogue/entry_properties.h"

namespace mz::gui {

class PdfPane : public QWidget {
  Q_OBJECT

 public:
  explicit PdfPane(QWidget* parent = nullptr);

  // Opens the file at its first page, laid out as the entry's display settings say:
  // one page at a time or all pages in a column, at actual size or fitted to the
  // width. False when the file cannot be read as a PDF; the pane is then empty.
  bool Load(const QString& path, const PdfSettings& settings);

  QPdfDocument* document() { return document_; }
  QPdfView* view() { return view_; }

  // The page in front, from 0.
  int page() const;
  // The view's zoom: 1 shows a page at its actual size.
  double zoom() const { return view_->zoomFactor(); }
  bool fits_width() const { return fit_width_; }

  // Brings `page` (from 0, clamped to the document) to the front.
  void ShowPage(int page);
  // Multiplies the zoom by `factor`; the pages no longer follow the width.
  void ZoomBy(double factor);
  // Fits the widest page shown to the view's width, now and whenever it changes.
  void FitWidth();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildBar();
  void SetZoom(double zoom);
  double FitWidthZoom() const;
  // The width in points of the widest page the view lays out.
  double LaidOutWidth() const;
  void UpdateBar();

  QPdfDocument* document_;
  QPdfView* view_;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QSpinBox* page_box_ = nullptr;
  QLabel* page_count_ = nullptr;
  QLabel* zoom_label_ = nullptr;
  bool fit_width_ = true;
};

}  // namespace mz::gui
