/*
 * Registers the set subcommand. With no assignments it opens the book without unlocking and prints
 * the entry's properties. With assignments it goes through ChangeEntry, which supplies the
 * workbench and node. RunSet then reads each KEY=VALUE into one EntryPropertyChanges and applies
 * them together. Both paths make the entry the current and only selection first, because the
 * property editor works on the current entry.
 */
#include "set_command.h"

#include <iostream>
#include <memory>

#include "app/entry_property_keys.h"
#include "base/gbk.h"
#include "book_reading.h"
#include "catalogue_commands.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct SetOptions {
  fs::path book;
  size_t entry = 0;
  std::vector<std::string> assignments;
  PropertyReach reach;
};

// Builds the printed view from the loaded properties, the entry's record, its font (a default
// EntryFont when it has none) and its summary; a summary that cannot be read prints as empty, and
// GBK text is converted lossily to UTF-8.
void Print(Workbench& workbench, NodeHandle entry, const EntryProperties& properties) {
  const EntryRecord& record = workbench.catalogue().record(entry);
  std::string summary;
  if (Result<std::string> text = EntryPropertyEditor(workbench).Summary(); text.ok()) {
    summary = gbk::ToUtf8Lossy(*text);
  }
  const EntryPropertyView view{properties, record, EntryFontOf(record).value_or(EntryFont{}),
                               summary};
  std::cout << PrintEntryProperties(view);
}

int RunSet(const SetOptions& options, Workbench& workbench, NodeHandle node) {
  // EntryPropertyEditor works on the current mark, so any multi-selection is cleared and the node
  // made current before Open loads its properties.
  workbench.marks().ClearMultiSelection();
  workbench.marks().set_current(node);
  Result<EntryProperties> loaded = EntryPropertyEditor(workbench).Open();
  if (!loaded.ok()) {
    Fail(loaded.status());
    return kExitFailed;
  }
  if (options.assignments.empty()) {
    Print(workbench, node, *loaded);
    return kExitOk;
  }
  // Changes start from the loaded properties and the entry's current font, so keys left unassigned
  // keep their values.
  EntryPropertyChanges changes(
      std::move(*loaded), EntryFontOf(workbench.catalogue().record(node)).value_or(EntryFont{}));
  for (const std::string& assignment : options.assignments) {
    // Assignments are read in command-line order into the same changes; the first unreadable one
    // exits with kExitUsage before anything is applied.
    if (Status read = ReadPropertyAssignment(assignment, options.reach, changes); !read.ok()) {
      std::cerr << "mzs: " << read.message() << "（属性见 mzs set --help）\n";
      return kExitUsage;
    }
  }
  // All changes are applied in one call, only after every assignment has been read.
  return Finish(ApplyEntryPropertyChanges(workbench, node, changes));
}

// Printing needs no edit password and writes nothing.
int PrintOnly(const SetOptions& options) {
  Session session;
  if (!session.Open(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  const Catalogue& catalogue = workbench.catalogue();
  // An index past the visible entries exits with kExitUsage.
  if (!EntryExists(options.entry, catalogue.visible_count())) {
    return kExitUsage;
  }
  return RunSet(options, workbench, catalogue.NodeAtIndex(options.entry));
}

}  // namespace

void RegisterSetCommand(Subcommands& subcommands) {
  auto options = std::make_shared<SetOptions>();
  CLI::App* set = subcommands.Add(
      "set", "Set entry properties and save the book, or show them", [options]() -> int {
        if (options->assignments.empty()) {
          return PrintOnly(*options);
        }
        return ChangeEntry(options->book, options->entry,
                           [&](Session&, Workbench& workbench, NodeHandle node) {
                             return RunSet(*options, workbench, node);
                           });
      });
  AddBookArgument(set, options->book);
  AddEntryArgument(set, "N", options->entry, "The entry index (as `mzs tree` shows it)");
  set->add_option("KEY=VALUE", options->assignments,
                  "Properties to set; none: print the entry's properties as KEY=VALUE lines");
  set->add_flag("--with-descendants", options->reach.descendants,
                "Also set the spreading keys (listed below) of every entry below N");
  set->add_flag("--following-siblings", options->reach.following_siblings,
                "reading-password: also set the entries after N at its level");
  set->footer(EntryPropertyKeysHelp());
}

}  // namespace mz::cli
