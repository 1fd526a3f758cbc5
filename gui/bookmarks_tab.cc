/*
 * Builds the bookmarks tab's two lists and four buttons and turns clicks into signals, changing no
 * marks itself. Each entry bookmark item keeps its node handle in Qt::UserRole, so a click or
 * removal reports the node. Page bookmarks are reported by their row, which matches their position
 * in the marks because Reload adds one row for each page bookmark. Both lists are rebuilt from
 * scratch on every Reload, so it has to be called again after the marks or the catalogue change.
 */
#include "bookmarks_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/reader_files.h"
#include "base/gbk.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// Puts the add and remove buttons side by side in a row with no margins of its own.
QWidget* ButtonRow(QWidget* parent, QPushButton* add, QPushButton* remove) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(add);
  layout->addWidget(remove);
  return row;
}

}  // namespace

BookmarksTab::BookmarksTab(QWidget* parent, Workbench& workbench)
    : QWidget(parent),
      workbench_(workbench),
      entries_(new QListWidget(this)),
      pages_(new QListWidget(this)) {
  setObjectName(QStringLiteral("bookmarks-tab"));
  entries_->setObjectName(QStringLiteral("entry-bookmarks"));
  pages_->setObjectName(QStringLiteral("page-bookmarks"));
  auto* add_entry = new QPushButton(QStringLiteral("添加到目录书签"), this);
  auto* remove_entry = new QPushButton(QStringLiteral("删除目录书签"), this);
  auto* add_page = new QPushButton(QStringLiteral("添加到页内书签"), this);
  auto* remove_page = new QPushButton(QStringLiteral("删除页内书签"), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new QLabel(QStringLiteral("目录书签"), this));
  layout->addWidget(entries_, 1);
  layout->addWidget(ButtonRow(this, add_entry, remove_entry));
  layout->addWidget(new QLabel(QStringLiteral("页内书签"), this));
  layout->addWidget(pages_, 1);
  layout->addWidget(ButtonRow(this, add_page, remove_page));

  // The node is read back from the item's data rather than from its row, because Reload skips
  // bookmarked nodes the catalogue no longer holds, so entry rows can differ from the marks'
  // order.
  connect(entries_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    emit EntryBookmarkChosen(NodeHandle{item->data(Qt::UserRole).toUInt()});
  });
  connect(pages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit PageBookmarkChosen(pages_->row(item)); });
  connect(add_entry, &QPushButton::clicked, this, &BookmarksTab::AddEntryBookmarkRequested);
  connect(add_page, &QPushButton::clicked, this, &BookmarksTab::AddPageBookmarkRequested);
  // Does nothing when no entry is selected.
  connect(remove_entry, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* item = entries_->currentItem()) {
      emit RemoveEntryBookmarkRequested(NodeHandle{item->data(Qt::UserRole).toUInt()});
    }
  });
  connect(remove_page, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when nothing is selected, so this check keeps a negative row from being
    // cast to a huge size_t.
    if (pages_->currentRow() >= 0) {
      emit RemovePageBookmarkRequested(static_cast<size_t>(pages_->currentRow()));
    }
  });
}

void BookmarksTab::Reload() {
  const Catalogue& catalogue = workbench_.catalogue();
  entries_->clear();
  // Bookmarks whose node is gone from the catalogue are left out of the entry list.
  for (NodeHandle node : workbench_.marks().bookmarks()) {
    if (catalogue.Contains(node)) {
      auto* item = new QListWidgetItem(FromGbk(catalogue.name(node)), entries_);
      item->setData(Qt::UserRole, node.value);
    }
  }
  pages_->clear();
  size_t number = 0;
  // Every page bookmark gets a row, with an empty name when its entry is gone, so row numbers stay
  // equal to positions in the marks; captions count from 1, e.g. the third bookmark is captioned
  // with number 3.
  for (const PageBookmark& bookmark : workbench_.marks().page_bookmarks()) {
    const std::string name =
        catalogue.Contains(bookmark.entry) ? gbk::ToUtf8Lossy(catalogue.name(bookmark.entry)) : "";
    pages_->addItem(ToQString(PageBookmarkCaption(++number, name)));
  }
}

}  // namespace mz::gui
