// Entry properties as KEY=VALUE text: one table of keys that the command-line tool
// uses for its help, for reading assignments and for printing an entry's values, and
// that any other text form of the properties panel can use as well.
//
// A key belongs to one page of the properties panel. Reading an assignment changes the
// page values in an EntryPropertyChanges and marks that page touched; applying the
// changes applies the touched pages in the panel's order through EntryPropertyEditor,
// so a text assignment does exactly what the panel's OK does. Keys marked `spreads`
// also go to every entry below the current one when the caller asks for it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/entry_property_editor.h"
#include "app/workbench.h"
#include "base/status.h"
#include "catalogue/catalogue_commands.h"

namespace mz {

// How far an assignment reaches besides the current entry.
struct PropertyReach {
  bool descendants = false;         // the spreading options also go to the whole branch
  bool following_siblings = false;  // the reading-password mark also goes to later siblings
};

// The panel's pages as loaded for one entry, with the pages an assignment touched.
struct EntryPropertyChanges {
  EntryPropertyChanges(EntryProperties loaded, EntryFont current_font)
      : properties(std::move(loaded)), font_before(current_font) {}

  EntryProperties properties;
  EntryFont font_before;  // the entry's own font when the changes began
  bool icons = false;
  bool permissions = false;
  bool music = false;
  bool page_flip = false;
  bool pdf = false;
  bool other = false;
  std::optional<std::string> summary;  // GBK; set: store it (empty removes it)
  std::optional<EntryFont> font;       // set: the entry's new own font
};

// What printing sees of one entry.
struct EntryPropertyView {
  const EntryProperties& properties;
  const EntryRecord& record;
  EntryFont font;
  std::string summary;  // UTF-8, line ends as stored
};

struct EntryPropertyKey {
  std::string_view name;     // "icon"
  std::string_view value;    // the value form for the help: "N", "0|1", "fit|actual"
  std::string_view meaning;  // one line for the help
  bool spreads = false;      // PropertyReach::descendants applies
  // Puts `value` (UTF-8) into the changes; InvalidArgument for a value the key does not
  // take. Null for a key that is only printed.
  Status (*read)(std::string_view value, const PropertyReach& reach,
                 EntryPropertyChanges& changes) = nullptr;
  // The value as an assignment would give it (UTF-8); none: not printed for this entry.
  // Null for a key that is only set.
  std::optional<std::string> (*print)(const EntryPropertyView& view) = nullptr;
};

// Every key, in the order of the help and of printing.
std::span<const EntryPropertyKey> EntryPropertyKeys();

// The key called `name`; null when there is none.
const EntryPropertyKey* FindEntryPropertyKey(std::string_view name);

// Reads one "KEY=VALUE" into the changes; InvalidArgument (message in Chinese, naming
// the key or the text) for a malformed assignment, an unknown key or a wrong value.
Status ReadPropertyAssignment(std::string_view assignment, const PropertyReach& reach,
                              EntryPropertyChanges& changes);

// The entry's values as "KEY=VALUE" lines (UTF-8), each ending in a line feed.
std::string PrintEntryProperties(const EntryPropertyView& view);

// The help text listing every key with its value form and meaning.
std::string EntryPropertyKeysHelp();

// Applies the touched pages to the current entry of the workbench (`entry`) in the
// panel's order; the first failure ends it and is returned.
Status ApplyEntryPropertyChanges(Workbench& workbench, NodeHandle entry,
                                 const EntryPropertyChanges& changes);

}  // namespace mz
