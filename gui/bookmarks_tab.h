// The bookmarks tab: "目录书签", the entries bookmarked in the book, and "页内书签", the
// places inside documents this reader bookmarked. The lists show what the workbench's
// marks hold; the window adds and removes through the core and calls Reload.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "app/workbench.h"

namespace mz::gui {

class BookmarksTab : public QWidget {
  Q_OBJECT

 public:
  BookmarksTab(QWidget* parent, Workbench& workbench);

  // Fills both lists from the marks.
  void Reload();

  QListWidget* entry_list() { return entries_; }
  QListWidget* page_list() { return pages_; }

 signals:
  void EntryBookmarkChosen(NodeHandle node);
  void PageBookmarkChosen(size_t number);  // from 0, in the page bookmark list
  void AddEntryBookmarkRequested();
  void RemoveEntryBookmarkRequested(NodeHandle node);
  void AddPageBookmarkRequested();
  void RemovePageBookmarkRequested(size_t number);

 private:
  Workbench& workbench_;
  QListWidget* entries_;
  QListWidget* pages_;
};

}  // namespace mz::gui
