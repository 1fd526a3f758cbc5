// How one page of the page-flip view shows its picture: the zoom and the scroll
// position of a picture in a view of fixed size. No pictures and no widgets here: the
// page area asks this model where to draw and turns user actions into its calls.
//
// Placing a picture starts at 100 %; a picture larger than the view in both directions
// is then zoomed to fill the view (to the view's width when the view is wider in shape
// than the picture, else to its height), the other direction staying scrollable; a
// picture larger in one direction only, or smaller, stays at 100 %. The view shows the
// picture's top-left corner. A part of the picture narrower or lower than the view is
// centred in it.
//
// The zoom keeps the shown picture between 1 and kLargestSide pixels on each side: a
// zoom that would leave that range is refused and changes nothing.
#pragma once

namespace mz {

struct PixelSize {
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;

  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

class PageZoom {
 public:
  // The largest side of a zoomed picture, in pixels.
  static constexpr int kLargestSide = 12000;

  // Places a picture of `picture` pixels in a view of `view` pixels as described above;
  // with `scaling` false it stays at 100 %.
  void Place(PixelSize picture, PixelSize view, bool scaling);

  double zoom() const { return zoom_; }
  PixelSize picture() const { return picture_; }
  PixelSize view() const { return view_; }
  // The picture's size at the current zoom, rounded.
  PixelSize shown() const;
  // The scroll position: the picture pixel (at the current zoom) at the view's top-left.
  PixelPoint scroll() const { return scroll_; }
  // Where the shown picture's top-left corner lies in the view: centred in a direction
  // where it is smaller than the view, else moved by the scroll position.
  PixelPoint Origin() const;

  // The zoom tools. Each keeps the scroll position inside the picture.
  void FitHeight();
  void FitWidth();
  void FitWhole();
  void Actual();  // 100 %
  bool ZoomIn();  // × 1.2
  // × 0.8, only while the shown picture is larger than the view in both directions.
  bool ZoomOut();
  // Back and forth between 100 % and fitted (the placement's zoom, or the whole picture
  // when that is 100 % too).
  void ToggleFitted();

  // Scrolls by one view height; false (and nothing moves) at the end or at the top.
  bool PageDown();
  bool PageUp();
  // Scrolls by a number of pixels, kept inside the picture; false when nothing moved.
  bool ScrollBy(int dx, int dy);
  bool at_top() const { return scroll_.y <= 0; }
  bool at_end() const { return scroll_.y >= MaxScroll().y; }

 private:
  bool SetZoom(double zoom);
  PixelPoint MaxScroll() const;
  void KeepScrollInside();
  double PlacedZoom() const;

  PixelSize picture_;
  PixelSize view_;
  bool scaling_ = true;
  double zoom_ = 1.0;
  PixelPoint scroll_;
};

}  // namespace mz
