/*
 * Turns the open book's page list into leaves and spreads for the page-flip view, and renders
 * their pictures on demand. The constructor scales stretched backgrounds, reads the page list and
 * runs Lay. Lay lays out each text entry once (TextOf caches one QTextDocument per page) to count
 * its leaves, then pairs the leaves into spreads. Pictures renders a spread through LeafPicture,
 * which caches leaf images near the shown spread. Load failures go into problems_ and show as
 * blank white pages.
 */
#include "page_flip_book.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "app/page_pictures.h"
#include "documents/rich_text_store.h"
#include "qt_text.h"
#include "rich_text_bridge.h"

namespace mz::gui {
namespace {

// Pictures are kept for this many leaves either side of the shown spread.
constexpr size_t kKeptLeaves = 6;

QImage BlankPage(QSize size) {
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  return page;
}

}  // namespace

PageFlipBook::PageFlipBook(const Workbench& workbench, QSize page_size, TextLook look)
    : workbench_(workbench), page_size_(page_size), look_(std::move(look)) {
  // Stretched backgrounds are scaled once, here.
  if (look_.stretch_backgrounds && !page_size_.isEmpty()) {
    const auto stretch = [](QImage& picture, QSize size) {
      if (!picture.isNull()) {
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
    };
    stretch(look_.left_background, page_size_);
    stretch(look_.right_background, page_size_);
    // The whole background is scaled to two page widths, so each page later paints its own half.
    stretch(look_.whole_background, QSize(page_size_.width() * 2, page_size_.height()));
  }
  pages_ = BuildFlipPages(workbench_);
  Lay(pages_);
}

PageFlipBook::~PageFlipBook() = default;

QTextDocument* PageFlipBook::TextOf(size_t page) {
  auto found = texts_.find(page);
  if (found != texts_.end()) {
    return found->second.get();
  }
  auto document = std::make_unique<QTextDocument>();
  const Catalogue& catalogue = workbench_.catalogue();
  const EntryRecord& record = catalogue.record(catalogue.NodeAtIndex(pages_[page].index));
  Result<rich::RichText> text = LoadRichText(record, workbench_.data_sources());
  if (text.ok()) {
    FillDocument(*text, document.get());
  } else {
    problems_.push_back(text.status().message());
  }
  document->setDocumentMargin(0);
  // The text area is the page minus its margins, with the bottom margin taken as at least 20 and
  // each side at least 40 pixels. For example, a 400×600 page with the default margins gives
  // 360×560.
  const int width = std::max(40, page_size_.width() - look_.margins.left - look_.margins.right);
  const int height =
      std::max(40, page_size_.height() - look_.margins.top - std::max(20, look_.margins.bottom));
  document->setPageSize(QSizeF(width, height));
  return texts_.emplace(page, std::move(document)).first->second.get();
}

void PageFlipBook::Lay(const std::vector<FlipPage>& pages) {
  for (size_t page = 0; page < pages.size(); ++page) {
    const FlipPage& flip = pages[page];
    if (flip.kind == FlipPageKind::kText) {
      const Catalogue& catalogue = workbench_.catalogue();
      const bool paging = !look_.page_box_shown &&
                          !catalogue.record(catalogue.NodeAtIndex(flip.index)).no_text_paging();
      // Without paging the text is one tall page.
      const int count = paging ? std::max(1, TextOf(page)->pageCount()) : 1;
      for (int i = 0; i < count; ++i) {
        leaves_.push_back({page, i, false, !paging});
      }
    } else {
      leaves_.push_back({page, 0, flip.side == FlipSide::kSpread});
    }
  }
  // Sides run left, right, left... from the first leaf; a whole-spread leaf on a left
  // position takes both pages and the next leaf starts on the left again; on a right
  // position it is an ordinary right page.
  Spread current;
  for (size_t leaf = 0; leaf < leaves_.size(); ++leaf) {
    // For example, with leaves S (marked spread), A and B, S fills a whole spread and A, B make
    // the next one. With A, S, B, the pairing is A left and S right with its mark cleared, and B
    // stands alone in a final spread.
    if (!current.left) {
      if (leaves_[leaf].whole_spread) {
        spreads_.push_back({leaf, std::nullopt, true});
        continue;
      }
      current.left = leaf;
      continue;
    }
    // Clearing the mark on a right position makes the leaf an ordinary page for the code that
    // later reads leaves().
    leaves_[leaf].whole_spread = false;
    current.right = leaf;
    spreads_.push_back(current);
    current = {};
  }
  if (current.left) {
    spreads_.push_back(current);
  }
  // on_right_ records which leaves sit on a right page, so text pictures take the right-side
  // background and shift.
  on_right_.assign(leaves_.size(), false);
  for (const Spread& spread : spreads_) {
    if (spread.right) {
      on_right_[*spread.right] = true;
    }
  }
}

QImage PageFlipBook::EntryPicture(const FlipPage& page) {
  const Catalogue& catalogue = workbench_.catalogue();
  const EntryRecord& record = catalogue.record(catalogue.NodeAtIndex(page.index));
  Result<std::string> bytes =
      page.kind == FlipPageKind::kPagePicture
          ? ReadPagePicture(record, workbench_.data_sources())
          : ReadEntryPiece(record, EntryPiece::kContent, workbench_.data_sources());
  QImage picture;
  if (bytes.ok()) {
    // Qt's readers refuse pictures beyond their allocation limit.
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                         static_cast<int>(bytes->size()));
  }
  // A picture that is unreadable or refused is recorded and replaced by a blank page of the page
  // size.
  if (picture.isNull()) {
    problems_.push_back("图片加载出错2");
    return BlankPage(page_size_);
  }
  return picture;
}

void PageFlipBook::PaintBackground(QPainter& painter, QSize size, bool right_side) const {
  const QImage& own = right_side ? look_.right_background : look_.left_background;
  if (!own.isNull()) {
    painter.fillRect(QRect(QPoint(0, 0), size), QBrush(own));
    return;
  }
  if (!look_.whole_background.isNull()) {
    // This page's half of the spread's picture: the right page starts a page further.
    painter.setBrushOrigin(right_side ? -page_size_.width() : 0, 0);
    painter.fillRect(QRect(QPoint(0, 0), size), QBrush(look_.whole_background));
    painter.setBrushOrigin(0, 0);
  }
}

QImage PageFlipBook::TextPicture(const Leaf& leaf, bool right_side) {
  QTextDocument* text = TextOf(leaf.page);
  const qreal band = text->pageSize().height();
  const bool paging = !leaf.whole_text;
  // One page-height band of a paged text; the whole text on a tall page otherwise.
  const int bands = paging ? 1 : std::max(1, text->pageCount());
  // The picture is at least one page high and at most PageZoom::kLargestSide. For example, 3 bands
  // of 560 with margins 20 and 0 give 20 + 1680 + 20 = 1720 pixels.
  const int height = std::clamp(bands == 1 ? page_size_.height()
                                           : look_.margins.top + static_cast<int>(bands * band) +
                                                 std::max(20, look_.margins.bottom),
                                page_size_.height(), PageZoom::kLargestSide);
  QImage picture = BlankPage(QSize(page_size_.width(), height));
  QPainter painter(&picture);
  PaintBackground(painter, picture.size(), right_side);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const int shift = right_side ? look_.right_page_shift : look_.left_page_shift;
  // For a paged leaf the painter moves up by text_page bands, so that band lands just under the
  // top margin. drawContents clips to that band's rectangle.
  const qreal top = paging ? leaf.text_page * band : 0;
  painter.translate(look_.margins.left + shift, look_.margins.top - top);
  text->drawContents(&painter,
                     QRectF(0, top, text->pageSize().width(), bands == 1 ? band : bands * band));
  return picture;
}

QImage PageFlipBook::LeafPicture(size_t leaf) {
  auto found = pictures_.find(leaf);
  if (found != pictures_.end()) {
    return found->second;
  }
  const Leaf& at = leaves_[leaf];
  const FlipPage& page = pages_[at.page];
  QImage picture =
      page.kind == FlipPageKind::kText ? TextPicture(at, on_right_[leaf]) : EntryPicture(page);
  pictures_.emplace(leaf, picture);
  return picture;
}

QString PageFlipBook::CaptionOf(size_t leaf) const {
  const Catalogue& catalogue = workbench_.catalogue();
  const NodeHandle node = catalogue.NodeAtIndex(pages_[leaves_[leaf].page].index);
  return catalogue.record(node).name_on_flip_picture() ? FromGbk(catalogue.name(node)) : QString();
}

SpreadPictures PageFlipBook::Pictures(size_t spread) {
  SpreadPictures pictures;
  if (spread >= spreads_.size()) {
    return pictures;
  }
  // Forget pictures far from here; the neighbours stay for the next turn.
  const size_t near = spreads_[spread].left.value_or(0);
  std::erase_if(pictures_, [near](const auto& kept) {
    return kept.first + kKeptLeaves < near || kept.first > near + kKeptLeaves;
  });
  const Spread& at = spreads_[spread];
  if (at.whole) {
    pictures.whole = LeafPicture(*at.left);
    pictures.whole_caption = CaptionOf(*at.left);
    return pictures;
  }
  if (at.left) {
    pictures.left = LeafPicture(*at.left);
    pictures.left_caption = CaptionOf(*at.left);
  }
  if (at.right) {
    pictures.right = LeafPicture(*at.right);
    pictures.right_caption = CaptionOf(*at.right);
  }
  return pictures;
}

size_t PageFlipBook::SpreadOfLeaf(size_t leaf) const {
  for (size_t i = 0; i < spreads_.size(); ++i) {
    if (spreads_[i].left == leaf || spreads_[i].right == leaf) {
      return i;
    }
  }
  // A leaf found in no spread gives the last spread, or 0 when there are no spreads.
  return spreads_.empty() ? 0 : spreads_.size() - 1;
}

std::pair<size_t, size_t> PageFlipBook::PageNumbers(size_t spread) const {
  if (spread >= spreads_.size()) {
    return {0, 0};
  }
  const Spread& at = spreads_[spread];
  // Numbers are leaf indexes plus one. A spread without a right leaf, such as a whole spread on
  // leaf 4, reports {5, 5}.
  const size_t first = at.left.value_or(0) + 1;
  return {first, at.right ? *at.right + 1 : first};
}

}  // namespace mz::gui
