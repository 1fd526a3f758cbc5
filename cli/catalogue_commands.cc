/*
 * Implements the catalogue-editing subcommands on one pattern. Each Run function first turns any
 * UTF-8 name into GBK, then hands a lambda to ChangeBook or ChangeEntry. Those open the book for
 * change, resolve the entry index against the visible catalogue, run the lambda, and save only
 * when it returns kExitOk. The lambdas make their edit with a CatalogueEditor over the session's
 * workbench and map its Status to an exit code through Finish. All five commands share one
 * CatalogueOptions object, filled by the parser of whichever subcommand was given.
 */
#include "catalogue_commands.h"

#include <iostream>
#include <memory>

#include "app/catalogue_editor.h"
#include "base/gbk.h"
#include "book_reading.h"
#include "catalogue/messages.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Shared by every command, each using only some fields: entry for mv, rm and rename; sort_entry
// and descending for sort; under, before and after for placement.
struct CatalogueOptions {
  fs::path book;
  size_t entry = 0;
  std::optional<size_t> sort_entry;
  std::string name;
  std::optional<size_t> under;
  std::optional<size_t> before;
  std::optional<size_t> after;
  bool descending = false;
};

// Exit code and message of a command line that asks for something impossible.
int Usage(const std::string& message) {
  std::cerr << "mzs: " << message << '\n';
  return kExitUsage;
}

// The visible entry at `index`; invalid after telling that there is none.
NodeHandle EntryAt(const Workbench& workbench, size_t index) {
  const Catalogue& catalogue = workbench.catalogue();
  // EntryExists prints the message, so callers only turn the invalid handle into kExitUsage.
  if (!EntryExists(index, catalogue.visible_count())) {
    return NodeHandle{};
  }
  return catalogue.NodeAtIndex(index);
}

std::optional<std::string> GbkText(std::string_view utf8) {
  // Called before the book is opened, so a name that GBK cannot hold ends the command with
  // kExitUsage and the book is never touched.
  Result<std::string> text = gbk::FromUtf8(utf8);
  if (!text.ok()) {
    std::cerr << "mzs: 文字含有GBK不能表示的字符: " << utf8 << '\n';
    return std::nullopt;
  }
  return std::move(*text);
}

int RunMkdir(const CatalogueOptions& o) {
  std::optional<std::string> name = GbkText(o.name);
  if (!name) {
    return kExitUsage;
  }
  return ChangeBook(o.book, [&](Session&, Workbench& workbench) {
    AddPosition position = AddPosition::kSameLevel;
    NodeHandle anchor;
    if (o.under || o.before) {
      anchor = EntryAt(workbench, o.under ? *o.under : *o.before);
      if (!anchor.valid()) {
        return kExitUsage;
      }
      position = o.under ? AddPosition::kChild : AddPosition::kBefore;
    }
    // The editor adds relative to the workbench's current mark, so the anchor is made current
    // first; without --under or --before that is the default handle and the position stays
    // kSameLevel.
    workbench.marks().set_current(anchor);
    CatalogueEditor editor(workbench);
    NewEntryOptions options;
    options.blank_new_entry = true;
    // The entry is added blank and renamed in a second step; when adding fails, its status goes to
    // Finish and Rename is never called.
    Result<NodeHandle> added = editor.Add(position, EditorState{true, {}, {}}, options);
    return Finish(added.ok() ? editor.Rename(*added, *name) : added.status());
  });
}

int RunMv(const CatalogueOptions& o) {
  if (!o.under && !o.before && !o.after) {
    return Usage("mv 需要 --under、--before 或 --after（用法见 mzs mv --help）");
  }
  return ChangeEntry(o.book, o.entry, [&](Session&, Workbench& workbench, NodeHandle node) {
    const NodeHandle anchor =
        EntryAt(workbench, o.under ? *o.under : (o.before ? *o.before : *o.after));
    if (!anchor.valid()) {
      return kExitUsage;
    }
    const Catalogue& catalogue = workbench.catalogue();
    // An entry cannot be moved relative to itself or to one of its own descendants; this is
    // refused as a usage error before any change is made.
    if (node == anchor || catalogue.IsAncestor(node, anchor)) {
      return Usage(std::string(kNotIntoItselfMessage));
    }
    // --under always makes the entry the last child of the anchor; the before and after places are
    // computed by PlaceBefore and PlaceAfter, which are also given the moved node.
    const Place place = o.under    ? Place::Under(anchor)
                        : o.before ? PlaceBefore(catalogue, node, anchor)
                                   : PlaceAfter(catalogue, node, anchor);
    return Finish(CatalogueEditor(workbench).MoveTo(node, place));
  });
}

int RunRm(const CatalogueOptions& o) {
  return ChangeEntry(o.book, o.entry, [](Session&, Workbench& workbench, NodeHandle node) {
    return Finish(CatalogueEditor(workbench).DeleteBranch(node));
  });
}

int RunRename(const CatalogueOptions& o) {
  std::optional<std::string> name = GbkText(o.name);
  if (!name) {
    return kExitUsage;
  }
  return ChangeEntry(o.book, o.entry, [&](Session&, Workbench& workbench, NodeHandle node) {
    return Finish(CatalogueEditor(workbench).Rename(node, *name));
  });
}

int RunSort(const CatalogueOptions& o) {
  return ChangeBook(o.book, [&](Session&, Workbench& workbench) {
    NodeHandle root;
    // Without N the root handle stays default, and Sort is given it as the whole catalogue.
    if (o.sort_entry) {
      root = EntryAt(workbench, *o.sort_entry);
      if (!root.valid()) {
        return kExitUsage;
      }
    }
    const SortOrder order = o.descending ? SortOrder::kDescending : SortOrder::kAscending;
    return Finish(CatalogueEditor(workbench).Sort(order, root));
  });
}

}  // namespace

int ChangeBook(const fs::path& book,
               const std::function<int(Session& session, Workbench& workbench)>& command) {
  Session session;
  if (!session.OpenForChange(book)) {
    return kExitFailed;
  }
  // A nonzero code from the command skips Save, so a refused or failed edit is never written to
  // the book file.
  const int code = command(session, session.workbench());
  if (code != kExitOk) {
    return code;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

int ChangeEntry(const fs::path& book, size_t index,
                const std::function<int(Session&, Workbench&, NodeHandle)>& command) {
  return ChangeBook(book, [&](Session& session, Workbench& workbench) {
    const NodeHandle node = EntryAt(workbench, index);
    // An index with no visible entry has already been reported by EntryAt, and the command is not
    // run.
    return node.valid() ? command(session, workbench, node) : kExitUsage;
  });
}

int Finish(const Status& command) {
  if (!command.ok()) {
    Fail(command);
    return kExitFailed;
  }
  return kExitOk;
}

void RegisterCatalogueCommands(Subcommands& subcommands) {
  auto o = std::make_shared<CatalogueOptions>();
  // Every command that takes N binds it to the same o->entry field through this helper.
  const auto entry = [o](CLI::App* command) {
    AddEntryArgument(command, "N", o->entry, "The entry index (as `mzs tree` shows it)");
  };

  CLI::App* mkdir = subcommands.Add("mkdir", "Add an empty entry and save the book",
                                    [o] { return RunMkdir(*o); });
  AddBookArgument(mkdir, o->book);
  mkdir->add_option("NAME", o->name, "The entry name")->required();
  CLI::Option* mkdir_under =
      AddEntryOption(mkdir, "--under", o->under, "Add as the last child of entry N");
  AddEntryOption(mkdir, "--before", o->before, "Add before entry N")->excludes(mkdir_under);

  CLI::App* mv = subcommands.Add("mv", "Move an entry with its sub-entries and save the book",
                                 [o] { return RunMv(*o); });
  AddBookArgument(mv, o->book);
  entry(mv);
  CLI::Option* mv_under =
      AddEntryOption(mv, "--under", o->under, "Move to the last child of entry M");
  CLI::Option* mv_before = AddEntryOption(mv, "--before", o->before, "Move before entry M");
  CLI::Option* mv_after = AddEntryOption(mv, "--after", o->after, "Move after entry M");
  mv_before->excludes(mv_under);
  mv_after->excludes(mv_under)->excludes(mv_before);

  CLI::App* rm = subcommands.Add("rm", "Delete an entry with its sub-entries and save the book",
                                 [o] { return RunRm(*o); });
  AddBookArgument(rm, o->book);
  entry(rm);

  CLI::App* rename =
      subcommands.Add("rename", "Rename an entry and save the book", [o] { return RunRename(*o); });
  AddBookArgument(rename, o->book);
  entry(rename);
  rename->add_option("NAME", o->name, "The new name")->required();

  CLI::App* sort = subcommands.Add("sort", "Sort entries by name within their parents and save",
                                   [o] { return RunSort(*o); });
  AddBookArgument(sort, o->book);
  // Here N is bound to an optional, so sort may be run without it.
  AddEntryOption(sort, "N", o->sort_entry,
                 "Sort only below entry N (default: the whole catalogue)");
  sort->add_flag("--descending", o->descending, "Sort in descending order");
}

}  // namespace mz::cli
