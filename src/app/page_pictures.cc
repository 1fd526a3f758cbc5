/*
 * Implements the page-picture commands over the open book's catalogue. MakePagePictures and
 * ReplacePagesByPictures share one path: Editable refuses read-only books, Range picks the nodes,
 * and ForEachPage filters them, sets up a scratch folder and runs a per-page step that unpacks the
 * page, renders it with the PageRenderer and stores the result. The first command stores the
 * picture as the entry's link data; the second writes it to a file and stores that file as the
 * entry's new document. HasPagePicture is also the test the page-flip page list relies on.
 */
#include "app/page_pictures.h"

#include <system_error>
#include <vector>

#include "app/settings_record.h"
#include "base/atomic_file.h"
#include "base/clock.h"
#include "base/random.h"
#include "catalogue/entry_properties.h"
#include "import/store_document.h"
#include "search/keyword_search.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

bool IsStoredPage(const EntryRecord& record) {
  // Only stored pages with more than 10 bytes of content can be unpacked and rendered; pages kept
  // as outside files fail this test.
  return record.document_kind() == DocumentKind::kWebPageFolder &&
         record.content_form() == ContentForm::kStored && record.content_pos() != 0 &&
         record.content_length() > 10;
}

Status Editable(const Workbench& workbench) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kPagePicturesReadOnlyMessage));
  }
  return Status::Ok();
}

// The entries the command covers, in catalogue order: `node` alone or its branch; every
// entry of the catalogue when `node` is not valid.
std::vector<NodeHandle> Range(const Catalogue& catalogue, NodeHandle node, bool descendants) {
  std::vector<NodeHandle> nodes;
  // An invalid node means the whole visible catalogue, whatever descendants says.
  if (!node.valid()) {
    const std::span<const NodeHandle> all = catalogue.Preorder(CatalogueTree::kVisible);
    return {all.begin(), all.end()};
  }
  if (!descendants) {
    nodes.push_back(node);
    return nodes;
  }
  // The branch is a span of indices into the visible preorder; no span gives an empty list, which
  // ForEachPage answers with NotFound.
  const std::optional<SearchRange> range = BranchRange(catalogue, node);
  if (!range) {
    return nodes;
  }
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  // The i < order.size() bound keeps a range running past the end from reading outside order.
  for (size_t i = range->first; i <= range->last && i < order.size(); ++i) {
    nodes.push_back(order[i]);
  }
  return nodes;
}

// A scratch folder of the working folder, emptied first; removed by ~Scratch.
class Scratch {
 public:
  explicit Scratch(const Workbench& workbench)
      : path_(workbench.working_folder().path() / "pagepictures") {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::create_directories(path_, ignored);
  }
  ~Scratch() {
    std::error_code ignored;
    // Removal on destruction covers every early return of ForEachPage; errors are ignored.
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Unpacks the entry's page into its own folder under the scratch folder and renders it.
Result<std::string> RenderEntryPage(const Workbench& workbench, const EntryRecord& record,
                                    const fs::path& folder, PageRenderer& renderer,
                                    const PageRenderOptions& options) {
  // Each page unpacks into its own folder, so the files of one page never mix with another's.
  Result<fs::path> page =
      UnpackEntryPiece(record, EntryPiece::kContent, workbench.data_sources(), folder);
  if (!page.ok()) {
    return page.status();
  }
  return renderer.RenderPage(*page, options);
}

// Runs `step` over the nodes of the range that `wanted` accepts, telling `progress`.
// Returns the number of steps that succeeded.
template <typename Wanted, typename Step>
Result<size_t> ForEachPage(Workbench& workbench, NodeHandle node, bool descendants,
                           const PagePictureProgress& progress, Wanted wanted, Step step) {
  Catalogue& catalogue = workbench.catalogue();
  std::vector<NodeHandle> pages;
  // Filtering first gives the progress callback its total and lets an empty range answer NotFound
  // before the scratch folder is touched.
  for (NodeHandle candidate : Range(catalogue, node, descendants)) {
    if (wanted(catalogue.record(candidate))) {
      pages.push_back(candidate);
    }
  }
  if (pages.empty()) {
    return Status::NotFound(std::string(kNoPagesForPicturesMessage));
  }
  const Scratch scratch(workbench);
  size_t made = 0;
  Status stopped = Status::Ok();
  for (size_t done = 0; done < pages.size(); ++done) {
    if (progress && !progress(done, pages.size(), catalogue.name(pages[done]))) {
      stopped = Status::Cancelled();
      break;
    }
    // The subfolder is named by the page's position in the list, such as 0, 1 and 2.
    Status status = step(pages[done], scratch.path() / std::to_string(done));
    if (status.ok()) {
      ++made;
      // The book is marked per success, so a cancelled or aborted run still marks it changed for
      // the pages already stored.
      workbench.MarkChanged();
    } else if (status.IsIoError() || status.IsTooLarge()) {
      // I/O and size failures end the whole run with that status and no count; any other failure
      // skips just this page.
      return status;  // the stores cannot take more
    }
  }
  if (!stopped.ok()) {
    return stopped;
  }
  return made;
}

}  // namespace

bool TakesPagePicture(const EntryRecord& record) {
  // A redirection page's link pos is a mark that a picture would overwrite.
  return IsStoredPage(record) && !record.link_pos_is_mark();
}

bool HasPagePicture(const EntryRecord& record) {
  // Unlike TakesPagePicture, this looks only at the link fields, not at whether the page itself is
  // stored.
  return record.document_kind() == DocumentKind::kWebPageFolder && !record.link_pos_is_mark() &&
         record.link_pos() != 0 && record.link_length() > 10;
}

PageRenderOptions PagePictureOptions(const SettingsRecord* software_settings) {
  PageRenderOptions options;
  options.width = kDefaultPagePictureWidth;
  options.quality = kPagePictureQuality;
  if (software_settings != nullptr) {
    const int32_t width = software_settings->Integer(settings::kPageFlipWidth);
    // Widths of 10 or less, such as 0, keep the default of 1000.
    if (width > 10) {
      options.width = width;
    }
  }
  return options;
}

Result<size_t> MakePagePictures(Workbench& workbench, NodeHandle node, bool descendants,
                                PageRenderer& renderer, const PageRenderOptions& options,
                                const PagePictureProgress& progress) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  // Computed once for all pages of the run.
  const fs::path link_store = workbench.working_folder().StorePath(Store::kLink);
  return ForEachPage(workbench, node, descendants, progress, TakesPagePicture,
                     [&](NodeHandle page, const fs::path& folder) -> Status {
                       EntryRecord& record = workbench.catalogue().mutable_record(page);
                       Result<std::string> picture =
                           RenderEntryPage(workbench, record, folder, renderer, options);
                       if (!picture.ok()) {
                         return picture.status();
                       }
                       return StoreLinkText(record, *picture, link_store, SystemRandom());
                     });
}

Result<size_t> ReplacePagesByPictures(Workbench& workbench, NodeHandle node, bool descendants,
                                      PageRenderer& renderer, const PageRenderOptions& options,
                                      const PagePictureProgress& progress) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  // Only the chosen node itself is refused as an outside page; below it, IsStoredPage passes such
  // pages over.
  if (node.valid()) {
    const EntryRecord& record = workbench.catalogue().record(node);
    if (record.document_kind() == DocumentKind::kWebPageFolder &&
        record.content_form() == ContentForm::kOutsideFile) {
      return Status::Refused(std::string(kOutsidePageNotConvertedMessage));
    }
  }
  const DocumentStores stores = DocumentStores::Of(workbench.working_folder());
  return ForEachPage(
      workbench, node, descendants, progress, IsStoredPage,
      [&](NodeHandle page, const fs::path& folder) -> Status {
        EntryRecord& record = workbench.catalogue().mutable_record(page);
        Result<std::string> picture = RenderEntryPage(workbench, record, folder, renderer, options);
        if (!picture.ok()) {
          return picture.status();
        }
        // The picture goes to a file first because StoreFile stores a document from a file path.
        const fs::path file = folder / "convertjpg.jpg";
        if (Status written = WriteFileAtomically(file, *picture); !written.ok()) {
          return written;
        }
        // Storing into a copy means a failed StoreFile leaves the catalogue record unchanged.
        EntryRecord changed = record;
        if (Status stored = StoreFile(file, stores, LocalTime::Now(), SystemRandom(), &changed);
            !stored.ok()) {
          return stored;
        }
        record = changed;
        return Status::Ok();
      });
}

Result<std::string> ReadPagePicture(const EntryRecord& record, const EntryDataSources& sources) {
  if (!HasPagePicture(record)) {
    return Status::NotFound(std::string(kNoPagePictureMessage));
  }
  // The page picture is kept as the entry's link piece.
  return ReadEntryPiece(record, EntryPiece::kLink, sources);
}

}  // namespace mz
