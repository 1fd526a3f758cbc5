/*
 * Holds two commands. `links` lists the hyperlinks of one entry's document: a rich-text document
 * or an unpacked web page. Each link is resolved against the catalogue, the marks and the book's
 * annotations, and one tab-separated line is printed per link: its text, its target and where it
 * leads. `annotations` lists the book's annotations. With --set and --content it adds or replaces
 * one, with --remove it removes one, and after either change it saves the book.
 */
#include "link_commands.h"

#include <iostream>
#include <memory>

#include "app/annotation_commands.h"
#include "app/link_targets.h"
#include "app/outside_link.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "book_reading.h"
#include "documents/annotation_list.h"
#include "documents/page_links.h"
#include "documents/rich_text_links.h"
#include "documents/rich_text_store.h"
#include "session.h"
#include "storage/entry_data.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;
using Kind = LinkAction::Kind;

// One link of a document before it is resolved.
struct ListedLink {
  std::string text;                       // UTF-8
  std::string target;                     // UTF-8
  // Also chooses the resolver: ResolveRichTextLink when set, ResolveLinkAddress otherwise.
  std::optional<RichLinkType> rich_type;  // none: a page's anchor
};

// Loads the entry's rich text and moves each link's text, target and type into a ListedLink.
Result<std::vector<ListedLink>> RichTextLinks(const EntryRecord& record,
                                              const EntryDataSources& sources) {
  Result<rich::RichText> text = LoadRichText(record, sources);
  if (!text.ok()) {
    return text.status();
  }
  std::vector<ListedLink> links;
  for (RichTextLink& link : RichTextLinksOf(*text)) {
    links.push_back({std::move(link.text), std::move(link.target), link.type});
  }
  return links;
}

// The page is unpacked into scratch first, because the links are parsed from its HTML file.
Result<std::vector<ListedLink>> PageLinks(const EntryRecord& record,
                                          const EntryDataSources& sources,
                                          const fs::path& scratch) {
  Result<fs::path> page = UnpackEntryPiece(record, EntryPiece::kContent, sources, scratch);
  if (!page.ok()) {
    return page.status();
  }
  Result<std::string> html = ReadFile(*page);
  if (!html.ok()) {
    return html.status();
  }
  std::vector<ListedLink> links;
  for (PageLink& link : PageLinksOf(*html)) {
    links.push_back({std::move(link.text), std::move(link.href), std::nullopt});
  }
  return links;
}

// Turns newlines, carriage returns and tabs into spaces so each link stays one tab-separated
// output line; "a\tb" becomes "a b".
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      c = ' ';
    }
  }
  return text;
}

// Resolves relative to the book's absolute folder. A link that cannot be resolved is shown as "无"
// with the reason, and the command does not fail.
std::string OutsideDestination(const LinkAction& action, const fs::path& book) {
  Result<OutsideTarget> target = ResolveOutsideLink(
      action.text, {fs::absolute(book).parent_path(), {}}, action.play_in_player);
  if (!target.ok()) {
    return "无 (" + OneLine(target.status().message()) + ")";
  }
  return target->is_address ? "网址 " + target->address : "文件 " + target->file.string();
}

std::string Destination(const LinkAction& action, const ListedLink& link, const Workbench& bench) {
  switch (action.kind) {
    case Kind::kNone:
      return "无";
    case Kind::kLoad:
      return "网页 " + link.target;
    case Kind::kShowEntry: {
      std::string text =
          "目录 " + std::to_string(*EntryMarks::IndexOf(bench.catalogue(), action.entry));
      return action.keyword.empty() ? text : text + " 关键字 " + action.keyword;
    }
    case Kind::kHistoryBack:
      return "后退";
    case Kind::kHistoryForward:
      return "前进";
    case Kind::kTop:
      return "顶部";
    case Kind::kCommentWindow:
      return "评论窗口";
    case Kind::kAnnotation:
      return "注释 " + OneLine(TerminalText(action.text));
    case Kind::kOutsideFile:
      return OutsideDestination(action, bench.book_path());
    case Kind::kInternet:
      return "网址 " + action.text;
  }
  // Reached only for a kind value that none of the cases names.
  return "无";
}

int RunLinks(const fs::path& book, size_t index) {
  Session session;
  if (!session.OpenToRead(book)) {
    return kExitFailed;
  }
  Workbench& bench = session.workbench();
  // The index is checked against entry_count.
  if (!EntryExists(index, bench.catalogue().entry_count())) {
    return kExitUsage;
  }
  const NodeHandle node = bench.catalogue().NodeAtIndex(index);
  if (Status may = bench.MayShowEntry(node); !may.ok()) {
    Fail("目录 " + std::to_string(index), may);
    return kExitFailed;
  }
  // Made the current entry before resolving, so the marks given in the LinkScope below have this
  // entry as current.
  bench.marks().set_current(node);
  const EntryRecord& record = bench.catalogue().record(node);
  // Starts as an empty list, so an entry with no stored content, or of another kind, prints
  // nothing and still ends with kExitOk.
  Result<std::vector<ListedLink>> links = std::vector<ListedLink>{};
  // Only stored content with a nonzero position is read.
  if (record.content_form() == ContentForm::kStored && record.content_pos() != 0) {
    if (record.document_kind() == DocumentKind::kRichText) {
      links = RichTextLinks(record, bench.data_sources());
    } else if (record.document_kind() == DocumentKind::kWebPageFolder) {
      links = PageLinks(record, bench.data_sources(), session.working_path() / "links");
    }
  }
  if (!links.ok()) {
    Fail("目录 " + std::to_string(index), links.status());
    return kExitFailed;
  }
  const LinkScope scope{bench.catalogue(), bench.marks(), bench.blocks().annotations};
  for (const ListedLink& link : *links) {
    const LinkAction action = link.rich_type
                                  ? ResolveRichTextLink(*link.rich_type, link.target, scope)
                                  : ResolveLinkAddress(link.target, scope);
    std::cout << OneLine(link.text) << '\t' << OneLine(link.target) << '\t'
              << Destination(action, link, bench) << '\n';
  }
  return kExitOk;
}

struct AnnotationOptions {
  fs::path book;
  std::optional<std::string> set;
  std::optional<std::string> content;
  std::optional<std::string> remove;
};

// Prints each name, then each line of its content indented by a tab. The loop runs while start <=
// size, so "a\nb" prints "\ta" and "\tb". Empty content prints one lone tab line, and content
// ending in a newline prints a final lone tab line.
int ListAnnotations(const fs::path& book) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  for (const Annotation& annotation : ParseAnnotationList(opened->loaded.blocks.annotations)) {
    std::cout << TerminalText(annotation.name) << '\n';
    std::string content = TerminalText(annotation.content);
    for (size_t start = 0; start <= content.size();) {
      const size_t end = std::min(content.find('\n', start), content.size());
      std::cout << '\t' << content.substr(start, end - start) << '\n';
      start = end + 1;
    }
  }
  return kExitOk;
}

int ChangeAnnotations(const AnnotationOptions& options) {
  Session session;
  if (!session.OpenForChange(options.book)) {
    return kExitFailed;
  }
  Workbench& bench = session.workbench();
  // --remove wins when given; CLI11 keeps it from being combined with --set.
  const Status changed = options.remove ? RemoveAnnotation(bench, *options.remove)
                                        : SetAnnotation(bench, *options.set, *options.content);
  if (!changed.ok()) {
    Fail(changed);
    return kExitFailed;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

int RunAnnotations(const AnnotationOptions& options) {
  // --set without --content, or --content without --set, is a usage error before the book is
  // opened.
  if (options.set.has_value() != options.content.has_value()) {
    std::cerr << "mzs: --set 和 --content 要一起给出（用法见 mzs annotations --help）\n";
    return kExitUsage;
  }
  if (!options.set && !options.remove) {
    return ListAnnotations(options.book);
  }
  return ChangeAnnotations(options);
}

}  // namespace

void RegisterLinkCommands(Subcommands& subcommands) {
  // The book and index live in shared_ptrs captured by the callback, so they are still valid when
  // the command runs.
  auto book = std::make_shared<fs::path>();
  auto entry = std::make_shared<size_t>(0);
  CLI::App* links = subcommands.Add("links", "List an entry's hyperlinks and where they lead",
                                    [book, entry] { return RunLinks(*book, *entry); });
  AddBookArgument(links, *book);
  AddEntryArgument(links, "N", *entry, "The entry index (as `mzs tree` shows it)");

  auto options = std::make_shared<AnnotationOptions>();
  CLI::App* annotations =
      subcommands.Add("annotations", "List the book's annotations, or add, replace or remove one",
                      [options] { return RunAnnotations(*options); });
  AddBookArgument(annotations, options->book);
  CLI::Option* set =
      annotations->add_option("--set", options->set, "Add or replace the annotation NAME");
  annotations->add_option("--content", options->content, "The content for --set");
  annotations->add_option("--remove", options->remove, "Remove the annotation NAME")->excludes(set);
}

}  // namespace mz::cli
