/*
 * Works out how the document pane shows a catalogue entry, plus the message texts, the location
 * trail and the entry-number text the window uses. Prepare copies the entry's record and sends
 * links and web addresses to PrepareLink and stored documents to PrepareStored. Rich text comes
 * back as a model in memory. Every other stored kind is written into the working folder under a
 * name from a per-kind counter, and a browse-mode page may be wrapped in the book's template. Each
 * file or page folder written this way is added to shown_files_, and RemoveEarlierFiles later
 * deletes all of them except the newest.
 */
#include "app/entry_display.h"

#include <system_error>

#include "app/messages.h"
#include "app/settings_record.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/safe_path.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "documents/generated_pages.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "documents/rtf_reader.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// How a document of `kind` is shown once it is a file.
Viewer ViewerOfKind(DocumentKind kind) {
  // Kinds not listed here, such as help files and programs, fall to kOutside through the default
  // case. Archives get kNothing because they are only exported.
  switch (kind) {
    case DocumentKind::kRichText:
      return Viewer::kRichText;
    case DocumentKind::kWebArchive:
    case DocumentKind::kWebPageFolder:
      return Viewer::kWebPage;
    case DocumentKind::kJpegPicture:
    case DocumentKind::kGifPicture:
    case DocumentKind::kIcon:
    case DocumentKind::kTiffPicture:
    case DocumentKind::kBmpPicture:
    case DocumentKind::kPngPicture:
      return Viewer::kPicture;
    case DocumentKind::kPdfDocument:
      return Viewer::kPdf;
    case DocumentKind::kWordDocument:
    case DocumentKind::kExcelWorkbook:
    case DocumentKind::kPresentation:
    case DocumentKind::kWpsDocument:
    case DocumentKind::kPresentationShow:
    case DocumentKind::kWordDocument2007:
    case DocumentKind::kExcelWorkbook2007:
    case DocumentKind::kPresentation2007:
      return Viewer::kOfficeDocument;
    case DocumentKind::kFlashMovie:
    case DocumentKind::kCebDocument:
    case DocumentKind::kGdDocument:
      return Viewer::kNotice;
    case DocumentKind::kArchive:
      return Viewer::kNothing;
    default:
      return Viewer::kOutside;
  }
}

bool IsWebAddress(std::string_view target) {
  return target.starts_with("http://") || target.starts_with("https://");
}

std::string WithoutLineBreaks(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The scan resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again. For example, "a%20b%20c" becomes "a b c".
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
}

// A rich-text document read from an outside file: RTF through the reader, anything else
// as GBK plain text.
Result<EntryDisplay> RichTextFromFile(const fs::path& file) {
  Result<std::string> bytes = ReadFile(file);
  if (!bytes.ok()) {
    return bytes.status();
  }
  EntryDisplay display;
  display.viewer = Viewer::kRichText;
  // Only a leading "{\rtf" counts as RTF. Any other bytes are decoded as GBK and marked plain,
  // like a stored plain-text entry.
  if (bytes->starts_with("{\\rtf")) {
    display.text = rich::ReadRtf(*bytes);
  } else {
    display.text = RichTextOfPlainText(gbk::ToUtf8Lossy(*bytes));
    display.plain_text = true;
  }
  return display;
}

}  // namespace

std::string NoViewerNotice(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kCebDocument:
      return std::string(kNoCebViewerNotice);
    case DocumentKind::kGdDocument:
      return std::string(kNoGdViewerNotice);
    // The Flash notice also covers every kind that has no case of its own.
    default:
      return std::string(kNoFlashPlayerNotice);
  }
}

std::string NewerVersionMessage(std::string_view book_version) {
  return NewerProgramNeededMessage(book_version, kSoftwareName);
}

std::string EntryDataFailureMessage(const Catalogue& catalogue, size_t index,
                                    const Status& failure) {
  // Only data that fails to decode names the entry. Other failures report the bare status message.
  if (!failure.IsDamaged()) {
    return EntryDataErrorMessage(index, failure.message());
  }
  const NodeHandle node = catalogue.NodeAtIndex(index);
  // An index with no node yields an empty name rather than a failure.
  const std::string name = node.valid() ? gbk::ToUtf8Lossy(catalogue.name(node)) : std::string();
  return EntryDataErrorMessage(index, DamagedEntryDataDetail(name, failure.message()));
}

EntryDisplayer::EntryDisplayer(Workbench& workbench) : workbench_(workbench) {
}

fs::path EntryDisplayer::NextName(std::string_view stem, uint32_t& counter, std::string_view ext) {
  // The counter is raised before use, so names start at 1. For example, the first Word document
  // becomes "tmp1.doc" and the next "tmp2.doc". No name repeats while this displayer lives.
  ++counter;
  return workbench_.working_folder().path() /
         (std::string(stem) + std::to_string(counter) + std::string(ext));
}

Result<EntryDisplay> EntryDisplayer::Prepare(size_t index,
                                             const std::optional<fs::path>& archive_target) {
  // An index past the catalogue is an error, not a message.
  const EntryRecord* found = workbench_.catalogue().RecordAtIndex(index);
  if (found == nullptr) {
    return Status::NotFound(NoEntryAtIndexMessage(index));
  }
  const EntryRecord record = *found;
  const uint8_t code = static_cast<uint8_t>(record.document_kind());
  // An unknown kind code is not an error. The entry shows a message naming the version that wrote
  // the book.
  if (!IsKnownDocumentKind(code)) {
    EntryDisplay display;
    display.viewer = Viewer::kMessage;
    display.message = NewerVersionMessage(workbench_.blocks().header.writer_version());
    return display;
  }
  // Every form other than kStored, including outside files and web addresses, is resolved by
  // PrepareLink.
  if (record.content_form() != ContentForm::kStored) {
    return PrepareLink(record);
  }
  return PrepareStored(index, record, archive_target);
}

Result<EntryDisplay> EntryDisplayer::PrepareStored(size_t index, const EntryRecord& record,
                                                   const std::optional<fs::path>& archive_target) {
  const DocumentKind kind = record.document_kind();
  EntryDisplay display;
  display.viewer = ViewerOfKind(kind);
  display.word_wrap = !record.word_wrap_off();
  // A zero length or a zero position both mean nothing is stored. Rich text then opens as an empty
  // model that can still be edited, and any other kind shows a blank page.
  if (record.content_length() == 0 || record.content_pos() == 0) {
    if (kind == DocumentKind::kRichText) {
      display.text = rich::RichText{};
      display.plain_text = record.link_pos_is_mark();
    } else {
      display.viewer = Viewer::kBlankPage;
    }
    return display;
  }
  const fs::path folder = workbench_.working_folder().path();
  // Only the default naming case below uses the index.
  const std::string i = std::to_string(index);
  fs::path target;
  if (kind == DocumentKind::kRichText) {
    Result<rich::RichText> text = LoadRichText(record, workbench_.data_sources());
    if (!text.ok()) {
      return text.status();
    }
    display.text = std::move(*text);
    display.plain_text = record.link_pos_is_mark();
    return display;
  }
  // Once the user confirms a program is installed, notice kinds are written out and opened outside
  // like any other file.
  if (display.viewer == Viewer::kNotice && installed_.count(kind) != 0) {
    display.viewer = Viewer::kOutside;
  }
  switch (display.viewer) {
    case Viewer::kNotice:
      display.missing_program = kind;
      display.message = NoViewerNotice(kind);
      return display;
    case Viewer::kNothing:
      // With no target the display goes back with an empty file, which tells the caller to ask
      // where to put the archive.
      if (!archive_target) {
        return display;  // the caller asks where the archive goes
      }
      target = *archive_target;
      break;
    default:
      break;
  }
  if (target.empty()) {
    const std::string ext(FileExtensionOfKind(kind));
    switch (kind) {
      case DocumentKind::kWebPageFolder: {
        // Each page gets a folder of its own: its files folder keeps its stored names.
        const fs::path page_folder = NextName("page", page_counter_, "");
        std::error_code error;
        fs::create_directories(page_folder, error);
        if (error) {
          return Status::IoError(CannotMakeFolderMessage(page_folder.string(), error.message()));
        }
        target = page_folder / "index.htm";
        break;
      }
      case DocumentKind::kWebArchive:
        target = NextName("htmtmp", page_counter_, ".mht");
        break;
      case DocumentKind::kWordDocument:
      case DocumentKind::kWordDocument2007:
      case DocumentKind::kWpsDocument:
        target = NextName("tmp", word_counter_, ext);
        break;
      case DocumentKind::kExcelWorkbook:
      case DocumentKind::kExcelWorkbook2007:
        target = NextName("tmp", workbook_counter_, ext);
        break;
      case DocumentKind::kPresentation:
      case DocumentKind::kPresentationShow:
      case DocumentKind::kPresentation2007:
        target = NextName("tmppp", slides_counter_, ext);
        break;
      case DocumentKind::kPdfDocument:
      case DocumentKind::kHelpFile:
      case DocumentKind::kProgram: {
        // The stored base name (the first 15 characters of the name head) names the file,
        // as a program or help file may look for itself by name.
        Result<std::string> head = ReadNameHead(record, workbench_.data_sources());
        std::string stem = head.ok() ? std::string(gbk::CutAtBoundary(*head, 15)) : "";
        // This strips trailing spaces and NULs. If the stem is made only of them, find_last_not_of
        // gives npos, and npos + 1 wraps to 0, which empties it.
        stem.erase(stem.find_last_not_of(std::string_view(" \0", 2)) + 1);
        Result<fs::path> named = SafeJoin(folder, stem + ext);
        // An empty stem or one that SafeJoin rejects falls back to a counted name such as
        // "doc1.pdf".
        target = (!stem.empty() && named.ok()) ? *named : NextName("doc", other_counter_, ext);
        break;
      }
      default:
        // Pictures and the remaining kinds are named by index with no counter. For example, entry
        // 7 as a JPEG becomes "pic17.jpg", and showing the same entry again reuses that name.
        target = folder / ("pic1" + i + ext);
        break;
    }
  }
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(record, workbench_.data_sources(), target);
  if (!written.ok()) {
    return written.status();
  }
  // A successful extraction may still find no data to write, and this is shown like an empty
  // entry.
  if (!written->has_value()) {
    display.viewer = Viewer::kBlankPage;  // nothing stored after all
    return display;
  }
  display.file = **written;
  display.is_program = kind == DocumentKind::kProgram;
  // The template is applied only in browse mode and only to entries flagged for it. Its output
  // file replaces the extracted page as what is shown.
  if (kind == DocumentKind::kWebPageFolder && UsesPageTemplate(record)) {
    // The book's page template wraps the page; without a template the page stays.
    TemplateRequest merge;
    merge.working_folder = workbench_.working_folder().path();
    merge.page = display.file;
    merge.entry_name = workbench_.catalogue().name(workbench_.catalogue().NodeAtIndex(index));
    Result<fs::path> merged = ApplyPageTemplate(merge);
    if (!merged.ok()) {
      return merged.status();
    }
    display.file = *merged;
  }
  // An exported archive lies where the user chose, so it is not recorded for removal.
  if (display.viewer != Viewer::kNothing) {
    // For a page the whole folder is recorded, so that its pictures are removed with it.
    shown_files_.push_back(kind == DocumentKind::kWebPageFolder ? target.parent_path()
                                                                : display.file);
  }
  return display;
}

bool EntryDisplayer::UsesPageTemplate(const EntryRecord& record) const {
  return workbench_.opening_mode() == OpeningMode::kBrowse && record.use_web_template();
}

Result<EntryDisplay> EntryDisplayer::PrepareLink(const EntryRecord& record) {
  Result<std::string> stored = ReadEntryPiece(record, EntryPiece::kLink, workbench_.data_sources());
  if (!stored.ok()) {
    return stored.status();
  }
  // Line breaks inside the stored link are dropped before the GBK bytes are decoded.
  std::string target = gbk::ToUtf8Lossy(WithoutLineBreaks(*stored));
  EntryDisplay display;
  display.is_link = true;
  // Any "://" marks a web address even when the form says otherwise. Schemes other than http and
  // https are shown as a message naming the target.
  if (record.content_form() == ContentForm::kWebAddress ||
      target.find("://") != std::string::npos) {
    if (!IsWebAddress(target)) {
      display.viewer = Viewer::kMessage;
      display.message = std::string(kOnlyWebAddresses) + target;
      return display;
    }
    display.viewer = Viewer::kWebPage;
    display.address = target;
    return display;
  }
  // Stored paths may use backslashes and "%20". They are turned into slashes and spaces before the
  // filesystem is asked.
  ReplaceAll(target, "\\", "/");
  ReplaceAll(target, "%20", " ");
  const fs::path book_folder = workbench_.book_path().parent_path();
  std::vector<fs::path> candidates{fs::path(target)};
  // A relative path is tried as given first, then beside the book, then in the book's "data"
  // folder. The first regular file found wins.
  if (!book_folder.empty() && fs::path(target).is_relative()) {
    candidates.push_back(book_folder / target);
    candidates.push_back(book_folder / "data" / target);
  }
  std::error_code error;
  for (const fs::path& candidate : candidates) {
    // With an error code, a failing check returns false, so a candidate that cannot be examined is
    // simply skipped.
    if (!fs::is_regular_file(candidate, error)) {
      continue;
    }
    const DocumentKind kind = record.document_kind();
    if (kind == DocumentKind::kRichText) {
      return RichTextFromFile(candidate);
    }
    display.viewer = ViewerOfKind(kind);
    // An outside file is opened directly, so notice kinds and archives go to the desktop's program
    // instead.
    if (display.viewer == Viewer::kNotice || display.viewer == Viewer::kNothing) {
      display.viewer = Viewer::kOutside;
    }
    display.file = candidate;
    display.is_program = kind == DocumentKind::kProgram;
    return display;
  }
  // Outside files never enter shown_files_, so they are never removed.
  display.viewer = Viewer::kMessage;
  display.message = MissingLinkedFileMessage(target);
  return display;
}

void EntryDisplayer::RemoveEarlierFiles() {
  // With fewer than two files, the only one is the document in front.
  if (shown_files_.size() < 2) {
    return;
  }
  for (size_t n = 0; n + 1 < shown_files_.size(); ++n) {
    const fs::path& file = shown_files_[n];
    const std::string ext = file.extension().string();
    // Skipped files are still dropped from the list below, so this method never removes them.
    if (ext == ".pdf" || ext == ".chm" || ext == ".exe" || ext == ".swf" || ext == ".djvu") {
      continue;  // an outside program or a viewer may still hold it; it goes with the folder
    }
    std::error_code ignored;
    fs::remove_all(file, ignored);
  }
  // Only the newest entry, the document in front, stays listed.
  shown_files_.erase(shown_files_.begin(), shown_files_.end() - 1);
}

std::vector<NodeHandle> LocationTrail(const Catalogue& catalogue, NodeHandle node) {
  std::vector<NodeHandle> trail{node};
  // At most four ancestors are taken. For example, a node nested seven levels deep gets its four
  // nearest ancestors followed by itself.
  for (NodeHandle up = catalogue.Parent(node); up.valid() && trail.size() < 5;
       up = catalogue.Parent(up)) {
    trail.insert(trail.begin(), up);
  }
  return trail;
}

std::string EntryNumberText(std::optional<size_t> index) {
  if (!index) {
    return std::string(kNoEntryShownText);
  }
  return EntryNumberShownText(*index);
}

}  // namespace mz
