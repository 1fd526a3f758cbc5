/*
 * Writes the files of single entries for the site and help-file targets. WriteRichTextPage turns
 * stored rich text into a GBK page plus picture files, WriteGuardedPage writes a notice page, and
 * UnpackWebPage extracts a stored web page and renames it to the given stem. Every page and
 * picture goes through WritePublishedFile, which creates the folder and writes straight to the
 * final name.
 */
#include "publish/published_pages.h"

#include <fcntl.h>

#include <cctype>
#include <system_error>

#include "base/gbk.h"
#include "base/posix_file.h"
#include "documents/extract_document.h"
#include "documents/generated_pages.h"
#include "documents/rich_text_store.h"
#include "publish/book_links.h"
#include "publish/rich_text_page.h"

namespace mz {

namespace fs = std::filesystem;

bool HasStoredDocument(const EntryRecord& record) {
  // Both a non-zero position and a non-zero length are needed; either at zero counts as no
  // document.
  return record.content_form() == ContentForm::kStored && record.content_pos() != 0 &&
         record.content_length() != 0;
}

bool IsPagePath(const fs::path& file) {
  std::string extension = file.extension().string();
  // Lowercased with std::tolower so ".HTM" and ".Html" match as well.
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension == ".htm" || extension == ".html";
}

// Published files go into a private staging folder that takes the target's place as a
// whole at the end, so each file is written plainly: no temporary name, no flush per
// file (a flush per page made the site export many times slower).
Status WritePublishedFile(const fs::path& file, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    return Status::IoError("无法建立文件夹 " + file.parent_path().string() + "：" +
                           error.message());
  }
  // O_TRUNC lets a page written earlier be written again over itself; with O_NOFOLLOW the open
  // fails on a symbolic link instead of writing through it.
  Result<PosixFile> out = PosixFile::Open(file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (!out.ok()) {
    return out.status();
  }
  return out->Write(bytes);
}

Result<fs::path> WriteRichTextPage(const PublishedEntry& entry, const EntryDataSources& sources,
                                   const fs::path& folder, const std::string& stem,
                                   const std::string& pictures) {
  Result<rich::RichText> text = LoadRichText(*entry.record, sources);
  if (!text.ok()) {
    return text.status();
  }
  // E.g. stem "12" and no pictures name gives the folder "12_files".
  const std::string picture_folder = pictures.empty() ? stem + "_files" : pictures;
  // The body gets the percent-encoded folder plus "/" as prefix, so each returned picture name
  // begins with that encoded form.
  const RichTextBody body = RichTextPageBody(*text, UrlOfPath(picture_folder) + "/");
  for (const auto& [name, bytes] : body.pictures) {
    // The body names each picture by the encoded folder; on disk it lies in the plain one.
    const std::string file = picture_folder + name.substr(UrlOfPath(picture_folder).size());
    if (Status written = WritePublishedFile(folder / file, bytes); !written.ok()) {
      return written;
    }
  }
  BlankPageParts parts;
  // Caption and body are UTF-8 here; the page itself is written in GBK through gbk::FromUtf8Lossy.
  parts.title = gbk::FromUtf8Lossy(entry.caption);
  parts.body = gbk::FromUtf8Lossy(body.html);
  const fs::path file = folder / (stem + ".htm");
  if (Status written = WritePublishedFile(file, BlankPage(parts)); !written.ok()) {
    return written;
  }
  return file;
}

Status WriteGuardedPage(const PublishedEntry& entry, const fs::path& file) {
  BlankPageParts parts;
  parts.title = gbk::FromUtf8Lossy(entry.caption);
  parts.body = "<p>" + gbk::FromUtf8Lossy(kGuardedEntryText) + "</p>";
  return WritePublishedFile(file, BlankPage(parts));
}

Result<std::optional<fs::path>> UnpackWebPage(const PublishedEntry& entry,
                                              const EntryDataSources& sources,
                                              const fs::path& folder, const std::string& stem) {
  // The page is first extracted as "page.htm"; the returned path gives the name actually written,
  // whose extension is kept in the rename below.
  Result<std::optional<fs::path>> page =
      ExtractEntryDocument(*entry.record, sources, folder / "page.htm");
  // Both a failure and the no-page case are handed back unchanged.
  if (!page.ok() || !*page) {
    return page;
  }
  const fs::path renamed = folder / (stem + (*page)->extension().string());
  std::error_code error;
  // Only the page file is renamed; its files folder stays where it was unpacked beside it.
  fs::rename(**page, renamed, error);
  if (error) {
    return Status::IoError("无法写入 " + renamed.string() + "：" + error.message());
  }
  return std::optional<fs::path>(renamed);
}

}  // namespace mz
