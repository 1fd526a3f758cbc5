// The snapshot a save takes into the book settings record: copies of the author's
// software settings and of the main window's state, so that a book opened read-only or
// in browse mode looks as the author's program looked when it was saved.
//
// The software fields are copied byte for byte (the book stores each value in the
// same form as the settings record); the title prefix and the catalogue font name are
// texts cut at a character boundary to the book's shorter fields.
#pragma once

#include <cstddef>
#include <span>

#include "app/settings_record.h"
#include "storage/book_settings_record.h"

namespace mz {

// One copied field: where it lies in the book record and in the settings record.
struct SnapshotField {
  size_t book_offset;
  size_t settings_offset;
  size_t width;
};

// Every field copied from the settings record at save, besides the two texts.
std::span<const SnapshotField> SoftwareSnapshotFields();

// The window's six colours, which the window takes from the settings record: main
// window, menu background, selected menu background, menu text, selected menu text
// and buttons.
std::span<const SnapshotField> WindowColourFields();

// The window's size and place and its panel sizes at the time of saving.
struct WindowLayoutSnapshot {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool maximised = false;  // stored as top = BookSettingsRecord::kMaximisedTop
  int catalogue_panel_width = 0;
  int attachment_panel_height = 0;
  int banner_height = 0;  // at most 255
  int summary_box_height = 0;
};

// Copies every snapshot field and the title prefix from `software` into `book`.
void TakeSoftwareSnapshot(const SettingsRecord& software, BookSettingsRecord& book);

// Copies the six window colours from `software` into `book`.
void TakeWindowColours(const SettingsRecord& software, BookSettingsRecord& book);

// Copies the catalogue font (name, size, colour) from `software` into `book`.
void TakeCatalogueFont(const SettingsRecord& software, BookSettingsRecord& book);

// The look a book open read-only or in browse mode is shown with: `own` with every
// field the save copied into `book` (the software fields, the window colours, the
// catalogue font and the title prefix) taken back from it, so that the reader sees the
// author's settings where the book holds them and keeps their own everywhere else.
SettingsRecord AuthorsLook(const SettingsRecord& own, const BookSettingsRecord& book);

// Copies the window's size, place and panel sizes into `book`.
void TakeWindowLayout(const WindowLayoutSnapshot& window, BookSettingsRecord& book);

}  // namespace mz
