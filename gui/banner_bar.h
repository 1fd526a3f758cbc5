// The banner ("windowtb"): the chosen picture in a strip above the toolbar or beside
// it. The strip paints the toolbar's gradient behind the picture when the gradient is
// on, stretches the picture to its width when asked, and opens its link address on a
// click, only when that is an http or https address (in the desktop's browser).
#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/window_settings.h"
#include "toolbar_gradient.h"

namespace mz::gui {

class BannerBar : public QWidget {
  Q_OBJECT

 public:
  explicit BannerBar(QWidget* parent);

  // What the strip shows; a null picture shows the gradient alone (or nothing).
  void Set(const QPixmap& picture, bool stretch, const std::optional<ToolbarGradient>& gradient,
           const QString& address);
  // The address a click opens: `address` when it is http or https, else empty.
  static QUrl OpenableAddress(const QString& address);
  const QUrl& address() const { return address_; }

  QSize sizeHint() const override;
  // What opens an address: the desktop's browser unless replaced (tests).
  void set_opener(std::function<void(const QUrl&)> opener) { opener_ = std::move(opener); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
  bool stretch_ = false;
  std::optional<ToolbarGradient> gradient_;
  QUrl address_;
  std::function<void(const QUrl&)> opener_;
};

}  // namespace mz::gui
