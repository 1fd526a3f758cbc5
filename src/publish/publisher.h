// Publisher: writing the open book out in another form. Each target (help-file
// project, directory-style web site, text export, e-book executable, EPUB, ...) is
// one class implementing this interface, in a file of its own; the window's publish
// commands and the command-line tool choose a target and call Publish, and never know
// more about it than this header says.
//
// A target reads the book and writes only under its target path: it never changes
// the book, its catalogue, its records or the working folder's stores, and it asks
// the user nothing (whatever it needs to know comes in its options; a target's own
// settings are arguments of its constructor). It may be run again on the same book.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "catalogue/catalogue.h"
#include "platform/progress.h"
#include "storage/book_data.h"
#include "storage/entry_data.h"

namespace mz {

// The open book as a target sees it. Everything is borrowed for the call only.
struct PublishSource {
  const Catalogue& catalogue;  // the visible tree is what is published, in its order
  const BookBlocks& blocks;    // title, author, appearance, passwords, free-reading count
  // Where each entry's pieces (document, link data, music, attachments, summary) can
  // be read now: the book file for untouched entries, the stores for edited ones.
  const EntryDataSources& sources;
  std::string_view external_links;  // the book's external-link list (GBK lines)
  // A folder of the working folder that the target may fill with intermediate files
  // (unpacked pages, converted documents); the caller empties it afterwards.
  const std::filesystem::path& scratch;
};

// What every target understands.
struct PublishOptions {
  // Only this entry and the entries below it; an invalid handle: the whole book.
  NodeHandle branch;
  // Entries hidden in browse mode (hidden mark 1 or 2) are published too.
  bool include_hidden = false;
  // Entries behind the reading password or an entry password are published too. Off,
  // they are left out and named in the report: publishing never hands out what the
  // book keeps from its readers unless the author asks for it.
  bool include_protected = false;
  // An existing target is replaced; otherwise it is refused (Status::Refused).
  bool replace = false;
};

// What a target did.
struct PublishReport {
  // What was written, the main file first (the page to open, the project file, the
  // executable).
  std::vector<std::filesystem::path> written;
  size_t published_entries = 0;
  // Entries left out, each with the reason (UTF-8): protected, hidden, a
  // link to an outside file that does not exist, a document kind the target cannot
  // carry.
  struct Skipped {
    NodeHandle entry;
    std::string reason;
  };
  std::vector<Skipped> skipped;
  // What the user should know about the result (UTF-8): a feature the target had to
  // leave out of it, such as the help file's full-text search.
  std::vector<std::string> notes;
};

class Publisher {
 public:
  virtual ~Publisher() = default;

  // The target's name for menus, messages and the command line (e.g. "web-site").
  virtual std::string_view name() const = 0;

  // Whether `target` names a file (an executable, an EPUB, a text file) or a folder
  // (a web site, a help-file project).
  virtual bool writes_folder() const = 0;

  // Writes the book (or options.branch) to `target`, reporting progress with texts
  // saying which entry is being written and Advance over the entries; progress is
  // finished before returning.
  //
  // On success the report lists what was written. On failure nothing is left at
  // `target` that was not there before (a target writes into a temporary file or
  // folder beside it and renames it into place at the end), and the status says why:
  // Refused (target exists and !options.replace; no entry to publish), IoError
  // (writing failed), TooLarge (a limit of the target's format), Damaged (an entry's
  // data could not be read), InvalidArgument (options the target cannot honour).
  // Messages are in the interface language; nothing has been shown to the user.
  virtual Result<PublishReport> Publish(const PublishSource& source,
                                        const std::filesystem::path& target,
                                        const PublishOptions& options, Progress& progress) = 0;
};

}  // namespace mz
