// Generated pages: the pages the program writes around documents that are not shown as
// they are stored (pictures, flash movies, DjVu files, rich text as a plain page), and
// the merge of an entry's page with the book's web page template.
//
// Every page starts with the page head prefix and declares the national code page, so
// its text is GBK and lines end in CR LF. Every text taken from a book that goes into a
// page as text (titles, entry names, paths, plain text) is HTML-escaped first: a name
// such as "<b>&" shows as written and can never add markup or script to the page.
// Body text and trailers given to the blank-page builder are HTML already and go in as
// they are. Files in the working folder are written whole, through atomic replacement.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

// The encoding a page declares in its head: UTF-8 when it says so (or starts with a
// UTF-8 byte-order mark), otherwise the national code page (gb2312, gbk, gb18030 or
// nothing declared).
enum class PageEncoding { kGbk, kUtf8 };
PageEncoding DeclaredPageEncoding(std::string_view page);

// `text` with &, <, >, " and ' replaced by character references. GBK-safe: none of
// these bytes is ever the trail byte of a double-byte character.
std::string EscapeHtml(std::string_view text);

// A path as GBK text for a page, escaped for an attribute value.
std::string PagePath(const std::filesystem::path& path);

// The five lines that open every generated page, each ending in CR LF.
std::string PageHeadPrefix();

// A picture shown centred, narrowed to 570 pixels when wider, zoomed by the wheel.
std::string PicturePage(const std::filesystem::path& picture);

// The blank-page builder. `title` (GBK) defaults to kDefaultPageTitle when empty;
// `body` and `trailer` are HTML.
inline constexpr std::string_view kDefaultPageTitle = "mzbook";
struct BlankPageParts {
  std::optional<std::filesystem::path> picture;
  std::string title;    // GBK text
  std::string body;     // HTML, may be empty
  std::string trailer;  // HTML written after "</html>", may be empty
};
std::string BlankPage(const BlankPageParts& parts);

// A flash movie filling the page (through the blank-page builder).
std::string FlashPage(const std::filesystem::path& movie);

// The player page of a movie: moves on to "mzswfnext.htm" when the movie reaches its
// last frame or stands still for two checks (one check a second).
inline constexpr std::string_view kNextEntryPage = "mzswfnext.htm";
std::string FlashPlayerPage(const std::filesystem::path& movie);

// A DjVu document in its viewer object; `file_name` is the file's name (GBK).
std::string DjvuPage(std::string_view file_name);

// --- Writing them into the working folder ---

// The name counter of the generated pages of one working folder ("findhtmtmp" + n).
class PageCounter {
 public:
  // Increments the counter and gives the next page path in `folder`.
  std::filesystem::path Next(const std::filesystem::path& folder);

 private:
  uint32_t n_ = 0;
};

Result<std::filesystem::path> WritePicturePage(const std::filesystem::path& folder,
                                               PageCounter& counter,
                                               const std::filesystem::path& picture);
Result<std::filesystem::path> WriteFlashPage(const std::filesystem::path& folder,
                                             PageCounter& counter,
                                             const std::filesystem::path& movie);
// Written as the movie path + ".htm".
Result<std::filesystem::path> WriteFlashPlayerPage(const std::filesystem::path& movie);
Status WriteBlankPage(const BlankPageParts& parts, const std::filesystem::path& target);
Status WriteDjvuPage(std::string_view file_name, const std::filesystem::path& target);

// --- The web page template ---

inline constexpr std::string_view kTemplateFileName = "htmlmodel.htm";
inline constexpr std::string_view kFramedTemplateFileName = "htmlmodel1.htm";
inline constexpr std::string_view kTemplateMarker = "网页模板正文内容";  // as UTF-8
inline constexpr std::string_view kTemplateMarkerAscii = "mzebookhtm";
inline constexpr std::string_view kTitlePlaceholder = "[文档标题]";  // as UTF-8

struct TemplateRequest {
  std::filesystem::path working_folder;   // holds kTemplateFileName
  std::filesystem::path page;             // the entry's page file
  std::optional<std::string> plain_text;  // GBK; given: the body is built from it
  std::string entry_name;                 // GBK; replaces the title placeholder
  // The file of the template's frame named "main", relative to the template's folder;
  // empty or "error" when the template has no such frame.
  std::string main_frame;
};

// Merges the page into the template and returns the file to show: the page unchanged
// when there is no template or its text is blank; for a body template the page file
// rewritten with the merged text; for a framed template kFramedTemplateFileName in the
// working folder, whose main frame now names the page, with the merged text saved under
// the page's name beside the main frame file. Texts inserted as text are escaped and
// converted to the encoding the template declares.
Result<std::filesystem::path> ApplyPageTemplate(const TemplateRequest& request);

// The body-template merge on texts: `template_text` with the title placeholder replaced
// by `entry_name` (GBK, escaped) and the marker by the body of `page`; none when the
// template is blank or holds no marker.
std::optional<std::string> MergedWithTemplate(std::string template_text, std::string_view page,
                                              std::string_view entry_name);

}  // namespace mz
