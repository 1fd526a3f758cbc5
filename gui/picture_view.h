// The picture view of the document pane: a zoomable, scrollable picture with the fit
// buttons, the zoom box and, for a TIFF of more than one page, the page buttons. GIF
// pictures play their animation.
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
  enum class Fit { kNone, kWhole, kHeight, kWidth };

  explicit PictureView(QWidget* parent = nullptr);

  // Shows the picture file; false when it cannot be read (the view is then empty).
  bool Load(const QString& file);
  void Clear();

  double zoom() const { return zoom_; }
  int page_count() const { return page_count_; }
  int page() const { return page_; }
  const QImage& image() const { return image_; }

 private:
  void ShowPage(int page);
  void ApplyFit(Fit fit);
  void SetZoom(double zoom);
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
  int page_count_ = 0;
  int page_ = 0;
};

}  // namespace mz::gui
