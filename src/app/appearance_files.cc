/*
 * Reads and writes the appearance files of a settings folder: pictures named by slot stem, keys of
 * the appearance INI file, the link file, text snippets and the summary template. It also packs
 * all of them into one settings file and unpacks them again. The picture functions remove every
 * known extension of a stem before a new file takes its place. Writers of several keys or files go
 * on after a failure and return the first one. Export copies the record, icon and path lines into
 * the picture folder just for packing. Import unpacks into a staging folder and only then replaces
 * the settings.
 */
#include "app/appearance_files.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/ini_file.h"
#include "base/line_file.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The order decides which file FindPicture returns when a stem has several; the removal loops go
// through all four.
constexpr std::string_view kPictureExtensions[] = {".bmp", ".jpg", ".gif", ".swf"};
// A settings pack holds a few pictures; anything far larger is not one.
constexpr uintmax_t kLargestSettingsPack = 256u << 20;

// All-whitespace text gives an empty view; "  1\r" gives "1".
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Lines are joined with "\n" and no final newline; a file that cannot be read gives an empty text.
std::string ReadText(const fs::path& path) {
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return {};
  }
  std::string text;
  for (size_t i = 0; i < lines->size(); ++i) {
    text += (i == 0 ? "" : "\n") + (*lines)[i];
  }
  return text;
}

// Splits on "\n" and drops one "\r" before it, so "a\r\nb" is written as the lines "a" and "b". A
// final newline gives a last empty line, and empty text gives one empty line.
Status WriteText(const fs::path& path, std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    at = end + 1;
  }
  return WriteLocalLines(path, lines, MissingFolder::kCreate);
}

// n counts from 0 and the file names from 1: n = 2 gives "htmlset3".
fs::path SnippetFile(const SettingsFolder& folder, int n) {
  return folder.path() / "inifile" / ("htmlset" + std::to_string(n + 1));
}

fs::path LinkFile(const SettingsFolder& folder) {
  return folder.PictureFolder() / "mzwz";
}

int ReadInt(const fs::path& ini, std::string_view section, std::string_view key, int fallback) {
  return IniReadInteger(ini, section, key, fallback);
}

// Writes every pair, going on after a failure; returns the first failure.
Status WriteKeys(const fs::path& ini, std::string_view section,
                 std::initializer_list<std::pair<std::string_view, std::string>> keys) {
  Status first = Status::Ok();
  for (const auto& [key, value] : keys) {
    Status written = IniWriteString(ini, section, key, value);
    if (first.ok() && !written.ok()) {
      first = written;
    }
  }
  return first;
}

// The files a settings pack carries inside "mzsinid.files" besides the pictures.
std::vector<fs::path> CarriedFiles(const SettingsFolder& folder) {
  return {folder.RecordFile(), folder.ExecutableIcon(), folder.PathLines()};
}

}  // namespace

// An error while checking a candidate counts as no file.
std::optional<fs::path> FindPicture(const SettingsFolder& folder, PictureSlot slot) {
  for (std::string_view extension : kPictureExtensions) {
    const fs::path candidate =
        folder.PictureFolder() / (std::string(slot.stem) + std::string(extension));
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

Status StorePicture(const SettingsFolder& folder, PictureSlot slot, const fs::path& source) {
  const std::string extension = AsciiLower(source.extension().string());
  // The extension is compared lower-cased. ".swf" is allowed only for a slot whose stem is the
  // banner's.
  const bool allowed = extension == ".bmp" || extension == ".jpg" || extension == ".gif" ||
                       (extension == ".swf" && slot.stem == kBannerPicture.stem);
  if (!allowed) {
    return Status::InvalidArgument("图片格式不支持: " + source.filename().string());
  }
  std::error_code error;
  fs::create_directories(folder.PictureFolder(), error);
  const fs::path target = folder.PictureFolder() / (std::string(slot.stem) + extension);
  // The copy goes to "<target>.new" first, so a failed copy leaves the slot's old file untouched.
  const fs::path staged = target.string() + ".new";
  fs::copy_file(source, staged, fs::copy_options::overwrite_existing, error);
  if (error) {
    RemoveQuietly(staged);
    return Status::IoError(source.string() + ": " + error.message());
  }
  // Every known extension is removed, the target's own name included, so a ".gif" replacing a
  // ".bmp" leaves one file for the stem.
  for (std::string_view old : kPictureExtensions) {
    RemoveQuietly(folder.PictureFolder() / (std::string(slot.stem) + std::string(old)));
  }
  // A failed rename also removes the staged copy, and the slot then has no file, since the old
  // ones are already gone.
  fs::rename(staged, target, error);
  if (error) {
    RemoveQuietly(staged);
    return Status::IoError(target.string() + ": " + error.message());
  }
  if (slot.line) {
    // The line gets the source's own file name, not the stem name it was stored under.
    return folder.SetPictureChoice(*slot.line, source.filename().string());
  }
  return Status::Ok();
}

Status RemovePicture(const SettingsFolder& folder, PictureSlot slot) {
  for (std::string_view extension : kPictureExtensions) {
    RemoveQuietly(folder.PictureFolder() / (std::string(slot.stem) + std::string(extension)));
  }
  return slot.line ? folder.SetPictureChoice(*slot.line, "") : Status::Ok();
}

// Letter case does not matter: "a.JPG" gives 2. ".swf" and every other extension give 0.
int WebBackgroundForm(const fs::path& picture) {
  const std::string extension = AsciiLower(picture.extension().string());
  if (extension == ".bmp")
    return 1;
  if (extension == ".jpg")
    return 2;
  if (extension == ".gif")
    return 3;
  return 0;
}

SignatureOverlay ReadSignatureOverlay(const SettingsFolder& folder) {
  const fs::path ini = folder.AppearanceFile();
  SignatureOverlay overlay;
  overlay.text = IniReadString(ini, "qmset", "showtxt", "");
  // The struct's defaults serve as fallbacks for the font name, size and opacity.
  overlay.font_name = IniReadString(ini, "qmset", "qmfontname", overlay.font_name);
  overlay.font_size = ReadInt(ini, "qmset", "qmfontsize", overlay.font_size);
  overlay.font_colour = ReadInt(ini, "qmset", "qmfontcolor", 0);
  overlay.font_style = IniReadString(ini, "qmset", "qmfontstytle", "");
  overlay.picture = IniReadString(ini, "qmset", "qmimage", "");
  overlay.width = ReadInt(ini, "qmset", "fwidth", 0);
  overlay.height = ReadInt(ini, "qmset", "fheight", 0);
  overlay.left = ReadInt(ini, "qmset", "fleft", 0);
  overlay.top = ReadInt(ini, "qmset", "ftop", 0);
  overlay.opacity = ReadInt(ini, "qmset", "qmtmd", overlay.opacity);
  // An opacity out of range, such as 0 or 300, falls back to 160, as a missing one does.
  if (overlay.opacity < 1 || overlay.opacity > 255) {
    overlay.opacity = 160;
  }
  const std::string white = AsciiLower(IniReadString(ini, "qmset", "qmtms", "0"));
  // "1" or "true" in any letter case means true; anything else means false.
  overlay.white_transparent = white == "1" || white == "true";
  return overlay;
}

Status WriteSignatureOverlay(const SettingsFolder& folder, const SignatureOverlay& overlay) {
  // The key names stand as they are in the file, "qmfontstytle" included. Every key is written
  // even after one fails.
  return WriteKeys(folder.AppearanceFile(), "qmset",
                   {{"showtxt", overlay.text},
                    {"qmfontname", overlay.font_name},
                    {"qmfontsize", std::to_string(overlay.font_size)},
                    {"qmfontcolor", std::to_string(overlay.font_colour)},
                    {"qmfontstytle", overlay.font_style},
                    {"qmimage", overlay.picture},
                    {"fwidth", std::to_string(overlay.width)},
                    {"fheight", std::to_string(overlay.height)},
                    {"fleft", std::to_string(overlay.left)},
                    {"ftop", std::to_string(overlay.top)},
                    {"qmtmd", std::to_string(overlay.opacity)},
                    {"qmtms", overlay.white_transparent ? "1" : "0"}});
}

BooksetValues ReadBooksetValues(const SettingsFolder& folder) {
  const fs::path ini = folder.AppearanceFile();
  BooksetValues values;
  values.index_link_address = IniReadString(ini, "adlink", "webname", "");
  values.index_link_name = IniReadString(ini, "adlink", "name", "");
  values.home_page_prompt = IniReadString(ini, "webset", "index", "");
  values.home_page_address = IniReadString(ini, "webset", "linknl", "");
  values.pdf_watermark = IniReadString(ini, "PDF", "settxt", "");
  values.music_path = IniReadString(ini, "music", "musicinipath", "");
  return values;
}

Status WriteBooksetValues(const SettingsFolder& folder, const BooksetValues& values) {
  const fs::path ini = folder.AppearanceFile();
  Status status = WriteKeys(
      ini, "adlink", {{"webname", values.index_link_address}, {"name", values.index_link_name}});
  // All the WriteKeys calls in the list run before the loop, so every section is written; the loop
  // only keeps the first failure.
  for (Status next :
       {WriteKeys(ini, "webset",
                  {{"index", values.home_page_prompt}, {"linknl", values.home_page_address}}),
        WriteKeys(ini, "PDF", {{"settxt", values.pdf_watermark}}),
        WriteKeys(ini, "music", {{"musicinipath", values.music_path}})}) {
    if (status.ok()) {
      status = next;
    }
  }
  return status;
}

LinkSettings ReadLinkSettings(const SettingsFolder& folder) {
  LinkSettings links;
  Result<std::vector<std::string>> lines = ReadLocalLines(LinkFile(folder));
  if (!lines.ok()) {
    return links;
  }
  // Missing lines read as empty, so a short file gives false for the flags.
  const auto line = [&](size_t n) { return n < lines->size() ? (*lines)[n] : std::string(); };
  links.address = line(0);
  links.banner_address = line(1);
  links.open_when_book_opens = Trim(line(2)) == "1";
  // The fourth line (index 3) is not read.
  links.banner_above_toolbar = Trim(line(4)) == "1";
  links.open_when_program_closes = Trim(line(5)) == "1";
  return links;
}

// Always six lines, the fourth fixed at "0".
Status WriteLinkSettings(const SettingsFolder& folder, const LinkSettings& links) {
  return WriteLocalLines(
      LinkFile(folder),
      {links.address, links.banner_address, links.open_when_book_opens ? "1" : "0", "0",
       links.banner_above_toolbar ? "1" : "0", links.open_when_program_closes ? "1" : "0"},
      MissingFolder::kCreate);
}

std::array<std::string, kSiteSnippets> ReadSiteSnippets(const SettingsFolder& folder) {
  std::array<std::string, kSiteSnippets> snippets;
  for (int n = 0; n < kSiteSnippets; ++n) {
    snippets[n] = ReadText(SnippetFile(folder, n));
  }
  return snippets;
}

Status WriteSiteSnippets(const SettingsFolder& folder,
                         const std::array<std::string, kSiteSnippets>& snippets) {
  Status first = Status::Ok();
  for (int n = 0; n < kSiteSnippets; ++n) {
    // Each old file is deleted first, so a blank snippet leaves no file behind. Later snippets are
    // still written after a failure.
    RemoveQuietly(SnippetFile(folder, n));
    if (Trim(snippets[n]).empty()) {
      continue;
    }
    if (Status written = WriteText(SnippetFile(folder, n), snippets[n]);
        first.ok() && !written.ok()) {
      first = written;
    }
  }
  return first;
}

std::string ReadSummaryTemplate(const SettingsFolder& folder) {
  return ReadText(folder.SummaryTemplate());
}

Status WriteSummaryTemplate(const SettingsFolder& folder, std::string_view text) {
  RemoveQuietly(folder.SummaryTemplate());
  // The old file is deleted first, so whitespace-only text leaves no file.
  return Trim(text).empty() ? Status::Ok() : WriteText(folder.SummaryTemplate(), text);
}

Status ExportSettings(const SettingsFolder& folder, const fs::path& target, RandomSource& random) {
  std::error_code error;
  // The picture folder and an empty "mzsinid" are made when missing, since the pack is built from
  // that file and its ".files" folder.
  fs::create_directories(folder.PictureFolder(), error);
  if (!fs::exists(folder.PictureLines(), error)) {
    if (Status made = WriteFileAtomically(folder.PictureLines(), ""); !made.ok()) {
      return made;
    }
  }
  std::vector<fs::path> copies;
  for (const fs::path& carried : CarriedFiles(folder)) {
    const fs::path copy = folder.PictureFolder() / carried.filename();
    // A carried file that is missing or cannot be copied is left out of the pack without an error.
    if (fs::is_regular_file(carried, error) &&
        fs::copy_file(carried, copy, fs::copy_options::overwrite_existing, error)) {
      copies.push_back(copy);
    }
  }
  StringSink pack;
  Status status = EncodePagePack(folder.PictureLines(), random, pack);
  // The copies are removed whether or not packing succeeded; the target is written only after it
  // did.
  for (const fs::path& copy : copies) {
    RemoveQuietly(copy);
  }
  if (!status.ok()) {
    return status;
  }
  return WriteFileAtomically(target, pack.data(), MissingFolder::kCreate);
}

Status ImportSettings(const SettingsFolder& folder, const fs::path& source) {
  std::error_code error;
  // The size is checked before reading, so a file over 256 MiB is refused without being loaded. A
  // missing file already fails here with IoError.
  const uintmax_t size = fs::file_size(source, error);
  if (error) {
    return Status::IoError(source.string() + ": " + error.message());
  }
  if (size > kLargestSettingsPack) {
    return Status::TooLarge("设置文件太大: " + source.string());
  }
  Result<std::optional<std::string>> bytes = ReadFileIfExists(source);
  if (!bytes.ok() || !bytes->has_value()) {
    return bytes.ok() ? Status::NotFound(source.string()) : bytes.status();
  }
  // Unpacked beside the settings first: a pack that is refused, or is not a settings
  // pack, leaves the settings as they were.
  const fs::path staging = folder.path() / "mzsinid-import";
  // A staging folder left from an earlier import is cleared first.
  fs::remove_all(staging, error);
  Result<fs::path> main = DecodePack(StringSource(**bytes), staging);
  // The unpacked main file must be named "mzsinid"; otherwise the staging folder is removed and
  // the settings stay as they were.
  if (!main.ok() || main->filename() != "mzsinid") {
    fs::remove_all(staging, error);
    return main.ok() ? Status::Refused("不是设置文件: " + source.string()) : main.status();
  }
  // Only from here are the old pictures and lines replaced. Errors from these moves are not
  // reported, and the result is Ok.
  fs::remove_all(folder.PictureFolder(), error);
  RemoveQuietly(folder.PictureLines());
  fs::rename(staging / "mzsinid", folder.PictureLines(), error);
  if (fs::exists(staging / "mzsinid.files")) {
    fs::rename(staging / "mzsinid.files", folder.PictureFolder(), error);
  }
  fs::remove_all(staging, error);
  // The carried copies are moved out of the picture folder back to the places of the record, the
  // icon and the path lines.
  for (const fs::path& carried : CarriedFiles(folder)) {
    const fs::path copy = folder.PictureFolder() / carried.filename();
    if (fs::is_regular_file(copy, error)) {
      fs::rename(copy, carried, error);
    }
  }
  return Status::Ok();
}

// Errors are ignored. The link file goes too, because it lives in the picture folder.
void RestoreDefaultSettings(const SettingsFolder& folder) {
  std::error_code ignored;
  fs::remove_all(folder.PictureFolder(), ignored);
  for (const fs::path& file :
       {folder.PathLines(), folder.PictureLines(), folder.RecordFile(), folder.ExecutableIcon()}) {
    RemoveQuietly(file);
  }
}

}  // namespace mz
