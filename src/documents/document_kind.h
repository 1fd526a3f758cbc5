// Document kinds by file name, and back.
//
// The kind of a document comes from the extension of its file name (the text from the
// last '.' of the name part): the extension is lower-cased and tested against a fixed
// list of dotted extensions in a fixed order, each test asking whether the listed text
// occurs anywhere in the extension; the first hit wins. So ".html" is a web page
// through ".htm", and ".docx" is tested before ".doc". A ".txt" file is rich text that
// carries the plain-text mark (link pos -1 in its entry record).
#pragma once

#include <optional>
#include <string_view>

#include "storage/entry_record.h"

namespace mz {

struct KindMatch {
  DocumentKind kind = DocumentKind::kRichText;
  // Set for ".txt": the entry's link pos becomes EntryRecord::kLinkPosMark.
  bool plain_text = false;

  friend bool operator==(const KindMatch&, const KindMatch&) = default;
};

// The extension of `file_name` (GBK or UTF-8, with or without a folder part): from the
// last '.' after the last '/' or '\', dot included; empty when there is none.
std::string_view FileExtension(std::string_view file_name);

// The kind of a file by its name; none when no test matches (the caller then keeps the
// kind it had).
std::optional<KindMatch> DocumentKindFromFileName(std::string_view file_name);

// The usual dotted extension of a kind's file, for naming a document written out:
// ".rtf" for rich text (a plain-text document is written as ".txt" by whoever knows it
// is one), ".htm" for a web page with its folder. Empty for kinds this program does
// not know.
std::string_view FileExtensionOfKind(DocumentKind kind);

// Whether the content of this kind starts with the 30-byte name head (PDF, CHM and
// program files).
bool KindHasNameHead(DocumentKind kind);

}  // namespace mz
