/*
 * Keeps what Set was given (picture, stretch flag, optional gradient and a link already filtered
 * to http or https) and uses it in paintEvent and mousePressEvent. The link is checked once, in
 * Set, so a click only tests whether address_ is empty; an empty address_ also means the plain
 * arrow cursor and no action on a click.
 */
#include "banner_bar.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

namespace mz::gui {

BannerBar::BannerBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("banner"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BannerBar::Set(const QPixmap& picture, bool stretch,
                    const std::optional<ToolbarGradient>& gradient, const QString& address) {
  picture_ = picture;
  stretch_ = stretch;
  gradient_ = gradient;
  address_ = OpenableAddress(address);
  setCursor(address_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // A null picture collapses the strip to zero height, so a gradient alone has no room to show;
  // otherwise the strip is exactly as tall as the picture.
  setFixedHeight(picture_.isNull() ? 0 : picture_.height());
  updateGeometry();
  update();
}

QUrl BannerBar::OpenableAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https")
             ? url
             : QUrl();
}

QSize BannerBar::sizeHint() const {
  return picture_.isNull() ? QSize(0, 0) : picture_.size();
}

void BannerBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (gradient_) {
    PaintToolbarGradient(painter, rect(), *gradient_);
  }
  if (picture_.isNull()) {
    return;
  }
  if (stretch_) {
    painter.drawPixmap(rect(), picture_);
  } else {
    painter.drawPixmap(0, 0, picture_);
  }
}

void BannerBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || address_.isEmpty()) {
    return;
  }
  if (opener_) {
    opener_(address_);
  } else {
    QDesktopServices::openUrl(address_);
  }
}

}  // namespace mz::gui
