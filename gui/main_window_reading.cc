// The main window's reading aids: background music and video, entry and page
// bookmarks, the index list, the notes pad and the reading statistics link. The core
// decides (MusicDirector, entry_bookmarks.h, reader_files.h, index_list.h); this file
// builds the widgets and connects them.
#include <QDesktopServices>
#include <QMenuBar>
#include <QTextCursor>
#include <QUrl>
#include <QWebEngineView>

#include "app/entry_bookmarks.h"
#include "app/entry_music.h"
#include "app/messages.h"
#include "app/music_rules.h"
#include "app/reader_files.h"
#include "base/gbk.h"
#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {

namespace fs = std::filesystem;

// Creates the bookmarks and index tabs, the media panel under the catalogue, and music_, which is
// bound to the workbench and the media panel. It also creates the notes window and wires every
// signal. The other reading-aid methods use the reading_ members and music_ set here, so this must
// run before them.
void MainWindow::BuildReadingAids(QTabWidget* tabs, QBoxLayout* catalogue_layout) {
  ReadingAids& aids = reading_;
  aids.tabs = tabs;
  aids.bookmarks = new BookmarksTab(tabs, *workbench_);
  tabs->addTab(aids.bookmarks, QStringLiteral("书签"));
  aids.index = new IndexTab(tabs, workbench_->catalogue());
  tabs->addTab(aids.index, QStringLiteral("索引"));
  aids.media = new MediaPanel(catalogue_layout->parentWidget());
  catalogue_layout->addWidget(aids.media);
  music_ = std::make_unique<MusicDirector>(*workbench_, *aids.media);
  // The notes window's save callback writes through a fresh ReaderFiles, tells any failure and
  // hands the status back.
  aids.notes = new NotesWindow(this, [this](const std::string& text) {
    Status saved = Readers().SaveNotes(text);
    if (!saved.ok()) {
      prompts_.Tell(saved.message());
    }
    return saved;
  });

  // Both tabs are refreshed only when they become current. The index is rebuilt and its field
  // focused, and the bookmark list is reloaded.
  connect(tabs, &QTabWidget::currentChanged, this, [this](int) {
    if (reading_.tabs->currentWidget() == reading_.index) {
      reading_.index->Rebuild();
      reading_.index->field()->setFocus();
    } else if (reading_.tabs->currentWidget() == reading_.bookmarks) {
      reading_.bookmarks->Reload();
    }
  });
  connect(aids.index, &IndexTab::EntryChosen, this,
          [this](size_t index) { OpenChosenEntry(workbench_->catalogue().NodeAtIndex(index)); });
  connect(aids.bookmarks, &BookmarksTab::EntryBookmarkChosen, this,
          [this](NodeHandle node) { OpenChosenEntry(node); });
  connect(aids.bookmarks, &BookmarksTab::PageBookmarkChosen, this,
          [this](size_t number) { OpenPageBookmark(number); });
  connect(aids.bookmarks, &BookmarksTab::AddEntryBookmarkRequested, this,
          [this] { AddEntryBookmarkCommand(); });
  connect(aids.bookmarks, &BookmarksTab::RemoveEntryBookmarkRequested, this,
          [this](NodeHandle node) {
            // The list is reloaded after the removal so the tab drops the removed row.
            RemoveEntryBookmark(*workbench_, node);
            reading_.bookmarks->Reload();
          });
  connect(aids.bookmarks, &BookmarksTab::AddPageBookmarkRequested, this,
          [this] { AddPageBookmarkCommand(); });
  connect(aids.bookmarks, &BookmarksTab::RemovePageBookmarkRequested, this,
          [this](size_t number) { RemovePageBookmark(number); });

  // The director reports every on/off change. The menu action's check follows it, and its caption
  // offers the opposite step: "关" while on, "开" while off.
  music_->set_switch_listener([this](bool on) {
    reading_.music_switch->setChecked(on);
    reading_.music_switch->setText(on ? QStringLiteral("视频、音乐关(&B)")
                                      : QStringLiteral("视频、音乐开(&B)"));
  });
  connect(aids.media, &MediaPanel::PieceEnded, this, [this] {
    // The director may name a next entry when a piece ends; that entry is then selected.
    if (const std::optional<size_t> next = music_->PieceEnded(current_index())) {
      SelectEntry(*next);
    }
  });
  connect(aids.media, &MediaPanel::SwitchOffRequested, this, [this] {
    // Toggle is called only while music is on, so a switch-off request can never turn it on.
    if (music_->on()) {
      music_->Toggle(current_index());
    }
  });
  connect(aids.media, &MediaPanel::VideoChanged, this,
          [this](bool playing) { PlaceVideo(playing); });
  BuildReadingMenu();
}

void MainWindow::BuildReadingMenu() {
  ReadingAids& aids = reading_;
  QMenu* menu = menuBar()->addMenu(QStringLiteral("阅读(&R)"));
  // Adds a captioned action to the reading menu and runs the given function when the action is
  // triggered.
  const auto add = [this, menu](const char* caption, std::function<void()> run) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  aids.music_switch = add("视频、音乐开(&B)", [this] { music_->Toggle(current_index()); });
  aids.music_switch->setCheckable(true);
  // The check follows the director, never the click alone.
  connect(aids.music_switch, &QAction::triggered, this,
          [this] { reading_.music_switch->setChecked(music_->on()); });
  // The run is empty: this action only holds a check state, which ReadingAidsForEntry and
  // PlaceVideo read.
  aids.video_in_window = add("在主窗口中播放视频", [] {});
  aids.video_in_window->setCheckable(true);
  aids.export_music = add("导出背景音乐、视频", [this] { ExportMusicCommand(); });
  menu->addSeparator();
  aids.add_entry_bookmark = add("添加到目录书签(&A)", [this] { AddEntryBookmarkCommand(); });
  aids.add_page_bookmark = add("添加到页内书签", [this] { AddPageBookmarkCommand(); });
  aids.show_bookmarks =
      add("书签", [this] { reading_.tabs->setCurrentWidget(reading_.bookmarks); });
  aids.show_index = add("索引", [this] { reading_.tabs->setCurrentWidget(reading_.index); });
  menu->addSeparator();
  aids.open_notes = add("读书笔记", [this] {
    Result<std::string> text = Readers().LoadNotes();
    // A failed load and an empty text both open the notes window with nullopt.
    reading_.notes->Open(text.ok() && !text->empty() ? std::optional(*text) : std::nullopt);
  });
  aids.statistics = add("统计阅读次数", [this] {
    // The book's notes file name is the identity placed in the statistics address.
    const std::string identity = workbench_->blocks().settings.notes_file_name();
    QDesktopServices::openUrl(
        QUrl(ToQString(ReadingStatisticsAddress(kReadingStatisticsSite, identity))));
  });
}

ReaderFiles MainWindow::Readers() const {
  // Each call builds a new ReaderFiles from the settings folder path and the open book's notes
  // file name.
  return ReaderFiles(setup_.settings.path(), workbench_->blocks().settings.notes_file_name());
}

// Runs when a book changes. Page bookmarks are cleared first and reloaded only for a book with a
// path, so a failed load leaves the list empty. The index is rebuilt only if its tab is showing;
// otherwise it is cleared and rebuilt when the tab is chosen.
void MainWindow::ReadingAidsForBook() {
  music_->Reset();
  EntryMarks& marks = workbench_->marks();
  marks.page_bookmarks().clear();
  if (!workbench_->book_path().empty()) {
    Result<std::vector<PageBookmark>> kept = Readers().LoadPageBookmarks(workbench_->catalogue());
    if (kept.ok()) {
      marks.page_bookmarks() = std::move(*kept);
    }
  }
  reading_.notes->editor()->clear();
  reading_.notes->hide();
  reading_.bookmarks->Reload();
  if (reading_.tabs->currentWidget() == reading_.index) {
    reading_.index->Rebuild();
  } else {
    reading_.index->Clear();
  }
}

void MainWindow::ReadingAidsForEntry(size_t index) {
  // The video is ended only when all three hold: it is showing, it is placed in the window, and
  // music is on.
  if (reading_.media->showing_video() && reading_.video_in_window->isChecked() && music_->on()) {
    music_->Toggle(index);  // another entry ends a video shown in the document's place
  }
  music_->EntryShown(index);
}

// Moves the video widget between the media panel and the right-hand layout. in_window is true when
// its parent is no longer the media panel. While playing, with the option checked, it takes
// pane_'s slot with stretch 1 and pane_ is hidden. When it stops, it returns to slot 0 of the
// media layout and pane_ is shown. Any other combination changes nothing.
void MainWindow::PlaceVideo(bool playing) {
  QVideoWidget* video = reading_.media->video_widget();
  auto* right = qobject_cast<QBoxLayout*>(pane_->parentWidget()->layout());
  const bool in_window = video->parentWidget() != reading_.media;
  if (playing && reading_.video_in_window->isChecked() && !in_window && right != nullptr) {
    right->insertWidget(right->indexOf(pane_), video, 1);
    pane_->hide();
    video->show();
  } else if (!playing && in_window) {
    static_cast<QBoxLayout*>(reading_.media->layout())->insertWidget(0, video, 1);
    video->hide();
    pane_->show();
  }
}

void MainWindow::OpenChosenEntry(NodeHandle node) {
  // Choosing the entry already shown changes nothing and does not reload it.
  if (node == current_) {
    return;
  }
  ChangeEntry(node);
  SelectShownInTree();
}

void MainWindow::AddEntryBookmarkCommand() {
  // The list is reloaded only when AddEntryBookmark reports true.
  if (current_.valid() && AddEntryBookmark(*workbench_, current_)) {
    reading_.bookmarks->Reload();
  }
}

void MainWindow::AddPageBookmarkCommand() {
  // No bookmark is made without a current entry or when the catalogue has no visible entries.
  if (!current_.valid() || workbench_->catalogue().visible_count() == 0) {
    return;
  }
  std::string place;
  // The place depends on the front pane. On a web page it is the selected line, and an empty
  // result stops the command. In rich text it is the cursor position written as decimal text. Any
  // other pane leaves it empty.
  if (pane_->front() == Pane::kWeb) {
    place = PagePlaceLine(ToUtf8(web_view()->selectedText()));
    if (place.empty()) {
      prompts_.Tell(kSelectLineForPageBookmarkMessage);
      return;
    }
  } else if (pane_->front() == Pane::kRichText) {
    place = std::to_string(rich_text_page()->editor()->textCursor().position());
  }
  std::vector<PageBookmark>& bookmarks = workbench_->marks().page_bookmarks();
  // The bookmark is added before the save and removed again if the save fails, so the list in
  // memory matches what was written.
  bookmarks.push_back(PageBookmark{current_, place});
  if (Status saved = Readers().SavePageBookmarks(workbench_->catalogue(), bookmarks); !saved.ok()) {
    bookmarks.pop_back();
    prompts_.Tell(saved.message());
    return;
  }
  reading_.bookmarks->Reload();
  prompts_.Tell(kPageBookmarkAddedMessage);
}

void MainWindow::RemovePageBookmark(size_t number) {
  std::vector<PageBookmark>& bookmarks = workbench_->marks().page_bookmarks();
  // A number past the end is ignored.
  if (number >= bookmarks.size()) {
    return;
  }
  // The position is removed from memory even if the save that follows fails, since its status is
  // discarded.
  bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(number));
  (void)Readers().SavePageBookmarks(workbench_->catalogue(), bookmarks);  // errors ignored
  reading_.bookmarks->Reload();
}

void MainWindow::OpenPageBookmark(size_t number) {
  const std::vector<PageBookmark>& bookmarks = workbench_->marks().page_bookmarks();
  // Nothing happens for a number out of range or an entry the catalogue no longer contains.
  if (number >= bookmarks.size() || !workbench_->catalogue().Contains(bookmarks[number].entry)) {
    return;
  }
  const PageBookmark bookmark = bookmarks[number];
  if (bookmark.entry != current_) {
    OpenChosenEntry(bookmark.entry);
    if (bookmark.entry != current_) {
      return;  // not shown after all (a password, an edit kept)
    }
  }
  if (pane_->front() == Pane::kRichText) {
    QTextEdit* editor = rich_text_page()->editor();
    QTextCursor cursor = editor->textCursor();
    // atoi gives 0 for text that is not a number, so the cursor then goes to the start. The clamp
    // keeps the cursor before the document's final paragraph separator, which characterCount
    // includes. For example, place "500" in a document with a characterCount of 120 puts the
    // cursor at 119.
    const int position = std::atoi(bookmark.place.c_str());
    cursor.setPosition(std::min(position, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
    editor->setFocus();
  } else if (pane_->front() == Pane::kWeb && !bookmark.place.empty()) {
    // On a web page the stored line is highlighted as a keyword instead of moving a cursor.
    pane_->HighlightKeyword(ToQString(bookmark.place));
  }
}

void MainWindow::ExportMusicCommand() {
  const std::optional<size_t> index = current_index();
  const EntryRecord* record = index ? workbench_->catalogue().RecordAtIndex(*index) : nullptr;
  // This message covers three cases: no current index, no record at that index, or a record with
  // no music.
  if (record == nullptr || record->music_length() == 0) {
    prompts_.Tell(kEntryHasNoMusicMessage);
    return;
  }
  std::string extension(MusicKindExtension(record->music_kind()));
  // An unknown kind falls back to ".*". The filter then becomes "All (*.*)|*.*" and the suggested
  // name ends in ".*". For ".mp3" it is "All (*.mp3)|*.mp3".
  if (extension.empty()) {
    extension = ".*";
  }
  const std::string filter = "All (*" + extension + ")|*" + extension;
  const std::string name = gbk::ToUtf8Lossy(workbench_->catalogue().name(current_));
  const std::optional<fs::path> target =
      dialogs_.AskSavePath(FileDialogRequest{"输入文件名", filter, {}, name + extension});
  if (!target) {
    return;
  }
  OutsideLinkBases bases;
  // The book folder is set only when the book has a path, as an absolute parent folder. The
  // working folder is set in every case.
  if (!workbench_->book_path().empty()) {
    bases.book_folder = fs::absolute(workbench_->book_path()).parent_path();
  }
  bases.working_folder = workbench_->working_folder().path();
  if (Status written = ExportEntryMusic(*record, workbench_->data_sources(), bases, *target);
      !written.ok()) {
    prompts_.Tell(written.message());
  }
}

}  // namespace mz::gui
