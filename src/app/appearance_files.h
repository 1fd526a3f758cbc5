// The appearance settings kept outside the settings record, in small files of the
// settings folder (and, with the same layout, in a browse-mode book's resource folder):
// the chosen pictures in "mzsinid.files" with their lines in "mzsinid", the signature
// overlay and the other sections of "bookset.ini", the link file "mzwz", the summary
// template, the snippets for exported web sites, and the whole-settings file (".set").
//
// Texts cross this API as UTF-8; the files hold GB18030. Every writer replaces its file
// as a whole; a failure leaves the file as it was.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings_folder.h"
#include "base/random.h"
#include "base/status.h"

namespace mz {

// --- Pictures ---

// A picture the user may choose: its file stem in "mzsinid.files" and its line in
// "mzsinid" (none for the page-flip backgrounds).
struct PictureSlot {
  std::string_view stem;
  std::optional<PictureChoice> line;
};
inline constexpr PictureSlot kWindowBackgroundPicture{"softbkimg",
                                                      PictureChoice::kWindowBackground};
inline constexpr PictureSlot kBannerPicture{"windowtb", PictureChoice::kBanner};
inline constexpr PictureSlot kCatalogueBackgroundPicture{"softmlimg",
                                                         PictureChoice::kCatalogueBackground};
inline constexpr PictureSlot kWebBackgroundPicture{"mzbkimage", PictureChoice::kWebBackground};
inline constexpr PictureSlot kToolbarBackgroundPicture{"softtblimg",
                                                       PictureChoice::kToolbarBackground};
inline constexpr PictureSlot kLeftPageBackground{"leftbkimg", std::nullopt};
inline constexpr PictureSlot kRightPageBackground{"rightbkimg", std::nullopt};
inline constexpr PictureSlot kWholePageBackground{"allbkimg", std::nullopt};

// The picture file of a slot, whatever its extension; nullopt when there is none.
std::optional<std::filesystem::path> FindPicture(const SettingsFolder& folder, PictureSlot slot);

// Copies `source` (".bmp", ".jpg", ".gif", or ".swf" for the banner) into the picture
// folder as the slot's stem with the source's extension, after removing the slot's old
// file, and writes the source's file name into the slot's "mzsinid" line. Refuses other
// extensions with nothing changed.
Status StorePicture(const SettingsFolder& folder, PictureSlot slot,
                    const std::filesystem::path& source);
// Removes the slot's file and empties its line.
Status RemovePicture(const SettingsFolder& folder, PictureSlot slot);
// The record's form of the web page background: 0 none, 1 bmp, 2 jpg, 3 gif.
int WebBackgroundForm(const std::filesystem::path& picture);

// --- "bookset.ini" ---

// The signature overlay shown over the main window (section "qmset").
struct SignatureOverlay {
  std::string text;  // "showtxt"
  std::string font_name = "宋体";
  int font_size = 10;
  int font_colour = 0;     // 0x00BBGGRR
  std::string font_style;  // "[fsbold][fsItalic]..."
  std::string picture;     // "qmimage": a path, or a file name in the resource folder
  int width = 0, height = 0, left = 0, top = 0;  // 0: automatic
  int opacity = 160;                             // "qmtmd", 1 to 255; 160 when missing
  bool white_transparent = false;                // "qmtms"

  // Shown when it has a text or a picture.
  bool defined() const { return !text.empty() || !picture.empty(); }
  friend bool operator==(const SignatureOverlay&, const SignatureOverlay&) = default;
};

// The other values of "bookset.ini".
struct BooksetValues {
  std::string index_link_address;  // "adlink" "webname"
  std::string index_link_name;     // "adlink" "name" (at most 8 characters)
  std::string home_page_prompt;    // "webset" "index": "1" to prompt
  std::string home_page_address;   // "webset" "linknl"
  std::string pdf_watermark;       // "PDF" "settxt"
  std::string music_path;          // "music" "musicinipath"
  friend bool operator==(const BooksetValues&, const BooksetValues&) = default;
};

SignatureOverlay ReadSignatureOverlay(const SettingsFolder& folder);
Status WriteSignatureOverlay(const SettingsFolder& folder, const SignatureOverlay& overlay);
BooksetValues ReadBooksetValues(const SettingsFolder& folder);
Status WriteBooksetValues(const SettingsFolder& folder, const BooksetValues& values);

// --- "mzwz": the link address and the banner's ---

struct LinkSettings {
  std::string address;
  std::string banner_address;
  bool open_when_book_opens = false;
  bool banner_above_toolbar = false;  // false: to the right of the toolbar
  bool open_when_program_closes = false;
  friend bool operator==(const LinkSettings&, const LinkSettings&) = default;
};
LinkSettings ReadLinkSettings(const SettingsFolder& folder);
Status WriteLinkSettings(const SettingsFolder& folder, const LinkSettings& links);

// --- Texts: the summary template and the web site snippets ---

// "inifile/htmlset1" (after the body start), "htmlset2" (before the body end),
// "htmlset3" (in the head).
inline constexpr int kSiteSnippets = 3;
std::array<std::string, kSiteSnippets> ReadSiteSnippets(const SettingsFolder& folder);
// Deletes the three files and writes again each snippet whose trimmed text is not empty.
Status WriteSiteSnippets(const SettingsFolder& folder,
                         const std::array<std::string, kSiteSnippets>& snippets);
std::string ReadSummaryTemplate(const SettingsFolder& folder);
// An empty template deletes the file.
Status WriteSummaryTemplate(const SettingsFolder& folder, std::string_view text);

// --- The settings as a whole ---

// Packs "mzsinid" with "mzsinid.files", into which copies of the record, the
// executable icon and "mzsinipz" are put for the packing and removed again.
Status ExportSettings(const SettingsFolder& folder, const std::filesystem::path& target,
                      RandomSource& random);
// Unpacks a ".set" file into the settings folder and moves the record, the icon and
// "mzsinipz" to their places. A file that is not a settings pack changes nothing.
Status ImportSettings(const SettingsFolder& folder, const std::filesystem::path& source);
// Deletes every appearance file and the record: the next start has the defaults.
void RestoreDefaultSettings(const SettingsFolder& folder);

}  // namespace mz
