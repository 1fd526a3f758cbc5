// The program-wide settings record: 1720 bytes, little-endian, no header, kept in the
// settings folder as "mzsini1.ini" and written there twice in a row.
//
// Offsets not named below carry no setting; they are kept as read and written back
// unchanged (except the 587 bytes from 1131, which every save clears). Numbers are
// signed 32-bit, colours 0x00BBGGRR, switches one byte (1 on, 0 off), texts length-
// prefixed GBK strings whose field width counts the length byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

// A text field of the record: offset of the length byte and whole width.
struct SettingsText {
  size_t offset;
  size_t width;
};

namespace settings {

// Colours (32-bit).
inline constexpr size_t kMainWindowColour = 0;
inline constexpr size_t kDocumentBackground = 4;
inline constexpr size_t kCatalogueBackground = 8;
inline constexpr size_t kMenuBackground = 12;
inline constexpr size_t kSelectedMenuBackground = 16;
inline constexpr size_t kMenuText = 20;
inline constexpr size_t kSelectedMenuText = 24;
inline constexpr size_t kMainButtonColour = 28;
inline constexpr SettingsText kDefaultFolder{32, 256};
inline constexpr SettingsText kTextFontName{288, 51};
inline constexpr size_t kTextFontSize = 340;
inline constexpr size_t kTextFontColour = 344;
inline constexpr size_t kTextFontStyle = 348;  // byte: bit 0 bold, 1 italic, 2 underline, 3 strike
inline constexpr size_t kNewBookTextValues = 352;  // five 32-bit values
inline constexpr size_t kOldSpacingValue = 372;    // older place of the value at 1024
inline constexpr SettingsText kFloatingText{376, 31};
inline constexpr SettingsText kFloatingPicture{407, 256};
inline constexpr SettingsText kCatalogueFontName{663, 25};
inline constexpr size_t kCatalogueFontSize = 688;
inline constexpr size_t kCatalogueFontColour = 692;
inline constexpr size_t kBackupOnSave = 696;
inline constexpr SettingsText kVersion{697, 6};
inline constexpr size_t kDefaultIcon = 705;
inline constexpr size_t kImportAtSameLevel = 706;
inline constexpr size_t kSaveDocumentWithoutAsking = 707;
inline constexpr size_t kPlainTextDocuments = 708;
inline constexpr size_t kHideCatalogueTab = 709;
inline constexpr size_t kHideSearchTab = 710;
inline constexpr size_t kHideBookmarkTab = 711;
inline constexpr size_t kHideIndexTab = 712;
inline constexpr size_t kTabsAsButtons = 713;
inline constexpr size_t kNoIndexForWordImport = 714;
inline constexpr size_t kNewEntryBlank = 717;
inline constexpr size_t kTextImportFirstLineTitle = 718;
inline constexpr size_t kOlderSwitch719 = 719;
inline constexpr size_t kLinksInNewWindow = 729;
inline constexpr size_t kFloatingPasteAsPage = 730;
inline constexpr size_t kPageImportNameFromFile = 731;
inline constexpr size_t kToolbarCaptions = 732;
inline constexpr size_t kPositionBarAllLevels = 736;
inline constexpr size_t kCollapseUnread = 737;
inline constexpr SettingsText kExternalHelp{738, 256};
inline constexpr size_t kBannerStretch = 994;
inline constexpr size_t kTransitionTarget = 995;
inline constexpr size_t kTransitionEffect = 996;  // 32-bit; 50 = random
inline constexpr size_t kDefaultSelectedIcon = 1000;
inline constexpr size_t kFlashBannerHeight = 1002;
inline constexpr size_t kAllowOverwriteBook = 1003;
inline constexpr size_t kSearchSortOptions = 1004;
inline constexpr size_t kSearchHitBackground = 1008;
inline constexpr size_t kSearchHitText = 1012;
inline constexpr size_t kNoReaderInstallPrompt = 1016;
inline constexpr size_t kVideoInMainWindow = 1018;
inline constexpr size_t kSpacingValue = 1024;  // 64-bit floating point
inline constexpr size_t kStartSkin = 1032;
inline constexpr size_t kToolbarGradient = 1033;
inline constexpr size_t kWebBackgroundForm = 1034;
inline constexpr size_t kWatermarkBackground = 1035;
inline constexpr size_t kGradientStart = 1036;  // three bytes R, G, B
inline constexpr size_t kGradientEnd = 1039;    // three bytes R, G, B
inline constexpr size_t kGradientKind = 1042;
inline constexpr size_t kOfficeNoToolbar = 1043;
inline constexpr size_t kPageFlipWidth = 1044;
inline constexpr size_t kPageFlipHeight = 1048;
inline constexpr size_t kPageTurnInterval = 1052;
inline constexpr size_t kFullTextSearchDefault = 1056;
inline constexpr size_t kHideContentSearchOption = 1057;
inline constexpr size_t kSearchDisplay = 1058;  // 0 tree, 1 list, 2 list with path
inline constexpr size_t kHidePinyinOption = 1059;
inline constexpr size_t kBrowseSearchBox = 1060;
inline constexpr size_t kFlashBannerWidth = 1064;
inline constexpr size_t kNoMenuColouring = 1068;
inline constexpr size_t kAlwaysOne1072 = 1072;
inline constexpr size_t kHidePositionBar = 1091;
inline constexpr size_t kSiteNamesFromEntries = 1092;
inline constexpr size_t kPageFlipNoScaling = 1093;
inline constexpr size_t kWordEditableInBrowse = 1094;
inline constexpr size_t kNumberedEntryLinks = 1096;
inline constexpr size_t kNoWindowBorder = 1097;
inline constexpr size_t kSearchNoPlus = 1098;
inline constexpr size_t kTextLeftMargin = 1099;
inline constexpr size_t kTextRightMargin = 1100;
inline constexpr size_t kTextTopMargin = 1101;
inline constexpr size_t kTextBottomMargin = 1102;
inline constexpr size_t kRightPageAdjust = 1103;
inline constexpr size_t kEntryNameBottomMargin = 1104;
inline constexpr size_t kScaleTextBackground = 1105;
inline constexpr size_t kLeftPageAdjust = 1106;
inline constexpr size_t kNoRotateIcon = 1108;
inline constexpr size_t kNoArrowZoom = 1109;
inline constexpr size_t kHidePageBookmarks = 1110;
inline constexpr size_t kPictureImportAsPage = 1111;
inline constexpr size_t kNetSearchOff = 1112;  // 0 = net search on
inline constexpr size_t kFlashAsPage = 1120;
inline constexpr size_t kHidePageJump = 1121;
inline constexpr size_t kSelectedIconSame = 1122;
inline constexpr size_t kPinyinSearchDefault = 1123;
inline constexpr size_t kSpacedEntryLinks = 1124;
inline constexpr size_t kAutoSaveMinutes = 1125;  // 1 to 60; 0 off
inline constexpr size_t kMediaExport = 1126;
inline constexpr size_t kPageMenuOff = 1127;  // 0 = web pages keep their menu
inline constexpr size_t kPdfReader = 1128;
inline constexpr size_t kFlashNextEntry = 1129;
inline constexpr size_t kPdfSpecialFonts = 1130;
inline constexpr size_t kClearedOnSave = 1131;
inline constexpr size_t kClearedOnSaveLength = 587;

}  // namespace settings

// The version text stamped by a deliberate save.
inline constexpr std::string_view kProgramVersion = "8.9.6";
// The program's name where the user reads it: window titles, the about text, printed
// documents, the message that asks for a newer program.
inline constexpr std::string_view kSoftwareName = "mzbook";

class SettingsRecord {
 public:
  static constexpr size_t kSize = 1720;
  // A file must be longer than this to be read at all.
  static constexpr size_t kShortestUsableFile = 1200;

  // All bytes zero (not yet the defaults: see Defaults()).
  SettingsRecord() = default;

  // What a start without any settings file gets: the values set before reading, then
  // every upgrade step (the version stays "1.0").
  static SettingsRecord Defaults();

  // Takes a record from stored bytes: the pre-read values are set, then the first
  // kSize bytes of `bytes` (or all of them, when fewer) are laid over them and the
  // record is upgraded. `bytes` must be longer than kShortestUsableFile to count; a
  // shorter text gives Defaults().
  static SettingsRecord FromBytes(std::string_view bytes);

  std::span<const uint8_t> bytes() const { return bytes_; }

  int32_t Integer(size_t offset) const;
  void SetInteger(size_t offset, int32_t value);
  uint8_t Byte(size_t offset) const { return bytes_[offset]; }
  void SetByte(size_t offset, uint8_t value) { bytes_[offset] = value; }
  bool Switch(size_t offset) const { return bytes_[offset] != 0; }
  void SetSwitch(size_t offset, bool on) { bytes_[offset] = on ? 1 : 0; }
  double Float(size_t offset) const;
  void SetFloat(size_t offset, double value);
  // GBK text of the field, its length clamped to the field.
  std::string Text(SettingsText field) const;
  // Cuts at a character boundary to what the field holds.
  void SetText(SettingsText field, std::string_view gbk);

  std::string version() const { return Text(settings::kVersion); }
  // Minutes between automatic saves; 0 when off.
  int auto_save_minutes() const { return bytes_[settings::kAutoSaveMinutes]; }

  // The bytes a save writes: the 587 bytes from 1131 cleared, the version stamped when
  // asked, and the record twice in a row.
  std::string SaveImage(bool stamp_version);

  // The upgrade of a just-read record and the menu text colour rule, in the order the
  // record's history needs them. Public for the settings dialog, which applies the
  // colour rule after editing.
  void Upgrade();
  void ApplyMenuTextColourRule();

 private:
  void SetPreReadValues();

  std::array<uint8_t, kSize> bytes_{};
};

// Why the record holds what it holds.
enum class SettingsSource {
  kFile,          // read from the settings file
  kNoFile,        // no settings file yet: defaults, and a first save writes them
  kUnusableFile,  // a file is there but was too short or could not be read: defaults,
                  // and the file is left alone until a setting is deliberately changed
};

struct LoadedSettings {
  SettingsRecord record;
  SettingsSource source = SettingsSource::kNoFile;
};

// Reads "mzsini1.ini" at path. Never fails: a missing, short or unreadable file gives
// the defaults, and `source` says which case it was.
LoadedSettings ReadSettingsFile(const std::filesystem::path& path);

// Replaces the settings file atomically with the record written twice (see
// SaveImage). For deliberate changes: the settings dialog and the commands that change
// a stored setting pass stamp_version = true.
Status SaveSettingsFile(const std::filesystem::path& path, SettingsRecord& record,
                        bool stamp_version);

// The save at start-up: writes without stamping the version, but only when the record
// came from the file or there was no file. Defaults taken because a file could not be
// used never replace it. Returns whether a file was written.
Result<bool> SaveSettingsAtStartup(const std::filesystem::path& path, LoadedSettings& loaded);

}  // namespace mz
