/*
 * Publishes a book to one of six targets: a text file, a catalogue file, a folder of files for one
 * branch, a web site, a compiled help file or an EPUB book. RegisterExportCommand fills a shared
 * ExportOptions. RunExport then opens the book and lets Choose pick the publisher, the target path
 * and the branch. Next come the opening-mode and entry checks, and the optional password prompts
 * of UnlockGuarded. A working folder is started only for the site and help-file targets.
 * Publisher::Publish does the work; skipped entries and notes go to standard error, and the first
 * written path goes to standard output.
 */
#include "export_command.h"

#include <iostream>
#include <memory>

#include "app/book_access.h"
#include "app/publish_settings.h"
#include "app/settings_folder.h"
#include "app/support_files.h"
#include "book_reading.h"
#include "catalogue/catalogue_lines.h"
#include "publish/branch_files_export.h"
#include "publish/catalogue_export.h"
#include "publish/epub_export.h"
#include "publish/export_text.h"
#include "publish/help_file_export.h"
#include "publish/published_entries.h"
#include "publish/site_export.h"
#include "publish/text_export.h"
#include "session.h"
#include "terminal_platform.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Printed when the book did not open in OpeningMode::kNormal; RunExport refuses to publish in that
// case.
constexpr std::string_view kReadOnlyMessage = "当前文件要处于可修改模式下才可导出文件!";

// Filled by CLI11 from the options added in RegisterExportCommand; the six target options exclude
// one another, so at most one of text, catalogue, tree, site, chm and epub is set.
struct ExportOptions {
  fs::path book;
  std::optional<fs::path> text;
  std::optional<fs::path> catalogue;
  // Exactly two strings, because --tree is declared with expected(2), so Choose may read tree[0]
  // and tree[1].
  std::vector<std::string> tree;  // N FOLDER
  std::optional<fs::path> site;
  std::optional<fs::path> chm;
  std::optional<fs::path> epub;
  // Checked by TextEncodingNamed in Choose; a name it does not know is a usage error, even for
  // targets that write no text file.
  std::string encoding = "utf-8";
  // Copied into Chosen::branch by Choose; --tree replaces it with its own N.
  std::optional<size_t> under;
  bool force = false;
  bool include_protected = false;
  bool names_from_captions = false;
};

// The target the options name, with the path it writes and the branch it publishes.
struct Chosen {
  // Owns the publisher for the whole run; RunExport calls Publish on it once.
  std::unique_ptr<Publisher> publisher;
  fs::path target;
  // The entry index to publish under; empty publishes the whole catalogue.
  std::optional<size_t> branch;
  // True for the web site and help file only; RunExport starts a Session and makes its "publish"
  // folder only then.
  bool needs_working_folder = false;
};

// The encoding is checked before the target, so a bad --encoding is reported first. The targets
// are tried in a fixed order (text, catalogue, tree, site, chm, epub), and the first one set wins.
// Any failure prints its own message and returns nullopt, which RunExport turns into kExitUsage.
std::optional<Chosen> Choose(const ExportOptions& options, const LoadedBook& loaded) {
  const std::optional<TextEncoding> encoding = TextEncodingNamed(options.encoding);
  if (!encoding) {
    std::cerr << "mzs: --encoding 只能是 gbk 或 utf-8\n";
    return std::nullopt;
  }
  Chosen chosen;
  chosen.branch = options.under;
  if (options.text) {
    chosen.publisher = std::make_unique<TextExport>(*encoding);
    chosen.target = *options.text;
  } else if (options.catalogue) {
    chosen.publisher = std::make_unique<CatalogueExport>(*encoding);
    chosen.target = *options.catalogue;
  } else if (!options.tree.empty()) {
    chosen.publisher = std::make_unique<BranchFilesExport>();
    try {
      // std::stoul throws on text with no leading digits, and that is reported as a bad entry
      // number. It also stops at the first non-digit, so "12abc" becomes 12. For `--tree 3 out`
      // the branch is 3 and the target is "out".
      chosen.branch = std::stoul(options.tree[0]);
    } catch (const std::exception&) {
      std::cerr << "mzs: --tree 的目录号不是数字：" << options.tree[0] << '\n';
      return std::nullopt;
    }
    chosen.target = options.tree[1];
  } else if (options.site) {
    SiteLook look = SiteLookOf(SettingsFolder(DefaultSettingsFolder()), loaded.blocks, options.book,
                               RunningProgramFolder());
    // The command-line flag can only turn the setting on; it never turns off a setting that is
    // already on.
    look.names_from_captions = look.names_from_captions || options.names_from_captions;
    chosen.publisher = std::make_unique<SiteExport>(std::move(look));
    chosen.target = *options.site;
    chosen.needs_working_folder = true;
  } else if (options.chm) {
    chosen.publisher = std::make_unique<HelpFileExport>(
        HelpFileLookOf(SettingsFolder(DefaultSettingsFolder()), loaded.blocks));
    // HelpFileName derives the written name from the given path; the option text says another
    // extension is replaced by .chm.
    chosen.target = HelpFileName(*options.chm);
    chosen.needs_working_folder = true;
  } else if (options.epub) {
    chosen.publisher = std::make_unique<EpubExport>(
        EpubLookOf(SettingsFolder(DefaultSettingsFolder()), loaded.blocks, options.book));
    chosen.target = *options.epub;
  } else {
    std::cerr << "mzs: 请指定 --text、--catalogue、--tree、--site、--chm 或 --epub 之一\n";
    return std::nullopt;
  }
  return chosen;
}

// With --include-protected: every password that guards a published entry is asked
// once. False after telling why.
bool UnlockGuarded(const fs::path& book, const LoadedBook& loaded, const Catalogue& catalogue,
                   NodeHandle branch) {
  TerminalPrompts prompts;
  BookAccess access(prompts);
  access.set_remembered_file(SettingsFolder(DefaultSettingsFolder()).RememberedReadingPasswords());
  std::vector<NodeHandle> asked;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    // Skips an entry when a valid branch is given and the entry is neither the branch nor one of
    // its descendants. It also skips any entry that EntryIsGuarded does not flag.
    if ((branch.valid() && node != branch && !catalogue.IsAncestor(branch, node)) ||
        !EntryIsGuarded(catalogue, loaded.blocks.header, node)) {
      continue;
    }
    Status allowed = Status::Ok();
    // The reading password is asked only while reading is still locked, so it is asked once when
    // the first answer unlocks it.
    if (catalogue.record(node).reading_password_mark() && !access.reading_unlocked()) {
      allowed = access.UnlockReading(loaded.blocks.header, book.stem().string());
    }
    const NodeHandle guard = access.GuardOf(catalogue, node);
    // The asked list stops a second prompt for the same guard. For example, three guarded entries
    // under one guard give one prompt.
    if (allowed.ok() && guard.valid() &&
        std::find(asked.begin(), asked.end(), guard) == asked.end()) {
      asked.push_back(guard);
      allowed = access.MayShow(catalogue, loaded.blocks.header, OpeningMode::kNormal, guard,
                               book.stem().string());
    }
    if (!allowed.ok()) {
      Fail(book.string() + ": " + TerminalText(catalogue.name(node)), allowed);
      return false;
    }
  }
  return true;
}

// Options are checked in this order: the book opens, then a target is chosen (a usage error), then
// the mode, the branch and the passwords. Only after that is a working folder made and the book
// published.
int RunExport(const ExportOptions& options) {
  std::optional<OpenedBook> opened = OpenForReading(options.book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  std::optional<Chosen> chosen = Choose(options, loaded);
  if (!chosen) {
    return kExitUsage;
  }
  if (loaded.mode != OpeningMode::kNormal) {
    std::cerr << "mzs: " << options.book.string() << ": " << kReadOnlyMessage << '\n';
    return kExitFailed;
  }
  // HasEntry decides whether the branch index exists; a missing entry is a usage error, like a bad
  // option.
  if (chosen->branch && !HasEntry(loaded, *chosen->branch)) {
    return kExitUsage;
  }
  // loaded is a const reference, so its lines are copied into a new vector to build the catalogue.
  const Catalogue catalogue = CatalogueFromLines(std::vector<CatalogueLine>(loaded.lines));
  PublishOptions publish;
  publish.include_hidden = true;  // the author's catalogue, as the window shows it
  publish.replace = options.force;
  publish.include_protected = options.include_protected;
  if (chosen->branch) {
    // Without a branch, publish.branch keeps its default value, and UnlockGuarded gets it as it
    // is.
    publish.branch = catalogue.NodeAtIndex(*chosen->branch);
  }
  if (options.include_protected &&
      !UnlockGuarded(options.book, loaded, catalogue, publish.branch)) {
    return kExitFailed;
  }
  Session session;  // a working folder only for targets that unpack documents
  fs::path scratch;
  if (chosen->needs_working_folder) {
    if (!session.Start()) {
      return kExitFailed;
    }
    // For the other targets, scratch stays an empty path inside PublishSource.
    scratch = session.working_path() / "publish";
    fs::create_directories(scratch);
  }
  const EntryDataSources sources = opened->Sources(options.book);
  const PublishSource source{catalogue, loaded.blocks, sources, loaded.external_links, scratch};
  TerminalProgress progress;
  Result<PublishReport> report =
      chosen->publisher->Publish(source, chosen->target, publish, progress);
  if (!report.ok()) {
    Fail(chosen->target.string(), report.status());
    return kExitFailed;
  }
  // Skipped entries are only reported and do not change the exit code; the export still ends with
  // kExitOk.
  for (const PublishReport::Skipped& skipped : report->skipped) {
    std::cerr << "mzs: 未导出 " << TerminalText(catalogue.name(skipped.entry)) << "："
              << skipped.reason << '\n';
  }
  for (const std::string& note : report->notes) {
    std::cerr << "mzs: " << note << '\n';
  }
  // Only the first written path goes to standard output.
  std::cout << report->written.front().string() << '\n';
  return kExitOk;
}

}  // namespace

// The options live in a shared_ptr that the run callback captures, so they outlive this function
// until the command runs. The nested loop makes each of the six target options exclude each of the
// other five. --names-from-captions needs --site.
void RegisterExportCommand(Subcommands& subcommands) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = subcommands.Add(
      "export", "Publish a book as text, files, a web site, a help file or an EPUB book",
      [options] { return RunExport(*options); });
  AddBookArgument(command, options->book);
  CLI::Option* text =
      command->add_option("--text", options->text, "Every rich-text entry's text in one file");
  CLI::Option* catalogue = command->add_option("--catalogue", options->catalogue,
                                               "The catalogue as a text file indented by TABs");
  CLI::Option* tree =
      command->add_option("--tree", options->tree, "Entry N and its descendants as files in FOLDER")
          ->expected(2)
          ->type_name("N FOLDER");
  CLI::Option* site = command->add_option("--site", options->site, "A web site in FOLDER");
  CLI::Option* chm = command->add_option(
      "--chm", options->chm, "A compiled help file (named .chm: another extension is replaced)");
  CLI::Option* epub = command->add_option("--epub", options->epub, "An EPUB 3 e-book");
  for (CLI::Option* one : {text, catalogue, tree, site, chm, epub}) {
    for (CLI::Option* other : {text, catalogue, tree, site, chm, epub}) {
      if (one != other) {
        one->excludes(other);
      }
    }
  }
  command->add_option("--encoding", options->encoding,
                      "Text files in gbk or utf-8 (default utf-8)");
  AddEntryOption(command, "--under", options->under, "Publish only entry N and its descendants");
  command->add_flag("--force", options->force, "Replace an existing target");
  command->add_flag("--include-protected", options->include_protected,
                    "Publish password-guarded entries too (their passwords are asked)");
  command
      ->add_flag("--names-from-captions", options->names_from_captions,
                 "Name the web site's files and folders after the entries' captions (as "
                 "the software setting does)")
      ->needs(site);
}

}  // namespace mz::cli
