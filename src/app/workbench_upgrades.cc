// Upgrade files found beside a published book, appended when it opens.
#include <algorithm>
#include <vector>

#include "app/book_transfer.h"
#include "app/workbench.h"
#include "storage/upgrade_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The parent of an upgrade's entries at `level` (UpgradeAttachSteps): none for the top
// level, else the entry that many steps down the chain of last children.
NodeHandle AttachPoint(const Catalogue& catalogue, uint8_t level) {
  const auto top = catalogue.RootNodes(CatalogueTree::kVisible);
  std::vector<NodeHandle> chain;
  for (NodeHandle node = top.empty() ? NodeHandle{} : top.back();
       node.valid() && chain.size() + 1 < level;) {
    chain.push_back(node);
    const auto children = catalogue.Children(node);
    node = children.empty() ? NodeHandle{} : children.back();
  }
  const size_t steps = UpgradeAttachSteps(chain.size(), level);
  return steps == 0 ? NodeHandle{} : chain[steps - 1];
}

}  // namespace

void Workbench::LoadUpgradeFiles() {
  sources_.added.clear();
  if (mode_ == OpeningMode::kNormal || !reads_upgrade_files_) {
    return;
  }
  // B lies beside the book file, or beside the executable that carries the book.
  const std::vector<fs::path> files =
      FindUpgradeFiles(UpgradeStem(book_path_, blocks_.settings.notes_file_name()));
  if (files.empty()) {
    return;
  }
  progress_.Report("正在处理升级文件...");
  if (long_opening_) {
    long_opening_listener_(LongOpening::kUpgrades);
  }
  const Status read = ReadUpgradeFiles(
      files, blocks_.settings, catalogue_.entry_count(), working_.FilePath("upgrades"),
      [this](LoadedUpgrade& upgrade) -> Status {
        Result<NodeHandle> added =
            AppendCatalogueLines(catalogue_, AttachPoint(catalogue_, upgrade.level), upgrade.lines);
        if (!added.ok()) {
          return added.status();
        }
        sources_.added.push_back(upgrade.source);
        return Status::Ok();
      },
      // A file that does not belong to this book is left out; the others still load.
      [this](const Status& left_out) { prompts_.Tell(left_out.message()); });
  if (!read.ok()) {
    ReportFailure("sj", read);
  }
  progress_.Finish();
}

}  // namespace mz
