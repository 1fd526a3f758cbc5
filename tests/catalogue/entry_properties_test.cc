// The pages of the entry properties panel as data: what each page writes, and to which
// entries it spreads.
#include "catalogue/entry_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_commands.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// Fixture: a branch of four (a, a1, a2, a21) and two siblings after it (b, c), one
// before it (z); p is a PDF entry, g a GIF picture.
//   z
//   a
//     a1
//     a2
//       a21
//   b
//   c
//   p
//   g
class EntryPropertiesTest : public ::testing::Test {
 protected:
  // The order of the Add calls fixes the pre-order that Where reports names in.
  EntryPropertiesTest() {
    z_ = Add({}, "z");
    a_ = Add({}, "a");
    a1_ = Add(a_, "a1");
    a2_ = Add(a_, "a2");
    a21_ = Add(a2_, "a21");
    b_ = Add({}, "b");
    c_ = Add({}, "c");
    p_ = Add({}, "p", DocumentKind::kPdfDocument);
    g_ = Add({}, "g", DocumentKind::kGifPicture);
  }

  NodeHandle Add(NodeHandle parent, const std::string& name,
                 DocumentKind kind = DocumentKind::kRichText) {
    // Each record is created new, then given its document kind, which defaults to rich text.
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime{}, SystemRandom());
    record.set_document_kind(kind);
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    return *catalogue_.Insert(place, name, record);
  }

  const EntryRecord& R(NodeHandle node) const { return catalogue_.record(node); }

  // The names of the entries whose record satisfies `test`, in catalogue order.
  template <typename Test>
  std::vector<std::string> Where(Test test) const {
    std::vector<std::string> names;
    // Only the visible tree is walked, so the order is the pre-order shown in the fixture.
    for (NodeHandle node : catalogue_.Preorder(CatalogueTree::kVisible)) {
      if (test(catalogue_.record(node))) {
        names.push_back(catalogue_.name(node));
      }
    }
    return names;
  }

  using Names = std::vector<std::string>;

  Catalogue catalogue_;
  NodeHandle z_, a_, a1_, a2_, a21_, b_, c_, p_, g_;
  TempDir temp_;
};

TEST_F(EntryPropertiesTest, IconNumbersAreStoredAndShownAgain) {
  struct Case {
    int choice;
    uint8_t stored;
  } cases[] = {{0, 2}, {1, 3}, {10, 12}, {11, 22}, {20, 31}};
  for (const Case& c : cases) {
    const NodeHandle targets[] = {b_};
    ApplyIconSettings(catalogue_, targets, IconSettings{c.choice, c.choice, false, false}, false);
    EXPECT_EQ(R(b_).display_icon(), c.stored) << c.choice;
    // Icon number 0 as the selected icon is stored as 0, not as "the kind's image".
    EXPECT_EQ(R(b_).selected_icon(), c.choice == 0 ? 0 : c.stored) << c.choice;
    // Reading the settings back must give the panel choice, not the stored byte.
    EXPECT_EQ(ReadIconSettings(R(b_)).display_choice, c.choice);
    EXPECT_EQ(ReadIconSettings(R(b_)).selected_choice, c.choice);
  }
  // DefaultIconSetting leaves 10 unchanged and turns 11 into 20.
  EXPECT_EQ(DefaultIconSetting(10), 10);
  EXPECT_EQ(DefaultIconSetting(11), 20);
}

TEST_F(EntryPropertiesTest, IconsSpreadToDescendantsAndKeepTheSelectedIconWhenAsked) {
  const NodeHandle targets[] = {a_};
  // Display choice 4 is stored as byte 6. With both flags set, all four entries of a's branch get
  // 6, for the selected icon too, even though the selected choice given is 9.
  ApplyIconSettings(catalogue_, targets, IconSettings{4, 9, true, true}, false);
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.display_icon() == 6; }),
            (Names{"a", "a1", "a2", "a21"}));
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.selected_icon() == 6; }),
            (Names{"a", "a1", "a2", "a21"}))
      << "option 5 copies the display number";
  // Display choice 7 is stored as 9. With the last argument true, a's selected icon stays 6.
  ApplyIconSettings(catalogue_, targets, IconSettings{7, 9, false, false}, true);
  EXPECT_EQ(R(a_).display_icon(), 9);
  EXPECT_EQ(R(a_).selected_icon(), 6) << "kept while selected nodes show their normal image";
}

TEST_F(EntryPropertiesTest, TheReadingPasswordMarkSpreadsAsAsked) {
  const NodeHandle targets[] = {a_};
  // With the first two flags set, a and its three descendants are marked. Clearing the first flag
  // with the second still set unmarks the whole branch. The third flag instead reaches a's later
  // siblings b, c, p and g, but neither its descendants nor z.
  ApplyPermissionSettings(catalogue_, targets, PermissionSettings{true, true, false});
  const auto marked = [](const EntryRecord& r) { return r.reading_password_mark(); };
  EXPECT_EQ(Where(marked), (Names{"a", "a1", "a2", "a21"}));
  ApplyPermissionSettings(catalogue_, targets, PermissionSettings{false, true, false});
  EXPECT_TRUE(Where(marked).empty());
  ApplyPermissionSettings(catalogue_, targets, PermissionSettings{true, false, true});
  EXPECT_EQ(Where(marked), (Names{"a", "b", "c", "p", "g"})) << "not z, which comes before";
}

TEST_F(EntryPropertiesTest, OpeningInANewWindowIsWrittenOnlyToPictures) {
  // The panel was opened on the picture g; b and g are marked.
  DisplayOptions options = ReadDisplayOptions(R(g_));
  // g is a GIF picture, so the option has a value for it, while the rich-text b has none.
  ASSERT_TRUE(options.picture_in_new_window.has_value());
  EXPECT_FALSE(ReadDisplayOptions(R(b_)).picture_in_new_window.has_value());
  options.picture_in_new_window = true;
  const NodeHandle targets[] = {b_, g_};
  // Only the picture g gets the mark in its link position; b's link position stays 0.
  ApplyDisplayOptions(catalogue_, targets, options);
  EXPECT_TRUE(R(g_).link_pos_is_mark());
  EXPECT_EQ(R(b_).link_pos(), 0) << "-1 would make the rich text a plain-text document";
  options.picture_in_new_window = false;
  ApplyDisplayOptions(catalogue_, targets, options);
  EXPECT_EQ(R(g_).link_pos(), 0) << "unchecked, the picture opens in the view again";
}

TEST_F(EntryPropertiesTest, DisplayOptionsSpreadToDescendantsWhereTheyMay) {
  DisplayOptions options;
  options.expand_on_open = true;
  options.use_web_template = true;
  options.web_template_for_descendants = true;
  options.pictures_as_web_page = true;
  const NodeHandle targets[] = {a_};
  // expand_on_open and pictures_as_web_page stay on a alone. use_web_template also reaches a's
  // descendants, because web_template_for_descendants is set.
  ApplyDisplayOptions(catalogue_, targets, options);
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.expand_on_open(); }), (Names{"a"}));
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.use_web_template(); }),
            (Names{"a", "a1", "a2", "a21"}));
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.pictures_as_web_page(); }), (Names{"a"}));
}

TEST_F(EntryPropertiesTest, ThePageFlipPageWritesExactlyTheMarkedEntries) {
  const NodeHandle targets[] = {z_, a2_, c_};
  PageFlipSettings settings;
  settings.mode = PageFlipMode::kFullPage;
  settings.text_paging = false;
  // Every marked entry gets the full-page mode and, with text_paging false, the no-text-paging
  // flag; nothing else is touched.
  ApplyPageFlipSettings(catalogue_, targets, settings);
  EXPECT_EQ(
      Where([](const EntryRecord& r) { return r.page_flip_mode() == PageFlipMode::kFullPage; }),
      (Names{"z", "a2", "c"}));
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.no_text_paging(); }),
            (Names{"z", "a2", "c"}));
  settings.mode = PageFlipMode::kHalfPage;
  settings.mode_for_descendants = true;
  settings.name_on_picture = true;
  // mode_for_descendants carries the half-page mode down to a2's child a21. name_on_picture is
  // still written only to the marked entries.
  ApplyPageFlipSettings(catalogue_, targets, settings);
  EXPECT_EQ(
      Where([](const EntryRecord& r) { return r.page_flip_mode() == PageFlipMode::kHalfPage; }),
      (Names{"z", "a2", "a21", "c"}));
  EXPECT_EQ(Where([](const EntryRecord& r) { return r.name_on_flip_picture(); }),
            (Names{"z", "a2", "c"}));
}

TEST_F(EntryPropertiesTest, PdfSettingsGoToPdfEntriesOnly) {
  // The copy lets the test show that the rich-text b comes out unchanged, since only PDF entries
  // take these settings.
  const EntryRecord untouched = R(b_);
  const PdfSettings settings{true, PdfPageLayout::kPageFlip, true, true};
  const NodeHandle targets[] = {b_, p_};
  ApplyPdfSettings(catalogue_, targets, settings);
  EXPECT_EQ(R(b_), untouched);
  EXPECT_TRUE(R(p_).pdf_actual_size());
  EXPECT_EQ(R(p_).pdf_page_layout(), PdfPageLayout::kPageFlip);
  EXPECT_TRUE(R(p_).pdf_show_outline());
  EXPECT_FALSE(R(p_).pdf_open_from_file());
  const PdfSettings read = ReadPdfSettings(R(p_));
  // open_from_memory set to true is stored as pdf_open_from_file false and read back as true.
  EXPECT_TRUE(read.actual_size && read.show_outline && read.open_from_memory);
}

TEST_F(EntryPropertiesTest, MusicIsStoredAsTheMusicSectionHoldsIt) {
  const fs::path store = temp_ / "mu.tmp";
  // The store already holds the seven bytes of "earlier", so the music starts at position 8, the
  // first byte after them.
  WriteFileBytes(store, "earlier");
  // The upper-case ".RMVB" extension still gives kRealMediaVbr.
  const fs::path song = temp_ / "song.RMVB";
  const std::string bytes(5000, 'm');
  WriteFileBytes(song, bytes);
  MusicSettings settings;
  settings.has_music = true;
  settings.path = song;
  settings.play_after_storing = true;
  // The Result's bool tells the caller to play the music, because play_after_storing was set.
  Result<bool> play = ApplyMusicSettings(catalogue_, b_, settings, store, SystemRandom());
  ASSERT_TRUE(play.ok()) << play.status().message();
  EXPECT_TRUE(*play);
  const EntryRecord& record = R(b_);
  EXPECT_EQ(record.music_kind(), MusicKind::kRealMediaVbr);
  EXPECT_EQ(record.music_pos(), 8u) << "right after the 7 bytes before, with no item word";
  EXPECT_EQ(record.music_location(), 1);
  EXPECT_EQ(record.compression_state(), CompressionState::kBothCompressed);
  EntryDataSources sources;
  sources.stores[static_cast<size_t>(Store::kMusic)] = store;
  // Reading the piece back through the music store slot must return the original 5000 bytes.
  Result<std::string> read = ReadEntryPiece(record, EntryPiece::kMusic, sources);
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(*read, bytes);

  // A link keeps the path as one line; an address is a link whatever option 21 says.
  settings.path = "HTTP://example.com/a.mp3";
  settings.play_after_storing = false;
  ASSERT_TRUE(ApplyMusicSettings(catalogue_, b_, settings, store, SystemRandom()).ok());
  EXPECT_EQ(R(b_).music_kind(), MusicKind::kExternalLink);
  // The stored link ends with "\r\n".
  EXPECT_EQ(*ReadEntryPiece(R(b_), EntryPiece::kMusic, sources), "HTTP://example.com/a.mp3\r\n");

  // A path that is neither a file nor an address is ignored; the rest still applies.
  const EntryRecord before = R(b_);
  settings.path = temp_ / "missing.mp3";
  settings.inherit_music = true;
  ASSERT_TRUE(ApplyMusicSettings(catalogue_, b_, settings, store, SystemRandom()).ok());
  // The music position is unchanged, yet inherit_music from the same call is written.
  EXPECT_EQ(R(b_).music_pos(), before.music_pos());
  EXPECT_TRUE(R(b_).inherit_music());

  // Unchecked: the entry has no music.
  settings.has_music = false;
  ASSERT_TRUE(ApplyMusicSettings(catalogue_, b_, settings, store, SystemRandom()).ok());
  // Unchecking clears both the position and the length.
  EXPECT_EQ(R(b_).music_pos(), 0u);
  EXPECT_EQ(R(b_).music_length(), 0u);
}

TEST_F(EntryPropertiesTest, ASummaryIsStoredAsLinesAndRemovedWhenBlank) {
  const fs::path store = temp_ / "sx.tmp";
  EntryRecord record = R(b_);
  // The "\n" line breaks are stored as "\r\n", each line ends with one, and the summary location
  // becomes 1.
  ASSERT_TRUE(StoreSummaryText(record, "first\nsecond", store, SystemRandom()).ok());
  EXPECT_EQ(record.summary_location(), 1);
  EntryDataSources sources;
  sources.stores[static_cast<size_t>(Store::kSummary)] = store;
  EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kSummary, sources), "first\r\nsecond\r\n");
  // Text made only of spaces and line breaks counts as blank and clears position, length and
  // location.
  ASSERT_TRUE(StoreSummaryText(record, " \r\n ", store, SystemRandom()).ok());
  EXPECT_EQ(record.summary_pos(), 0u);
  EXPECT_EQ(record.summary_length(), 0u);
  EXPECT_EQ(record.summary_location(), 0);
}

TEST(RunnableFileTest, OneLinePerEntryInTheExternalLinkList) {
  // A line ties a file to an id through a three-backslash separator, and a line with no separator,
  // like "other.txt", is left alone. WithRunnableFile drops the id's old line and appends a new
  // one at the end, or appends nothing when the file name is empty.
  const std::string list = "other.txt\r\nold.exe\\\\\\{ID-1}\r\nthird.exe\\\\\\{ID-2}\r\n";
  EXPECT_EQ(RunnableFileOf(list, "{ID-1}"), "old.exe");
  EXPECT_EQ(RunnableFileOf(list, "{ID-9}"), "");
  EXPECT_EQ(WithRunnableFile(list, "{ID-1}", "new.exe"),
            "other.txt\r\nthird.exe\\\\\\{ID-2}\r\nnew.exe\\\\\\{ID-1}\r\n");
  EXPECT_EQ(WithRunnableFile(list, "{ID-2}", ""), "other.txt\r\nold.exe\\\\\\{ID-1}\r\n");
}

TEST(EntryInfoTest, DataSizeInKilobytesAndBytes) {
  EntryRecord record;
  record.set_content_length(1536);
  // 1536 bytes, which is 1.5 KB, shows as 2KB, while 100 bytes shows as 0KB; both cases round to
  // the nearest kilobyte.
  EXPECT_EQ(ReadEntryInfo(record).data_size, "2KB(1536字节)");
  record.set_content_length(100);
  EXPECT_EQ(ReadEntryInfo(record).data_size, "0KB(100字节)");
}

}  // namespace
}  // namespace mz
