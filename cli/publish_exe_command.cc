/*
 * Registers the publish-exe subcommand, which turns a book into an executable that opens it. CLI11
 * fills a PublishExeOptions during parsing, and RunPublishExe turns those options into an
 * ExecutableChoice. The run checks that the reader program exists, reads the optional icon, opens
 * the book for change through a Session, and resolves the optional branch index to a catalogue
 * node. It then hands the target and choice to the workbench. A bad branch index gives kExitUsage;
 * every other failure gives kExitFailed.
 */
#include "publish_exe_command.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "base/atomic_file.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// The reader program that a published book runs in: `mzbook` beside this tool.
fs::path DefaultReader() {
  std::error_code error;
  // On Linux /proc/self/exe is a link to the running program, so its folder is where mzbook is
  // looked for; if the link cannot be read, the bare relative name mzbook is used, which the check
  // below resolves against the current folder.
  const fs::path tool = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path("mzbook") : tool.parent_path() / "mzbook";
}

struct PublishExeOptions {
  fs::path book;
  fs::path target;
  fs::path icon;
  fs::path reader;
  std::string mode = "browse";
  std::optional<size_t> branch;
  bool page_flip = false;
};

int RunPublishExe(const PublishExeOptions& options) {
  ExecutableChoice choice;
  const std::map<std::string, OpeningMode> modes{{"browse", OpeningMode::kBrowse},
                                                 {"readonly", OpeningMode::kReadOnly},
                                                 {"normal", OpeningMode::kNormal}};
  // at() cannot throw for a parsed value: the OneOf check on --mode admits exactly these three
  // keys, and the default browse is one of them.
  choice.mode = modes.at(options.mode);
  choice.page_flip = options.page_flip;
  choice.reader = options.reader.empty() ? DefaultReader() : options.reader;
  if (std::error_code error; !fs::is_regular_file(choice.reader, error)) {
    // Only the default can be missing here: --template is checked by the parser.
    std::cerr << "mzs: 找不到阅读程序: " << choice.reader.string()
              << "（mzbook 应在 mzs 旁边，或用 --template 指定）\n";
    return kExitFailed;
  }
  if (!options.icon.empty()) {
    Result<std::string> icon = ReadFile(options.icon);
    if (!icon.ok()) {
      Fail(options.icon.string(), icon.status());
      return kExitFailed;
    }
    choice.icon_png = std::move(*icon);
  }
  Session session;
  if (!session.OpenForChange(options.book)) {
    return kExitFailed;
  }
  if (options.branch) {
    const Catalogue& catalogue = session.workbench().catalogue();
    // An index past the visible entries is treated as a usage error, not as a failure of the
    // command.
    if (!EntryExists(*options.branch, catalogue.visible_count())) {
      return kExitUsage;
    }
    // The branch is kept as a node handle, resolved once against the catalogue as it was opened.
    choice.branch = catalogue.NodeAtIndex(*options.branch);
  }
  // Failures are shown by the workbench through the terminal prompts.
  return session.workbench().PublishExecutable(options.target, choice).ok() ? kExitOk : kExitFailed;
}

}  // namespace

void RegisterPublishExeCommand(Subcommands& subcommands) {
  // The options sit in a shared_ptr because CLI11 writes their fields while parsing and the run
  // lambda stored in Subcommands reads them later; both hold a copy of the pointer.
  auto options = std::make_shared<PublishExeOptions>();
  CLI::App* command = subcommands.Add(
      "publish-exe",
      "Publish the book as an e-book executable: a copy of the reader program mzbook that "
      "opens the book when started (in browse mode unless --mode says otherwise)",
      [options] { return RunPublishExe(*options); });
  AddBookArgument(command, options->book);
  command->add_option("OUT", options->target, "The executable to write (replaced when it exists)")
      ->required();
  command->add_option("--mode", options->mode, "The mode the book opens in (default: browse)")
      ->check(OneOf({"browse", "readonly", "normal"}));
  command->add_flag("--page-flip", options->page_flip,
                    "A page-flip book: read page by page in the page-flip view (browse mode)");
  AddEntryOption(command, "--branch", options->branch,
                 "Publish only entry N and its sub-entries (N as `mzs tree` shows it)");
  command->add_option("--icon", options->icon, "A PNG picture carried as the program's icon")
      ->check(ExistingFile());
  command
      ->add_option("--template", options->reader,
                   "The reader program to copy (default: mzbook beside mzs)")
      ->check(ExistingFile());
}

}  // namespace mz::cli
