/*
 * Tests making and replacing page pictures for web-page entries of a Workbench catalogue. The
 * fixture builds a workbench over a temporary working folder. It adds page entries by storing
 * small HTML files, and it adds rich text entries beside them. PageEchoRenderer renders by echoing
 * each page's bytes after "JPEG:", so a stored picture shows which page it came from, and it logs
 * every requested width. The tests check the returned counts, which records hold a picture, the
 * change state, survival through save and reopen, and the failing, cancelled, outside-file and
 * read-only cases.
 */
#include "app/page_pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "app/settings_record.h"
#include "base/atomic_file.h"
#include "base/clock.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "import/store_document.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Fixed time used to create the working folder and to stamp every new record, so all entries carry
// the same time.
const LocalTime kNow{2025, 6, 1, 9, 0, 0, 0};

// Renders a page to "JPEG:" + the page's bytes, so a test sees which page it was given;
// pages whose text holds "broken" fail.
class PageEchoRenderer final : public PageRenderer {
 public:
  // The width is logged before the page is read, so a page that fails still leaves its width
  // behind. Tests that expect no rendering check that widths is empty.
  Result<std::string> RenderPage(const fs::path& page, const PageRenderOptions& options) override {
    widths.push_back(options.width);
    Result<std::string> bytes = ReadFile(page);
    if (!bytes.ok() || bytes->find("broken") != std::string::npos) {
      return Status::Error("page does not render");
    }
    return "JPEG:" + *bytes;
  }
  // One width per RenderPage call, in call order.
  std::vector<int> widths;
};

class PagePicturesTest : public ::testing::Test {
 protected:
  // workbench_ is declared after temp_, prompts_, progress_, dialogs_ and random_, so those
  // already exist when MakeFolder and the Workbench constructor use them.
  PagePicturesTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  // The folder is created under the temp directory at kNow and moved out of the Result into the
  // workbench.
  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Writes the body into a numbered file (page0.htm, page1.htm, …) and stores it as the entry's
  // web page, so the rendered picture contains the body text that the tests search for.
  NodeHandle AddPage(std::string_view body, NodeHandle parent = {}) {
    const NodeHandle node = Insert(parent, DocumentKind::kWebPageFolder);
    const fs::path file = temp_.path() / ("page" + std::to_string(pages_++) + ".htm");
    EXPECT_TRUE(
        WriteFileAtomically(file, "<html><body>" + std::string(body) + "</body></html>").ok());
    EntryRecord& record = workbench_.catalogue().mutable_record(node);
    EXPECT_TRUE(StoreWebPage(file, true, DocumentStores::Of(workbench_.working_folder()), kNow,
                             random_, &record)
                    .ok());
    return node;
  }

  // Rich text entries sit among the pages to show that only page entries are given pictures.
  NodeHandle AddText(std::string_view text, NodeHandle parent = {}) {
    const NodeHandle node = Insert(parent, DocumentKind::kRichText);
    EXPECT_TRUE(workbench_.StoreRichText(node, RichTextOfPlainText(text), false).ok());
    return node;
  }

  // An invalid parent handle puts the entry at the root of the visible tree. Every entry is named
  // "entry", which is why progress captions read "entry".
  NodeHandle Insert(NodeHandle parent, DocumentKind kind) {
    EntryRecord record = EntryRecord::CreateNew(false, kNow, random_);
    record.set_document_kind(kind);
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    return *workbench_.catalogue().Insert(place, "entry", record);
  }

  // A failed read becomes "(none: message)" instead of stopping the test, so a mismatch shows the
  // reason.
  std::string PictureOf(NodeHandle node) {
    Result<std::string> picture =
        ReadPagePicture(workbench_.catalogue().record(node), workbench_.data_sources());
    return picture.ok() ? *picture : "(none: " + picture.status().message() + ")";
  }

  testing::TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  testing::ScriptedRandom random_{5};
  Workbench workbench_;
  PageEchoRenderer renderer_;
  // Counts the page files written so that each one gets a fresh name.
  int pages_ = 0;
};

// The branch from chapter with descendants holds chapter, inner and a text entry. Only the two
// pages are rendered, so the count is 2, and the page added after the branch is left alone.
TEST_F(PagePicturesTest, PicturesOfABranchAreStoredAsLinkDataAndSurviveSaveAndReopen) {
  const NodeHandle chapter = AddPage("chapter");
  const NodeHandle inner = AddPage("inner", chapter);
  AddText("a text entry takes no page picture", chapter);
  const NodeHandle outside = AddPage("after the branch");

  Result<size_t> made = MakePagePictures(workbench_, chapter, /*descendants=*/true, renderer_,
                                         PagePictureOptions(nullptr));
  ASSERT_TRUE(made.ok()) << made.status().message();
  EXPECT_EQ(*made, 2u);
  EXPECT_TRUE(workbench_.changed());
  EXPECT_NE(PictureOf(chapter).find("chapter"), std::string::npos);
  EXPECT_NE(PictureOf(inner).find("inner"), std::string::npos);
  EXPECT_FALSE(HasPagePicture(workbench_.catalogue().record(outside))) << "outside the range";

  // After reopening, the test relies on indices 0 to 3 being chapter, inner, the text entry and
  // the outside page, in insertion order.
  const fs::path book = temp_.path() / "book.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  const Catalogue& reopened = workbench_.catalogue();
  EXPECT_EQ(PictureOf(reopened.NodeAtIndex(0)).substr(0, 5), "JPEG:");
  EXPECT_NE(PictureOf(reopened.NodeAtIndex(1)).find("inner"), std::string::npos);
  EXPECT_FALSE(HasPagePicture(reopened.record(reopened.NodeAtIndex(3))));
}

// The first run has no settings, so the default width is used. The second run takes 1400 from the
// settings. Both widths show up in the renderer's log.
TEST_F(PagePicturesTest, ARenderedPageIsRenderedAgainWithTheSettingsWidth) {
  const NodeHandle page = AddPage("first");
  ASSERT_TRUE(
      MakePagePictures(workbench_, page, false, renderer_, PagePictureOptions(nullptr)).ok());
  SettingsRecord settings = SettingsRecord::Defaults();
  settings.SetInteger(settings::kPageFlipWidth, 1400);
  ASSERT_TRUE(
      MakePagePictures(workbench_, page, false, renderer_, PagePictureOptions(&settings)).ok());
  EXPECT_EQ(renderer_.widths, (std::vector<int>{kDefaultPagePictureWidth, 1400}));
  settings.SetInteger(settings::kPageFlipWidth, -1);  // "full screen" names no width
  EXPECT_EQ(PagePictureOptions(&settings).width, kDefaultPagePictureWidth);
}

// A text entry with its descendants contains no page. The call fails NotFound with the fixed
// message, leaves the change state as it was and never reaches the renderer.
TEST_F(PagePicturesTest, ARangeWithoutPagesIsRefusedAndChangesNothing) {
  const NodeHandle text = AddText("only text here");
  const ChangeState before = workbench_.change_state();
  Result<size_t> made = MakePagePictures(workbench_, text, true, renderer_, {});
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(made.status().IsNotFound());
  EXPECT_EQ(made.status().message(), kNoPagesForPicturesMessage);
  EXPECT_EQ(workbench_.change_state(), before);
  EXPECT_TRUE(renderer_.widths.empty());
}

// A null handle with descendants covers every entry. One page fails and one succeeds, yet the call
// as a whole succeeds and counts only the picture it made.
TEST_F(PagePicturesTest, APageThatFailsKeepsItsOldPictureAndTheOthersGoOn) {
  const NodeHandle broken = AddPage("broken page");
  const NodeHandle fine = AddPage("fine page");
  Result<size_t> made = MakePagePictures(workbench_, {}, true, renderer_, {});
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(*made, 1u);
  EXPECT_FALSE(HasPagePicture(workbench_.catalogue().record(broken)));
  EXPECT_TRUE(HasPagePicture(workbench_.catalogue().record(fine)));
}

// The callback runs before each page with (done, total, caption), and returning false stops the
// run. At 0/2 it returns true and the first page is rendered. At 1/2 it returns false, so the call
// ends Cancelled with the first picture kept.
TEST_F(PagePicturesTest, StoppingKeepsThePicturesDoneSoFar) {
  const NodeHandle first = AddPage("one");
  const NodeHandle second = AddPage("two");
  std::vector<std::string> told;
  Result<size_t> made =
      MakePagePictures(workbench_, {}, true, renderer_, {},
                       [&](size_t done, size_t total, std::string_view caption) {
                         told.push_back(std::to_string(done) + "/" + std::to_string(total) + " " +
                                        std::string(caption));
                         return done == 0;
                       });
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(made.status().IsCancelled());
  EXPECT_EQ(told, (std::vector<std::string>{"0/2 entry", "1/2 entry"}));
  EXPECT_TRUE(HasPagePicture(workbench_.catalogue().record(first)));
  EXPECT_FALSE(HasPagePicture(workbench_.catalogue().record(second)));
  EXPECT_TRUE(workbench_.changed());
}

// A picture is made first so the record holds link data, then replacement turns the entry into a
// JPEG picture. Its link length drops to zero, its content holds the rendered bytes, and it no
// longer takes a page picture.
TEST_F(PagePicturesTest, ReplacingAPageMakesItAJpegPictureEntry) {
  const NodeHandle page = AddPage("replace me");
  ASSERT_TRUE(MakePagePictures(workbench_, page, false, renderer_, {}).ok());
  Result<size_t> replaced = ReplacePagesByPictures(workbench_, page, false, renderer_, {});
  ASSERT_TRUE(replaced.ok()) << replaced.status().message();
  EXPECT_EQ(*replaced, 1u);
  const EntryRecord& record = workbench_.catalogue().record(page);
  EXPECT_EQ(record.document_kind(), DocumentKind::kJpegPicture);
  EXPECT_EQ(record.link_length(), 0u) << "the old page picture is dropped";
  Result<std::string> content =
      ReadEntryPiece(record, EntryPiece::kContent, workbench_.data_sources());
  ASSERT_TRUE(content.ok());
  EXPECT_NE(content->find("replace me"), std::string::npos);
  EXPECT_FALSE(TakesPagePicture(record));
}

// An entry whose content form is an outside file has no stored page to render, so replacement
// fails with the fixed message.
TEST_F(PagePicturesTest, AnOutsidePageIsNotReplaced) {
  const NodeHandle page = Insert({}, DocumentKind::kWebPageFolder);
  workbench_.catalogue().mutable_record(page).set_content_form(ContentForm::kOutsideFile);
  Result<size_t> replaced = ReplacePagesByPictures(workbench_, page, false, renderer_, {});
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.status().message(), kOutsidePageNotConvertedMessage);
}

// The saved book's header is rewritten to the read-only opening mode, so the reopened workbench is
// read-only.
TEST_F(PagePicturesTest, ReadOnlyBooksAreRefused) {
  const NodeHandle page = AddPage("page");
  const fs::path book = temp_.path() / "browse.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(testing::RewriteBookHeader(book, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
              }).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  ASSERT_TRUE(workbench_.read_only());
  const NodeHandle reopened = workbench_.catalogue().NodeAtIndex(0);
  // Both operations are refused on the read-only book before any page is rendered or any change is
  // marked.
  for (bool replace : {false, true}) {
    Result<size_t> made = replace
                              ? ReplacePagesByPictures(workbench_, reopened, false, renderer_, {})
                              : MakePagePictures(workbench_, reopened, false, renderer_, {});
    ASSERT_FALSE(made.ok());
    EXPECT_TRUE(made.status().IsRefused());
  }
  EXPECT_TRUE(renderer_.widths.empty());
  EXPECT_FALSE(workbench_.changed());
  (void)page;
}

}  // namespace
}  // namespace mz
