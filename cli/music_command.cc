/*
 * Implements `mzs music`: registration binds the command line into one shared MusicOptions, and
 * the callback sends --set or --clear to RunChange and everything else to RunRead. RunChange opens
 * the book for change, checks the entry, stores or removes its music and saves only when the
 * workbench reports a change. RunRead opens the book for reading and either prints the one-line
 * summary or, after an access check, hands the music to WriteExtract, which stages the file and
 * then places it under OUT's name.
 */
#include "music_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/entry_music.h"
#include "app/music_rules.h"
#include "base/output_target.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Filled by CLI11 during parsing and read by the callback afterwards. The option rules keep --set
// and --clear apart, keep --extract away from both, and allow --force only with --extract.
struct MusicOptions {
  fs::path book;
  size_t entry = 0;
  std::optional<fs::path> set;
  bool clear = false;
  std::optional<fs::path> extract;
  bool force = false;
};

// An empty stored length prints "none" whatever the kind says. A kind with an extension prints
// that extension minus its first character. A kind without one prints its number, so kind 7 prints
// "kind-7".
std::string KindName(const EntryRecord& record) {
  if (record.music_length() == 0) {
    return "none";
  }
  if (record.music_kind() == MusicKind::kExternalLink) {
    return "link";
  }
  const std::string_view extension = MusicKindExtension(record.music_kind());
  return extension.empty() ? "kind-" + std::to_string(static_cast<int>(record.music_kind()))
                           : std::string(extension.substr(1));
}

int RunChange(const MusicOptions& options) {
  Session session;
  if (!session.OpenForChange(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // The index is checked against the visible entry count before NodeAtIndex uses it, and a bad
  // index is a usage error (status 2) rather than a failure.
  if (!EntryExists(options.entry, workbench.catalogue().visible_count())) {
    return kExitUsage;
  }
  const NodeHandle node = workbench.catalogue().NodeAtIndex(options.entry);
  // RunChange is only reached with --set or --clear, so an empty `set` here means --clear.
  const Status changed =
      options.set ? SetEntryMusic(workbench, node, *options.set) : ClearEntryMusic(workbench, node);
  if (!changed.ok()) {
    Fail(options.book.string(), changed);
    return kExitFailed;
  }
  // Nothing is written when the change left the workbench unchanged, and a failed save is a
  // failure.
  if (workbench.changed() && !session.Save()) {
    return kExitFailed;
  }
  return kExitOk;
}

// Writes the music into a staging folder beside OUT and gives it its name by one
// rename, so that a failure leaves no half-written OUT and a link there is replaced
// itself, never written through.
Status WriteExtract(const EntryRecord& record, const EntryDataSources& sources,
                    const fs::path& book, const fs::path& target, bool force) {
  // An existing OUT is refused here, before any staging folder is made or any byte is written.
  const Overwrite overwrite = force ? Overwrite::kReplace : Overwrite::kRefuse;
  if (overwrite == Overwrite::kRefuse && TargetPresent(target)) {
    return TargetExists(target);
  }
  // A bare name such as "out.bin" has no parent path, so the staging folder goes in the current
  // folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Result<OutputStaging> staging = OutputStaging::Create(folder);
  if (!staging.ok()) {
    return staging.status();
  }
  const std::string name = target.filename().string();
  OutsideLinkBases bases;
  // ExportEntryMusic gets the book's folder made absolute, so a relative BOOK such as "book.mzs"
  // still yields a full folder path.
  bases.book_folder = fs::absolute(book).parent_path();
  if (Status written = ExportEntryMusic(record, sources, bases, staging->path() / name);
      !written.ok()) {
    return written;
  }
  // The staged file keeps OUT's own name, and Place moves it to the target under the same
  // overwrite rule.
  return staging->Place({{name, name}}, overwrite);
}

int RunRead(const MusicOptions& options) {
  std::optional<OpenedBook> opened = OpenForReading(options.book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  // Unlike RunChange, an out-of-range index is tested against the loaded lines, which are indexed
  // by the same number just after.
  if (!HasEntry(loaded, options.entry)) {
    return kExitUsage;
  }
  const EntryRecord& record = loaded.lines[options.entry].record;
  // Without --extract the summary is printed with no access check, for example "none\t0" for an
  // entry without music.
  if (!options.extract) {
    std::cout << KindName(record) << '\t' << record.music_length()
              << (record.inherit_music() ? "\tinherits" : "") << '\n';
    return kExitOk;
  }
  // Only extraction passes the read check, since only it hands out the music's bytes.
  if (!MayRead(options.book, loaded, options.entry)) {
    return kExitFailed;
  }
  if (Status written = WriteExtract(record, opened->Sources(options.book), options.book,
                                    *options.extract, options.force);
      !written.ok()) {
    Fail(options.book.string(), written);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

void RegisterMusicCommand(Subcommands& subcommands) {
  auto options = std::make_shared<MusicOptions>();
  CLI::App* music = subcommands.Add(
      "music", "Show, set, clear or extract an entry's background music or video", [options] {
        // The callback's return value is the subcommand's exit status.
        return options->set || options->clear ? RunChange(*options) : RunRead(*options);
      });
  AddBookArgument(music, options->book);
  AddEntryArgument(music, "N", options->entry, "The entry index (as `mzs tree` shows it)");
  // ExistingPath makes CLI11 reject a --set FILE that does not exist while parsing, before the
  // book is opened.
  CLI::Option* set =
      music->add_option("--set", options->set, "Store FILE as the entry's music and save the book")
          ->check(ExistingPath());
  CLI::Option* clear =
      music->add_flag("--clear", options->clear, "Remove the entry's music and save the book")
          ->excludes(set);
  CLI::Option* extract = music
                             ->add_option("--extract", options->extract,
                                          "Write the entry's music to OUT, byte for byte")
                             ->excludes(set)
                             ->excludes(clear);
  music->add_flag("--force", options->force, "With --extract: replace an existing OUT")
      ->needs(extract);
}

}  // namespace mz::cli
