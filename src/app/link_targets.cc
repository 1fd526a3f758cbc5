/*
 * Turns link text into LinkAction values without acting on them. ResolveLinkAddress handles a
 * page's href, and ResolveRichTextLink handles a typed rich-text link. Both pass entry targets to
 * ResolveEntryTarget, which tests fixed words in order and then falls back to an id or name
 * search. Catalogue indices put visible entries in [0, visible_count) and hidden ones after them;
 * TreeRange keeps stepping inside one of these two ranges. Any failed lookup yields a default
 * LinkAction (kNone).
 */
#include "app/link_targets.h"

#include <array>

#include "base/ascii.h"
#include "base/gbk.h"
#include "documents/annotation_list.h"
#include "documents/link_address.h"

namespace mz {
namespace {

using Kind = LinkAction::Kind;

// The largest document of an entry that the flash step passes over.
constexpr uint32_t kNoContentLength = 160;

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (text == word) {
      return true;
    }
  }
  return false;
}

// Only kind is set; entry, keyword, text and play_in_player keep their defaults.
LinkAction Do(Kind kind) {
  LinkAction action;
  action.kind = kind;
  return action;
}

LinkAction ShowEntry(NodeHandle node) {
  // An invalid node becomes kNone, so every failed lookup means "nothing happens".
  if (!node.valid()) {
    return {};
  }
  LinkAction action = Do(Kind::kShowEntry);
  action.entry = node;
  return action;
}

// The range of entry indices of the tree that holds index: [begin, end).
std::pair<size_t, size_t> TreeRange(const Catalogue& catalogue, size_t index) {
  // Example: visible 10, entry_count 14. Index 3 gives [0, 10) and index 12 gives [10, 14).
  const size_t visible = catalogue.visible_count();
  return index < visible ? std::pair{size_t{0}, visible}
                         : std::pair{visible, catalogue.entry_count()};
}

// The entry `step` places before (-1) or after (+1) the current one, within its tree.
NodeHandle Neighbour(const LinkScope& scope, int step) {
  const std::optional<size_t> index = scope.marks.current_index(scope.catalogue);
  if (!index) {
    return {};
  }
  const auto [begin, end] = TreeRange(scope.catalogue, *index);
  // Example in [0, 10): index 0 with step -1 gives none, index 9 with step +1 gives none, and
  // index 9 with step -1 gives index 8.
  if ((step < 0 && *index == begin) || (step > 0 && *index + 1 >= end)) {
    return {};
  }
  return scope.catalogue.NodeAtIndex(step < 0 ? *index - 1 : *index + 1);
}

NodeHandle ParentOfCurrent(const LinkScope& scope) {
  const NodeHandle current = scope.marks.current();
  // The current mark may name an entry no longer in the catalogue, so Contains is checked before
  // Parent.
  if (!current.valid() || !scope.catalogue.Contains(current)) {
    return {};
  }
  return scope.catalogue.Parent(current);
}

NodeHandle FirstChildOfCurrent(const LinkScope& scope) {
  const NodeHandle current = scope.marks.current();
  // HasChildren is checked first, so front() is never called on an empty child list.
  if (!current.valid() || !scope.catalogue.Contains(current) ||
      !scope.catalogue.HasChildren(current)) {
    return {};
  }
  return scope.catalogue.Children(current).front();
}

// The first entry (visible, then hidden) whose record or name satisfies `match`.
template <typename Match>
NodeHandle FindEntry(const Catalogue& catalogue, Match match) {
  // Index order searches visible entries before hidden ones, and the first match wins.
  for (size_t index = 0; index < catalogue.entry_count(); ++index) {
    const NodeHandle node = catalogue.NodeAtIndex(index);
    if (match(node)) {
      return node;
    }
  }
  return {};
}

NodeHandle FindById(const Catalogue& catalogue, std::string_view target) {
  std::string wanted(target);
  for (char& c : wanted) {
    // The target arrives lower-cased from ResolveEntryTarget. It is upper-cased because the
    // comparison with entry_id() is case sensitive.
    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // Only size decides the mode. A 38-character target must equal the id exactly; shorter ones
  // match any id that contains them.
  const bool whole = target.size() == 38;
  return FindEntry(catalogue, [&](NodeHandle node) {
    const std::string id = catalogue.record(node).entry_id();
    return whole ? id == wanted : id.find(wanted) != std::string::npos;
  });
}

NodeHandle FindByName(const Catalogue& catalogue, std::string_view target) {
  return FindEntry(catalogue, [&](NodeHandle node) {
    // Names are stored in GBK. Each is converted lossily to UTF-8, trimmed and lower-cased to
    // match the already lower-cased target.
    return AsciiLower(TrimBlanks(gbk::ToUtf8Lossy(catalogue.name(node)))) == target;
  });
}

bool IsWholeId(std::string_view target) {
  return target.size() == 38 && target.front() == '{' && target.back() == '}';
}

LinkAction ShowAnnotation(std::string_view name_utf8, const LinkScope& scope) {
  // The annotation list is GBK, so the trimmed name is converted before the lookup.
  std::optional<std::string> content =
      FindAnnotation(scope.annotations, gbk::FromUtf8Lossy(TrimBlanks(name_utf8)));
  if (!content) {
    return {};
  }
  LinkAction action = Do(Kind::kAnnotation);
  action.text = std::move(*content);
  return action;
}

// An address from a book opens only when it is http or https.
LinkAction OpenInternet(std::string_view address) {
  std::string text(TrimBlanks(address));
  const std::string lower = AsciiLower(text);
  if (lower.starts_with("www.")) {
    text = "http://" + text;
  } else if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    return {};
  }
  LinkAction action = Do(Kind::kInternet);
  action.text = std::move(text);
  return action;
}

LinkAction OpenOutsideFile(std::string path, bool play) {
  // A blank path gives kNone; the stored path is trimmed.
  if (TrimBlanks(path).empty()) {
    return {};
  }
  LinkAction action = Do(Kind::kOutsideFile);
  action.text = std::string(TrimBlanks(path));
  action.play_in_player = play;
  return action;
}

}  // namespace

LinkAction ResolveEntryTarget(std::string_view target_utf8, const LinkScope& scope,
                              bool in_rich_text) {
  // Lower-casing affects ASCII only, so the Chinese words compare exactly.
  const std::string target = AsciiLower(TrimBlanks(target_utf8));
  const Catalogue& catalogue = scope.catalogue;
  if (target.empty()) {
    return {};
  }
  // The fixed words are tested before the id and name search, so an entry named "top" or "pkebook"
  // cannot be reached by its name.
  if (target == "pretree") {
    return ShowEntry(ParentOfCurrent(scope));
  }
  if (target == "nexttree") {
    return ShowEntry(FirstChildOfCurrent(scope));
  }
  if (IsOneOf(target, {"后退", "goback"})) {
    return Do(Kind::kHistoryBack);
  }
  if (IsOneOf(target, {"前进", "gopre"})) {
    return Do(Kind::kHistoryForward);
  }
  if (IsOneOf(target, {"返回父目录", "goparent"})) {
    return ShowEntry(ParentOfCurrent(scope));
  }
  if (IsOneOf(target, {"返回父目录6", "goparent6"})) {
    const NodeHandle parent = ParentOfCurrent(scope);
    return ShowEntry(parent.valid() ? parent : scope.marks.home());
  }
  if (IsOneOf(target, {"--webbot-prev--", "前一页", "上一页"})) {
    return ShowEntry(Neighbour(scope, -1));
  }
  if (IsOneOf(target, {"--webbot-next--", "后一页", "下一页"})) {
    return ShowEntry(Neighbour(scope, +1));
  }
  // "返回顶部" outside rich text falls through to the name search.
  if (IsOneOf(target, {"顶部", "top"}) || (in_rich_text && target == "返回顶部")) {
    return Do(Kind::kTop);
  }
  if (target == "首页") {
    return ShowEntry(scope.marks.home());
  }
  if (target == "pkebook") {
    return Do(Kind::kCommentWindow);
  }
  // A 38-character target with braces matches a whole id, and 36 or 37 characters match part of an
  // id. A 38-character target without braces falls to the name search.
  if (IsWholeId(target) || target.size() == 36 || target.size() == 37) {
    return ShowEntry(FindById(catalogue, target));
  }
  return ShowEntry(FindByName(catalogue, target));
}

LinkAction ResolveLinkAddress(std::string_view address_utf8, const LinkScope& scope) {
  const LinkAddress address = ParseLinkAddress(address_utf8);
  // current is used only by the music and flash cases.
  const NodeHandle current = scope.marks.current();
  switch (address.kind) {
    case LinkAddressKind::kOrdinary:
      return Do(Kind::kLoad);
    case LinkAddressKind::kMusicNext:
      return ShowEntry(NextEntryWrapping(scope.catalogue, current));
    case LinkAddressKind::kFlashNext:
      return ShowEntry(NextEntryWithContent(scope.catalogue, current));
    case LinkAddressKind::kAnnotation:
      return ShowAnnotation(address.target, scope);
    case LinkAddressKind::kOutsideFile:
      return OpenOutsideFile(address.target, address.play_in_player);
    case LinkAddressKind::kEntry:
      break;
  }
  LinkAction action = ResolveEntryTarget(address.target, scope);
  // A keyword is kept only when the result is kShowEntry.
  if (action.kind == Kind::kShowEntry) {
    action.keyword = address.keyword;
  }
  return action;
}

LinkAction ResolveRichTextLink(RichLinkType type, std::string_view target_utf8,
                               const LinkScope& scope) {
  switch (type) {
    case RichLinkType::kAnnotation:
      return ShowAnnotation(target_utf8, scope);
    case RichLinkType::kInternet:
      return OpenInternet(target_utf8);
    case RichLinkType::kOutsideFile: {
      // "!!" is cut before "##3" is tested. Example: "a.mp3##3!!x" gives "a.mp3##3", then "a.mp3"
      // with play set.
      std::string path(target_utf8.substr(0, target_utf8.find("!!")));
      const bool play = path.ends_with("##3");
      if (play) {
        path.resize(path.size() - 3);
      }
      return OpenOutsideFile(std::move(path), play);
    }
    case RichLinkType::kEntry:
      break;
  }
  // A target written as a page's address ("http://ml-...") means what it means there.
  if (ParseLinkAddress(target_utf8).kind != LinkAddressKind::kOrdinary) {
    return ResolveLinkAddress(target_utf8, scope);
  }
  // Example: "Chapter 2##Word" gives target "Chapter 2" and keyword "word".
  const size_t marker = target_utf8.find("##");
  LinkAction action = ResolveEntryTarget(target_utf8.substr(0, marker), scope, true);
  if (action.kind == Kind::kShowEntry && marker != std::string_view::npos) {
    action.keyword = AsciiLower(TrimBlanks(target_utf8.substr(marker + 2)));
  }
  return action;
}

NodeHandle NextEntryWrapping(const Catalogue& catalogue, NodeHandle current) {
  const std::optional<size_t> index = EntryMarks::IndexOf(catalogue, current);
  if (!index) {
    // When current is missing or not found, the result is index 0.
    return catalogue.NodeAtIndex(0);
  }
  const auto [begin, end] = TreeRange(catalogue, *index);
  // Example with visible 10 of 14 entries: index 9 wraps to 0, and index 13 wraps to 10.
  return catalogue.NodeAtIndex(*index + 1 < end ? *index + 1 : begin);
}

NodeHandle NextEntryWithContent(const Catalogue& catalogue, NodeHandle current) {
  NodeHandle node = current;
  // The step count bounds the loop, so it ends even when current is never met again, for example
  // when current is invalid and the walk cycles through the first tree. Only entries whose
  // document is longer than kNoContentLength bytes are returned.
  for (size_t steps = 0; steps < catalogue.entry_count(); ++steps) {
    node = NextEntryWrapping(catalogue, node);
    if (node == current) {
      break;
    }
    if (catalogue.record(node).content_length() > kNoContentLength) {
      return node;
    }
  }
  return {};
}

}  // namespace mz
