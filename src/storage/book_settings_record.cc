/*
 * Accessors of a fixed 656-byte settings array. Strings go through ReadShortString and
 * WriteShortString at a field's offset and width. The title text packs a window title and a foot
 * notice around a separator. Each hidden-menu flag is stored as a byte derived from the record's
 * key, and ResetForNewBook clears and seeds fields for a new book.
 */
#include "storage/book_settings_record.h"

#include <algorithm>

#include "base/short_string.h"

namespace mz {

BookSettingsRecord BookSettingsRecord::FromBytes(std::span<const uint8_t> bytes) {
  BookSettingsRecord record;
  // Input longer than the record is cut to 656 bytes; a shorter one leaves the tail zero from the
  // default constructor.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kBookSettingsRecordSize),
              record.bytes_.begin());
  return record;
}

std::string BookSettingsRecord::title_text() const {
  return ReadShortString(bytes_, kTitleText, kTitleTextWidth);
}

void BookSettingsRecord::set_title_text(std::string_view text) {
  WriteShortString(bytes_, kTitleText, kTitleTextWidth, text);
}

std::string BookSettingsRecord::window_title() const {
  const std::string text = title_text();
  // Only the first separator splits, so "A!end!B!end!C" gives title "A" and notice "B!end!C".
  const size_t separator = text.find(kNoticeSeparator);
  return separator == std::string::npos ? text : text.substr(0, separator);
}

std::string BookSettingsRecord::foot_notice() const {
  const std::string text = title_text();
  const size_t separator = text.find(kNoticeSeparator);
  return separator == std::string::npos ? std::string()
                                        : text.substr(separator + kNoticeSeparator.size());
}

void BookSettingsRecord::set_title_and_notice(std::string_view title, std::string_view notice) {
  std::string text(title);
  // With an empty notice no separator is stored, so foot_notice() then returns empty.
  if (!notice.empty()) {
    text += kNoticeSeparator;
    text += notice;
  }
  // The short-string writer cuts the end at a character boundary: the notice goes first.
  set_title_text(text);
}

std::string BookSettingsRecord::title_prefix() const {
  return ReadShortString(bytes_, kTitlePrefix, kTitlePrefixWidth);
}

void BookSettingsRecord::set_title_prefix(std::string_view text) {
  WriteShortString(bytes_, kTitlePrefix, kTitlePrefixWidth, text);
}

std::string BookSettingsRecord::catalogue_font_name() const {
  return ReadShortString(bytes_, kCatalogueFontName, kCatalogueFontNameWidth);
}

void BookSettingsRecord::set_catalogue_font_name(std::string_view text) {
  WriteShortString(bytes_, kCatalogueFontName, kCatalogueFontNameWidth, text);
}

uint8_t BookSettingsRecord::scroll_speed() const {
  const uint8_t stored = bytes_[kScrollSpeed];
  if (stored == 0) {
    return kDefaultScrollSpeed;
  }
  // A stored 250 reads as 200; a stored 0 reads as 25.
  return std::min(stored, kMaxScrollSpeed);
}

void BookSettingsRecord::set_scroll_speed(int value) {
  // Clamping happens in int before the cast, so 500 stores 200 rather than a wrapped byte; 0 or
  // any negative value stores 25.
  if (value <= 0) {
    value = kDefaultScrollSpeed;
  }
  bytes_[kScrollSpeed] = static_cast<uint8_t>(std::min(value, int{kMaxScrollSpeed}));
}

uint8_t BookSettingsRecord::HiddenMenuByte(uint8_t key, HiddenMenu menu, bool hidden) {
  // Any mixing of key and offset will do as long as "hidden" and "shown" differ for
  // every key; with key 0 no flag's "hidden" byte is 0, so an all-zero record hides
  // nothing.
  const uint32_t offset = static_cast<uint32_t>(menu);
  // With key 0 and kFile (offset 151), 151 * 41 + 97 = 6288, which truncates to 144 for "hidden";
  // "shown" is 144 ^ 0x5A = 202.
  const auto hidden_byte = static_cast<uint8_t>(key * 3u + offset * 41u + 97u);
  return hidden ? hidden_byte : static_cast<uint8_t>(hidden_byte ^ 0x5Au);
}

bool BookSettingsRecord::menu_hidden(HiddenMenu menu) const {
  // Any byte other than the "hidden" value, zero included, reads as shown.
  return bytes_[static_cast<size_t>(menu)] == HiddenMenuByte(hidden_menu_key(), menu, true);
}

void BookSettingsRecord::set_menu_hidden(HiddenMenu menu, bool hidden) {
  bytes_[static_cast<size_t>(menu)] = HiddenMenuByte(hidden_menu_key(), menu, hidden);
}

void BookSettingsRecord::RekeyHiddenMenus(uint8_t key) {
  std::array<bool, std::size(kAllHiddenMenus)> hidden{};
  // All flags are decoded under the old key before the key byte changes; decoding afterwards would
  // compare against the new key's values.
  for (size_t i = 0; i < hidden.size(); ++i) {
    hidden[i] = menu_hidden(kAllHiddenMenus[i]);
  }
  bytes_[kHiddenMenuKey] = key;
  for (size_t i = 0; i < hidden.size(); ++i) {
    set_menu_hidden(kAllHiddenMenus[i], hidden[i]);
  }
}

void BookSettingsRecord::ResetForNewBook(uint8_t flag_key, std::string_view notes_file_name) {
  // (offset, width) of the fields a new book starts without.
  static constexpr std::pair<size_t, size_t> kCleared[] = {
      {0, 129}, {180, 16}, {220, 4}, {232, 4}, {292, 4}, {296, 4}, {300, 4},  {305, 19}, {328, 4},
      {336, 4}, {340, 4},  {348, 4}, {352, 7}, {364, 1}, {368, 4}, {372, 1},  {373, 1},  {375, 1},
      {380, 4}, {384, 4},  {388, 4}, {408, 1}, {428, 1}, {431, 1}, {432, 4},  {440, 1},  {468, 4},
      {480, 1}, {481, 1},  {492, 5}, {511, 1}, {523, 1}, {524, 4}, {542, 2},  {549, 1},  {551, 3},
      {560, 4}, {578, 1},  {580, 4}, {601, 1}, {602, 1}, {604, 1}, {610, 45},
  };
  // The ranges cover the title (0 to 128) and the upgrade password (305 to 323). They also cover
  // the scroll speed byte at 358, which then reads as 25.
  for (const auto& [offset, width] : kCleared) {
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), width, uint8_t{0});
  }
  set_music_at_start(true);
  set_upgrade_level(1);
  set_new_book_value(1);
  set_new_book_code(11);
  // The key must be stored before the loop, because set_menu_hidden encodes with
  // hidden_menu_key().
  bytes_[kHiddenMenuKey] = flag_key;
  for (HiddenMenu menu : kAllHiddenMenus) {
    set_menu_hidden(menu, false);
  }
  // The notes-name field at 268 is not in the cleared ranges; this write replaces it.
  set_notes_file_name(notes_file_name);
}

std::string BookSettingsRecord::notes_file_name() const {
  return ReadShortString(bytes_, kNotesFileName, kNotesFileNameWidth);
}

void BookSettingsRecord::set_notes_file_name(std::string_view text) {
  WriteShortString(bytes_, kNotesFileName, kNotesFileNameWidth, text);
}

}  // namespace mz
