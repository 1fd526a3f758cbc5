// The book as the page-flip view turns it: the page list of the open book, each text
// entry split into as many pages as its text fills at the page size, and the spreads
// those pages make. Pictures are made when a spread is reached and kept for the spreads
// next to it, so a turn finds the next spread ready.
#pragma once

#include <QImage>
#include <QSize>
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

class PageFlipBook {
 public:
  // One page of the book: page `page` of the page list, and for a text entry which of
  // its pages.
  struct Leaf {
    size_t page = 0;
    int text_page = 0;
    bool whole_spread = false;
  };
  // One spread: its left and right leaf (indexes into leaves()), or one leaf across.
  struct Spread {
    std::optional<size_t> left;
    std::optional<size_t> right;
    bool whole = false;  // `left` spans both pages
  };

  // Reads the page list of the open book and lays its text out for pages of
  // `page_size` (one side of a spread).
  PageFlipBook(const Workbench& workbench, QSize page_size, TextMargins margins = {});
  ~PageFlipBook();

  const std::vector<FlipPage>& pages() const { return pages_; }
  const std::vector<Leaf>& leaves() const { return leaves_; }
  const std::vector<Spread>& spreads() const { return spreads_; }
  QSize page_size() const { return page_size_; }

  // The pictures of spread `spread`, each the size of its page (or of both).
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
  QImage EntryPicture(const FlipPage& page, QSize size);
  QTextDocument* TextOf(size_t page);
  void Lay(const std::vector<FlipPage>& pages);

  const Workbench& workbench_;
  QSize page_size_;
  TextMargins margins_;
  std::vector<FlipPage> pages_;
  std::vector<Leaf> leaves_;
  std::vector<Spread> spreads_;
  std::map<size_t, std::unique_ptr<QTextDocument>> texts_;  // by page
  std::map<size_t, QImage> pictures_;                       // by leaf, near the shown spread
  std::vector<std::string> problems_;
};

// Fits `picture` into a page of `size`: a picture taller than the page's shape is fitted
// to the width and shown from its top; any other one is fitted whole, centred.
QImage FitToPage(const QImage& picture, QSize size);

}  // namespace mz::gui
