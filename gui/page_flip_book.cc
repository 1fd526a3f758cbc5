#include "page_flip_book.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "app/page_pictures.h"
#include "documents/rich_text_store.h"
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

QImage FitToPage(const QImage& picture, QSize size) {
  QImage page = BlankPage(size);
  if (picture.isNull() || size.isEmpty()) {
    return page;
  }
  QPainter painter(&page);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const qreal page_shape = qreal(size.height()) / size.width();
  const qreal picture_shape = qreal(picture.height()) / picture.width();
  if (picture_shape > page_shape && picture.width() >= size.width()) {
    // A long page: its width fills the page, its top shows.
    const QImage scaled = picture.scaledToWidth(size.width(), Qt::SmoothTransformation);
    painter.drawImage(0, 0, scaled);
    return page;
  }
  const QImage scaled = (picture.width() > size.width() || picture.height() > size.height())
                            ? picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : picture;
  painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2,
                    scaled);
  return page;
}

PageFlipBook::PageFlipBook(const Workbench& workbench, QSize page_size, TextMargins margins)
    : workbench_(workbench), page_size_(page_size), margins_(margins) {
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
  const int width = std::max(40, page_size_.width() - margins_.left - margins_.right);
  const int height =
      std::max(40, page_size_.height() - margins_.top - std::max(20, margins_.bottom));
  document->setPageSize(QSizeF(width, height));
  return texts_.emplace(page, std::move(document)).first->second.get();
}

void PageFlipBook::Lay(const std::vector<FlipPage>& pages) {
  for (size_t page = 0; page < pages.size(); ++page) {
    const FlipPage& flip = pages[page];
    if (flip.kind == FlipPageKind::kText) {
      const Catalogue& catalogue = workbench_.catalogue();
      const bool paging = !catalogue.record(catalogue.NodeAtIndex(flip.index)).no_text_paging();
      // Without paging the text is one page; its first page-height shows.
      const int count = paging ? std::max(1, TextOf(page)->pageCount()) : 1;
      for (int i = 0; i < count; ++i) {
        leaves_.push_back({page, i, false});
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
    if (!current.left) {
      if (leaves_[leaf].whole_spread) {
        spreads_.push_back({leaf, std::nullopt, true});
        continue;
      }
      current.left = leaf;
      continue;
    }
    leaves_[leaf].whole_spread = false;
    current.right = leaf;
    spreads_.push_back(current);
    current = {};
  }
  if (current.left) {
    spreads_.push_back(current);
  }
}

QImage PageFlipBook::EntryPicture(const FlipPage& page, QSize size) {
  const Catalogue& catalogue = workbench_.catalogue();
  const EntryRecord& record = catalogue.record(catalogue.NodeAtIndex(page.index));
  Result<std::string> bytes =
      page.kind == FlipPageKind::kPagePicture
          ? ReadPagePicture(record, workbench_.data_sources())
          : ReadEntryPiece(record, EntryPiece::kContent, workbench_.data_sources());
  QImage picture;
  if (bytes.ok()) {
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                         static_cast<int>(bytes->size()));
  }
  if (picture.isNull()) {
    problems_.push_back("图片加载出错2");
  }
  return FitToPage(picture, size);
}

QImage PageFlipBook::LeafPicture(size_t leaf) {
  auto found = pictures_.find(leaf);
  if (found != pictures_.end()) {
    return found->second;
  }
  const Leaf& at = leaves_[leaf];
  const FlipPage& page = pages_[at.page];
  const QSize size =
      at.whole_spread ? QSize(page_size_.width() * 2, page_size_.height()) : page_size_;
  QImage picture;
  if (page.kind == FlipPageKind::kText) {
    picture = BlankPage(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QTextDocument* text = TextOf(at.page);
    const qreal band = text->pageSize().height();
    painter.translate(margins_.left, margins_.top - at.text_page * band);
    text->drawContents(&painter, QRectF(0, at.text_page * band, text->pageSize().width(), band));
  } else {
    picture = EntryPicture(page, size);
  }
  pictures_.emplace(leaf, picture);
  return picture;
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
    return pictures;
  }
  if (at.left) {
    pictures.left = LeafPicture(*at.left);
  }
  if (at.right) {
    pictures.right = LeafPicture(*at.right);
  }
  return pictures;
}

size_t PageFlipBook::SpreadOfLeaf(size_t leaf) const {
  for (size_t i = 0; i < spreads_.size(); ++i) {
    if (spreads_[i].left == leaf || spreads_[i].right == leaf) {
      return i;
    }
  }
  return spreads_.empty() ? 0 : spreads_.size() - 1;
}

std::pair<size_t, size_t> PageFlipBook::PageNumbers(size_t spread) const {
  if (spread >= spreads_.size()) {
    return {0, 0};
  }
  const Spread& at = spreads_[spread];
  const size_t first = at.left.value_or(0) + 1;
  return {first, at.right ? *at.right + 1 : first};
}

}  // namespace mz::gui
