// The table of entry-property keys: every printed value reads back to the same value,
// wrong assignments are refused with the key named, a key touches only its own page,
// and the help lists every key.
#include "app/entry_property_keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/random.h"

namespace mz {
namespace {

// Sets fields on every page away from their defaults, so the round trip below carries real values
// and a key that fails to read back changes the printed text.
EntryProperties SomeProperties() {
  EntryProperties p;
  p.icons.display_choice = 11;
  p.icons.selected_choice = 3;
  p.permissions.reading_password = true;
  p.other.display.expand_on_open = true;
  p.other.display.picture_in_new_window = true;
  p.other.hidden = true;
  p.other.hidden_in_new_window = true;
  p.other.display.use_web_template = true;
  p.page_flip.mode = PageFlipMode::kFullPage;
  p.page_flip.text_paging = false;
  p.pdf.actual_size = true;
  p.pdf.layout = PdfPageLayout::kPageFlip;
  p.pdf.open_from_memory = true;
  p.music.inherit_music = true;
  p.other.outside_file = "a.doc";
  p.other.web_address = "http://example.com/";
  p.other.runnable_file = "tool.exe";
  return p;
}

// Each call makes a new record with the current time and fresh randomness; the first test expects
// two prints made from different records to match, so the printed keys must not depend on those
// parts of the record.
std::string Print(const EntryProperties& p, const EntryFont& font, const std::string& summary) {
  const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
  return PrintEntryProperties(EntryPropertyView{p, record, font, summary});
}

TEST(EntryPropertyKeysTest, EveryPrintedValueReadsBackToItself) {
  // Size 12, colour 0xFF0000 and style 3, in the order the font fields are checked in the
  // spreading test.
  const EntryFont font{12, 0xFF0000, 3};
  // The summary's CR LF comes out as a line break, so its second line holds no '=' and the loop
  // skips it.
  const std::string printed = Print(SomeProperties(), font, "第一行\r\n第二行");
  // Changes start from defaults, so every non-default value in the reprint must have come through
  // a read assignment.
  EntryPropertyChanges changes(EntryProperties{}, EntryFont{});
  std::istringstream lines(printed);
  std::string line;
  size_t read = 0;
  while (std::getline(lines, line)) {
    if (line.find('=') == std::string::npos) {
      continue;  // the summary's second line
    }
    // The key is the text before the first '='; a printed name the table cannot find fails the
    // test at once.
    const EntryPropertyKey* key = FindEntryPropertyKey(line.substr(0, line.find('=')));
    ASSERT_NE(key, nullptr) << line;
    // Keys with no reader are printed only, and the summary is skipped because reading line by
    // line would keep only its first line.
    if (key->read != nullptr && key->name != "summary") {
      ASSERT_TRUE(ReadPropertyAssignment(line, {}, changes).ok()) << line;
      ++read;
    }
  }
  // More than 20 lines must have been read, so the loop cannot pass by reading almost nothing.
  EXPECT_GT(read, 20u);
  // Reading a font key fills the optional font, which the reprint needs.
  ASSERT_TRUE(changes.font.has_value());
  // Reprinting what was read, with the same summary, must give the first print byte for byte.
  EXPECT_EQ(Print(changes.properties, *changes.font, "第一行\r\n第二行"), printed);
  EXPECT_NE(printed.find("summary=第一行\n第二行\n"), std::string::npos);
}

TEST(EntryPropertyKeysTest, WrongAssignmentsAreRefusedWithTheKeyNamed) {
  struct Case {
    const char* assignment;
    const char* message;
  } cases[] = {
      {"icon", "应为 KEY=VALUE: \"icon\""},
      {"colour=red", "没有这个属性: colour"},
      {"music-kind=1", "没有这个属性: music-kind"},  // printed only
      {"icon=21", "icon 的值不对: \"21\""},
      {"icon=-1", "icon 的值不对: \"-1\""},
      {"expand=yes", "expand 的值不对: \"yes\""},
      {"hidden=3", "hidden 的值不对: \"3\""},
      {"pdf-layout=double", "pdf-layout 的值不对: \"double\""},
      {"font-style=256", "font-style 的值不对: \"256\""},
      {"font-size=12px", "font-size 的值不对: \"12px\""},
      {"summary=\xF0\x9F\x98\x80", "summary 的文字含有GBK不能表示的字符"},
  };
  // Each case gets fresh changes, so a refusal cannot depend on what an earlier case wrote.
  for (const Case& c : cases) {
    EntryPropertyChanges changes(EntryProperties{}, EntryFont{});
    const Status status = ReadPropertyAssignment(c.assignment, {}, changes);
    EXPECT_TRUE(status.IsInvalidArgument()) << c.assignment;
    // Only the start of the message is compared, so text after the named key and value may vary.
    EXPECT_EQ(status.message().substr(0, std::string(c.message).size()), c.message) << c.assignment;
  }
}

TEST(EntryPropertyKeysTest, AKeyTouchesItsOwnPageAndTheReachWhereItSpreads) {
  // A font of 7, 8, 9 lets the font-colour step show which parts it keeps.
  EntryPropertyChanges changes(EntryProperties{}, EntryFont{7, 8, 9});
  // The first spread flag sets the page's descendant flag; the second, in the next read, sets the
  // following-siblings flag.
  ASSERT_TRUE(ReadPropertyAssignment("flip-name=1", {true, false}, changes).ok());
  EXPECT_TRUE(changes.page_flip);
  // Only the page the key belongs to is marked as changed, and the font stays unset.
  EXPECT_FALSE(changes.icons || changes.permissions || changes.music || changes.pdf ||
               changes.other || changes.summary || changes.font);
  EXPECT_TRUE(changes.properties.page_flip.name_for_descendants);
  ASSERT_TRUE(ReadPropertyAssignment("reading-password=1", {false, true}, changes).ok());
  EXPECT_TRUE(changes.properties.permissions.following_siblings);
  // A font key starts from the entry's own font and changes one part of it.
  ASSERT_TRUE(ReadPropertyAssignment("font-colour=0x10", {}, changes).ok());
  EXPECT_EQ(changes.font->size, 7);
  // The value is read as hexadecimal: 0x10 gives 16.
  EXPECT_EQ(changes.font->colour, 16u);
  EXPECT_EQ(changes.font->style, 9);
}

TEST(EntryPropertyKeysTest, TheHelpListsEveryKeyAndTheSpreadingOnes) {
  const std::string help = EntryPropertyKeysHelp();
  for (const EntryPropertyKey& key : EntryPropertyKeys()) {
    // Each key must appear as its own help line: two blanks, then name=value.
    EXPECT_NE(help.find("  " + std::string(key.name) + "=" + std::string(key.value)),
              std::string::npos)
        << key.name;
  }
  EXPECT_NE(help.find("every entry below N: icon, selected-icon, reading-password"),
            std::string::npos);
}

}  // namespace
}  // namespace mz
