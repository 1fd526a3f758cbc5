#include "storage/book_settings_record.h"

#include <algorithm>

#include "base/short_string.h"

namespace mz {

BookSettingsRecord BookSettingsRecord::FromBytes(std::span<const uint8_t> bytes) {
  BookSettingsRecord record;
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

namespace {
constexpr std::string_view kTitleSeparator = "!end!";
}  // namespace

std::string BookSettingsRecord::window_title() const {
  std::string text = title_text();
  if (const size_t end = text.find(kTitleSeparator); end != std::string::npos) {
    text.resize(end);
  }
  return text;
}

std::string BookSettingsRecord::foot_notice() const {
  const std::string text = title_text();
  const size_t end = text.find(kTitleSeparator);
  return end == std::string::npos ? std::string() : text.substr(end + kTitleSeparator.size());
}

std::string BookSettingsRecord::notes_file_name() const {
  return ReadShortString(bytes_, kNotesFileName, kNotesFileNameWidth);
}

void BookSettingsRecord::set_notes_file_name(std::string_view text) {
  WriteShortString(bytes_, kNotesFileName, kNotesFileNameWidth, text);
}

}  // namespace mz
