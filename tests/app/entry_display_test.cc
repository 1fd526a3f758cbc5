// Preparing entries for display: which viewer shows each document kind and what file the
// working folder receives.
#include "app/entry_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/workbench.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "import/store_document.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// One fixed time is passed to every creation, so nothing depends on the clock.
const LocalTime kNow{2025, 5, 4, 10, 11, 12, 13};

fs::path ExampleDocument(std::string_view name) {
  // Built from a u8string so the Chinese file names are taken as UTF-8 whatever the locale.
  return fs::path(MZ_EXAMPLES_FOLDER) / "documents" / fs::path(std::u8string(name.begin(), name.end()));
}

class EntryDisplayTest : public ::testing::Test {
 protected:
  // MakeFolder runs in the initializer, so temp_ and the other objects that workbench_ borrows
  // must be declared before it, as they are.
  EntryDisplayTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Imports a file as a new last root entry and returns its index.
  size_t Import(const fs::path& file, bool as_link = false) {
    ImportOptions options;
    options.as_outside_link = as_link;
    // The file is imported into the working folder's stores, and Add then puts the new record into
    // the catalogue.
    Result<NewEntry> entry = ImportFile(file, DocumentStores::Of(workbench_.working_folder()),
                                        options, kNow, random_);
    EXPECT_TRUE(entry.ok()) << entry.status().message();
    return Add(entry->name, entry->record);
  }

  // With no parent the entry goes at the root of the visible tree; the returned catalogue index is
  // what Prepare takes.
  size_t Add(std::string name, const EntryRecord& record, NodeHandle parent = {}) {
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    Result<NodeHandle> node = workbench_.catalogue().Insert(place, std::move(name), record);
    EXPECT_TRUE(node.ok());
    return *workbench_.catalogue().IndexOf(*node);
  }

  // A record whose link data is `target` (content form `form`).
  EntryRecord LinkRecord(ContentForm form, std::string_view target, DocumentKind kind) {
    EntryRecord record = EntryRecord::CreateNew(false, kNow, random_);
    // The target is encoded as a block and appended to the link store, and the item's position and
    // length go into the record so the displayer can read it back.
    Result<StoreItemRef> item =
        DataStore(workbench_.working_folder().StorePath(Store::kLink))
            .AppendItem(EncodeBlock(target, Compression::kDefault, random_));
    EXPECT_TRUE(item.ok());
    record.set_content_form(form);
    record.set_document_kind(kind);
    record.set_link_pos(static_cast<int32_t>(item->pos));
    record.set_link_length(item->length);
    record.set_link_location(1);
    // No stored content: the entry is only a link.
    record.set_content_length(0);
    return record;
  }

  testing::TempDir temp_;
  testing::TempDir files_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  // A seeded, scripted source keeps every random choice the same from run to run.
  testing::ScriptedRandom random_{5};
  Workbench workbench_;
  // Declared after workbench_, which it is built from.
  EntryDisplayer displayer_{workbench_};
};

TEST_F(EntryDisplayTest, EachStoredKindGoesToItsViewer) {
  const fs::path program = files_ / "tool.exe";
  const fs::path workbook = files_ / "sheet.xlsx";
  const fs::path movie = files_ / "movie.swf";
  for (const fs::path& file : {program, workbook, movie}) {
    // The contents are placeholder text; these cases differ only by extension.
    ASSERT_TRUE(WriteFileAtomically(file, "bytes of " + file.filename().string()).ok());
  }
  const struct {
    fs::path file;
    Viewer viewer;
    std::string written_name;  // the file's name (or, from ".", its extension); empty: none
  } cases[] = {
      {ExampleDocument("前言.rtf"), Viewer::kRichText, ""},
      {ExampleDocument("春晓.htm"), Viewer::kWebPage, "春晓.htm"},
      {ExampleDocument("山水.png"), Viewer::kPicture, "pic1" + std::to_string(2) + ".png"},
      {ExampleDocument("示例.pdf"), Viewer::kPdf, ".pdf"},
      {program, Viewer::kOutside, ".exe"},
      {workbook, Viewer::kOfficeDocument, "tmp1.xlsx"},
      {movie, Viewer::kNotice, ""},
  };
  // Imported in order into an empty catalogue, so each case's position equals its catalogue index.
  for (const auto& c : cases) {
    Import(c.file);
  }
  for (size_t index = 0; index < std::size(cases); ++index) {
    const auto& c = cases[index];
    SCOPED_TRACE(c.file.string());
    Result<EntryDisplay> display = displayer_.Prepare(index);
    ASSERT_TRUE(display.ok()) << display.status().message();
    EXPECT_EQ(display->viewer, c.viewer);
    if (c.written_name.empty()) {
      EXPECT_TRUE(display->file.empty());
      continue;
    }
    // For names beginning with "." only the extension is compared; the test does not fix the rest
    // of the name.
    EXPECT_EQ(c.written_name.starts_with(".") ? display->file.extension().string()
                                             : display->file.filename().string(),
              c.written_name);
    EXPECT_TRUE(fs::exists(display->file));
    // Every written file lies inside the working folder.
    EXPECT_TRUE(display->file.string().starts_with(workbench_.working_folder().path().string() + "/"))
        << display->file;
  }
  // Index 0 is the RTF document, which is shown from parsed text rather than from a written file.
  Result<EntryDisplay> text = displayer_.Prepare(0);
  ASSERT_TRUE(text->text.has_value());
  EXPECT_FALSE(text->text->paragraphs.empty());
  // Index 4 is the .exe, and index 6 is the .swf, which gets a notice naming Flash until its
  // program is confirmed installed.
  EXPECT_TRUE(displayer_.Prepare(4)->is_program);
  EXPECT_NE(displayer_.Prepare(6)->message.find("Flash"), std::string::npos);
  EXPECT_EQ(displayer_.Prepare(6)->missing_program, DocumentKind::kFlashMovie);
  EXPECT_EQ(displayer_.Prepare(4)->missing_program, std::nullopt);

  // Once a program is confirmed installed, the movie is written out for it.
  displayer_.ConfirmInstalled(DocumentKind::kFlashMovie);
  Result<EntryDisplay> confirmed = displayer_.Prepare(6);
  ASSERT_TRUE(confirmed.ok());
  EXPECT_EQ(confirmed->viewer, Viewer::kOutside);
  EXPECT_EQ(confirmed->file.extension(), ".swf");
  EXPECT_TRUE(fs::exists(confirmed->file));
}

TEST_F(EntryDisplayTest, NameCountersNeverReuseAName) {
  const fs::path document = files_ / "letter.docx";
  ASSERT_TRUE(WriteFileAtomically(document, "a letter").ok());
  const size_t index = Import(document);
  // Each Prepare writes a new copy under the next counter, even for the same entry.
  EXPECT_EQ(displayer_.Prepare(index)->file.filename(), "tmp1.docx");
  EXPECT_EQ(displayer_.Prepare(index)->file.filename(), "tmp2.docx");
}

TEST_F(EntryDisplayTest, EmptyEntriesUnknownKindsAndArchives) {
  EntryRecord empty_text = EntryRecord::CreateNew(false, kNow, random_);
  EntryRecord empty_page = empty_text;
  empty_page.set_document_kind(DocumentKind::kWebPageFolder);
  EntryRecord newer = empty_text;
  // 99 is outside the kinds this code names, so the displayer falls back to a message.
  newer.set_document_kind(DocumentKind{99});
  const size_t text_index = Add("a", empty_text);
  const size_t page_index = Add("b", empty_page);
  const size_t newer_index = Add("c", newer);

  // Empty records still open: a text entry in the rich-text viewer, and a web page folder as a
  // blank page.
  EXPECT_EQ(displayer_.Prepare(text_index)->viewer, Viewer::kRichText);
  EXPECT_EQ(displayer_.Prepare(page_index)->viewer, Viewer::kBlankPage);
  Result<EntryDisplay> message = displayer_.Prepare(newer_index);
  EXPECT_EQ(message->viewer, Viewer::kMessage);
  EXPECT_TRUE(message->message.starts_with("该文书是用更高版本的软件制作!")) << message->message;

  const fs::path archive = files_ / "files.rar";
  ASSERT_TRUE(WriteFileAtomically(archive, "Rar!").ok());
  const size_t archive_index = Import(archive);
  Result<EntryDisplay> ask = displayer_.Prepare(archive_index);
  // An archive is not shown, and without a target Prepare writes nothing.
  EXPECT_EQ(ask->viewer, Viewer::kNothing);
  EXPECT_TRUE(ask->file.empty()) << "the caller asks where to save it";
  const fs::path target = files_ / "saved.rar";
  // Given a target, the stored bytes are written there unchanged.
  EXPECT_EQ(displayer_.Prepare(archive_index, target)->file, target);
  EXPECT_EQ(*ReadFile(target), "Rar!");

  // An index past the end comes back as an error result.
  EXPECT_FALSE(displayer_.Prepare(1000).ok());
}

TEST_F(EntryDisplayTest, LinkEntriesOpenOnlyWebAddressesAndExistingFiles) {
  const fs::path picture = ExampleDocument("山水.png");
  // Only the web address and the existing file open; a javascript: address, a file: URL given as
  // an outside file, and a missing file all turn into messages.
  const struct {
    ContentForm form;
    std::string target;
    DocumentKind kind;
    Viewer viewer;
  } cases[] = {
      {ContentForm::kWebAddress, "https://example.com/a.htm\r\n", DocumentKind::kWebPageFolder,
       Viewer::kWebPage},
      {ContentForm::kWebAddress, "javascript:alert(1)", DocumentKind::kWebPageFolder,
       Viewer::kMessage},
      {ContentForm::kOutsideFile, "file:///etc/passwd", DocumentKind::kWebPageFolder,
       Viewer::kMessage},
      {ContentForm::kOutsideFile, *gbk::FromUtf8(picture.string()), DocumentKind::kPngPicture,
       Viewer::kPicture},
      {ContentForm::kOutsideFile, "/no/such/file.png", DocumentKind::kPngPicture,
       Viewer::kMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case adds one entry to an empty catalogue, so indices 0 to 4 follow the order of the
    // cases.
    const size_t index = Add("link", LinkRecord(c.form, c.target, c.kind));
    Result<EntryDisplay> display = displayer_.Prepare(index);
    ASSERT_TRUE(display.ok()) << display.status().message();
    EXPECT_EQ(display->viewer, c.viewer);
    EXPECT_TRUE(display->is_link);
  }
  // A linked file is shown where it lies, never copied.
  EXPECT_EQ(displayer_.Prepare(3)->file, picture);
  // The trailing CR LF of the stored address is dropped.
  EXPECT_EQ(displayer_.Prepare(0)->address, "https://example.com/a.htm");
  // The message names the missing path.
  EXPECT_NE(displayer_.Prepare(4)->message.find("/no/such/file.png"), std::string::npos);
}

TEST_F(EntryDisplayTest, EarlierFilesAreRemovedOnceAnotherIsShown) {
  const size_t picture = Import(ExampleDocument("山水.png"));
  const size_t page = Import(ExampleDocument("春晓.htm"));
  const fs::path picture_file = displayer_.Prepare(picture)->file;
  const fs::path page_file = displayer_.Prepare(page)->file;
  // Only the most recently shown file survives, and the page's companion folder with its image
  // stays with it.
  displayer_.RemoveEarlierFiles();
  EXPECT_FALSE(fs::exists(picture_file));
  EXPECT_TRUE(fs::exists(page_file));
  EXPECT_TRUE(fs::exists(page_file.parent_path() / "春晓_files" / "flower.png"));
}

TEST(LocationTrailTest, ShowsAtMostFourAncestors) {
  Catalogue catalogue;
  NodeHandle parent;
  std::vector<NodeHandle> chain;
  for (int depth = 0; depth < 7; ++depth) {
    const Place place = parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    parent = *catalogue.Insert(place, "n" + std::to_string(depth), EntryRecord());
    chain.push_back(parent);
  }
  // There are seven nested nodes: for the deepest, the trail is the node itself plus its four
  // nearest ancestors, chain[2] to chain[6]; for chain[1] it is the whole chain up to that node.
  EXPECT_EQ(LocationTrail(catalogue, chain[6]),
            std::vector<NodeHandle>(chain.begin() + 2, chain.end()));
  EXPECT_EQ(LocationTrail(catalogue, chain[1]), std::vector<NodeHandle>(chain.begin(), chain.begin() + 2));
  // The text shows the zero-based index plus one, so 41 appears as 42; with no entry, a different
  // fixed text appears.
  EXPECT_EQ(EntryNumberText(41), "当前第 42 页目录");
  EXPECT_EQ(EntryNumberText(std::nullopt), "当前显示第0页");
}

}  // namespace
}  // namespace mz
