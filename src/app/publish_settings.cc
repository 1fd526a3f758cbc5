#include "app/publish_settings.h"

#include "app/appearance_files.h"
#include "app/support_files.h"
#include "base/gbk.h"

namespace mz {

std::filesystem::path SiteSupportFolder(const std::filesystem::path& program_folder) {
  const std::filesystem::path script = FindSupportFile(program_folder, "site/MZWSTree.js");
  return script.empty() ? script : script.parent_path();
}

std::string PublishedTitle(const BookBlocks& blocks, const std::filesystem::path& book_file) {
  const std::string title = gbk::ToUtf8Lossy(blocks.settings.window_title());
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
    look.snippets[i] = gbk::FromUtf8Lossy(snippets[i]);
  }
  if (std::optional<std::filesystem::path> picture = FindPicture(settings, kWebBackgroundPicture)) {
    look.background = *picture;
  }
  return look;
}

HelpFileLook HelpFileLookOf(const SettingsFolder& settings, const BookBlocks& blocks) {
  HelpFileLook look;
  look.title = gbk::ToUtf8Lossy(blocks.settings.window_title());
  const SiteLook site = SiteLookOf(settings, blocks, {}, {});
  look.snippets = site.snippets;
  look.background = site.background;
  return look;
}

}  // namespace mz
