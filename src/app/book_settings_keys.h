// The book settings as KEY=VALUE text: one table of keys (English names) that the
// command-line tool uses for its help, for printing a book's settings and for reading
// assignments. A key reads and writes one field of a BookSettings, with the limits the
// book settings dialog applies; storing the changed value goes through
// StoreBookSettings as the dialog's OK does.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/book_settings.h"
#include "base/status.h"

namespace mz {

struct BookSettingKey {
  std::string_view name;     // "toolbar-hidden"
  std::string_view value;    // the value form for the help: "0|1", "0..60", "TEXT"
  std::string_view meaning;  // one line for the help
  // The value as an assignment gives it (UTF-8).
  std::function<std::string(const BookSettings&)> print;
  // Puts `value` (UTF-8) into the settings; InvalidArgument for a value the key does
  // not take, the settings unchanged.
  std::function<Status(std::string_view value, BookSettings&)> read;
};

// Every key, in the order of the help and of printing.
std::span<const BookSettingKey> BookSettingKeys();

// The key called `name`; null when there is none.
const BookSettingKey* FindBookSettingKey(std::string_view name);

// Reads one "KEY=VALUE" into `settings`; InvalidArgument (message in Chinese, naming
// the key or the text) for a malformed assignment, an unknown key or a wrong value.
Status ReadBookSettingAssignment(std::string_view assignment, BookSettings& settings);

// Every key's value as "KEY=VALUE" lines (UTF-8), each ending in a line feed.
std::string PrintBookSettings(const BookSettings& settings);

// The help text listing every key with its value form and meaning.
std::string BookSettingKeysHelp();

}  // namespace mz
