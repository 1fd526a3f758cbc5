/*
 * Rewrites entry-link targets after entries receive new ids, for rich-text link lists and for web
 * pages stored with their files folder. RenameEntryLinks dispatches on the record's document kind,
 * and both paths rely on RenamedTarget for the id replacement. The rich-text path rewrites the
 * parsed link list and appends it as a new link-store item. The page path unpacks into the
 * caller's scratch folder, rewrites hrefs with RenamedPageLinks and repacks through StoreWebPage.
 * The record changes only when some target changed and the new data was stored.
 */
#include "app/renamed_entry_links.h"

#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/clock.h"
#include "documents/link_address.h"
#include "documents/link_list.h"
#include "import/page_link_processing.h"
#include "import/store_document.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"
#include "storage/data_store.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// An id without its braces, lower-cased: the part every written form of it shares.
std::string BareId(std::string_view id) {
  // Braces are removed only as a pair at both ends, so "{abc" stays as it is apart from
  // lower-casing.
  if (id.size() >= 2 && id.front() == '{' && id.back() == '}') {
    id = id.substr(1, id.size() - 2);
  }
  return AsciiLower(id);
}

// The new id keeps its letters' case, so it is written exactly as given.
std::string BareIdKeepingCase(std::string_view id) {
  if (id.size() >= 2 && id.front() == '{' && id.back() == '}') {
    id = id.substr(1, id.size() - 2);
  }
  return std::string(id);
}

// Unlike a substring test, only exactly ".htm" or ".html" after lower-casing counts as a page
// here.
bool IsPageFile(const fs::path& file) {
  const std::string extension = AsciiLower(file.extension().string());
  return extension == ".htm" || extension == ".html";
}

// Rich text: a new link list when one of its targets changes.
Status RenameRichTextLinks(EntryRecord& record, const RenamedIds& renamed,
                           const EntryDataSources& sources, RandomSource& random) {
  if (!record.has_piece(EntryPiece::kLink)) {
    return Status::Ok();
  }
  Result<std::string> list = ReadEntryPiece(record, EntryPiece::kLink, sources);
  // An unreadable link list is left as it is: Ok is returned and the record is unchanged.
  if (!list.ok()) {
    return Status::Ok();
  }
  std::vector<LinkRecord> links = ParseLinkList(*list);
  bool changed = false;
  for (LinkRecord& link : links) {
    std::string target = RenamedTarget(link.target, renamed);
    changed = changed || target != link.target;
    link.target = std::move(target);
  }
  if (!changed) {
    return Status::Ok();
  }
  // The new list is appended to the link store. The record then points at the new item's position
  // and length, and the old item stays in the store.
  Result<StoreItemRef> item =
      DataStore(sources.stores[static_cast<size_t>(Store::kLink)])
          .AppendItem(EncodeBlock(FormatLinkList(links), Compression::kDefault, random));
  if (!item.ok()) {
    return item.status();
  }
  record.set_link_pos(static_cast<int32_t>(item->pos));
  record.set_link_length(item->length);
  record.set_link_location(kInStore);
  return Status::Ok();
}

// Renames the links of every page below `folder`; whether one changed.
Result<bool> RenameInPages(const fs::path& folder, const RenamedIds& renamed) {
  bool changed = false;
  std::error_code error;
  // The error_code form stops the walk at the first iteration error instead of throwing; that
  // error is reported after the loop.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error) || !IsPageFile(it->path())) {
      continue;
    }
    Result<std::string> page = ReadFile(it->path());
    if (!page.ok()) {
      return page.status();
    }
    const std::string renamed_page = RenamedPageLinks(*page, renamed);
    // Pages with no renamed link are not rewritten, so their files keep their bytes and times.
    if (renamed_page == *page) {
      continue;
    }
    // A scratch file, removed with its folder: no need to wait for the disk.
    if (Status written = WriteScratchFile(it->path(), renamed_page); !written.ok()) {
      return written;
    }
    changed = true;
  }
  if (error) {
    return Status::IoError("读取网页文件出错: " + error.message());
  }
  return changed;
}

// A web page with its folder: unpacked into `scratch`, its pages renamed, and packed
// again into the content store when one of them changed.
Status RenameWebPageLinks(EntryRecord& record, const RenamedIds& renamed,
                          const EntryDataSources& sources, const fs::path& scratch,
                          RandomSource& random) {
  // Only content stored in the store is unpacked; any other content form is left alone.
  if (record.content_form() != ContentForm::kStored || !record.has_piece(EntryPiece::kContent)) {
    return Status::Ok();
  }
  Result<fs::path> main_page = UnpackEntryPiece(record, EntryPiece::kContent, sources, scratch);
  // An unpack failure or an empty main page leaves the entry as it is, like other damage.
  if (!main_page.ok() || main_page->empty()) {
    return Status::Ok();
  }
  Result<bool> changed = RenameInPages(scratch, renamed);
  // When nothing changed, changed.status() is Ok, so this returns success without repacking. A
  // walk or write failure is returned as the error.
  if (!changed.ok() || !*changed) {
    return changed.status();
  }
  // Repacking goes into the same content and link stores the record was read from, with the
  // scratch folder as the third member.
  const DocumentStores stores{sources.stores[static_cast<size_t>(Store::kContent)],
                              sources.stores[static_cast<size_t>(Store::kLink)], scratch};
  // StoreWebPage fills a copy, so a failed store leaves the caller's record untouched.
  EntryRecord updated = record;
  Result<std::string> stored = StoreWebPage(*main_page, /*title_from_file_name=*/true, stores,
                                            LocalTime::Now(), random, &updated);
  if (!stored.ok()) {
    return stored.status();
  }
  updated.set_modified(record.modified());  // only the ids changed
  record = updated;
  return Status::Ok();
}

}  // namespace

std::string RenamedTarget(std::string_view target, const RenamedIds& renamed) {
  std::string result(target);
  for (const auto& [old_id, new_id] : renamed) {
    const std::string old_bare = BareId(old_id);
    const std::string new_bare = BareIdKeepingCase(new_id);
    if (old_bare.empty()) {
      continue;
    }
    for (size_t at = AsciiLower(result).find(old_bare); at != std::string::npos;
         at = AsciiLower(result).find(old_bare, at + new_bare.size())) {
      result.replace(at, old_bare.size(), new_bare);
    }
  }
  return result;
}

// Only hrefs that parse as entry links are rewritten, and the bytes between them are copied
// verbatim. This needs the spans in page order without overlap, because each gap is taken from the
// end of the previous span.
std::string RenamedPageLinks(std::string_view page, const RenamedIds& renamed) {
  std::string out;
  size_t at = 0;
  for (const ValueSpan& href : HrefValuesOf(page)) {
    const std::string_view value = page.substr(href.offset, href.length);
    if (ParseLinkAddress(value).kind != LinkAddressKind::kEntry) {
      continue;
    }
    out.append(page.substr(at, href.offset - at));
    out += RenamedTarget(value, renamed);
    at = href.offset + href.length;
  }
  out.append(page.substr(at));
  return out;
}

Status RenameEntryLinks(EntryRecord& record, const RenamedIds& renamed,
                        const EntryDataSources& sources, const fs::path& scratch,
                        RandomSource& random) {
  // An empty map returns before any piece is read or unpacked.
  if (renamed.empty()) {
    return Status::Ok();
  }
  switch (record.document_kind()) {
    case DocumentKind::kRichText:
      return RenameRichTextLinks(record, renamed, sources, random);
    case DocumentKind::kWebPageFolder:
      return RenameWebPageLinks(record, renamed, sources, scratch, random);
    default:
      return Status::Ok();
  }
}

}  // namespace mz
