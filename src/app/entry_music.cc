/*
 * Stores an entry's background music, clears it, writes it out to a file and prepares a copy for
 * playing. The two editing functions first pass Changeable, then change the entry record in the
 * catalogue and mark the book changed. Writing out and playing both branch on the music kind.
 * Stored music is decoded by DecodeMusicInto into a new file that is removed again on failure. The
 * external-link kind instead reads its stored text with NamedMedia and resolves the first line as
 * an outside link.
 */
#include "app/entry_music.h"

#include <system_error>

#include "app/messages.h"
#include "app/music_rules.h"
#include "base/gbk.h"
#include "catalogue/entry_properties.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The read-only check comes before the handle check, so a read-only book reports
// kReadOnlyCommandMessage even for a handle the catalogue does not hold.
Status Changeable(const Workbench& workbench, NodeHandle node) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));
  }
  if (!node.valid() || !workbench.catalogue().Contains(node)) {
    return Status::Refused(std::string(kNoSuchEntryMessage));
  }
  return Status::Ok();
}

// The file or address a kind-15 entry names: the first line of its stored text.
Result<OutsideTarget> NamedMedia(const EntryRecord& record, const EntryDataSources& sources,
                                 const OutsideLinkBases& bases) {
  Result<std::string> text = ReadEntryPiece(record, EntryPiece::kMusic, sources);
  if (!text.ok()) {
    return text.status();
  }
  // The line is cut at the first CR or LF, whichever comes first, so a stored text
  // "a.mp3\r\nnotes" names "a.mp3". A text with no line break is taken whole.
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  // The text is stored as GBK and converted lossily, so undecodable bytes do not fail the call by
  // themselves. Only resolving the link can fail here.
  return ResolveOutsideLink(gbk::ToUtf8Lossy(line), bases, true);
}

// Decodes the stored music into a new file at `target`; removes it on failure.
Status DecodeMusicInto(const EntryRecord& record, const EntryDataSources& sources,
                       const fs::path& target) {
  Result<FileSink> sink = FileSink::Create(target);
  if (!sink.ok()) {
    return sink.status();
  }
  Status status = DecodeEntryPiece(record, EntryPiece::kMusic, sources, *sink);
  if (status.ok()) {
    // Closing is part of success: a failed Close counts like a failed decode.
    status = sink->Close();
  }
  if (!status.ok()) {
    // The removal's own error is ignored, so the caller always gets the decode or close failure
    // that caused it.
    std::error_code ignored;
    fs::remove(target, ignored);
  }
  return status;
}

}  // namespace

Status SetEntryMusic(Workbench& workbench, NodeHandle node, const fs::path& file) {
  if (Status changeable = Changeable(workbench, node); !changeable.ok()) {
    return changeable;
  }
  std::error_code error;
  // The error_code overload does not throw. A missing path, a folder and an unreadable path all
  // end in NotFound here.
  if (!fs::is_regular_file(file, error)) {
    return Status::NotFound(MusicFileMissingMessage(file.string()));
  }
  // Only the file name decides the kind. A name whose kind comes out as kNone is rejected before
  // anything is written to the music store.
  if (MusicKindFromFileName(file.filename().string(), false) == MusicKind::kNone) {
    return Status::InvalidArgument(std::string(kNotMusicFileMessage) + file.string());
  }
  // StoreMusic works on a copy of the record, which is written back only when storing succeeds. A
  // failure therefore leaves the catalogue's record as it was.
  EntryRecord updated = workbench.catalogue().record(node);
  if (Status stored =
          StoreMusic(updated, file, false, workbench.working_folder().StorePath(Store::kMusic),
                     workbench.random());
      !stored.ok()) {
    return stored;
  }
  workbench.catalogue().mutable_record(node) = updated;
  workbench.MarkChanged();
  return Status::Ok();
}

Status ClearEntryMusic(Workbench& workbench, NodeHandle node) {
  if (Status changeable = Changeable(workbench, node); !changeable.ok()) {
    return changeable;
  }
  EntryRecord& record = workbench.catalogue().mutable_record(node);
  // When both position and length are already zero, this returns Ok without marking the book
  // changed. Only these two fields are reset by this function.
  if (record.music_length() == 0 && record.music_pos() == 0) {
    return Status::Ok();
  }
  record.set_music_pos(0);
  record.set_music_length(0);
  workbench.MarkChanged();
  return Status::Ok();
}

Status ExportEntryMusic(const EntryRecord& record, const EntryDataSources& sources,
                        const OutsideLinkBases& bases, const fs::path& target) {
  // A zero length means no music, whatever kind the record names.
  if (record.music_length() == 0) {
    return Status::NotFound(std::string(kEntryHasNoMusicMessage));
  }
  if (record.music_kind() != MusicKind::kExternalLink) {
    return DecodeMusicInto(record, sources, target);
  }
  Result<OutsideTarget> named = NamedMedia(record, sources, bases);
  if (!named.ok()) {
    return named.status();
  }
  // An address cannot be copied into a file, so it is refused with the address appended to the
  // message.
  if (named->is_address) {
    return Status::Refused(std::string(kLinkRefusedMessage) + named->address);
  }
  std::error_code error;
  // overwrite_existing replaces a target that already exists. A copy error becomes IoError,
  // prefixed with the target path.
  fs::copy_file(named->file, target, fs::copy_options::overwrite_existing, error);
  if (error) {
    return Status::IoError(target.string() + ": " + error.message());
  }
  return Status::Ok();
}

Result<MediaSource> PrepareEntryMedia(const EntryRecord& record, const EntryDataSources& sources,
                                      const OutsideLinkBases& bases, const fs::path& folder,
                                      int counter) {
  // Whether there is something to play comes from MusicMarksOf, not from the length test that
  // ExportEntryMusic uses.
  if (!MusicMarksOf(record).playable) {
    return Status::NotFound(std::string(kNothingToPlayMessage));
  }
  MediaSource media;
  if (record.music_kind() == MusicKind::kExternalLink) {
    Result<OutsideTarget> named = NamedMedia(record, sources, bases);
    if (!named.ok()) {
      return named.status();
    }
    media.address = named->address;
    media.file = named->file;
    // For an address the video test looks at the address text; for a file it looks at the file's
    // path.
    media.video = IsVideoPath(named->is_address ? named->address : named->file.string());
    return media;
  }
  // The counter is part of the name, so different counters give different files. For example,
  // counter 3 with an extension ".mp3" gives folder/bgmtmp3.mp3.
  media.file = folder / ("bgmtmp" + std::to_string(counter) +
                         std::string(MusicKindExtension(record.music_kind())));
  if (Status written = DecodeMusicInto(record, sources, media.file); !written.ok()) {
    return written;
  }
  media.video = IsVideoPath(media.file.string());
  return media;
}

}  // namespace mz
