// Showing an entry: what the document pane needs to show an entry's document, without
// any window.
//
// The desktop program asks an EntryDisplayer to prepare an entry; the displayer brings
// the document out of the book (a model for rich text, a file in the working folder for
// everything else, under the names the document kinds use) and says which viewer shows
// it. The window then only hands the result to that viewer. The displayer also keeps
// what lives from one shown entry to the next: the name counters, so that no file name
// is reused while the program runs, and the files shown before, which it removes once
// another document is in front.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/status.h"
#include "catalogue/catalogue.h"
#include "documents/rich_text.h"

namespace mz {

class Workbench;

enum class Viewer {
  kNothing,         // an archive after its export, or an entry that shows nothing
  kRichText,        // the rich-text editor; `text` holds the document
  kWebPage,         // the web view; `file` (a page or picture) or `address`
  kBlankPage,       // an empty entry that is not rich text: a fresh blank page
  kPicture,         // the picture view; `file`
  kPdf,             // the PDF view; `file`
  kOfficeDocument,  // converted for reading when a converter is present, else opened outside
  kOutside,         // opened with the program the desktop associates with `file`
  kNotice,          // the notice panel with `message` and an export offer
  kMessage,         // a message box with `message`; the pane keeps what it shows
};

struct EntryDisplay {
  Viewer viewer = Viewer::kNothing;
  std::filesystem::path file;
  std::string address;                 // a web address (http or https only)
  std::optional<rich::RichText> text;  // kRichText
  bool plain_text = false;             // a plain-text document (link pos -1)
  bool word_wrap = true;
  bool is_program = false;  // kOutside: a program, started only after the user agrees
  bool is_link = false;     // the file lies outside the book and is never removed
  std::string message;      // UTF-8: kNotice, kMessage
  // kNotice: the kind whose program is missing here; the user may confirm that one is
  // installed after all ("确认已安装").
  std::optional<DocumentKind> missing_program;
};

// The notice of a kind no viewer here can show.
std::string NoViewerNotice(DocumentKind kind);

// The message for a document kind this program does not know: the book was made by a
// newer version.
std::string NewerVersionMessage(std::string_view book_version);

// What the window says when reading entry `index` failed with `failure`: the entry's
// data error, and for data that does not decode, that the entry (named) is damaged.
std::string EntryDataFailureMessage(const Catalogue& catalogue, size_t index,
                                    const Status& failure);

class EntryDisplayer {
 public:
  explicit EntryDisplayer(Workbench& workbench);

  // Prepares the entry at `index` for display. An archive (kind 8) is written to
  // `archive_target` when one is given and shows nothing; without one the caller is
  // told to ask for a target (kNothing with an empty file). Failures to read the data
  // come back as errors; the caller reports them.
  Result<EntryDisplay> Prepare(size_t index,
                               const std::optional<std::filesystem::path>& archive_target = {});

  // The user confirms that a program for `kind` is installed: from now on its entries
  // are written out and opened in that program instead of showing the notice.
  void ConfirmInstalled(DocumentKind kind) { installed_.insert(kind); }

  // Removes the files prepared for entries shown before the current one, except files
  // that an outside program may still hold open (programs, help files, PDF files).
  void RemoveEarlierFiles();

 private:
  Result<EntryDisplay> PrepareStored(size_t index, const EntryRecord& record,
                                     const std::optional<std::filesystem::path>& archive_target);
  Result<EntryDisplay> PrepareLink(const EntryRecord& record);
  // In browse mode an entry marked for it is shown inside the book's page template.
  bool UsesPageTemplate(const EntryRecord& record) const;
  std::filesystem::path NextName(std::string_view stem, uint32_t& counter, std::string_view ext);

  Workbench& workbench_;
  uint32_t word_counter_ = 0;
  uint32_t workbook_counter_ = 0;
  uint32_t slides_counter_ = 0;
  uint32_t page_counter_ = 0;
  uint32_t other_counter_ = 0;
  std::vector<std::filesystem::path> shown_files_;  // oldest first; the last one is in front
  std::set<DocumentKind> installed_;  // kinds confirmed to have a program here
};

// The location bar: up to four ancestors of `node` (the farthest first) and the node.
std::vector<NodeHandle> LocationTrail(const Catalogue& catalogue, NodeHandle node);

// "当前第 n 页目录" for the entry at `index`, "当前显示第0页" for an empty catalogue.
std::string EntryNumberText(std::optional<size_t> index);

}  // namespace mz
