/*
 * Collects what the publishing targets need from the settings folder and the book's blocks. It
 * converts GBK book text (title, author, identity) to UTF-8 and the UTF-8 snippet files to GBK.
 * SiteLookOf is the common base: HelpFileLookOf reuses its snippets and background by calling it
 * with empty book and program paths. PublishedTitle supplies the title fallback shared by the site
 * and EPUB looks.
 */
#include "app/publish_settings.h"

#include <cctype>

#include "app/appearance_files.h"
#include "app/screen_files.h"
#include "app/settings_record.h"
#include "app/support_files.h"
#include "base/gbk.h"
#include "documents/generated_pages.h"

namespace mz {

std::filesystem::path SiteSupportFolder(const std::filesystem::path& program_folder) {
  const std::filesystem::path script = FindSupportFile(program_folder, "site/MZWSTree.js");
  // An empty result from FindSupportFile is passed on as empty; otherwise the folder holding the
  // script is returned.
  return script.empty() ? script : script.parent_path();
}

std::string PublishedTitle(const BookBlocks& blocks, const std::filesystem::path& book_file) {
  const std::string title = gbk::ToUtf8Lossy(blocks.settings.window_title());
  // With no window title, "books/garden.mzb" gives the title "garden".
  return title.empty() ? book_file.stem().string() : title;
}

SiteLook SiteLookOf(const SettingsFolder& settings, const BookBlocks& blocks,
                    const std::filesystem::path& book_file,
                    const std::filesystem::path& program_folder) {
  SiteLook look;
  look.support_folder = SiteSupportFolder(program_folder);
  look.title = PublishedTitle(blocks, book_file);
  const std::array<std::string, kSiteSnippets> snippets = ReadSiteSnippets(settings);
  for (size_t i = 0; i < snippets.size(); ++i) {
    // Each snippet is converted from UTF-8 to GBK, losing characters GBK cannot hold.
    look.snippets[i] = gbk::FromUtf8Lossy(snippets[i]);
  }
  if (std::optional<std::filesystem::path> picture = FindPicture(settings, kWebBackgroundPicture)) {
    look.background = *picture;
  }
  // The record file is read again on every call, so a changed switch takes effect at the next
  // publish.
  look.names_from_captions =
      ReadSettingsFile(settings.RecordFile()).record.Switch(settings::kSiteNamesFromEntries);
  return look;
}

HelpFileLook HelpFileLookOf(const SettingsFolder& settings, const BookBlocks& blocks) {
  HelpFileLook look;
  look.title = gbk::ToUtf8Lossy(blocks.settings.window_title());
  // Empty paths are enough here because only the snippets and background are taken from the site
  // look. The title above has no file-name fallback, so it can stay empty.
  const SiteLook site = SiteLookOf(settings, blocks, {}, {});
  look.snippets = site.snippets;
  look.background = site.background;
  look.page_template = settings.path() / kTemplateFileName;
  return look;
}

EpubLook EpubLookOf(const SettingsFolder& settings, const BookBlocks& blocks,
                    const std::filesystem::path& book_file) {
  EpubLook look;
  look.title = PublishedTitle(blocks, book_file);
  look.author = gbk::ToUtf8Lossy(blocks.header.author());
  std::string identity = gbk::ToUtf8Lossy(blocks.settings.notes_file_name());
  // For example, an identity of "abc.bj" becomes "urn:mzbook:abc". An identity that is empty after
  // this leaves the identifier unset.
  if (identity.ends_with(".bj")) {
    identity.resize(identity.size() - 3);
  }
  if (!identity.empty()) {
    look.identifier = "urn:mzbook:" + identity;
  }
  const ScreenContent start = FindScreen(ScreenFolder(settings.path()), Screen::kStart);
  std::string extension = start.file.extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The extension is compared lower-cased, so "qdfile.JPG" qualifies. A BMP, Flash or page start
  // screen gives no cover.
  if (extension == ".jpg" || extension == ".gif" || extension == ".png") {
    look.cover = start.file;
  }
  return look;
}

}  // namespace mz
