// The picture view of the document pane: a zoomable, scrollable picture with the fit
// buttons, the zoom box and, for a TIFF of more than one page, the page buttons. GIF
// pictures play their animation.
//
// A picture is first shown with the fit last chosen with the fit buttons; at the start
// that is "the whole picture visible": a picture that fits is shown at 100 %, a larger
// one is made as small as the pane. While a fit holds, the picture follows the pane's
// size; zooming by hand ends that until a fit is chosen again. The zoom box always
// names the zoom shown.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <memory>

namespace mz::gui {

class PictureView : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { kWhole, kHeight, kWidth };

  explicit PictureView(QWidget* parent = nullptr);

  // Shows the picture file; false when it cannot be read (the view is then empty).
  bool Load(const QString& file);
  void Clear();

  double zoom() const { return zoom_; }
  // The size the picture is drawn at.
  QSize shown_size() const;
  int page_count() const { return page_count_; }
  int page() const { return page_; }
  const QImage& image() const { return image_; }
  QComboBox* zoom_box() { return zoom_box_; }

  // What the buttons and the zoom box do.
  void ApplyFit(Fit fit);
  void SetZoom(double zoom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(int page);
  void ZoomTo(double zoom);
  void ApplyTypedZoom(const QString& text);
  double FitZoom(Fit fit) const;
  void Redraw();

  QScrollArea* scroll_;
  QLabel* canvas_;
  QComboBox* zoom_box_;
  QWidget* page_buttons_;
  std::unique_ptr<QMovie> movie_;
  QString file_;
  QImage image_;
  double zoom_ = 1.0;
  Fit fit_ = Fit::kWhole;  // the last fit chosen; applied to every picture shown
  bool following_ = true;  // the zoom follows the pane's size (a fit holds)
  int page_count_ = 0;
  int page_ = 0;
};

}  // namespace mz::gui
