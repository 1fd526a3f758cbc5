/*
 * Reads each page of the entry properties panel out of an EntryRecord and writes it back to the
 * target records. Options that spread to descendants go through ForTargets, which visits each
 * target alone or every node BranchOf yields for it. Sibling spreading walks the parent's
 * children, or the tree's roots, after the target's position. Music, summary and link text are
 * encoded and appended to their own store files, and a record is pointed at the new item only once
 * the store accepts it. The runnable-file helpers treat the external-link list as CR LF lines
 * ending in the separator and an entry id.
 */
#include "catalogue/entry_properties.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/gbk.h"
#include "base/text_lines.h"
#include "catalogue/catalogue_commands.h"
#include "catalogue/icons.h"
#include "catalogue/messages.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr int kHighestIconChoice = 20;
// Choices up to this value map straight to a default setting; higher ones are shifted up by nine
// in DefaultIconSetting.
constexpr int kLastLowIconChoice = 10;
// Icon number 0 stored as a selected icon byte would ask for the kind's image.
constexpr uint8_t kIconChoiceZeroByte = 2;
// Music kinds from this one on are archives, not something to play.
constexpr uint8_t kFirstUnplayableMusicKind = 30;
// Separates the path from the entry id in a line of the external-link list.
constexpr std::string_view kRunnableFileSeparator = "\\\\\\";

// Out-of-range choices are pinned rather than rejected: -3 becomes 0 and 25 becomes 20.
int ClampedChoice(int choice) {
  return std::clamp(choice, 0, kHighestIconChoice);
}

// Calls `write` for each target and, when `descendants`, for every entry below it.
template <typename Write>
void ForTargets(Catalogue& catalogue, std::span<const NodeHandle> targets, bool descendants,
                Write write) {
  for (NodeHandle target : targets) {
    if (!descendants) {
      write(catalogue.mutable_record(target));
      continue;
    }
    // A target that also lies inside another target's branch is written more than once; the
    // callers' lambdas set fixed values, so the result is the same.
    for (NodeHandle node : BranchOf(catalogue, target)) {
      write(catalogue.mutable_record(node));
    }
  }
}

// The path in GBK for the book; the UTF-8 bytes when GBK cannot hold it (only letter
// case of ASCII extensions is looked at then).
std::string PathText(const fs::path& path) {
  // A path GBK cannot encode falls back to its native string instead of failing; only StoreMusic's
  // link case refuses such a path.
  Result<std::string> text = gbk::FromUtf8(path.string());
  return text.ok() ? *text : path.string();
}

}  // namespace

// --- Icons ---

IconSettings ReadIconSettings(const EntryRecord& record) {
  IconSettings settings;
  // A byte ChoiceFromIconByte cannot map shows as choice 0, the automatic icon.
  settings.display_choice = ChoiceFromIconByte(record.display_icon()).value_or(0);
  settings.selected_choice = ChoiceFromIconByte(record.selected_icon()).value_or(0);
  return settings;
}

void ApplyIconSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                       const IconSettings& settings, bool keep_selected_icon) {
  const int display = ClampedChoice(settings.display_choice);
  // With the same-as-display box checked, selected_choice is ignored and follows the already
  // clamped display choice.
  const int selected =
      settings.selected_same_as_display ? display : ClampedChoice(settings.selected_choice);
  const uint8_t display_byte = IconByteFromChoice(display);
  uint8_t selected_byte = IconByteFromChoice(selected);
  // Choice 0 maps to kIconChoiceZeroByte, which as a selected icon would ask for the kind's image,
  // so the selected byte is stored as 0 instead; the display byte keeps the mapping.
  if (selected_byte == kIconChoiceZeroByte) {
    selected_byte = 0;
  }
  ForTargets(catalogue, targets, settings.include_descendants, [&](EntryRecord& record) {
    record.set_display_icon(display_byte);
    // keep_selected_icon leaves every selected byte untouched, including those in the descendants'
    // records.
    if (!keep_selected_icon) {
      record.set_selected_icon(selected_byte);
    }
  });
}

uint8_t DefaultIconSetting(int choice) {
  choice = ClampedChoice(choice);
  // Worked: choice 7 stores 7, choice 11 stores 20 and choice 20 stores 29, so the values 11..19
  // are never produced.
  return static_cast<uint8_t>(choice <= kLastLowIconChoice ? choice : choice + 9);
}

// --- Permissions ---

PermissionSettings ReadPermissionSettings(const EntryRecord& record) {
  PermissionSettings settings;
  settings.reading_password = record.reading_password_mark();
  return settings;
}

void ApplyPermissionSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                             const PermissionSettings& settings) {
  const bool mark = settings.reading_password;
  ForTargets(catalogue, targets, settings.include_descendants,
             [mark](EntryRecord& record) { record.set_reading_password_mark(mark); });
  // Sibling spreading ignores include_descendants: only the siblings' own records change, never
  // their branches.
  if (!settings.following_siblings) {
    return;
  }
  for (NodeHandle target : targets) {
    const Place place = catalogue.PlaceOf(target);
    const auto siblings =
        place.parent.valid() ? catalogue.Children(place.parent) : catalogue.RootNodes(place.tree);
    // position is the target's index among its siblings, so with children a, b, c, d and target b,
    // only c and d get the mark.
    for (size_t i = place.position + 1; i < siblings.size(); ++i) {
      catalogue.mutable_record(siblings[i]).set_reading_password_mark(mark);
    }
  }
}

// --- Display options ---

bool OffersNewWindowOption(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kJpegPicture:
    case DocumentKind::kGifPicture:
    case DocumentKind::kIcon:
    case DocumentKind::kTiffPicture:
    case DocumentKind::kBmpPicture:
      return true;
    default:
      return false;
  }
}

DisplayOptions ReadDisplayOptions(const EntryRecord& record) {
  DisplayOptions options;
  options.expand_on_open = record.expand_on_open();
  // Option 31 lives in the link pos; for other kinds the optional stays empty, which
  // ApplyDisplayOptions reads as "leave every mark alone".
  if (OffersNewWindowOption(record.document_kind())) {
    options.picture_in_new_window = record.link_pos_is_mark();
  }
  options.use_web_template = record.use_web_template();
  options.pictures_as_web_page = record.pictures_as_web_page();
  return options;
}

void ApplyDisplayOptions(Catalogue& catalogue, std::span<const NodeHandle> targets,
                         const DisplayOptions& options) {
  for (NodeHandle target : targets) {
    EntryRecord& record = catalogue.mutable_record(target);
    // expand_on_open is written to the targets only, never to their descendants.
    record.set_expand_on_open(options.expand_on_open);
    // An empty optional or a non-picture target leaves the link pos untouched.
    if (options.picture_in_new_window && OffersNewWindowOption(record.document_kind())) {
      if (*options.picture_in_new_window) {
        record.set_link_pos(EntryRecord::kLinkPosMark);
      } else if (record.link_pos_is_mark()) {
        record.set_link_pos(0);
      }
    }
  }
  // The web-template and picture options spread separately, each by its own descendants flag.
  ForTargets(
      catalogue, targets, options.web_template_for_descendants,
      [&options](EntryRecord& record) { record.set_use_web_template(options.use_web_template); });
  ForTargets(catalogue, targets, options.pictures_for_descendants, [&options](EntryRecord& record) {
    record.set_pictures_as_web_page(options.pictures_as_web_page);
  });
}

// --- Page flip ---

PageFlipSettings ReadPageFlipSettings(const EntryRecord& record) {
  PageFlipSettings settings;
  settings.mode = record.page_flip_mode();
  settings.name_on_picture = record.name_on_flip_picture();
  // The record stores the negation: text_paging true means the no-paging bit is clear.
  settings.text_paging = !record.no_text_paging();
  return settings;
}

void ApplyPageFlipSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                           const PageFlipSettings& settings) {
  ForTargets(catalogue, targets, settings.mode_for_descendants,
             [&settings](EntryRecord& record) { record.set_page_flip_mode(settings.mode); });
  ForTargets(catalogue, targets, settings.name_for_descendants, [&settings](EntryRecord& record) {
    record.set_name_on_flip_picture(settings.name_on_picture);
  });
  ForTargets(catalogue, targets, settings.paging_for_descendants, [&settings](EntryRecord& record) {
    record.set_no_text_paging(!settings.text_paging);
  });
}

// --- PDF ---

PdfSettings ReadPdfSettings(const EntryRecord& record) {
  PdfSettings settings;
  settings.actual_size = record.pdf_actual_size();
  settings.layout = record.pdf_page_layout();
  settings.show_outline = record.pdf_show_outline();
  // The record keeps "open from file"; the panel shows the inverse.
  settings.open_from_memory = !record.pdf_open_from_file();
  return settings;
}

void ApplyPdfSettings(Catalogue& catalogue, std::span<const NodeHandle> targets,
                      const PdfSettings& settings) {
  for (NodeHandle target : targets) {
    EntryRecord& record = catalogue.mutable_record(target);
    // There is no descendants option here; only the targets themselves are looked at.
    if (record.document_kind() != DocumentKind::kPdfDocument) {
      continue;
    }
    record.set_pdf_actual_size(settings.actual_size);
    record.set_pdf_page_layout(settings.layout);
    record.set_pdf_show_outline(settings.show_outline);
    record.set_pdf_open_from_file(!settings.open_from_memory);
  }
}

// --- Music ---

MusicSettings ReadMusicSettings(const EntryRecord& record) {
  MusicSettings settings;
  // Music counts as present only when both pos and length are nonzero.
  settings.has_music = record.music_pos() != 0 && record.music_length() != 0;
  settings.inherit_music = record.inherit_music();
  return settings;
}

bool IsUsableMusicPath(const fs::path& path) {
  if (path.empty()) {
    return false;
  }
  std::error_code error;
  // The error from the existence check is ignored, so an unreadable path falls through to the
  // address test.
  if (fs::exists(path, error)) {
    return true;
  }
  const std::string text = path.string();
  return gbk::ContainsIgnoreCase(text, "http://") || gbk::ContainsIgnoreCase(text, "www.");
}

Status StoreMusic(EntryRecord& record, const fs::path& path, bool external_link,
                  const fs::path& music_store, RandomSource& random) {
  std::error_code error;
  // A path that is not a regular file (missing, a directory, an address) is stored as a link even
  // without external_link.
  const bool link = external_link || !fs::is_regular_file(path, error);
  const std::string path_text = PathText(path);
  // Opening the writer comes first, so a failure here returns before anything is encoded.
  Result<StoreItemWriter> writer = StoreItemWriter::Open(music_store);
  if (!writer.ok()) {
    return writer.status();
  }
  if (link) {
    // A link is stored as GBK text, so a path GBK cannot hold is refused; a stored file only needs
    // its name for the kind and compression.
    if (!gbk::FromUtf8(path.string()).ok()) {
      return Status::InvalidArgument(UnsavableLinkPathMessage(path.string()));
    }
    const std::string line = path_text + "\r\n";
    if (Status status = EncodeChunked(StringSource(line), Compression::kDefault, random, *writer);
        !status.ok()) {
      return status;
    }
  } else {
    Result<FileRegion> file = FileRegion::Open(path);
    if (!file.ok()) {
      return file.status();
    }
    // The compression is chosen from the file name alone.
    const Compression compression = CompressionForFileName(path.filename().string());
    if (Status status = EncodeChunked(*file, compression, random, *writer); !status.ok()) {
      return status;
    }
  }
  // The record is changed only after Commit succeeds, which keeps it untouched on any earlier
  // failure.
  if (Status status = writer->Commit(); !status.ok()) {
    return status;
  }
  // Positions are 1-based: a store that held 500 bytes before gives music pos 501.
  record.set_music_pos(static_cast<uint32_t>(writer->offset() + 1));
  record.set_music_length(static_cast<uint32_t>(writer->position()));
  record.set_music_location(1);
  record.MarkMusicStoredCompressed();
  record.set_music_kind(MusicKindFromFileName(path_text, link));
  return Status::Ok();
}

Result<bool> ApplyMusicSettings(Catalogue& catalogue, NodeHandle entry,
                                const MusicSettings& settings, const fs::path& music_store,
                                RandomSource& random) {
  // Works on a copy so a failed store leaves the catalogue's record unchanged; the copy is written
  // back only after success.
  EntryRecord updated = catalogue.record(entry);
  bool play = false;
  if (!settings.has_music) {
    // Unchecking clears pos and length only; location, kind and the stored bytes stay as they
    // were.
    updated.set_music_pos(0);
    updated.set_music_length(0);
  } else if (IsUsableMusicPath(settings.path)) {
    if (Status stored =
            StoreMusic(updated, settings.path, settings.external_link, music_store, random);
        !stored.ok()) {
      return stored;
    }
    // Kinds from 30 on are archives: kind 29 may play, kind 30 never does.
    play = settings.play_after_storing &&
           static_cast<uint8_t>(updated.music_kind()) < kFirstUnplayableMusicKind;
  }
  catalogue.mutable_record(entry) = updated;
  const NodeHandle targets[] = {entry};
  // Option 23 is written after the copy is put back, so the copy cannot overwrite it; with option
  // 24 it spreads over the entry's branch.
  ForTargets(
      catalogue, targets, settings.inherit_for_descendants,
      [&settings](EntryRecord& record) { record.set_inherit_music(settings.inherit_music); });
  return play;
}

// --- Entry information ---

EntryInfo ReadEntryInfo(const EntryRecord& record) {
  const uint32_t length = record.content_length();
  // Rounds to the nearest kilobyte: 1536 bytes gives 2 KB and 511 bytes gives 0 KB, with the exact
  // byte count kept alongside.
  const long kilobytes = std::lround(static_cast<double>(length) / 1024.0);
  return EntryInfo{record.entry_id(), record.created(), record.modified(),
                   DataSizeText(kilobytes, length)};
}

// --- Summary and link text ---

Status StoreSummaryText(EntryRecord& record, std::string_view gbk_text,
                        const fs::path& summary_store, RandomSource& random) {
  // A text of blanks only clears the summary without touching the store.
  if (TrimBlanks(gbk_text).empty()) {
    record.set_summary_pos(0);
    record.set_summary_length(0);
    record.set_summary_location(0);
    return Status::Ok();
  }
  std::string file;
  // Lines are rejoined with CR LF after each one, the last included.
  for (std::string_view line : LinesOf(gbk_text)) {
    file.append(line);
    file.append("\r\n");
  }
  // The summary is chunk-encoded, while StoreLinkText encodes its text as a single block.
  Result<StoreItemRef> item =
      DataStore(summary_store).AppendItem(EncodeChunked(file, Compression::kDefault, random));
  if (!item.ok()) {
    return item.status();
  }
  // The record is pointed at the item only after the append succeeds.
  record.set_summary_pos(item->pos);
  record.set_summary_length(item->length);
  record.set_summary_location(1);
  return Status::Ok();
}

Status StoreLinkText(EntryRecord& record, std::string_view gbk_text, const fs::path& link_store,
                     RandomSource& random) {
  // An empty link text gets no special case; it is encoded and stored as given.
  Result<StoreItemRef> item =
      DataStore(link_store).AppendItem(EncodeBlock(gbk_text, Compression::kDefault, random));
  if (!item.ok()) {
    return item.status();
  }
  // Link pos is signed because it also carries the picture's new-window mark.
  record.set_link_pos(static_cast<int32_t>(item->pos));
  record.set_link_length(item->length);
  record.set_link_location(1);
  return Status::Ok();
}

// --- Runnable file ---

std::string RunnableFileOf(std::string_view link_list, std::string_view entry_id) {
  // The first line ending in the separator plus the id wins, and the path is that line with the
  // suffix cut off.
  const std::string suffix = std::string(kRunnableFileSeparator) + std::string(entry_id);
  for (std::string_view line : LinesOf(link_list)) {
    if (line.ends_with(suffix)) {
      return std::string(line.substr(0, line.size() - suffix.size()));
    }
  }
  return {};
}

std::string WithRunnableFile(std::string_view link_list, std::string_view entry_id,
                             std::string_view path) {
  const std::string suffix = std::string(kRunnableFileSeparator) + std::string(entry_id);
  std::string list;
  for (std::string_view line : LinesOf(link_list)) {
    // Every line for the entry is dropped, so duplicates collapse; other lines keep their order
    // and are re-ended with CR LF.
    if (!line.ends_with(suffix)) {
      list.append(line);
      list.append("\r\n");
    }
  }
  // An empty path only removes the entry's lines; otherwise the new line goes at the end.
  if (!path.empty()) {
    list.append(path);
    list.append(suffix);
    list.append("\r\n");
  }
  return list;
}

}  // namespace mz
