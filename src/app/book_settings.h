// The book settings as one value: the settings record, the header fields the book
// settings own, the opening mode a save-as writes and the comment page address of the
// book configuration file. The book settings dialog, the settings file import and
// `mzs settings` read a copy, change it and store it back through the workbench.
#pragma once

#include <string>

#include "app/workbench.h"
#include "base/status.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"

namespace mz {

inline constexpr std::string_view kBookSettingsReadOnlyMessage = "只读或浏览模式下不能修改文书设置";
// Shown after the book settings were stored: they reach the book file with its next
// save (or the next executable).
inline constexpr std::string_view kBookSettingsTakeEffectMessage =
    "保存文件或生成可执行文件后，设置生效!";

struct BookSettings {
  BookSettingsRecord record;
  // Of the header, the book settings own the free-reading count, "remember password
  // not allowed", the floating window in browse mode and the password blocks.
  BookHeader header;
  OpeningMode opening_mode = OpeningMode::kNormal;
  std::string comment_address;  // UTF-8
};

// The open book's settings now.
BookSettings ReadBookSettings(Workbench& workbench);

// Stores `settings` into the open book and marks it changed: every record field but
// those the book writer fills in (section lengths and positions, the screen forms, the
// notes file name), the header fields the book settings own, the opening mode for the
// next save-as and the comment address. The hidden-menu flags are rewritten with a new
// key. Refused (kBookSettingsReadOnlyMessage, nothing changed) in read-only and browse
// mode; a configuration file that cannot be written is an IoError, nothing changed.
Status StoreBookSettings(Workbench& workbench, const BookSettings& settings);

// Copies into `target` the record bytes the book settings own (all but the fields
// the writer fills in), leaving the others as they are.
void CopyOwnedSettingsBytes(const BookSettingsRecord& source, BookSettingsRecord& target);
// The same for the header fields the book settings own.
void CopyOwnedHeaderFields(const BookHeader& source, BookHeader& target);

}  // namespace mz
