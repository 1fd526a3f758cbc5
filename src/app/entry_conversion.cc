/*
 * Converts the stored document of one entry into plain text, rich text, a web page or a Word
 * document, and stores the result back into that entry. ConvertEntryDocument first checks that the
 * book is editable and that the record's form can be converted. It then extracts the document into
 * a fresh "convert" scratch folder under the working folder and hands it to a Conversion. The
 * resulting file is stored through StoreWebPage or StoreFile into a copy of the record, and the
 * copy replaces the record only when storing succeeds. Conversion handles four pairs of forms
 * itself and sends every other pair to the office converter.
 */
#include "app/entry_conversion.h"

#include <system_error>

#include "app/catalogue_editor.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "documents/generated_pages.h"
#include "documents/page_text.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "import/page_link_processing.h"
#include "import/store_document.h"
#include "import/text_to_page.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The forms a document can be in, as far as conversions go.
enum class Form { kPlainText, kRichText, kWebPage, kWord, kOther };

Form FormOf(const EntryRecord& record) {
  switch (record.document_kind()) {
    case DocumentKind::kRichText:
      // A rich-text record with link_pos_is_mark() set holds plain text, so it is extracted as
      // ".txt" and converted as text.
      return record.link_pos_is_mark() ? Form::kPlainText : Form::kRichText;
    case DocumentKind::kWebPageFolder:
      return Form::kWebPage;
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
    case DocumentKind::kWpsDocument:
      return Form::kWord;
    default:
      return Form::kOther;
  }
}

std::string_view SourceExtension(const EntryRecord& record, Form form) {
  switch (form) {
    case Form::kPlainText:
      return ".txt";
    case Form::kRichText:
      return ".rtf";
    case Form::kWebPage:
      return ".htm";
    case Form::kWord:
      // kWordDocument gives ".doc", kWpsDocument gives ".wps", and kWordDocument2007 gives
      // ".docx".
      return record.document_kind() == DocumentKind::kWordDocument     ? ".doc"
             : record.document_kind() == DocumentKind::kWpsDocument ? ".wps"
                                                                       : ".docx";
    case Form::kOther:
      break;
  }
  return "";
}

// Asking for the form a document already has is refused by the caller with kAlreadyInFormMessage.
bool AlreadyIn(Form form, ConversionTarget target) {
  return (form == Form::kPlainText && target == ConversionTarget::kPlainText) ||
         (form == Form::kRichText && target == ConversionTarget::kRichText) ||
         (form == Form::kWebPage && target == ConversionTarget::kWebPage) ||
         (form == Form::kWord && target == ConversionTarget::kWord);
}

// The converted document, ready to be stored: a file whose extension says its kind.
class Conversion {
 public:
  Conversion(fs::path scratch, const OfficeConverter& converter, std::string title)
      : scratch_(std::move(scratch)), converter_(converter), title_(std::move(title)) {}

  // Example: rich text to a web page matches none of the four direct pairs, so it goes to ByOffice
  // with no input filter.
  Result<fs::path> Run(const fs::path& source, Form form, ConversionTarget target) {
    if (form == Form::kPlainText && target == ConversionTarget::kRichText) {
      Result<std::string> text = ReadFile(source);
      if (!text.ok()) return text.status();
      // The GBK text is decoded lossily to UTF-8 for the rich-text model, then written out as RTF.
      return Written("converted.rtf",
                     rich::WriteRtf(RichTextOfPlainText(gbk::ToUtf8Lossy(*text))));
    }
    if (form == Form::kPlainText && target == ConversionTarget::kWebPage) {
      Result<std::string> text = ReadFile(source);
      if (!text.ok()) return text.status();
      BlankPageParts page;
      page.title = title_;
      // The title is the entry name given to the constructor; the file's bytes go to
      // TextToPageBody as read.
      page.body = TextToPageBody(*text);
      return Written("converted.htm", BlankPage(page));
    }
    if (form == Form::kRichText && target == ConversionTarget::kPlainText) {
      Result<std::string> rtf = ReadFile(source);
      if (!rtf.ok()) return rtf.status();
      return Written("converted.txt", PlainTextOfRichText(rich::ReadRtf(*rtf)));
    }
    if (form == Form::kWebPage && target == ConversionTarget::kPlainText) {
      Result<std::string> page = ReadFile(source);
      if (!page.ok()) return page.status();
      // The page's text is converted from UTF-8 to GBK, lossily, so the stored text is in the
      // book's encoding.
      return Written("converted.txt", gbk::FromUtf8Lossy(PageText(*page)));
    }
    return ByOffice(source, form, target);
  }

 private:
  Result<fs::path> Written(std::string_view name, std::string_view bytes) {
    // Each direct case writes a fixed name under scratch/out. The folder is created first and its
    // error ignored, because any failure will show up in the write.
    const fs::path file = scratch_ / "out" / name;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (Status written = WriteFileAtomically(file, bytes); !written.ok()) {
      return written;
    }
    return file;
  }

  Result<fs::path> ByOffice(const fs::path& source, Form form, ConversionTarget target) {
    // A page is read as a text document, so that every export filter of one applies.
    const std::string_view input = form == Form::kWebPage ? "HTML (StarWriter)" : "";
    // Every office conversion writes into scratch/office, and that folder is also where
    // ProcessPageLinks looks for the pictures.
    const fs::path out = scratch_ / "office";
    switch (target) {
      case ConversionTarget::kWebPage: {
        Result<fs::path> page =
            ConvertOfficeDocument(converter_, source, "html:HTML (StarWriter)", ".html", out, input);
        if (!page.ok()) return page;
        // The pictures written beside the page go into its files folder.
        const fs::path target_page = scratch_ / "page" / "converted.htm";
        std::error_code error;
        fs::create_directories(target_page.parent_path(), error);
        // The processed copy in scratch/page is what gets stored, not the office output.
        Result<ProcessedPage> processed = ProcessPageLinks(*page, target_page, out);
        if (!processed.ok()) return processed.status();
        return target_page;
      }
      case ConversionTarget::kPlainText: {
        Result<fs::path> text =
            ConvertOfficeDocument(converter_, source, "txt:Text (encoded):UTF8", ".txt", out, input);
        if (!text.ok()) return text;
        // The office output is read as UTF-8 and rewritten through Written as GBK, the same form
        // the direct text cases produce.
        Result<std::string> utf8 = ReadFile(*text);
        if (!utf8.ok()) return utf8.status();
        std::string_view body = *utf8;
        if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
        return Written("converted.txt", gbk::FromUtf8Lossy(body));
      }
      case ConversionTarget::kRichText:
        return ConvertOfficeDocument(converter_, source, "rtf:Rich Text Format", ".rtf", out,
                                     input);
      case ConversionTarget::kWord:
        return ConvertOfficeDocument(converter_, source, "docx:MS Word 2007 XML", ".docx", out,
                                     input);
    }
    // This is reached only when target holds a value outside the enumerators.
    return Status::Refused(std::string(kNotConvertibleMessage));
  }

  fs::path scratch_;
  const OfficeConverter& converter_;
  std::string title_;
};

Status Refusal(std::string_view message) {
  return Status::Refused(std::string(message));
}

}  // namespace

Status ConvertEntryDocument(Workbench& workbench, NodeHandle node, ConversionTarget target,
                            const OfficeConverter& converter) {
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  const EntryRecord& record = catalogue.record(node);
  if (record.content_form() != ContentForm::kStored) {
    return Refusal(kOutsideFileConversionMessage);
  }
  const Form form = FormOf(record);
  if (form == Form::kOther) {
    return Refusal(kNotConvertibleMessage);
  }
  if (AlreadyIn(form, target)) {
    return Refusal(kAlreadyInFormMessage);
  }
  // The scratch folder is emptied first, so files from an earlier conversion cannot be mistaken
  // for this one's output.
  const fs::path scratch = workbench.working_folder().path() / "convert";
  std::error_code error;
  fs::remove_all(scratch, error);
  const fs::path source = scratch / "in" / ("source" + std::string(SourceExtension(record, form)));
  fs::create_directories(source.parent_path(), error);
  auto extracted = ExtractEntryDocument(record, workbench.data_sources(), source);
  if (!extracted.ok()) {
    return extracted.status();
  }
  // An empty optional means the entry has no stored document to convert.
  if (!extracted->has_value()) {
    return Refusal(kNoStoredDocumentMessage);
  }
  // The profile default is filled in on a copy, so the caller's converter is left unchanged.
  OfficeConverter run = converter;
  if (run.profile.empty()) {
    run.profile = workbench.working_folder().path() / "office-profile";
  }
  Result<fs::path> converted =
      Conversion(scratch, run, catalogue.name(node)).Run(**extracted, form, target);
  Status stored = converted.status();
  if (converted.ok()) {
    // Storing goes into a copy, so a failed store leaves the record as it was; only on success is
    // the copy written back and the book marked changed.
    EntryRecord changed = record;
    const DocumentStores stores = DocumentStores::Of(workbench.working_folder());
    if (target == ConversionTarget::kWebPage) {
      stored = StoreWebPage(*converted, /*title_from_file_name=*/true, stores, LocalTime::Now(),
                            SystemRandom(), &changed)
                   .status();
    } else {
      stored = StoreFile(*converted, stores, LocalTime::Now(), SystemRandom(), &changed);
    }
    if (stored.ok()) {
      catalogue.mutable_record(node) = changed;
      workbench.MarkChanged();
    }
  }
  // The scratch folder is removed on every path, success or failure; an error while removing it is
  // ignored, and only `stored` is returned.
  fs::remove_all(scratch, error);
  return stored;
}

}  // namespace mz
