// BookSettingsRecord: the book's 656-byte settings record.
//
// The record holds the book's display and behaviour settings and the sizes and
// positions of the sections written after it. Every field has an accessor at its fixed
// offset: those the book settings dialog sets, those copied from the window and the
// author's software settings at each save, and those the book writer fills in. Bytes
// that no accessor names are carried through unchanged. Switches are one byte, 1 on
// (read: not 0), except the few stored inverted, which say so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coding.h"
#include "storage/extent.h"

namespace mz {

inline constexpr size_t kBookSettingsRecordSize = 656;

// How a book opens (settings byte 324).
enum class OpeningMode : uint8_t {
  kNormal = 1,
  kReadOnly = 2,
  kBrowse = 3,
};

// How pictures are fitted into the picture view (settings byte 481).
enum class PictureFit : uint8_t {
  kNormal = 0,  // natural size
  kWhole = 1,   // the whole picture visible
  kHeight = 5,  // fit the height
  kWidth = 6,   // fit the width
};

// The commands a book can hide through its hidden-menu flags; the value is the flag's
// offset in the record.
enum class HiddenMenu : uint16_t {
  kFile = 151,
  kMakeExecutable = 152,
  kPasswordChange = 153,
  kSettings = 154,
  kPrint = 155,
  kHelp = 156,
  kSoftwareInformation = 157,
  kAssistant = 158,
  kNew = 170,
  kOpen = 171,
  kSave = 172,
  kSaveAs = 173,
  kMergeImport = 174,
  kTextExport = 175,
  kRecentFiles = 176,
  kNotesButton = 289,
  kAnnotation = 290,
};

// Every hidden-menu flag, in record order.
inline constexpr HiddenMenu kAllHiddenMenus[] = {
    HiddenMenu::kFile,
    HiddenMenu::kMakeExecutable,
    HiddenMenu::kPasswordChange,
    HiddenMenu::kSettings,
    HiddenMenu::kPrint,
    HiddenMenu::kHelp,
    HiddenMenu::kSoftwareInformation,
    HiddenMenu::kAssistant,
    HiddenMenu::kNew,
    HiddenMenu::kOpen,
    HiddenMenu::kSave,
    HiddenMenu::kSaveAs,
    HiddenMenu::kMergeImport,
    HiddenMenu::kTextExport,
    HiddenMenu::kRecentFiles,
    HiddenMenu::kNotesButton,
    HiddenMenu::kAnnotation,
};

// Kind of the start or end screen file in the resource folder.
enum class ScreenFileForm : uint8_t {
  kBmp = 0,
  kJpeg = 1,
  kGif = 3,
  kText = 4,
  kFlash = 5,
  kWebPage = 6,
};

class BookSettingsRecord {
 public:
  using Bytes = std::array<uint8_t, kBookSettingsRecordSize>;

  static constexpr size_t kTitleTextWidth = 129;     // short string of 128
  static constexpr size_t kNotesFileNameWidth = 21;  // short string of 20
  static constexpr size_t kUpgradePasswordSize = 19;
  static constexpr size_t kTitlePrefixWidth = 21;        // short string of 20
  static constexpr size_t kCatalogueFontNameWidth = 23;  // short string of 22
  // Joins the window title and the foot notice in the title text.
  static constexpr std::string_view kNoticeSeparator = "!end!";
  // window_top() of a book saved with its window maximised.
  static constexpr int32_t kMaximisedTop = -14;
  static constexpr uint8_t kDefaultScrollSpeed = 25;
  static constexpr uint8_t kMaxScrollSpeed = 200;

  BookSettingsRecord() : bytes_{} {}
  explicit BookSettingsRecord(const Bytes& bytes) : bytes_(bytes) {}
  // At most kBookSettingsRecordSize bytes are copied; a shorter input is zero-extended.
  static BookSettingsRecord FromBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t, kBookSettingsRecordSize> bytes() const { return bytes_; }
  std::span<uint8_t, kBookSettingsRecordSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const BookSettingsRecord&, const BookSettingsRecord&) = default;

  // The main-window title, then "!end!", then the notice shown at the foot of the main
  // window (GBK; the setter cuts what does not fit).
  std::string title_text() const;
  void set_title_text(std::string_view text);
  // The two parts of the title text: the text before "!end!" is the window title, the
  // text after it the foot notice; without "!end!" all of it is the title.
  std::string window_title() const;
  std::string foot_notice() const;
  // Stores the title alone, or title + "!end!" + notice when the notice is not empty;
  // what exceeds the field is cut from the notice end first, the title kept.
  void set_title_and_notice(std::string_view title, std::string_view notice);

  // The author's floating-window text; in read-only mode it replaces the program's own
  // title prefix.
  std::string title_prefix() const;
  void set_title_prefix(std::string_view text);

  std::string catalogue_font_name() const;
  void set_catalogue_font_name(std::string_view text);

  // Name of the book's notes file: twelve digits of the creation time + ".bj".
  std::string notes_file_name() const;
  void set_notes_file_name(std::string_view text);

  OpeningMode opening_mode() const { return OpeningMode{bytes_[kOpeningMode]}; }
  void set_opening_mode(OpeningMode mode) { bytes_[kOpeningMode] = static_cast<uint8_t>(mode); }

  // The index of the entry the home icon jumps to (the setting "entry n" is stored as
  // n - 1). While a book is open the workbench holds the home entry by its handle, so
  // that moves cannot change it, and writes its index back here before each save.
  uint32_t home_entry_index() const { return GetU32(bytes_, kHomeEntryIndex); }
  void set_home_entry_index(uint32_t value) { PutU32(bytes_, kHomeEntryIndex, value); }

  // Web page scroll speed (1 to 200) as stored; 0 is read as 25 by scroll_speed().
  uint8_t scroll_speed_byte() const { return bytes_[kScrollSpeed]; }
  uint8_t scroll_speed() const;
  // Stores 200 for anything above 200 and 25 for 0.
  void set_scroll_speed(int value);

  PictureFit picture_fit() const { return PictureFit{bytes_[kPictureFit]}; }
  void set_picture_fit(PictureFit fit) { bytes_[kPictureFit] = static_cast<uint8_t>(fit); }

  // The catalogue level at which an upgrade file's entries are loaded (1 in a new book).
  uint8_t upgrade_level() const { return bytes_[kUpgradeLevel]; }
  void set_upgrade_level(uint8_t value) { bytes_[kUpgradeLevel] = value; }

  // Hidden-menu flags. Each flag byte is stored relative to the flag key, so that the
  // stored bytes do not read as plain 0 and 1: "hidden" is one value computed from the
  // key and the flag's offset, "shown" another; any byte that is not the "hidden"
  // value reads as shown. Rekeying rewrites every flag with a new key, keeping what
  // each says.
  uint8_t hidden_menu_key() const { return bytes_[kHiddenMenuKey]; }
  bool menu_hidden(HiddenMenu menu) const;
  void set_menu_hidden(HiddenMenu menu, bool hidden);
  void RekeyHiddenMenus(uint8_t key);
  // The stored byte of a flag for a key; exposed for the readers of the format.
  static uint8_t HiddenMenuByte(uint8_t key, HiddenMenu menu, bool hidden);

  // Gradient start and end colours: R, G, B of the start, then of the end (index 0..5).
  uint8_t gradient_colour_byte(size_t index) const { return bytes_.at(kGradientColours + index); }
  void set_gradient_colour_byte(size_t index, uint8_t value) {
    bytes_.at(kGradientColours + index) = value;
  }
  // The four search options (index 0..3).
  uint8_t search_option(size_t index) const { return bytes_.at(kSearchOptions + index); }
  void set_search_option(size_t index, uint8_t value) { bytes_.at(kSearchOptions + index) = value; }
  // Page-flip text margins, adjustments and background scaling (index 0..7).
  uint8_t page_flip_text_value(size_t index) const {
    return bytes_.at(kPageFlipTextValues + index);
  }
  void set_page_flip_text_value(size_t index, uint8_t value) {
    bytes_.at(kPageFlipTextValues + index) = value;
  }

  // The settings of a new book. Title, notice, passwords, the storage fields and the
  // options a new book starts without are cleared; music at start, the upgrade level
  // and the new-book marks get their starting values; a new flag key is drawn with
  // every menu shown; the notes file name is set. All other fields keep their values
  // (the settings of the book open before, or zero).
  void ResetForNewBook(uint8_t flag_key, std::string_view notes_file_name);

  std::span<const uint8_t, kUpgradePasswordSize> upgrade_password_field() const {
    return std::span(bytes_).subspan<kUpgradePassword, kUpgradePasswordSize>();
  }
  std::span<uint8_t, kUpgradePasswordSize> mutable_upgrade_password_field() {
    return std::span(bytes_).subspan<kUpgradePassword, kUpgradePasswordSize>();
  }

  ScreenFileForm start_screen_form() const { return ScreenFileForm{bytes_[kStartScreenForm]}; }
  void set_start_screen_form(ScreenFileForm form) {
    bytes_[kStartScreenForm] = static_cast<uint8_t>(form);
  }
  ScreenFileForm end_screen_form() const { return ScreenFileForm{bytes_[kEndScreenForm]}; }
  void set_end_screen_form(ScreenFileForm form) {
    bytes_[kEndScreenForm] = static_cast<uint8_t>(form);
  }

  // --- Window state at the last save (copied from the main window) ---
  int32_t window_left() const { return GetI32(bytes_, kWindowLeft); }
  void set_window_left(int32_t value) { PutI32(bytes_, kWindowLeft, value); }
  // kMaximisedTop when the window was maximised
  int32_t window_top() const { return GetI32(bytes_, kWindowTop); }
  void set_window_top(int32_t value) { PutI32(bytes_, kWindowTop, value); }
  int32_t window_width() const { return GetI32(bytes_, kWindowWidth); }
  void set_window_width(int32_t value) { PutI32(bytes_, kWindowWidth, value); }
  int32_t window_height() const { return GetI32(bytes_, kWindowHeight); }
  void set_window_height(int32_t value) { PutI32(bytes_, kWindowHeight, value); }
  // colours 0x00BBGGRR
  uint32_t main_window_colour() const { return GetU32(bytes_, kMainWindowColour); }
  void set_main_window_colour(uint32_t value) { PutU32(bytes_, kMainWindowColour, value); }
  uint32_t menu_background_colour() const { return GetU32(bytes_, kMenuBackgroundColour); }
  void set_menu_background_colour(uint32_t value) { PutU32(bytes_, kMenuBackgroundColour, value); }
  uint32_t selected_menu_background_colour() const {
    return GetU32(bytes_, kSelectedMenuBackgroundColour);
  }
  void set_selected_menu_background_colour(uint32_t value) {
    PutU32(bytes_, kSelectedMenuBackgroundColour, value);
  }
  uint32_t menu_text_colour() const { return GetU32(bytes_, kMenuTextColour); }
  void set_menu_text_colour(uint32_t value) { PutU32(bytes_, kMenuTextColour, value); }
  uint32_t selected_menu_text_colour() const { return GetU32(bytes_, kSelectedMenuTextColour); }
  void set_selected_menu_text_colour(uint32_t value) {
    PutU32(bytes_, kSelectedMenuTextColour, value);
  }
  uint32_t button_colour() const { return GetU32(bytes_, kButtonColour); }
  void set_button_colour(uint32_t value) { PutU32(bytes_, kButtonColour, value); }
  // used when 1 to 99
  int32_t catalogue_font_size() const { return GetI32(bytes_, kCatalogueFontSize); }
  void set_catalogue_font_size(int32_t value) { PutI32(bytes_, kCatalogueFontSize, value); }
  uint32_t catalogue_font_colour() const { return GetU32(bytes_, kCatalogueFontColour); }
  void set_catalogue_font_colour(uint32_t value) { PutU32(bytes_, kCatalogueFontColour, value); }
  int32_t attachment_panel_height() const { return GetI32(bytes_, kAttachmentPanelHeight); }
  void set_attachment_panel_height(int32_t value) { PutI32(bytes_, kAttachmentPanelHeight, value); }
  // used when above 50
  int32_t catalogue_panel_width() const { return GetI32(bytes_, kCataloguePanelWidth); }
  void set_catalogue_panel_width(int32_t value) { PutI32(bytes_, kCataloguePanelWidth, value); }
  // used when above 20
  uint8_t banner_height() const { return bytes_[kBannerHeight]; }
  void set_banner_height(uint8_t value) { bytes_[kBannerHeight] = value; }
  int32_t summary_box_height() const { return GetI32(bytes_, kSummaryBoxHeight); }
  void set_summary_box_height(int32_t value) { PutI32(bytes_, kSummaryBoxHeight, value); }

  // --- Music ---
  bool music_at_start() const { return bytes_[kMusicAtStart] != 0; }
  void set_music_at_start(bool on) { bytes_[kMusicAtStart] = on ? 1 : 0; }
  bool music_progress_bar() const { return bytes_[kMusicProgressBar] != 0; }
  void set_music_progress_bar(bool on) { bytes_[kMusicProgressBar] = on ? 1 : 0; }
  // music turns on and off with the entries that have it
  bool music_follows_entries() const { return bytes_[kMusicFollowsEntries] != 0; }
  void set_music_follows_entries(bool on) { bytes_[kMusicFollowsEntries] = on ? 1 : 0; }
  bool music_no_loop() const { return bytes_[kMusicNoLoop] != 0; }
  void set_music_no_loop(bool on) { bytes_[kMusicNoLoop] = on ? 1 : 0; }
  bool next_entry_after_music() const { return bytes_[kNextEntryAfterMusic] != 0; }
  void set_next_entry_after_music(bool on) { bytes_[kNextEntryAfterMusic] = on ? 1 : 0; }

  // --- Display ---
  // Stored inverted: 0 when on.
  bool web_double_click_scroll() const { return bytes_[kWebDoubleClickScroll] == 0; }
  void set_web_double_click_scroll(bool on) { bytes_[kWebDoubleClickScroll] = on ? 0 : 1; }
  // Stored inverted: 0 when on.
  bool pdf_toolbar_hidden() const { return bytes_[kPdfToolbarHidden] == 0; }
  void set_pdf_toolbar_hidden(bool on) { bytes_[kPdfToolbarHidden] = on ? 0 : 1; }
  bool hidden_entries_in_new_window() const { return bytes_[kHiddenEntriesInNewWindow] != 0; }
  void set_hidden_entries_in_new_window(bool on) { bytes_[kHiddenEntriesInNewWindow] = on ? 1 : 0; }
  bool catalogue_hidden_on_open() const { return bytes_[kCatalogueHiddenOnOpen] != 0; }
  void set_catalogue_hidden_on_open(bool on) { bytes_[kCatalogueHiddenOnOpen] = on ? 1 : 0; }
  bool floating_window_off_in_normal_mode() const {
    return bytes_[kFloatingWindowOffInNormalMode] != 0;
  }
  void set_floating_window_off_in_normal_mode(bool on) {
    bytes_[kFloatingWindowOffInNormalMode] = on ? 1 : 0;
  }
  bool picture_icons_hidden() const { return bytes_[kPictureIconsHidden] != 0; }
  void set_picture_icons_hidden(bool on) { bytes_[kPictureIconsHidden] = on ? 1 : 0; }
  // the comment button and its page address
  bool comments_shown() const { return bytes_[kCommentsShown] != 0; }
  void set_comments_shown(bool on) { bytes_[kCommentsShown] = on ? 1 : 0; }
  // Stored inverted: 0 when on.
  bool font_zoom_icons_shown() const { return bytes_[kFontZoomIconsShown] == 0; }
  void set_font_zoom_icons_shown(bool on) { bytes_[kFontZoomIconsShown] = on ? 0 : 1; }

  // --- Browse mode ---
  bool toolbar_hidden() const { return bytes_[kToolbarHidden] != 0; }
  void set_toolbar_hidden(bool on) { bytes_[kToolbarHidden] = on ? 1 : 0; }
  bool settings_option_hidden() const { return bytes_[kSettingsOptionHidden] != 0; }
  void set_settings_option_hidden(bool on) { bytes_[kSettingsOptionHidden] = on ? 1 : 0; }
  bool full_screen_at_start() const { return bytes_[kFullScreenAtStart] != 0; }
  void set_full_screen_at_start(bool on) { bytes_[kFullScreenAtStart] = on ? 1 : 0; }
  bool empty_content_hidden() const { return bytes_[kEmptyContentHidden] != 0; }
  void set_empty_content_hidden(bool on) { bytes_[kEmptyContentHidden] = on ? 1 : 0; }
  bool desktop_shortcut() const { return bytes_[kDesktopShortcut] != 0; }
  void set_desktop_shortcut(bool on) { bytes_[kDesktopShortcut] = on ? 1 : 0; }
  // pages are packed with everything they link to
  bool multi_link_package() const { return bytes_[kMultiLinkPackage] != 0; }
  void set_multi_link_package(bool on) { bytes_[kMultiLinkPackage] = on ? 1 : 0; }
  bool space_enter_page_turn_off() const { return bytes_[kSpaceEnterPageTurnOff] != 0; }
  void set_space_enter_page_turn_off(bool on) { bytes_[kSpaceEnterPageTurnOff] = on ? 1 : 0; }
  bool catalogue_expanded_at_start() const { return bytes_[kCatalogueExpandedAtStart] != 0; }
  void set_catalogue_expanded_at_start(bool on) { bytes_[kCatalogueExpandedAtStart] = on ? 1 : 0; }
  bool magnifier_option_hidden() const { return bytes_[kMagnifierOptionHidden] != 0; }
  void set_magnifier_option_hidden(bool on) { bytes_[kMagnifierOptionHidden] = on ? 1 : 0; }
  bool skin_option_hidden() const { return bytes_[kSkinOptionHidden] != 0; }
  void set_skin_option_hidden(bool on) { bytes_[kSkinOptionHidden] = on ? 1 : 0; }
  bool attachment_save_as_hidden() const { return bytes_[kAttachmentSaveAsHidden] != 0; }
  void set_attachment_save_as_hidden(bool on) { bytes_[kAttachmentSaveAsHidden] = on ? 1 : 0; }
  bool catalogue_export_menu_hidden() const { return bytes_[kCatalogueExportMenuHidden] != 0; }
  void set_catalogue_export_menu_hidden(bool on) {
    bytes_[kCatalogueExportMenuHidden] = on ? 1 : 0;
  }
  bool office_documents_only_in_office() const { return bytes_[kOfficeDocumentsOnlyInOffice] != 0; }
  void set_office_documents_only_in_office(bool on) {
    bytes_[kOfficeDocumentsOnlyInOffice] = on ? 1 : 0;
  }

  // --- Toolbar icons hidden ---
  // previous and next page
  bool page_icons_hidden() const { return bytes_[kPageIconsHidden] != 0; }
  void set_page_icons_hidden(bool on) { bytes_[kPageIconsHidden] = on ? 1 : 0; }
  bool print_icon_hidden() const { return bytes_[kPrintIconHidden] != 0; }
  void set_print_icon_hidden(bool on) { bytes_[kPrintIconHidden] = on ? 1 : 0; }
  bool options_icon_hidden() const { return bytes_[kOptionsIconHidden] != 0; }
  void set_options_icon_hidden(bool on) { bytes_[kOptionsIconHidden] = on ? 1 : 0; }
  bool back_forward_icons_hidden() const { return bytes_[kBackForwardIconsHidden] != 0; }
  void set_back_forward_icons_hidden(bool on) { bytes_[kBackForwardIconsHidden] = on ? 1 : 0; }
  // the catalogue show/hide button
  bool catalogue_icon_hidden() const { return bytes_[kCatalogueIconHidden] != 0; }
  void set_catalogue_icon_hidden(bool on) { bytes_[kCatalogueIconHidden] = on ? 1 : 0; }
  bool home_icon_hidden() const { return bytes_[kHomeIconHidden] != 0; }
  void set_home_icon_hidden(bool on) { bytes_[kHomeIconHidden] = on ? 1 : 0; }
  bool find_icon_hidden() const { return bytes_[kFindIconHidden] != 0; }
  void set_find_icon_hidden(bool on) { bytes_[kFindIconHidden] = on ? 1 : 0; }
  bool about_icon_hidden() const { return bytes_[kAboutIconHidden] != 0; }
  void set_about_icon_hidden(bool on) { bytes_[kAboutIconHidden] = on ? 1 : 0; }

  // --- Start and end screens (seconds and pixels; 0 size: the default size) ---
  // 0 to 60
  int32_t start_click_delay() const { return GetI32(bytes_, kStartClickDelay); }
  void set_start_click_delay(int32_t value) { PutI32(bytes_, kStartClickDelay, value); }
  // 2 to 60
  int32_t start_auto_close() const { return GetI32(bytes_, kStartAutoClose); }
  void set_start_auto_close(int32_t value) { PutI32(bytes_, kStartAutoClose, value); }
  int32_t start_screen_width() const { return GetI32(bytes_, kStartScreenWidth); }
  void set_start_screen_width(int32_t value) { PutI32(bytes_, kStartScreenWidth, value); }
  int32_t start_screen_height() const { return GetI32(bytes_, kStartScreenHeight); }
  void set_start_screen_height(int32_t value) { PutI32(bytes_, kStartScreenHeight, value); }
  int32_t end_screen_width() const { return GetI32(bytes_, kEndScreenWidth); }
  void set_end_screen_width(int32_t value) { PutI32(bytes_, kEndScreenWidth, value); }
  int32_t end_screen_height() const { return GetI32(bytes_, kEndScreenHeight); }
  void set_end_screen_height(int32_t value) { PutI32(bytes_, kEndScreenHeight, value); }
  // at most 60
  int32_t end_close_delay() const { return GetI32(bytes_, kEndCloseDelay); }
  void set_end_close_delay(int32_t value) { PutI32(bytes_, kEndCloseDelay, value); }

  // --- Snapshot of the author's software settings (copied at every save) ---
  uint8_t web_background_form() const { return bytes_[kWebBackgroundForm]; }
  void set_web_background_form(uint8_t value) { bytes_[kWebBackgroundForm] = value; }
  bool catalogue_tab_hidden() const { return bytes_[kCatalogueTabHidden] != 0; }
  void set_catalogue_tab_hidden(bool on) { bytes_[kCatalogueTabHidden] = on ? 1 : 0; }
  bool search_tab_hidden() const { return bytes_[kSearchTabHidden] != 0; }
  void set_search_tab_hidden(bool on) { bytes_[kSearchTabHidden] = on ? 1 : 0; }
  bool bookmark_tab_hidden() const { return bytes_[kBookmarkTabHidden] != 0; }
  void set_bookmark_tab_hidden(bool on) { bytes_[kBookmarkTabHidden] = on ? 1 : 0; }
  bool index_tab_hidden() const { return bytes_[kIndexTabHidden] != 0; }
  void set_index_tab_hidden(bool on) { bytes_[kIndexTabHidden] = on ? 1 : 0; }
  bool tabs_as_buttons() const { return bytes_[kTabsAsButtons] != 0; }
  void set_tabs_as_buttons(bool on) { bytes_[kTabsAsButtons] = on ? 1 : 0; }
  bool toolbar_captions() const { return bytes_[kToolbarCaptions] != 0; }
  void set_toolbar_captions(bool on) { bytes_[kToolbarCaptions] = on ? 1 : 0; }
  bool position_bar_all_levels() const { return bytes_[kPositionBarAllLevels] != 0; }
  void set_position_bar_all_levels(bool on) { bytes_[kPositionBarAllLevels] = on ? 1 : 0; }
  bool unread_entries_collapse() const { return bytes_[kUnreadEntriesCollapse] != 0; }
  void set_unread_entries_collapse(bool on) { bytes_[kUnreadEntriesCollapse] = on ? 1 : 0; }
  bool banner_stretched() const { return bytes_[kBannerStretched] != 0; }
  void set_banner_stretched(bool on) { bytes_[kBannerStretched] = on ? 1 : 0; }
  uint8_t transition_target() const { return bytes_[kTransitionTarget]; }
  void set_transition_target(uint8_t value) { bytes_[kTransitionTarget] = value; }
  int32_t transition_effect() const { return GetI32(bytes_, kTransitionEffect); }
  void set_transition_effect(int32_t value) { PutI32(bytes_, kTransitionEffect, value); }
  uint8_t flash_banner_height() const { return bytes_[kFlashBannerHeight]; }
  void set_flash_banner_height(uint8_t value) { bytes_[kFlashBannerHeight] = value; }
  bool search_sort_shown() const { return bytes_[kSearchSortShown] != 0; }
  void set_search_sort_shown(bool on) { bytes_[kSearchSortShown] = on ? 1 : 0; }
  uint32_t search_hit_background() const { return GetU32(bytes_, kSearchHitBackground); }
  void set_search_hit_background(uint32_t value) { PutU32(bytes_, kSearchHitBackground, value); }
  uint32_t search_hit_text_colour() const { return GetU32(bytes_, kSearchHitTextColour); }
  void set_search_hit_text_colour(uint32_t value) { PutU32(bytes_, kSearchHitTextColour, value); }
  bool no_reader_install_prompt() const { return bytes_[kNoReaderInstallPrompt] != 0; }
  void set_no_reader_install_prompt(bool on) { bytes_[kNoReaderInstallPrompt] = on ? 1 : 0; }
  bool watermark_background() const { return bytes_[kWatermarkBackground] != 0; }
  void set_watermark_background(bool on) { bytes_[kWatermarkBackground] = on ? 1 : 0; }
  bool video_in_main_window() const { return bytes_[kVideoInMainWindow] != 0; }
  void set_video_in_main_window(bool on) { bytes_[kVideoInMainWindow] = on ? 1 : 0; }
  bool toolbar_gradient() const { return bytes_[kToolbarGradient] != 0; }
  void set_toolbar_gradient(bool on) { bytes_[kToolbarGradient] = on ? 1 : 0; }
  uint8_t gradient_kind() const { return bytes_[kGradientKind]; }
  void set_gradient_kind(uint8_t value) { bytes_[kGradientKind] = value; }
  int32_t page_flip_picture_width() const { return GetI32(bytes_, kPageFlipPictureWidth); }
  void set_page_flip_picture_width(int32_t value) { PutI32(bytes_, kPageFlipPictureWidth, value); }
  int32_t page_flip_picture_height() const { return GetI32(bytes_, kPageFlipPictureHeight); }
  void set_page_flip_picture_height(int32_t value) {
    PutI32(bytes_, kPageFlipPictureHeight, value);
  }
  int32_t page_flip_interval() const { return GetI32(bytes_, kPageFlipInterval); }
  void set_page_flip_interval(int32_t value) { PutI32(bytes_, kPageFlipInterval, value); }
  int32_t flash_banner_width() const { return GetI32(bytes_, kFlashBannerWidth); }
  void set_flash_banner_width(int32_t value) { PutI32(bytes_, kFlashBannerWidth, value); }
  bool no_menu_colours() const { return bytes_[kNoMenuColours] != 0; }
  void set_no_menu_colours(bool on) { bytes_[kNoMenuColours] = on ? 1 : 0; }
  bool position_bar_hidden() const { return bytes_[kPositionBarHidden] != 0; }
  void set_position_bar_hidden(bool on) { bytes_[kPositionBarHidden] = on ? 1 : 0; }
  bool page_flip_pictures_unscaled() const { return bytes_[kPageFlipPicturesUnscaled] != 0; }
  void set_page_flip_pictures_unscaled(bool on) { bytes_[kPageFlipPicturesUnscaled] = on ? 1 : 0; }
  bool word_editable_in_browse() const { return bytes_[kWordEditableInBrowse] != 0; }
  void set_word_editable_in_browse(bool on) { bytes_[kWordEditableInBrowse] = on ? 1 : 0; }
  bool page_flip_borderless() const { return bytes_[kPageFlipBorderless] != 0; }
  void set_page_flip_borderless(bool on) { bytes_[kPageFlipBorderless] = on ? 1 : 0; }
  bool search_without_plus() const { return bytes_[kSearchWithoutPlus] != 0; }
  void set_search_without_plus(bool on) { bytes_[kSearchWithoutPlus] = on ? 1 : 0; }
  bool picture_rotate_icons() const { return bytes_[kPictureRotateIcons] != 0; }
  void set_picture_rotate_icons(bool on) { bytes_[kPictureRotateIcons] = on ? 1 : 0; }
  bool picture_keys() const { return bytes_[kPictureKeys] != 0; }
  void set_picture_keys(bool on) { bytes_[kPictureKeys] = on ? 1 : 0; }
  bool in_page_bookmarks() const { return bytes_[kInPageBookmarks] != 0; }
  void set_in_page_bookmarks(bool on) { bytes_[kInPageBookmarks] = on ? 1 : 0; }
  bool automatic_net_search() const { return bytes_[kAutomaticNetSearch] != 0; }
  void set_automatic_net_search(bool on) { bytes_[kAutomaticNetSearch] = on ? 1 : 0; }
  bool flash_as_web_page() const { return bytes_[kFlashAsWebPage] != 0; }
  void set_flash_as_web_page(bool on) { bytes_[kFlashAsWebPage] = on ? 1 : 0; }
  bool page_jump_box_hidden() const { return bytes_[kPageJumpBoxHidden] != 0; }
  void set_page_jump_box_hidden(bool on) { bytes_[kPageJumpBoxHidden] = on ? 1 : 0; }
  bool same_selected_icon() const { return bytes_[kSameSelectedIcon] != 0; }
  void set_same_selected_icon(bool on) { bytes_[kSameSelectedIcon] = on ? 1 : 0; }
  bool pinyin_search_default() const { return bytes_[kPinyinSearchDefault] != 0; }
  void set_pinyin_search_default(bool on) { bytes_[kPinyinSearchDefault] = on ? 1 : 0; }
  bool media_export_allowed() const { return bytes_[kMediaExportAllowed] != 0; }
  void set_media_export_allowed(bool on) { bytes_[kMediaExportAllowed] = on ? 1 : 0; }
  bool web_context_menu() const { return bytes_[kWebContextMenu] != 0; }
  void set_web_context_menu(bool on) { bytes_[kWebContextMenu] = on ? 1 : 0; }
  bool builtin_pdf_reader() const { return bytes_[kBuiltinPdfReader] != 0; }
  void set_builtin_pdf_reader(bool on) { bytes_[kBuiltinPdfReader] = on ? 1 : 0; }
  bool next_entry_after_flash() const { return bytes_[kNextEntryAfterFlash] != 0; }
  void set_next_entry_after_flash(bool on) { bytes_[kNextEntryAfterFlash] = on ? 1 : 0; }

  // --- Marks of a new book (their meaning is not named; a new book writes them) ---
  // 1 in a new book
  int32_t new_book_value() const { return GetI32(bytes_, kNewBookValue); }
  void set_new_book_value(int32_t value) { PutI32(bytes_, kNewBookValue, value); }
  // 11 in a new book
  uint8_t new_book_code() const { return bytes_[kNewBookCode]; }
  void set_new_book_code(uint8_t value) { bytes_[kNewBookCode] = value; }

  // --- Storage fields (written by the book writer) ---

  // Lengths of the blocks and sections after the record.
  uint32_t cover_length() const { return GetU32(bytes_, kCoverLength); }  // always 0
  void set_cover_length(uint32_t value) { PutU32(bytes_, kCoverLength, value); }
  uint32_t annotation_length() const { return GetU32(bytes_, kAnnotationLength); }
  void set_annotation_length(uint32_t value) { PutU32(bytes_, kAnnotationLength, value); }
  uint32_t header_picture_length() const { return GetU32(bytes_, kHeaderPictureLength); }
  void set_header_picture_length(uint32_t value) { PutU32(bytes_, kHeaderPictureLength, value); }
  uint32_t music_section_length() const { return GetU32(bytes_, kMusicSectionLength); }
  void set_music_section_length(uint32_t value) { PutU32(bytes_, kMusicSectionLength, value); }
  // Cover + annotation + header-picture lengths: from the end of this record to the
  // music section.
  uint32_t blocks_before_music_length() const { return GetU32(bytes_, kBlocksBeforeMusic); }
  void set_blocks_before_music_length(uint32_t value) { PutU32(bytes_, kBlocksBeforeMusic, value); }
  uint32_t book_picture_length() const { return GetU32(bytes_, kBookPictureLength); }
  void set_book_picture_length(uint32_t value) { PutU32(bytes_, kBookPictureLength, value); }
  uint32_t summary_section_length() const { return GetU32(bytes_, kSummarySectionLength); }
  void set_summary_section_length(uint32_t value) { PutU32(bytes_, kSummarySectionLength, value); }
  // Written 0; a reader takes values above 2000 as 0.
  uint32_t reserved_length() const { return GetU32(bytes_, kReservedLength); }
  void set_reserved_length(uint32_t value) { PutU32(bytes_, kReservedLength, value); }

  // The packs hold their length + 4, or 0 when there is no pack.
  uint32_t resource_pack_size() const { return GetU32(bytes_, kResourcePackSize); }
  void set_resource_pack_size(uint32_t value) { PutU32(bytes_, kResourcePackSize, value); }
  uint32_t external_link_pack_size() const { return GetU32(bytes_, kExternalLinkPackSize); }
  void set_external_link_pack_size(uint32_t value) { PutU32(bytes_, kExternalLinkPackSize, value); }
  uint32_t web_template_pack_size() const { return GetU32(bytes_, kWebTemplatePackSize); }
  void set_web_template_pack_size(uint32_t value) { PutU32(bytes_, kWebTemplatePackSize, value); }
  uint32_t configuration_pack_size() const { return GetU32(bytes_, kConfigurationPackSize); }
  void set_configuration_pack_size(uint32_t value) {
    PutU32(bytes_, kConfigurationPackSize, value);
  }

  // Positions of the sections found by position rather than by the lengths before them.
  uint32_t attachment_data_pos() const { return GetU32(bytes_, kAttachmentDataPos); }
  void set_attachment_data_pos(uint32_t value) { PutU32(bytes_, kAttachmentDataPos, value); }
  uint32_t attachment_tables_pos() const { return GetU32(bytes_, kAttachmentTablesPos); }
  void set_attachment_tables_pos(uint32_t value) { PutU32(bytes_, kAttachmentTablesPos, value); }
  uint32_t summary_section_pos() const { return GetU32(bytes_, kSummarySectionPos); }
  void set_summary_section_pos(uint32_t value) { PutU32(bytes_, kSummarySectionPos, value); }
  uint32_t external_link_pack_pos() const { return GetU32(bytes_, kExternalLinkPackPos); }
  void set_external_link_pack_pos(uint32_t value) { PutU32(bytes_, kExternalLinkPackPos, value); }
  // Also the end of the file before the web template pack.
  uint32_t web_template_pack_pos() const { return GetU32(bytes_, kWebTemplatePackPos); }
  void set_web_template_pack_pos(uint32_t value) { PutU32(bytes_, kWebTemplatePackPos, value); }

  // The sections found by a position and a length, each pair of fields above as one
  // extent. REQUIRES for the setters: offset and length below 2^32.
  void set_summary_section(const Extent& extent) {
    set_summary_section_pos(static_cast<uint32_t>(extent.offset));
    set_summary_section_length(static_cast<uint32_t>(extent.length));
  }
  Extent external_link_pack() const {
    return {external_link_pack_pos(), external_link_pack_size()};
  }
  void set_external_link_pack(const Extent& extent) {
    set_external_link_pack_pos(static_cast<uint32_t>(extent.offset));
    set_external_link_pack_size(static_cast<uint32_t>(extent.length));
  }
  Extent web_template_pack() const { return {web_template_pack_pos(), web_template_pack_size()}; }
  void set_web_template_pack(const Extent& extent) {
    set_web_template_pack_pos(static_cast<uint32_t>(extent.offset));
    set_web_template_pack_size(static_cast<uint32_t>(extent.length));
  }

 private:
  static constexpr size_t kTitleText = 0;
  static constexpr size_t kTitlePrefix = 129;
  static constexpr size_t kHiddenMenuKey = 150;
  static constexpr size_t kCatalogueFontName = 236;
  static constexpr size_t kScrollSpeed = 358;
  static constexpr size_t kUpgradeLevel = 436;
  static constexpr size_t kPictureFit = 481;
  static constexpr size_t kGradientColours = 516;
  static constexpr size_t kSearchOptions = 540;
  static constexpr size_t kPageFlipTextValues = 567;
  static constexpr size_t kWindowLeft = 180;
  static constexpr size_t kWindowTop = 184;
  static constexpr size_t kWindowWidth = 188;
  static constexpr size_t kWindowHeight = 192;
  static constexpr size_t kMainWindowColour = 196;
  static constexpr size_t kMenuBackgroundColour = 200;
  static constexpr size_t kSelectedMenuBackgroundColour = 204;
  static constexpr size_t kMenuTextColour = 208;
  static constexpr size_t kSelectedMenuTextColour = 212;
  static constexpr size_t kButtonColour = 216;
  static constexpr size_t kStartClickDelay = 224;
  static constexpr size_t kStartAutoClose = 228;
  static constexpr size_t kCatalogueFontSize = 260;
  static constexpr size_t kCatalogueFontColour = 264;
  static constexpr size_t kMusicAtStart = 304;
  static constexpr size_t kWebBackgroundForm = 332;
  static constexpr size_t kFontZoomIconsShown = 354;
  static constexpr size_t kPageIconsHidden = 355;
  static constexpr size_t kWebDoubleClickScroll = 357;
  static constexpr size_t kCatalogueTabHidden = 359;
  static constexpr size_t kSearchTabHidden = 360;
  static constexpr size_t kBookmarkTabHidden = 361;
  static constexpr size_t kIndexTabHidden = 362;
  static constexpr size_t kTabsAsButtons = 363;
  static constexpr size_t kToolbarHidden = 364;
  static constexpr size_t kSettingsOptionHidden = 372;
  static constexpr size_t kMultiLinkPackage = 373;
  static constexpr size_t kCatalogueHiddenOnOpen = 375;
  static constexpr size_t kMusicProgressBar = 376;
  static constexpr size_t kStartScreenWidth = 380;
  static constexpr size_t kStartScreenHeight = 384;
  static constexpr size_t kAttachmentPanelHeight = 396;
  static constexpr size_t kCataloguePanelWidth = 404;
  static constexpr size_t kPrintIconHidden = 408;
  static constexpr size_t kFloatingWindowOffInNormalMode = 409;
  static constexpr size_t kOptionsIconHidden = 428;
  static constexpr size_t kPdfToolbarHidden = 429;
  static constexpr size_t kToolbarCaptions = 430;
  static constexpr size_t kPositionBarAllLevels = 437;
  static constexpr size_t kUnreadEntriesCollapse = 438;
  static constexpr size_t kHiddenEntriesInNewWindow = 440;
  static constexpr size_t kBannerStretched = 441;
  static constexpr size_t kEndScreenWidth = 444;
  static constexpr size_t kEndScreenHeight = 448;
  static constexpr size_t kEndCloseDelay = 452;
  static constexpr size_t kNewBookValue = 460;
  static constexpr size_t kTransitionTarget = 472;
  static constexpr size_t kTransitionEffect = 476;
  static constexpr size_t kFullScreenAtStart = 480;
  static constexpr size_t kBackForwardIconsHidden = 492;
  static constexpr size_t kCatalogueIconHidden = 493;
  static constexpr size_t kHomeIconHidden = 494;
  static constexpr size_t kFindIconHidden = 495;
  static constexpr size_t kFlashBannerHeight = 497;
  static constexpr size_t kSearchSortShown = 498;
  static constexpr size_t kSearchHitBackground = 500;
  static constexpr size_t kSearchHitTextColour = 504;
  static constexpr size_t kNoReaderInstallPrompt = 508;
  static constexpr size_t kWatermarkBackground = 510;
  static constexpr size_t kPictureIconsHidden = 512;
  static constexpr size_t kVideoInMainWindow = 513;
  static constexpr size_t kBannerHeight = 514;
  static constexpr size_t kToolbarGradient = 515;
  static constexpr size_t kGradientKind = 522;
  static constexpr size_t kCommentsShown = 523;
  static constexpr size_t kPageFlipPictureWidth = 528;
  static constexpr size_t kPageFlipPictureHeight = 532;
  static constexpr size_t kPageFlipInterval = 536;
  static constexpr size_t kFlashBannerWidth = 544;
  static constexpr size_t kNoMenuColours = 548;
  static constexpr size_t kDesktopShortcut = 549;
  static constexpr size_t kMusicFollowsEntries = 552;
  static constexpr size_t kMusicNoLoop = 553;
  static constexpr size_t kPositionBarHidden = 554;
  static constexpr size_t kPageFlipPicturesUnscaled = 555;
  static constexpr size_t kEmptyContentHidden = 556;
  static constexpr size_t kWordEditableInBrowse = 557;
  static constexpr size_t kPageFlipBorderless = 564;
  static constexpr size_t kSearchWithoutPlus = 565;
  static constexpr size_t kNewBookCode = 566;
  static constexpr size_t kPictureRotateIcons = 575;
  static constexpr size_t kPictureKeys = 576;
  static constexpr size_t kInPageBookmarks = 577;
  static constexpr size_t kSpaceEnterPageTurnOff = 578;
  static constexpr size_t kSummaryBoxHeight = 580;
  static constexpr size_t kAutomaticNetSearch = 584;
  static constexpr size_t kAboutIconHidden = 585;
  static constexpr size_t kFlashAsWebPage = 594;
  static constexpr size_t kCatalogueExpandedAtStart = 595;
  static constexpr size_t kMagnifierOptionHidden = 596;
  static constexpr size_t kSkinOptionHidden = 597;
  static constexpr size_t kPageJumpBoxHidden = 598;
  static constexpr size_t kSameSelectedIcon = 599;
  static constexpr size_t kPinyinSearchDefault = 600;
  static constexpr size_t kAttachmentSaveAsHidden = 601;
  static constexpr size_t kCatalogueExportMenuHidden = 602;
  static constexpr size_t kNextEntryAfterMusic = 603;
  static constexpr size_t kOfficeDocumentsOnlyInOffice = 604;
  static constexpr size_t kMediaExportAllowed = 605;
  static constexpr size_t kWebContextMenu = 606;
  static constexpr size_t kBuiltinPdfReader = 607;
  static constexpr size_t kNextEntryAfterFlash = 609;
  static constexpr size_t kCoverLength = 220;
  static constexpr size_t kAnnotationLength = 232;
  static constexpr size_t kNotesFileName = 268;
  static constexpr size_t kHeaderPictureLength = 292;
  static constexpr size_t kMusicSectionLength = 296;
  static constexpr size_t kBlocksBeforeMusic = 300;
  static constexpr size_t kUpgradePassword = 305;
  static constexpr size_t kOpeningMode = 324;
  static constexpr size_t kBookPictureLength = 328;
  static constexpr size_t kSummarySectionLength = 336;
  static constexpr size_t kStartScreenForm = 341;
  static constexpr size_t kReservedLength = 348;
  static constexpr size_t kResourcePackSize = 368;
  static constexpr size_t kAttachmentDataPos = 388;
  static constexpr size_t kAttachmentTablesPos = 400;
  static constexpr size_t kSummarySectionPos = 424;
  static constexpr size_t kEndScreenForm = 456;
  static constexpr size_t kExternalLinkPackPos = 464;
  static constexpr size_t kExternalLinkPackSize = 468;
  static constexpr size_t kWebTemplatePackPos = 484;
  static constexpr size_t kWebTemplatePackSize = 488;
  static constexpr size_t kHomeEntryIndex = 560;
  static constexpr size_t kConfigurationPackSize = 588;

  Bytes bytes_;
};

static_assert(sizeof(BookSettingsRecord) == kBookSettingsRecordSize);

}  // namespace mz
