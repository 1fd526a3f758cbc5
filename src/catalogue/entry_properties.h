// Entry properties: the pages of the properties panel as plain values, read from an
// entry record and written back to the records of the entries a page applies to.
//
// A page applies to "targets": the current entry, or every marked entry of a
// multi-selection in catalogue order. Options that spread further name it: to the
// descendants of each target (its whole branch below it) or to the following siblings
// of each target. Options that mean something only for one kind of document (opening
// a picture in a new window, the PDF settings) are written only to entries of that
// kind, so a setting spread over a mixed selection never changes what another kind of
// entry holds (link pos -1 would turn a rich-text entry into a plain-text document).
//
// These functions neither ask the user nor look at the opening mode or the change
// state; app/entry_property_editor.h does that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue.h"
#include "storage/entry_record.h"

namespace mz {

// --- "目录图标" (icons) ---

struct IconSettings {
  int display_choice = 0;                 // "3.显示图标", 0..20 (0 = automatic)
  int selected_choice = 0;                // "4.选中时图标", 0..20
  bool selected_same_as_display = false;  // "5.与显示图标一样"
  bool include_descendants = false;       // "2.包括子目录图标"
};

// The icon numbers an entry shows when the panel opens: 3..12 as 1..10, 22 and above
// as 11 and above, anything else as 0.
IconSettings ReadIconSettings(const EntryRecord& record);

// Writes the display icon byte (and, unless keep_selected_icon, the selected icon
// byte, icon number 0 written as 0) of each target and, with include_descendants, of
// its descendants. keep_selected_icon is the setting that gives selected nodes their
// normal image.
void ApplyIconSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                       const IconSettings& settings, bool keep_selected_icon);

// The value "设为默认" stores in the software settings for icon number n: n up to 10,
// n + 9 above (a new entry's icon byte is that value + 2).
uint8_t DefaultIconSetting(int choice);

// --- "目录权限" (reading-password mark only) ---

struct PermissionSettings {
  bool reading_password = false;     // "14.设置选中目录需要阅读密码"
  bool include_descendants = false;  // "15.包括子目录的阅读权限设置"
  bool following_siblings = false;   // "同级目录进行相同设置"
};

PermissionSettings ReadPermissionSettings(const EntryRecord& record);
void ApplyPermissionSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                             const PermissionSettings& settings);

// --- Options 30, 31, 34/35 and 38/39 of "其它设置" ---
//
// The icon, permission and other pages all write these when their OK is pressed.
struct DisplayOptions {
  bool expand_on_open = false;  // "30.打开电子书时，选中目录自动展开"
  // "31.在新窗口中打开图片": offered only when the panel's entry is a picture; none
  // otherwise, and then no target's mark changes.
  std::optional<bool> picture_in_new_window;
  bool use_web_template = false;              // "34.选中目录调用网页模板显示"
  bool web_template_for_descendants = false;  // "35.子目录进行相同的设置"
  bool pictures_as_web_page = false;          // "38.网页方式显示图片(效果有效)"
  bool pictures_for_descendants = false;      // "39.子目录进行相同的设置"
};

// The picture kinds for which option 31 is offered: JPEG, GIF, icon, TIFF and BMP.
bool OffersNewWindowOption(DocumentKind kind);

DisplayOptions ReadDisplayOptions(const EntryRecord& record);

// Option 31 is written only to picture targets: checked sets link pos to -1, unchecked
// takes a -1 back to 0 (a picture entry has no link data).
void ApplyDisplayOptions(Catalogue& catalogue, std::span<const NodeHandle> targets,
                         const DisplayOptions& options);

// --- "翻页设置" (page-flip view) ---

struct PageFlipSettings {
  PageFlipMode mode = PageFlipMode::kDefault;  // "41." / "42." / "43."
  bool mode_for_descendants = false;           // "44.子目录进行相同的设置"
  bool name_on_picture = false;                // "46.翻页图片上显示目录名"
  bool name_for_descendants = false;           // "47.子目录进行相同的设置"
  bool text_paging = true;                     // "48.文本自动分页显示"
  bool paging_for_descendants = false;         // "49.子目录进行相同的设置"
};

PageFlipSettings ReadPageFlipSettings(const EntryRecord& record);
void ApplyPageFlipSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                           const PageFlipSettings& settings);

// --- "PDF设置" ---

struct PdfSettings {
  bool actual_size = false;                           // "702.原大小显示" (else 701)
  PdfPageLayout layout = PdfPageLayout::kContinuous;  // "711." / "712." / "713."
  bool show_outline = false;                          // "721.打开时显示目录"
  bool open_from_memory = false;                      // "751.内存方式打开..."
};

PdfSettings ReadPdfSettings(const EntryRecord& record);
// Written to PDF targets only.
void ApplyPdfSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                      const PdfSettings& settings);

// --- "音乐&&视频" ---

struct MusicSettings {
  bool has_music = false;                // "20.当前目录视频、音乐"
  std::filesystem::path path;            // the file or address in its box
  bool external_link = false;            // "21.文件为外部链接"
  bool play_after_storing = false;       // "22.导入后进行播放"
  bool inherit_music = false;            // "23.调用前面目录的音乐"
  bool inherit_for_descendants = false;  // "24.包括子目录设置"
};

// The panel's state for an entry: music checked when it has some; the path box empty.
MusicSettings ReadMusicSettings(const EntryRecord& record);

// Whether a music box text is used: an existing file, or a text holding "http://" or
// "www." (letter case ignored), which can only be stored as a link.
bool IsUsableMusicPath(const std::filesystem::path& path);

// Stores music for the entry: the file itself, compressed (the file is opened by the
// path as given), or with `external_link`, or for an address, the path as a one-line
// text. The bytes go to the end of the music store with no item word in front, as the
// music section holds them: music pos = the store's size before + 1, music length =
// the stored length, the music location 1 (the word-wrap digit of byte 33 kept), the
// compression state moved for stored music, and the music kind from the path (letter
// case ignored; kExternalLink for a link). On failure the store and the record are
// unchanged.
Status StoreMusic(EntryRecord& record, const std::filesystem::path& path, bool external_link,
                  const std::filesystem::path& music_store, RandomSource& random);

// The music page's OK for one entry: option 23 (and 24), then the music: stored when
// option 20 is checked with a usable path, removed when option 20 is unchecked, left
// alone otherwise. Returns whether the new music should start playing (option 22 and
// a kind below 30).
Result<bool> ApplyMusicSettings(Catalogue& catalogue, NodeHandle entry,
                                const MusicSettings& settings,
                                const std::filesystem::path& music_store, RandomSource& random);

// --- "目录信息" ---

struct EntryInfo {
  std::string entry_id;  // GBK as stored (ASCII)
  std::string created;   // "yyyy-mm-dd hh:nn:ss"
  std::string modified;
  std::string data_size;  // UTF-8: content length / 1024 rounded, "KB(", length, "字节)"
};

EntryInfo ReadEntryInfo(const EntryRecord& record);

// --- Summary and link text ---

// The summary box's OK: the text (GBK) trimmed; when something is left its lines go,
// CR LF after each, compressed, as a store item into the summary store (summary pos,
// length and location 1); when nothing is left the entry's summary is removed (pos,
// length and location 0). On failure the store and the record are unchanged.
Status StoreSummaryText(EntryRecord& record, std::string_view gbk_text,
                        const std::filesystem::path& summary_store, RandomSource& random);

// Stores a text (GBK: an outside file's path, a web address) as the entry's link data:
// one compressed block as a store item of the link store (link pos, length and
// location 1). On failure the store and the record are unchanged.
Status StoreLinkText(EntryRecord& record, std::string_view gbk_text,
                     const std::filesystem::path& link_store, RandomSource& random);

// --- Option 60: the program or file run from the position bar ---
//
// The book's external-link list holds one line per such entry: the path, three
// backslashes and the entry id.

// The path the list names for the entry; empty when none.
std::string RunnableFileOf(std::string_view link_list, std::string_view entry_id);

// The list without the entry's line and, when path is not empty, with a new line for
// it at the end. Lines are joined with CR LF.
std::string WithRunnableFile(std::string_view link_list, std::string_view entry_id,
                             std::string_view path);

}  // namespace mz
