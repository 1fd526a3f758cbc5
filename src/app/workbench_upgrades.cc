// Upgrade files found beside a published book, appended when it opens.
#include <algorithm>
#include <system_error>

#include "app/book_transfer.h"
#include "app/workbench.h"
#include "storage/upgrade_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The parent of an upgrade's entries at `level`: none for level 1 (the top level); else
// the last child, level - 1 times down from the last top-level entry; none (level 1)
// when that chain is shorter.
NodeHandle AttachPoint(const Catalogue& catalogue, uint8_t level) {
  const auto top = catalogue.RootNodes(CatalogueTree::kVisible);
  if (level <= 1 || top.empty()) {
    return NodeHandle{};
  }
  NodeHandle node = top.back();
  for (uint8_t step = 2; step < level; ++step) {
    const auto children = catalogue.Children(node);
    if (children.empty()) {
      return NodeHandle{};
    }
    node = children.back();
  }
  return node;
}

}  // namespace

void Workbench::LoadUpgradeFiles() {
  sources_.added.clear();
  if (mode_ == OpeningMode::kNormal || book_start_ != 0) {
    return;
  }
  const std::vector<fs::path> files =
      FindUpgradeFiles(UpgradeStem(book_path_, blocks_.settings.notes_file_name()));
  if (files.empty()) {
    return;
  }
  progress_.Report("正在处理升级文件...");
  if (long_opening_) {
    long_opening_listener_(LongOpening::kUpgrades);
  }
  const fs::path scratch = working_.FilePath("upgrades");
  std::error_code error;
  for (const fs::path& file : files) {
    const auto source = static_cast<uint8_t>(kInAddedSource + sources_.added.size());
    fs::create_directories(scratch, error);
    Result<LoadedUpgrade> upgrade = LoadUpgradeFile(file, blocks_.settings, source, scratch);
    fs::remove_all(scratch, error);
    if (!upgrade.ok()) {
      // A file that does not belong to this book is left out; the others still load.
      prompts_.Tell(upgrade.status().message());
      continue;
    }
    const NodeHandle parent = AttachPoint(catalogue_, upgrade->level);
    if (Result<NodeHandle> added = AppendCatalogueLines(catalogue_, parent, upgrade->lines);
        !added.ok()) {
      ReportFailure("sj", added.status());
      break;
    }
    sources_.added.push_back(upgrade->source);
  }
  progress_.Finish();
}

}  // namespace mz
