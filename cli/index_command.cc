/*
 * Makes or clears the plain-text copies that content search reads, then saves the book. RunIndex
 * opens the book for change and collects one result per task: a clear, or the web-page builder,
 * the Word builder or both. The first failed result is reported and the book is not saved.
 * Otherwise it is saved only when the workbench reports a change.
 */
#include "index_command.h"

#include <memory>

#include "app/search_index_commands.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct IndexArguments {
  fs::path book;
  bool web = false;
  bool word = false;
  bool clear = false;
};

int RunIndex(const IndexArguments& arguments) {
  Session session;
  if (!session.OpenForChange(arguments.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // With neither --web nor --word, both indexes are made; --clear excludes both flags.
  const bool both = !arguments.web && !arguments.word;
  std::vector<Result<size_t>> results;
  if (arguments.clear) {
    results.push_back(ClearSearchIndex(workbench, false));
  } else {
    if (arguments.web || both) {
      results.push_back(MakeWebPageIndex(workbench));
    }
    if (arguments.word || both) {
      // LibreOffice gets a profile of its own in the working folder, so a running
      // LibreOffice of the user's neither blocks nor receives the conversion.
      OfficeConverter converter;
      converter.profile = workbench.working_folder().path() / "office-profile";
      results.push_back(MakeWordIndex(workbench, NodeHandle{}, converter));
    }
  }
  // The results are checked only after every task has run, so a failed web index still lets the
  // Word index run before the failure is reported.
  for (const Result<size_t>& result : results) {
    if (!result.ok()) {
      Fail(arguments.book.string(), result.status());
      return kExitFailed;
    }
  }
  // Nothing changed means nothing to save, and the run still succeeds.
  if (!workbench.changed()) {
    return kExitOk;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

}  // namespace

void RegisterIndexCommand(Subcommands& subcommands) {
  auto arguments = std::make_shared<IndexArguments>();
  CLI::App* index =
      subcommands.Add("index", "Make or clear the plain-text copies content search reads",
                      [arguments] { return RunIndex(*arguments); });
  AddBookArgument(index, arguments->book);
  CLI::Option* web = index->add_flag("--web", arguments->web, "Web pages");
  CLI::Option* word = index->add_flag("--word", arguments->word, "Word documents (by LibreOffice)");
  index->add_flag("--clear", arguments->clear, "Clear the copies of web pages and Word documents")
      ->excludes(web)
      ->excludes(word);
}

}  // namespace mz::cli
