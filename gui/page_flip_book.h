// The book as the page-flip view turns it: the page list of the open book, each text
// entry split into as many pages as its text fills at the page size, and the spreads
// those pages make. Pictures are made when a spread is reached and kept for the spreads
// next to it, so a turn finds the next spread ready.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/page_flip_pages.h"
#include "app/workbench.h"
#include "page_flip_spread.h"

class QTextDocument;

namespace mz::gui {

// Where text goes on a page, in pixels.
struct TextMargins {
  int top = 20;
  int bottom = 0;
  int left = 20;
  int right = 20;
};

// How text pages look: margins, the extra shift of text on left and right pages, and
// the pictures beneath the text. A page's own background (left or right) is used when
// there is one, else its half of the whole-spread background. Backgrounds are
// stretched to the page (the whole one to the spread) when `stretch_backgrounds` is
// on, else tiled at their own size.
struct TextLook {
  TextMargins margins;
  int left_page_shift = 0;
  int right_page_shift = 0;
  QImage left_background;
  QImage right_background;
  QImage whole_background;
  bool stretch_backgrounds = true;
  // A text entry is cut into pages only when the page box is hidden (and the entry
  // allows it); otherwise it is one tall page to scroll through.
  bool page_box_shown = false;
};

class PageFlipBook {
 public:
  // One page of the book: page `page` of the page list, and for a text entry which of
  // its pages.
  struct Leaf {
    size_t page = 0;
    int text_page = 0;
    bool whole_spread = false;
    bool whole_text = false;  // the entry's whole text on one tall page
  };
  // One spread: its left and right leaf (indexes into leaves()), or one leaf across.
  struct Spread {
    std::optional<size_t> left;
    std::optional<size_t> right;
    bool whole = false;  // `left` spans both pages
  };

  // Reads the page list of the open book and lays its text out for pages of
  // `page_size` (one side of a spread).
  PageFlipBook(const Workbench& workbench, QSize page_size, TextLook look = {});
  ~PageFlipBook();

  const std::vector<FlipPage>& pages() const { return pages_; }
  const std::vector<Leaf>& leaves() const { return leaves_; }
  const std::vector<Spread>& spreads() const { return spreads_; }
  QSize page_size() const { return page_size_; }

  // The pictures of spread `spread`: a picture entry's picture as it is stored, a text
  // page rendered at the page's size (taller when the text is not cut into pages), with
  // the entry's caption when it asks for one.
  SpreadPictures Pictures(size_t spread);
  // The spread that holds leaf `leaf`.
  size_t SpreadOfLeaf(size_t leaf) const;
  // 1-based page numbers of the spread's first and last leaf, as the page box shows
  // them ("3-4").
  std::pair<size_t, size_t> PageNumbers(size_t spread) const;

  // Why a picture could not be shown, when one could not: empty pages stay empty.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  QImage LeafPicture(size_t leaf);
  QImage EntryPicture(const FlipPage& page);
  QImage TextPicture(const Leaf& leaf, bool right_side);
  void PaintBackground(QPainter& painter, QSize size, bool right_side) const;
  QTextDocument* TextOf(size_t page);
  void Lay(const std::vector<FlipPage>& pages);
  QString CaptionOf(size_t leaf) const;

  const Workbench& workbench_;
  QSize page_size_;
  TextLook look_;
  std::vector<FlipPage> pages_;
  std::vector<Leaf> leaves_;
  std::vector<Spread> spreads_;
  std::vector<bool> on_right_;                              // by leaf
  std::map<size_t, std::unique_ptr<QTextDocument>> texts_;  // by page
  std::map<size_t, QImage> pictures_;                       // by leaf, near the shown spread
  std::vector<std::string> problems_;
};

}  // namespace mz::gui
