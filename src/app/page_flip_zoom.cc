/*
 * Implements PageZoom's zoom and scroll arithmetic for one picture in a view of fixed size. Place
 * resets the state and applies the placement zoom. Every zoom change goes through SetZoom, which
 * refuses shown sizes outside 1 to kLargestSide, and every zoom or scroll change ends in
 * KeepScrollInside, so scroll_ stays between 0 and MaxScroll. Origin and shown derive drawing
 * positions from zoom_ and scroll_ alone.
 */
#include "app/page_flip_zoom.h"

#include <algorithm>
#include <cmath>

namespace mz {
namespace {

int Scaled(int length, double zoom) {
  // Rounds to the nearest pixel, so a 999-pixel side at zoom 0.5 shows as 500.
  return static_cast<int>(std::lround(length * zoom));
}

}  // namespace

void PageZoom::Place(PixelSize picture, PixelSize view, bool scaling) {
  picture_ = picture;
  view_ = view;
  scaling_ = scaling;
  zoom_ = 1.0;
  scroll_ = {};
  // If the placement zoom is refused, zoom_ stays at 1.0.
  SetZoom(PlacedZoom());
  scroll_ = {};
}

double PageZoom::PlacedZoom() const {
  // Scaling applies only when the picture exceeds the view in both directions; an empty picture or
  // view also gives 100 %.
  if (!scaling_ || picture_.empty() || view_.empty() || picture_.width <= view_.width ||
      picture_.height <= view_.height) {
    return 1.0;
  }
  // Fill the view: by width when the view is wider in shape than the picture.
  const double view_shape = double(view_.width) / view_.height;
  const double picture_shape = double(picture_.width) / picture_.height;
  // Example: a 2000×3000 picture in an 800×600 view has view shape 1.33 above 0.67, so zoom 0.4
  // shows 800×1200, scrollable vertically.
  return view_shape > picture_shape ? double(view_.width) / picture_.width
                                    : double(view_.height) / picture_.height;
}

PixelSize PageZoom::shown() const {
  return {Scaled(picture_.width, zoom_), Scaled(picture_.height, zoom_)};
}

PixelPoint PageZoom::MaxScroll() const {
  const PixelSize size = shown();
  // Zero in a direction where the shown picture fits the view, so scrolling there is pinned at 0.
  return {std::max(0, size.width - view_.width), std::max(0, size.height - view_.height)};
}

PixelPoint PageZoom::Origin() const {
  const PixelSize size = shown();
  // Example: a shown width of 600 in a view of 800 puts the picture at x = 100; a wider picture
  // moves left by the scroll.
  return {size.width < view_.width ? (view_.width - size.width) / 2 : -scroll_.x,
          size.height < view_.height ? (view_.height - size.height) / 2 : -scroll_.y};
}

void PageZoom::KeepScrollInside() {
  const PixelPoint most = MaxScroll();
  scroll_.x = std::clamp(scroll_.x, 0, most.x);
  scroll_.y = std::clamp(scroll_.y, 0, most.y);
}

bool PageZoom::SetZoom(double zoom) {
  // !(zoom > 0) also rejects NaN.
  if (picture_.empty() || !(zoom > 0)) {
    return false;
  }
  const int width = Scaled(picture_.width, zoom);
  const int height = Scaled(picture_.height, zoom);
  // Example: a 10000-pixel side accepts zoom 1.2 (12000) but refuses 1.44 (14400), leaving zoom
  // and scroll as they were.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    return false;
  }
  zoom_ = zoom;
  // A smaller zoom shrinks MaxScroll, so the scroll is clamped again.
  KeepScrollInside();
  return true;
}

void PageZoom::FitHeight() {
  if (!view_.empty() && !picture_.empty()) {
    SetZoom(double(view_.height) / picture_.height);
  }
}

void PageZoom::FitWidth() {
  if (!view_.empty() && !picture_.empty()) {
    SetZoom(double(view_.width) / picture_.width);
  }
}

void PageZoom::FitWhole() {
  if (!view_.empty() && !picture_.empty()) {
    SetZoom(std::min(double(view_.width) / picture_.width, double(view_.height) / picture_.height));
  }
}

void PageZoom::Actual() {
  SetZoom(1.0);
}

bool PageZoom::ZoomIn() {
  return SetZoom(zoom_ * 1.2);
}

bool PageZoom::ZoomOut() {
  const PixelSize size = shown();
  // Zooming out stops once either side already fits the view.
  if (size.width <= view_.width || size.height <= view_.height) {
    return false;
  }
  return SetZoom(zoom_ * 0.8);
}

void PageZoom::ToggleFitted() {
  // The exact comparison works because Actual sets exactly 1.0.
  if (zoom_ != 1.0) {
    Actual();
    return;
  }
  const double placed = PlacedZoom();
  if (placed != 1.0) {
    SetZoom(placed);
  } else {
    FitWhole();
  }
}

bool PageZoom::PageDown() {
  return ScrollBy(0, view_.height);
}

bool PageZoom::PageUp() {
  return ScrollBy(0, -view_.height);
}

bool PageZoom::ScrollBy(int dx, int dy) {
  const PixelPoint before = scroll_;
  scroll_.x += dx;
  scroll_.y += dy;
  KeepScrollInside();
  // Clamping can undo the whole move, which is how PageDown and PageUp report reaching the end or
  // the top.
  return scroll_ != before;
}

}  // namespace mz
