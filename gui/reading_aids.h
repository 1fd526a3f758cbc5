// The widgets and actions the main window uses for reading aids: the media panel and
// the music switch, the bookmarks and index tabs, the notes pad, the reading
// statistics. The window builds them (main_window_reading.cc); the tests reach them
// through MainWindow::reading_aids().
#pragma once

#include <QAction>
#include <QTabWidget>

#include "bookmarks_tab.h"
#include "index_tab.h"
#include "media_panel.h"
#include "notes_window.h"

namespace mz::gui {

struct ReadingAids {
  QTabWidget* tabs = nullptr;
  MediaPanel* media = nullptr;
  BookmarksTab* bookmarks = nullptr;
  IndexTab* index = nullptr;
  NotesWindow* notes = nullptr;
  QAction* music_switch = nullptr;        // "视频、音乐开(&B)" / "视频、音乐关(&B)"
  QAction* video_in_window = nullptr;     // "在主窗口中播放视频"
  QAction* export_music = nullptr;        // "导出背景音乐、视频"
  QAction* add_entry_bookmark = nullptr;  // "添加到目录书签(&A)"
  QAction* add_page_bookmark = nullptr;   // "添加到页内书签"
  QAction* show_bookmarks = nullptr;      // "书签"
  QAction* show_index = nullptr;          // "索引"
  QAction* open_notes = nullptr;          // "读书笔记"
  QAction* statistics = nullptr;          // "统计阅读次数"
};

// The site that serves the reading statistics of published books.
inline constexpr const char* kReadingStatisticsSite = "https://mzbook.example.org";

}  // namespace mz::gui
