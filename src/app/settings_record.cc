/*
 * Holds the settings record as a fixed array of kSize bytes and reads and writes typed values at
 * the offsets named in settings, through the coding and short-string helpers. Loading goes through
 * ReadSettingsFile, then FromBytes or Defaults. Each of those sets the pre-read values, lays any
 * stored bytes over them and runs Upgrade, which ends with the menu colour rule. Saving goes
 * through SaveImage, which changes the record itself before copying it twice, and then
 * WriteFileAtomically. SaveSettingsAtStartup keeps a file that could not be used from being
 * replaced by defaults.
 */
#include "app/settings_record.h"

#include <algorithm>
#include <cstring>

#include "base/atomic_file.h"
#include "base/coding.h"
#include "base/short_string.h"
#include "base/version_text.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using namespace settings;  // NOLINT: the field names read best unqualified here

constexpr int32_t kDefaultHitBackground = 0x6A240A;
constexpr int32_t kDefaultHitText = 0x0000FF;

}  // namespace

int32_t SettingsRecord::Integer(size_t offset) const {
  return GetI32(bytes_, offset);
}
void SettingsRecord::SetInteger(size_t offset, int32_t value) {
  PutI32(bytes_, offset, value);
}
double SettingsRecord::Float(size_t offset) const {
  return GetF64(bytes_, offset);
}
void SettingsRecord::SetFloat(size_t offset, double value) {
  PutF64(bytes_, offset, value);
}

std::string SettingsRecord::Text(SettingsText field) const {
  return ReadShortString(std::span<const uint8_t>(bytes_), field.offset, field.width);
}

void SettingsRecord::SetText(SettingsText field, std::string_view gbk) {
  WriteShortString(std::span<uint8_t>(bytes_), field.offset, field.width, gbk);
}

void SettingsRecord::SetPreReadValues() {
  SetSwitch(kPictureImportAsPage, true);
  SetSwitch(kPageImportNameFromFile, true);
  SetText(kVersion, "1.0");
  SetByte(kAutoSaveMinutes, 0);
}

SettingsRecord SettingsRecord::Defaults() {
  SettingsRecord record;
  record.SetPreReadValues();
  record.Upgrade();
  return record;
}

// The pre-read values are set first so that stored bytes override them. A saved file holds the
// record twice (3440 bytes), and min keeps only the first copy. A 1500-byte file fills offsets 0
// to 1499 and leaves the rest at the pre-read values or zero.
SettingsRecord SettingsRecord::FromBytes(std::string_view bytes) {
  SettingsRecord record;
  record.SetPreReadValues();
  if (bytes.size() > kShortestUsableFile) {
    const size_t length = std::min(bytes.size(), kSize);
    std::memcpy(record.bytes_.data(), bytes.data(), length);
  }
  record.Upgrade();
  return record;
}

void SettingsRecord::Upgrade() {
  // Each step repairs what records of versions before it lacked, in the order of
  // version texts that older writers used.
  const std::string stored = version();
  auto older = [&stored](std::string_view than) { return VersionBelow(stored, than); };
  if (older("8.8.8"))
    SetByte(kSpacedEntryLinks, 1);
  if (older("8.8.3")) {
    SetByte(kPinyinSearchDefault, 0);
    SetByte(kHidePageJump, 1);
  }
  if (older("8.9.3"))
    SetByte(kMediaExport, 0);
  if (older("8.3.4")) {
    SetByte(kScaleTextBackground, 1);
    SetByte(kWordEditableInBrowse, 1);
  }
  if (older("7.7.3"))
    SetByte(kToolbarGradient, 0);
  if (older("8.1.2"))
    SetByte(kSearchDisplay, 1);
  if (older("6.7.2")) {
    SetInteger(kTransitionEffect, 50);
    SetByte(kTransitionTarget, 1);
  }

  SetByte(kAlwaysOne1072, 1);
  // A stored 0 counts as unset whatever the version, so neither hit colour can keep the value 0
  // across a load.
  if (Integer(kSearchHitBackground) == 0)
    SetInteger(kSearchHitBackground, kDefaultHitBackground);
  if (Integer(kSearchHitText) == 0)
    SetInteger(kSearchHitText, kDefaultHitText);

  if (older("7.6.52")) {
    SetByte(kStartSkin, 0);
    SetByte(kWatermarkBackground, 0);
  }
  if (older("6.9.7"))
    SetByte(kDefaultSelectedIcon, 0);
  if (older("5.9.8"))
    SetByte(kFloatingPasteAsPage, 0);
  if (older("5.0"))
    SetByte(kBackupOnSave, 1);
  if (older("5.0.4"))
    SetByte(kDefaultIcon, 0);
  if (older("5.1.3"))
    SetByte(kImportAtSameLevel, 1);
  if (older("5.1.7"))
    SetByte(kSaveDocumentWithoutAsking, 0);
  if (older("5.2.0"))
    SetByte(kPlainTextDocuments, 0);
  // Carries the old 32-bit integer at 372 into the 64-bit float at 1024, so a stored 3 becomes
  // 3.0.
  if (older("7.6.1"))
    SetFloat(kSpacingValue, static_cast<double>(Integer(kOldSpacingValue)));
  if (older("8.9.5"))
    SetByte(kPdfReader, 1);
  if (older("5.2.6")) {
    // Walks offsets 709 to 713 inclusive, relying on the four tab-hiding switches and
    // kTabsAsButtons being adjacent.
    for (size_t offset = kHideCatalogueTab; offset <= kTabsAsButtons; ++offset) {
      SetByte(offset, 0);
    }
    SetByte(kNoIndexForWordImport, 1);
  }
  if (older("7.9.1")) {
    SetInteger(kPageFlipWidth, 0);
    SetInteger(kPageFlipHeight, 0);
    SetInteger(kPageTurnInterval, 0);
  }
  if (older("8.8.8"))
    SetByte(kNewEntryBlank, 1);
  if (older("5.5.5"))
    SetByte(kOlderSwitch719, 0);
  if (older("5.9.1"))
    SetByte(kLinksInNewWindow, 0);
  if (older("6.4.3"))
    SetByte(kCollapseUnread, 0);

  ApplyMenuTextColourRule();
}

// Only an exact match changes anything. Background 0 with text 0 gives text 0xFFFFFF. Background
// 0xFFFFFF with text 0xFFFFFF, or any other equal pair, gives text 0.
void SettingsRecord::ApplyMenuTextColourRule() {
  // Text in the colour of its background would be invisible: black text, or white text
  // on black.
  const int32_t background = Integer(kMenuBackground);
  if (Integer(kMenuText) == background) {
    SetInteger(kMenuText, background == 0 ? 0xFFFFFF : 0x000000);
  }
}

std::string SettingsRecord::SaveImage(bool stamp_version) {
  // Clears offsets 1131 to 1717 (1131 + 587 = 1718) in the record itself, not only in the image,
  // so the live record loses them too. Bytes 1718 and 1719 are kept.
  std::fill_n(bytes_.begin() + kClearedOnSave, kClearedOnSaveLength, uint8_t{0});
  if (stamp_version) {
    SetText(kVersion, kProgramVersion);
  }
  std::string image(reinterpret_cast<const char*>(bytes_.data()), kSize);
  image += image;
  return image;
}

LoadedSettings ReadSettingsFile(const fs::path& path) {
  LoadedSettings loaded;
  Result<std::optional<std::string>> bytes = ReadFileIfExists(path);
  // Only a missing file is reported as kNoFile. A read error falls through to the next branch and
  // counts as unusable.
  if (bytes.ok() && !bytes->has_value()) {
    loaded.record = SettingsRecord::Defaults();
    loaded.source = SettingsSource::kNoFile;
    return loaded;
  }
  // A file of exactly 1200 bytes is already unusable, the same bound FromBytes checks.
  if (!bytes.ok() || (*bytes)->size() <= SettingsRecord::kShortestUsableFile) {
    loaded.record = SettingsRecord::Defaults();
    loaded.source = SettingsSource::kUnusableFile;
    return loaded;
  }
  loaded.record = SettingsRecord::FromBytes(**bytes);
  loaded.source = SettingsSource::kFile;
  return loaded;
}

Status SaveSettingsFile(const fs::path& path, SettingsRecord& record, bool stamp_version) {
  return WriteFileAtomically(path, record.SaveImage(stamp_version), MissingFolder::kCreate);
}

Result<bool> SaveSettingsAtStartup(const fs::path& path, LoadedSettings& loaded) {
  // Nothing is written, so the unusable file stays on disk untouched.
  if (loaded.source == SettingsSource::kUnusableFile) {
    return false;
  }
  if (Status saved = SaveSettingsFile(path, loaded.record, false); !saved.ok()) {
    return saved;
  }
  // After a first write of the defaults the record matches a file, so later calls write again.
  loaded.source = SettingsSource::kFile;
  return true;
}

}  // namespace mz
