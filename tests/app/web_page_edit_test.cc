// Editing web pages: the rules of the hyperlink panel, the font size, the link underline
// rule and which entries may be edited; storing an edited page back in its own encoding
// with its files folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry_display.h"
#include "app/page_store_back.h"
#include "app/web_page_edit_rules.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "import/store_document.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A fixed time for every record created in this file.
const LocalTime kNow{2025, 5, 4, 10, 11, 12, 13};

// A quoted address keeps its inner space, and an unquoted one ends at a space or at the tag's
// close. Only an anchor's href is read, not another attribute that merely ends in href.
TEST(WebPageEditRulesTest, SelectionAddressIsReadAsThePanelReadsIt) {
  struct Case {
    std::string_view html;
    std::string_view address;
  };
  const Case cases[] = {
      {R"(<A HREF="http://a.cn/x y.htm">a</A>)", "http://a.cn/x y.htm"},
      {R"(<a href= http://b.cn/ target=_blank>b</a>)", "http://b.cn/"},
      {R"(<a href=http://c.cn>c</a>)", "http://c.cn"},
      {"plain words, no anchor", ""},
      {R"(<span data-href="x">no anchor</span>)", ""},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(LinkAddressInSelection(each.html), each.address) << each.html;
  }
}

TEST(WebPageEditRulesTest, LinkAddressGetsASchemeOnlyWhenItHasNone) {
  EXPECT_EQ(NormalisedLinkAddress("  www.example.cn "), "http://www.example.cn");
  EXPECT_EQ(NormalisedLinkAddress("https://example.cn/a"), "https://example.cn/a");
  EXPECT_EQ(NormalisedLinkAddress("HTTP://example.cn"), "HTTP://example.cn");
  EXPECT_EQ(WebLinkHtml("example.cn", "甲", false), R"(<a href="http://example.cn">甲</a>)");
  EXPECT_EQ(WebLinkHtml("http://x.cn/?a=1&b=\"2\"", "<b>", true),
            R"(<a target="_blank" href="http://x.cn/?a=1&amp;b=&quot;2&quot;">&lt;b&gt;</a>)");
}

// Point sizes fall into seven steps. In these pairs, 9 and below give 1, 10 and 11 give 2, 13
// gives 3, 14 to 17 give 4, 18 to 23 give 5, 35 gives 6, and 36 up to 72 give 7.
TEST(WebPageEditRulesTest, FontSizesBecomeHtmlSizeSteps) {
  const std::pair<int, int> cases[] = {{6, 1},  {9, 1},  {10, 2}, {11, 2}, {13, 3}, {14, 4},
                                       {17, 4}, {18, 5}, {23, 5}, {35, 6}, {36, 7}, {72, 7}};
  for (const auto& [points, step] : cases) {
    EXPECT_EQ(FontSizeStep(points), step) << points;
  }
}

// The style rule goes just before the body tag, written in capitals here, with "\n\r" on each
// side. A page that already holds the rule, or that has no body, yields nullopt.
TEST(WebPageEditRulesTest, UnderlineRuleGoesBeforeTheBodyOnce) {
  const std::optional<std::string> once =
      WithoutLinkUnderlines("<html><head></head><BODY>x</BODY>");
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(*once,
            "<html><head></head>\n\r<style>a{TEXT-DECORATION:none}</style>\n\r<BODY>x</BODY>");
  EXPECT_FALSE(WithoutLinkUnderlines(*once).has_value());
  EXPECT_FALSE(WithoutLinkUnderlines("no body at all").has_value());
}

// A web-page-folder entry passes when the second argument is true; with it false, the refusal is
// the editable message, or the source message when the third argument is true. An empty rich-text
// entry passes, and a JPEG not shown as a page gets the picture message. A BMP shown as a page
// passes only while the third argument is false.
TEST(WebPageEditRulesTest, OnlyPagesAndEmptyEntriesAreEditable) {
  testing::ScriptedRandom random{3};
  const auto record = [&](DocumentKind kind, uint32_t length, bool pictures_as_page) {
    EntryRecord made = EntryRecord::CreateNew(pictures_as_page, kNow, random);
    made.set_document_kind(kind);
    made.set_content_length(length);
    return made;
  };
  const EntryRecord page = record(DocumentKind::kWebPageFolder, 10, false);
  EXPECT_EQ(WebEditRefusal(page, true, false), std::nullopt);
  EXPECT_EQ(WebEditRefusal(page, true, true), std::nullopt);
  EXPECT_EQ(WebEditRefusal(page, false, false), kOnlyPagesEditableMessage);
  EXPECT_EQ(WebEditRefusal(page, false, true), kOnlyPagesSourceMessage);
  // Copies the page record and moves only its content to an outside file, so this refusal comes
  // from that one field.
  EntryRecord linked = page;
  linked.set_content_form(ContentForm::kOutsideFile);
  EXPECT_EQ(WebEditRefusal(linked, true, false), kOnlyPagesEditableMessage);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kRichText, 10, false), true, false),
            kOnlyPagesEditableMessage);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kRichText, 0, false), true, false), std::nullopt);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kWordDocument, 10, false), true, false),
            kOnlyPagesEditableMessage);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kJpegPicture, 10, false), true, false),
            kPictureNotAsPageMessage);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kBmpPicture, 10, true), true, false), std::nullopt);
  EXPECT_EQ(WebEditRefusal(record(DocumentKind::kBmpPicture, 10, true), true, true),
            kOnlyPagesSourceMessage);
}

// Characters the target encoding lacks become decimal references: 한 is U+D55C, giving 54620, and
// the emoji U+1F600 gives 128512. An existing &amp; is left alone, and UTF-8 needs no references.
TEST(EncodeEditedPageTest, GbkPagesKeepGbkAndEscapeTheRest) {
  Result<std::string> gbk_page = EncodeEditedPage("<p>中文 한 😀 &amp;</p>", "gbk");
  ASSERT_TRUE(gbk_page.ok());
  EXPECT_EQ(*gbk_page, *gbk::FromUtf8("<p>中文 &#54620; &#128512; &amp;</p>"));
  Result<std::string> utf8_page = EncodeEditedPage("<p>中文 €</p>", "utf-8");
  ASSERT_TRUE(utf8_page.ok());
  EXPECT_EQ(*utf8_page, "<p>中文 €</p>");
  // Latin-1 holds "é" but not "中".
  Result<std::string> latin = EncodeEditedPage("é中", "iso-8859-1");
  ASSERT_TRUE(latin.ok());
  EXPECT_EQ(*latin, "\xE9&#20013;");
  // An encoding ICU does not know is written as GBK.
  Result<std::string> unknown = EncodeEditedPage("中", "x-no-such-charset");
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(*unknown, *gbk::FromUtf8("中"));
}

// As in the fixture above, workbench_ is declared last so that every member it is built from
// already exists.
class StoreEditedPageTest : public ::testing::Test {
 protected:
  StoreEditedPageTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // A GBK page "诗.htm" with a picture in "诗.files", stored as the only entry.
  NodeHandle ImportPoemPage() {
    // The page sits in files_, apart from the working folder, and points to its picture in the
    // 诗.files folder beside it.
    const fs::path page = files_ / "诗.htm";
    fs::create_directories(files_ / "诗.files");
    EXPECT_TRUE(WriteFileAtomically(files_ / "诗.files" / "月.gif", "GIF89a-picture").ok());
    EXPECT_TRUE(WriteFileAtomically(page, *gbk::FromUtf8(kPoem)).ok());
    // Importing stores the page and its files folder in the working folder's document stores. The
    // resulting record is then inserted into the visible catalogue.
    Result<NewEntry> entry = ImportFile(page, DocumentStores::Of(workbench_.working_folder()),
                                        ImportOptions{}, kNow, random_);
    EXPECT_TRUE(entry.ok());
    Result<NodeHandle> node = workbench_.catalogue().Insert(
        Place::AtRoot(CatalogueTree::kVisible), *gbk::FromUtf8("静夜思"), entry->record);
    EXPECT_TRUE(node.ok());
    return *node;
  }

  // The entry's page as stored now, unpacked into a folder of its own.
  fs::path StoredPage(NodeHandle node, const std::string& folder) {
    // Uses the path the extraction reports rather than the one asked for. It returns an empty path
    // when nothing was written, so later reads fail instead of dereferencing an empty result.
    Result<std::optional<fs::path>> written =
        ExtractEntryDocument(workbench_.catalogue().record(node), workbench_.data_sources(),
                             files_ / folder / "index.htm");
    EXPECT_TRUE(written.ok() && written->has_value());
    return written.ok() && written->has_value() ? **written : fs::path();
  }

  // The page declares gb2312 and is written to disk through gbk::FromUtf8, so the imported page is
  // GBK.
  static constexpr std::string_view kPoem =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>诗</title></head><body><p>床前明月光</p><img src=\"诗.files/月.gif\"></body></html>";

  testing::TempDir temp_;
  testing::TempDir files_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  testing::ScriptedRandom random_{5};
  Workbench workbench_;
};

TEST_F(StoreEditedPageTest, EditedGbkPageIsStoredAsGbkWithItsPictures) {
  const NodeHandle node = ImportPoemPage();
  // The shown copy supplies the folder the page was displayed from. After the store, the picture
  // is found beside the re-extracted page, so the files folder survives the round trip.
  const fs::path shown = StoredPage(node, "shown");
  // What the editor hands over: the page as the browser holds it, in UTF-8.
  const std::string edited =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>诗</title></head><body><p>床前明月光<b>疑是地上霜</b> 한</p>"
      "<img src=\"诗.files/月.gif\"></body></html>";
  // Storing marks the workbench as changed and keeps the entry's kind and name. The re-extracted
  // page is GBK again, with 한, which GBK lacks, written as &#54620;.
  ASSERT_TRUE(StoreEditedPage(workbench_, node, shown, edited).ok());
  EXPECT_TRUE(workbench_.changed());
  const EntryRecord& record = workbench_.catalogue().record(node);
  EXPECT_EQ(record.document_kind(), DocumentKind::kWebPageFolder);
  EXPECT_EQ(workbench_.catalogue().name(node), *gbk::FromUtf8("静夜思"));

  const fs::path again = StoredPage(node, "again");
  Result<std::string> bytes = ReadFile(again);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, *gbk::FromUtf8("<html><head><meta http-equiv=\"Content-Type\" "
                                   "content=\"text/html; charset=gb2312\"><title>诗</title>"
                                   "</head><body><p>床前明月光<b>疑是地上霜</b> &#54620;</p>"
                                   "<img src=\"诗.files/月.gif\"></body></html>"));
  Result<std::string> picture = ReadFile(again.parent_path() / "诗.files" / "月.gif");
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(*picture, "GIF89a-picture");
}

// EF BB BF is the UTF-8 byte order mark. The stored page keeps it and writes € unchanged, since
// UTF-8 can hold it.
TEST_F(StoreEditedPageTest, Utf8PageStaysUtf8WithItsByteOrderMark) {
  const fs::path page = files_ / "u.htm";
  ASSERT_TRUE(WriteFileAtomically(page, "\xEF\xBB\xBF<html><body>旧</body></html>").ok());
  Result<NewEntry> entry = ImportFile(page, DocumentStores::Of(workbench_.working_folder()),
                                      ImportOptions{}, kNow, random_);
  ASSERT_TRUE(entry.ok());
  Result<NodeHandle> node =
      workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), "u", entry->record);
  ASSERT_TRUE(node.ok());
  const fs::path shown = StoredPage(*node, "shown");
  ASSERT_TRUE(StoreEditedPage(workbench_, *node, shown, "<html><body>新€</body></html>").ok());
  Result<std::string> bytes = ReadFile(StoredPage(*node, "again"));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "\xEF\xBB\xBF<html><body>新€</body></html>");
}

// A shown file of another kind replaces the page: the .docx file makes the entry a Word 2007
// document, and its bytes come back unchanged on extraction.
TEST_F(StoreEditedPageTest, AnyOtherFileIsStoredAsAFileOfItsKind) {
  const NodeHandle node = ImportPoemPage();
  const fs::path document = files_ / "tmp3.docx";
  ASSERT_TRUE(WriteFileAtomically(document, "PK-word-bytes").ok());
  ASSERT_TRUE(StoreShownFile(workbench_, node, document).ok());
  const EntryRecord& record = workbench_.catalogue().record(node);
  EXPECT_EQ(record.document_kind(), DocumentKind::kWordDocument2007);
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(record, workbench_.data_sources(), files_ / "out.docx");
  ASSERT_TRUE(written.ok() && written->has_value());
  EXPECT_EQ(*ReadFile(**written), "PK-word-bytes");
}

}  // namespace
}  // namespace mz
