// Where in-book links lead: every address form and entry target, over a small book with
// nested, hidden and content-bearing entries, from a page's href and from rich text.
#include "app/link_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;
using Kind = LinkAction::Kind;

std::string Id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "{A0000000-0000-0000-0000-%012d}", n);
  return text;
}

// Entry indices: 0 "First Chapter" { 1 "Child", 2 "子目录二" }, 3 "第二章" (a document of
// 500 bytes), 4 "Last"; hidden: 5 "隐藏页". Entry i has id Id(i + 1). Home: 3.
class LinkTargetsTest : public ::testing::Test {
 protected:
  LinkTargetsTest() {
    const NodeHandle first = Add(Place::AtRoot(CatalogueTree::kVisible), "First Chapter", 0);
    Add(Place::Under(first), "Child", 1);
    Add(Place::Under(first), "子目录二", 2);
    Add(Place::AtRoot(CatalogueTree::kVisible), "第二章", 3, 500);
    Add(Place::AtRoot(CatalogueTree::kVisible), "Last", 4);
    Add(Place::AtRoot(CatalogueTree::kHidden), "隐藏页", 5);
    marks_.set_home(At(3));
  }

  NodeHandle Add(const Place& place, std::string_view name, int index, uint32_t length = 0) {
    EntryRecord record;
    record.set_entry_id(Id(index + 1));
    record.set_content_length(length);
    return *catalogue_.Insert(place, Gbk(name), record);
  }

  NodeHandle At(size_t index) const { return catalogue_.NodeAtIndex(index); }
  LinkScope Scope(size_t current) {
    marks_.set_current(At(current));
    return {catalogue_, marks_, annotations_};
  }

  Catalogue catalogue_;
  EntryMarks marks_;
  std::string annotations_ = Gbk("..注释一\n第一行\n第二行\n....\n..Note\n大小写\n....\n");
};

constexpr int kNoEntry = -1;

struct AddressCase {
  const char* address;
  size_t current;
  Kind kind;
  int entry = kNoEntry;  // entry index shown, for kShowEntry
  const char* keyword = "";
  const char* text = "";  // annotation content (UTF-8), path or address
  bool play = false;
};

TEST_F(LinkTargetsTest, AddressesLeadWhereTheirFormAndTargetSay) {
  const std::string hidden_id = Id(6);
  const std::string id4_lower = "{a0000000-0000-0000-0000-000000000004}";
  const AddressCase cases[] = {
      // Moves through the tree, from "Child" (1) unless said otherwise.
      {"http://ml-pretree", 1, Kind::kShowEntry, 0},
      {"http://ml-nexttree", 0, Kind::kShowEntry, 1},
      {"http://ml-nexttree", 1, Kind::kNone},  // no children
      {"http://ml-返回父目录", 1, Kind::kShowEntry, 0},
      {"http://ml-goparent", 0, Kind::kNone},           // top level: nothing
      {"http://ml-GoParent6", 0, Kind::kShowEntry, 3},  // top level: the home entry
      {"http://ml-返回父目录6", 2, Kind::kShowEntry, 0},
      {"http://ml---webbot-prev--", 1, Kind::kShowEntry, 0},
      {"http://ml-前一页", 0, Kind::kNone},  // not before the first
      {"http://ml-上一页", 3, Kind::kShowEntry, 2},
      {"http://ml-后一页", 1, Kind::kShowEntry, 2},
      {"http://ml-下一页", 4, Kind::kNone},           // not after the last visible entry
      {"http://ml---webbot-next--", 5, Kind::kNone},  // the last hidden entry
      {"http://ml-首页", 1, Kind::kShowEntry, 3},
      {"http://ml-后退", 1, Kind::kHistoryBack},
      {"http:ml-goback", 1, Kind::kHistoryBack},
      {"http://ml-前进/", 1, Kind::kHistoryForward},
      {"http://ml-gopre", 1, Kind::kHistoryForward},
      {"http://ml-顶部", 1, Kind::kTop},
      {"http://ml-TOP", 1, Kind::kTop},
      {"http://ml-返回顶部", 1, Kind::kNone},  // "top" in rich text only; no such name
      {"http://ml-pkebook", 1, Kind::kCommentWindow},
      // Entry ids: 38 characters equal, 36 and 37 contained; lower case in the page.
      {"http://ml-{a0000000-0000-0000-0000-000000000004}", 1, Kind::kShowEntry, 3},
      {"http://ml-%7Ba0000000-0000-0000-0000-000000000004%7D/", 1, Kind::kShowEntry, 3},
      {"http://ml-a0000000-0000-0000-0000-000000000002", 0, Kind::kShowEntry, 1},
      {"http://ml-{a0000000-0000-0000-0000-000000000002", 0, Kind::kShowEntry, 1},
      {"http://ml-a0000000-0000-0000-0000-000000000009", 0, Kind::kNone},
      {"http://ml-{a0000000-0000-0000-0000-000000000006}", 0, Kind::kShowEntry, 5},  // hidden
      // Names: trimmed, any letter case, visible before hidden; keywords after the jump.
      {"http://ml-first chapter##flood", 4, Kind::kShowEntry, 0, "flood"},
      {"  HTTP://ML-First%20Chapter/gjzFlood  ", 4, Kind::kShowEntry, 0, "flood"},
      {"http://ml-第二章/##洪水", 0, Kind::kShowEntry, 3, "洪水"},
      {"http://ml-第二章%%大水", 0, Kind::kShowEntry, 3, "大水"},
      {"http://ml-last", 0, Kind::kShowEntry, 4},
      {"http://ml-隐藏页", 0, Kind::kShowEntry, 5},
      {"http://ml-child", 1, Kind::kShowEntry, 1},  // the current entry itself
      {"http://ml-nobody", 0, Kind::kNone},
      {"file:///book/page.htm#mark", 0, Kind::kLoad},
      {"http://ml-chapter2.htm", 0, Kind::kLoad},  // names a page: loaded as it is
      {"https://www.example.com/", 0, Kind::kLoad},
      {"about:blank", 0, Kind::kLoad},
      // The pages the program generates for music and flash.
      {"file:///tmp/w/mzmusicnext.htm", 1, Kind::kShowEntry, 2},
      {"file:///tmp/w/MZMUSICNEXT.HTM", 4, Kind::kShowEntry, 0},  // wraps to the first
      {"file:///tmp/w/mzswfnext.htm", 0, Kind::kShowEntry, 3},    // passes small entries
      {"file:///tmp/w/mzswfnext.htm", 3, Kind::kNone},            // no other entry has content
      // Annotations, names in any letter case.
      {"http://zs-注释一", 0, Kind::kAnnotation, kNoEntry, "", "第一行\n第二行"},
      {"http:zs-NOTE/", 0, Kind::kAnnotation, kNoEntry, "", "大小写"},
      {"http://zs-nothing", 0, Kind::kNone},
      // Outside files: the marker asks for the player and is cut off.
      {"http://vi-docs/a.txt", 0, Kind::kOutsideFile, kNoEntry, "", "docs/a.txt"},
      {"http://vi-music/A.MP3##3", 0, Kind::kOutsideFile, kNoEntry, "", "music/a.mp3", true},
      {"http:vi-clip.avi/gjz", 0, Kind::kOutsideFile, kNoEntry, "", "clip.avi", true},
      {"http://vi-http//example.com/x", 0, Kind::kOutsideFile, kNoEntry, "",
       "http://example.com/x"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.address);
    const LinkAction action = ResolveLinkAddress(c.address, Scope(c.current));
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.entry, c.entry == kNoEntry ? NodeHandle{} : At(c.entry));
    EXPECT_EQ(action.keyword, c.keyword);
    const std::string text = c.kind == Kind::kAnnotation ? Gbk(c.text) : std::string(c.text);
    EXPECT_EQ(action.text, text);
    EXPECT_EQ(action.play_in_player, c.play);
  }
}

TEST_F(LinkTargetsTest, MovedOrRenamedEntriesAreFoundByTheirId) {
  const NodeHandle target = At(3);
  ASSERT_TRUE(catalogue_.MoveBranch(target, Place::Under(At(0), 0)).ok());
  catalogue_.set_name(target, Gbk("改名"));
  const LinkAction action =
      ResolveLinkAddress("http://ml-{a0000000-0000-0000-0000-000000000004}", Scope(4));
  EXPECT_EQ(action.kind, Kind::kShowEntry);
  EXPECT_EQ(action.entry, target);
}

struct RichCase {
  RichLinkType type;
  const char* target;
  Kind kind;
  int entry = kNoEntry;
  const char* keyword = "";
  const char* text = "";
  bool play = false;
};

TEST_F(LinkTargetsTest, RichTextLinksLeadWhereTheirColourAndTargetSay) {
  const RichCase cases[] = {
      {RichLinkType::kEntry, "{A0000000-0000-0000-0000-000000000004} ##洪水", Kind::kShowEntry, 3,
       "洪水"},
      {RichLinkType::kEntry, " 前一页", Kind::kShowEntry, 0},  // a navigation word
      {RichLinkType::kEntry, " 后一页", Kind::kShowEntry, 2},
      {RichLinkType::kEntry, " 首页", Kind::kShowEntry, 3},
      {RichLinkType::kEntry, " 返回顶部", Kind::kTop},
      {RichLinkType::kEntry, "http://ml-Last", Kind::kShowEntry, 4},
      {RichLinkType::kInternet, " www.example.com ", Kind::kInternet, kNoEntry, "",
       "http://www.example.com"},
      {RichLinkType::kInternet, "HTTPS://example.com/A", Kind::kInternet, kNoEntry, "",
       "HTTPS://example.com/A"},
      {RichLinkType::kInternet, "javascript:alert(1)", Kind::kNone},
      {RichLinkType::kInternet, "file:///etc/passwd", Kind::kNone},
      {RichLinkType::kInternet, "", Kind::kNone},
      {RichLinkType::kOutsideFile, "音乐/歌.mp3##3", Kind::kOutsideFile, kNoEntry, "",
       "音乐/歌.mp3", true},
      {RichLinkType::kOutsideFile, "doc/a.doc!!-p", Kind::kOutsideFile, kNoEntry, "", "doc/a.doc"},
      {RichLinkType::kAnnotation, "注释一", Kind::kAnnotation, kNoEntry, "", "第一行\n第二行"},
      {RichLinkType::kAnnotation, "无此注释", Kind::kNone},
  };
  for (const RichCase& c : cases) {
    SCOPED_TRACE(c.target);
    const LinkAction action = ResolveRichTextLink(c.type, c.target, Scope(1));
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.entry, c.entry == kNoEntry ? NodeHandle{} : At(c.entry));
    EXPECT_EQ(action.keyword, c.keyword);
    const std::string text = c.kind == Kind::kAnnotation ? Gbk(c.text) : std::string(c.text);
    EXPECT_EQ(action.text, text);
    EXPECT_EQ(action.play_in_player, c.play);
  }
}

}  // namespace
}  // namespace mz
