/*
 * Registers the search subcommand. The flags land in SearchArguments, and RunSearch converts the
 * UTF-8 keyword to GBK, opens the book to read and builds a BookSearchRequest from the flags.
 * SearchOpenBook returns hits carrying entry indexes. Each hit is printed with its catalogue path
 * and name, and content or summary searches add a context line, all passed through TerminalText.
 * No hits gives kExitFailed with a message on standard error.
 */
#include "search_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/book_search.h"
#include "base/gbk.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNothingFound = "没有找到记录";

struct SearchArguments {
  fs::path book;
  std::string keyword;  // UTF-8
  bool names = false;
  bool content = false;
  bool summary = false;
  bool pinyin = false;
  bool first = false;
  bool literal = false;
  bool any = false;
  std::optional<size_t> under;
};

// When more than one flag could be set, content wins, then summary, else names; the parser's
// excludes let at most one through, so --names only spells out the default.
SearchField FieldOf(const SearchArguments& arguments) {
  if (arguments.content) {
    return SearchField::kContent;
  }
  return arguments.summary ? SearchField::kSummaries : SearchField::kNames;
}

int RunSearch(const SearchArguments& arguments) {
  // A keyword holding characters GBK cannot encode is a usage error, reported under KEYWORD before
  // the book is even opened.
  Result<std::string> keyword = gbk::FromUtf8(arguments.keyword);
  if (!keyword.ok()) {
    Fail("KEYWORD", keyword.status());
    return kExitUsage;
  }
  Session session;
  if (!session.OpenToRead(arguments.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  const Catalogue& catalogue = workbench.catalogue();
  BookSearchRequest request;
  request.keyword = *keyword;
  request.field = FieldOf(arguments);
  request.pinyin = arguments.pinyin;
  request.stop_at_first = arguments.first;
  // plus_splits is the inverse of --literal: by default "a+b" becomes two terms, while --literal
  // keeps it as one string, which is why --any cannot be combined with it.
  request.plus_splits = !arguments.literal;
  request.join = arguments.any ? TermJoin::kAny : TermJoin::kAll;
  if (arguments.under) {
    if (!EntryExists(*arguments.under, catalogue.visible_count())) {
      return kExitUsage;
    }
    request.under = catalogue.NodeAtIndex(*arguments.under);
  }
  const SearchOutcome outcome = SearchOpenBook(workbench, request);
  if (outcome.hits.empty()) {
    std::cerr << "mzs: " << kNothingFound << "\n";
    return kExitFailed;
  }
  // Each hit.index is mapped back through NodeAtIndex, the same call that turns --under's N into a
  // node, so printed numbers match what --under accepts.
  for (const SearchHit& hit : outcome.hits) {
    const NodeHandle node = catalogue.NodeAtIndex(hit.index);
    std::cout << hit.index << "  "
              << TerminalText(EntryPathText(catalogue, node) + catalogue.name(node)) << "\n";
    // Name matches need no context line, since the printed name already is the matched text.
    if (request.field != SearchField::kNames) {
      std::cout << "    " << TerminalText(hit.context) << "\n";
    }
  }
  return kExitOk;
}

}  // namespace

void RegisterSearchCommand(Subcommands& subcommands) {
  auto arguments = std::make_shared<SearchArguments>();
  CLI::App* search = subcommands.Add("search", "Search entry names, contents or summaries",
                                     [arguments] { return RunSearch(*arguments); });
  AddBookArgument(search, arguments->book);
  search->add_option("KEYWORD", arguments->keyword, "The keyword; a+b finds entries with both")
      ->required();
  CLI::Option* names =
      search->add_flag("--names", arguments->names, "Search entry names (default)");
  CLI::Option* content =
      search->add_flag("--content", arguments->content, "Search the documents' text");
  CLI::Option* summary = search->add_flag("--summary", arguments->summary, "Search summaries");
  // These excludes are enforced during parsing and surface as an ExcludesError, which
  // ReportParseError words as options that cannot be used together.
  names->excludes(content)->excludes(summary);
  content->excludes(summary);
  search->add_flag("--pinyin", arguments->pinyin,
                   "Letters also match the pinyin initials (ZGDT finds 中国地图)");
  search->add_flag("--first", arguments->first, "Stop at the first match");
  CLI::Option* literal = search->add_flag("--literal", arguments->literal,
                                          "Take the keyword as it is: \"+\" joins no terms");
  CLI::Option* any =
      search->add_flag("--any", arguments->any, "Terms joined by \"+\": any one of them will do");
  literal->excludes(any);
  AddEntryOption(search, "--under", arguments->under, "Only entry N and the entries below it");
}

}  // namespace mz::cli
