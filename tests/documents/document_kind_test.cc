// Document kinds from file names: ordered substring tests on the extension.
#include "documents/document_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace mz {
namespace {

// Expected is nullopt where no kind may be found for the name.
struct KindCase {
  std::string name;
  std::optional<KindMatch> expected;
};

// gtest finds this overload by argument-dependent lookup and prints just the file name for a
// failing case, instead of the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

class DocumentKindFromFileNameTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DocumentKindFromFileNameTest, FirstMatchingTestWins) {
  EXPECT_EQ(DocumentKindFromFileName(GetParam().name), GetParam().expected) << GetParam().name;
}

// Builds the usual match, with the second field of KindMatch false; only the .TXT case below
// expects it true.
KindMatch Kind(DocumentKind kind) {
  return KindMatch{kind, false};
}

// The extension is read from the last path part only: a dot in a folder name changes nothing, and
// folder.pdf/README has no kind. A .tar.gz or a bare trailing dot gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentKindFromFileNameTest,
    ::testing::Values(KindCase{"page.html", Kind(DocumentKind::kWebPageFolder)},
                      KindCase{"PAGE.HTM", Kind(DocumentKind::kWebPageFolder)},
                      KindCase{"letter.docx", Kind(DocumentKind::kWordDocument2007)},
                      KindCase{"letter.doc", Kind(DocumentKind::kWordDocument)},
                      KindCase{"sheet.xlsx", Kind(DocumentKind::kExcelWorkbook2007)},
                      KindCase{"talk.pptx", Kind(DocumentKind::kPresentation2007)},
                      KindCase{"talk.pps", Kind(DocumentKind::kPresentationShow)},
                      KindCase{"photo.jpeg", Kind(DocumentKind::kJpegPicture)},
                      KindCase{"photo.JPG", Kind(DocumentKind::kJpegPicture)},
                      KindCase{"notes.rtf", Kind(DocumentKind::kRichText)},
                      KindCase{"notes.TXT", KindMatch{DocumentKind::kRichText, true}},
                      KindCase{"scan.djvu", Kind(DocumentKind::kDjvuDocument)},
                      KindCase{"book.gd", Kind(DocumentKind::kGdDocument)},
                      KindCase{"/home/a.b/manual.pdf", Kind(DocumentKind::kPdfDocument)},
                      KindCase{"\xD6\xD0\xCE\xC4.PDF",
                               Kind(DocumentKind::kPdfDocument)},  // GBK name
                      KindCase{"archive.tar.gz", std::nullopt}, KindCase{"README", std::nullopt},
                      KindCase{"folder.pdf/README", std::nullopt},
                      KindCase{"trailing.", std::nullopt}));

// Each of the 256 codes is checked: an unknown code has an empty extension. A known one must lead
// back to itself when its extension follows x, so the order of the substring tests cannot let
// another kind win.
TEST(DocumentKindTest, EveryKindsExtensionLeadsBackToTheKind) {
  for (int code = 0; code < 256; ++code) {
    if (!IsKnownDocumentKind(static_cast<uint8_t>(code))) {
      EXPECT_EQ(FileExtensionOfKind(DocumentKind{static_cast<uint8_t>(code)}), "") << code;
      continue;
    }
    const auto kind = DocumentKind{static_cast<uint8_t>(code)};
    const std::string_view extension = FileExtensionOfKind(kind);
    ASSERT_FALSE(extension.empty()) << code;
    const std::optional<KindMatch> match = DocumentKindFromFileName("x" + std::string(extension));
    ASSERT_TRUE(match.has_value()) << extension;
    EXPECT_EQ(match->kind, kind) << extension;
  }
}

TEST(DocumentKindTest, OnlyPdfHelpAndProgramFilesCarryANameHead) {
  for (int code = 0; code < 256; ++code) {
    // Exactly codes 4, 5 and 6 answer true; the other 253 codes must all answer false.
    const bool expected = code == 4 || code == 5 || code == 6;
    EXPECT_EQ(KindHasNameHead(DocumentKind{static_cast<uint8_t>(code)}), expected) << code;
  }
}

}  // namespace
}  // namespace mz
