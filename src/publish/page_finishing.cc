/*
 * Finishes a GBK page string by editing it in place, in a fixed order: snippets, title,
 * background, then the page effect. Each step lowers a fresh copy of the page to find tags in any
 * letter case, because earlier insertions shift every later offset. PublishedTransition turns the
 * book settings into the optional effect number that PageLook carries.
 */
#include "publish/page_finishing.h"

#include "documents/generated_pages.h"

namespace mz {
namespace {

// Only ASCII letters change, so the copy keeps the page's length and any offset found in it also
// indexes the original page.
std::string Lowered(std::string_view page) {
  std::string lower(page);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// The end of the opening body tag (just past its '>'), or npos.
size_t BodyOpenEnd(std::string_view lower) {
  const size_t body = lower.find("<body");
  if (body == std::string_view::npos) {
    return body;
  }
  const size_t close = lower.find('>', body);
  return close == std::string_view::npos ? close : close + 1;
}

void InsertSnippets(std::string& page, const PageLook& look) {
  if (!look.snippets[0].empty()) {
    // The page is lowered again before each search, because an earlier snippet may already have
    // moved the tags.
    if (const size_t at = BodyOpenEnd(Lowered(page)); at != std::string::npos) {
      page.insert(at, look.snippets[0]);
    }
  }
  if (!look.snippets[1].empty()) {
    if (const size_t at = Lowered(page).rfind("</body"); at != std::string::npos) {
      page.insert(at, look.snippets[1]);
    }
  }
  if (!look.snippets[2].empty()) {
    if (const size_t at = Lowered(page).find("</head"); at != std::string::npos) {
      page.insert(at, look.snippets[2]);
    }
  }
}

void SetTitle(std::string& page, std::string_view caption) {
  const std::string title = EscapeHtml(caption);
  const std::string lower = Lowered(page);
  const size_t open = lower.find("<title");
  const size_t open_end = open == std::string::npos ? open : lower.find('>', open);
  const size_t close = open_end == std::string::npos ? open_end : lower.find("</title", open_end);
  if (close != std::string::npos) {
    // open_end is the '>' of the opening tag, so only the old text between the tags changes: in
    // "<title>Old</title>", open_end is 6 and close is 10, and the 3 bytes of "Old" are replaced.
    page.replace(open_end + 1, close - open_end - 1, title);
    return;
  }
  const std::string element = "<title>" + title + "</title>\r\n";
  const size_t head_end = lower.find("</head");
  // When the page has no "</head", the new title goes at the very start of the page.
  page.insert(head_end == std::string::npos ? 0 : head_end, element);
}

void SetBackground(std::string& page, const PageLook& look, bool keep_background) {
  if (look.background.empty()) {
    return;
  }
  const std::string fixed = look.fixed_background ? " bgproperties=\"fixed\"" : "";
  const std::string attribute = " background=\"" + EscapeHtml(look.background) + "\"";
  std::string lower = Lowered(page);
  const size_t body = lower.find("<body");
  if (body == std::string::npos) {
    const size_t head_end = lower.find("</head>");
    // 7 is the length of "</head>", so the new body tag follows it directly; a page without a head
    // gets the tag at its start.
    const size_t at = head_end == std::string::npos ? 0 : head_end + 7;
    page.insert(at, "<body" + attribute + fixed + ">");
    return;
  }
  const size_t tag_end = lower.find('>', body);
  const std::string_view tag = std::string_view(lower).substr(body, tag_end - body);
  const size_t existing = tag.find("background=");
  if (existing != std::string::npos && keep_background) {
    return;
  }
  std::string add = fixed;
  // A body tag that already has bgproperties does not get a second one.
  if (tag.find("bgproperties") != std::string::npos) {
    add.clear();
  }
  if (existing != std::string::npos) {
    // Replace the attribute's value (quoted or not) by the picture.
    const size_t value = body + existing + 11;
    size_t value_end = value;
    if (value < page.size() && (page[value] == '"' || page[value] == '\'')) {
      value_end = page.find(page[value], value + 1);
      value_end = value_end == std::string::npos ? tag_end : value_end + 1;
    } else {
      value_end = lower.find_first_of(" \t\r\n>", value);
    }
    page.replace(value, value_end - value, "\"" + EscapeHtml(look.background) + "\"");
    // The replacement changed the page's length, so the page is lowered again before finding the
    // body tag's closing '>', where any fixed attribute is added.
    lower = Lowered(page);
    page.insert(lower.find('>', body), add);
    return;
  }
  // body + 5 lies just past "<body", so the attribute comes before any attribute the tag already
  // has.
  page.insert(body + 5, attribute + add);
}

void AddTransition(std::string& page, const PageLook& look) {
  if (!look.transition) {
    return;
  }
  const std::string number = std::to_string(*look.transition);
  // The same effect number is used for both page-enter and page-exit.
  const std::string effect =
      "<META http-equiv=\"Page-Enter\" content=revealTrans(Duration=\"3\",Transition=\"" + number +
      "\")>\r<META http-equiv=\"Page-Exit\" content=revealTrans(Duration=\"3\"," + "Transition=\"" +
      number + "\")>";
  const size_t head_end = Lowered(page).find("</head");
  page.insert(head_end == std::string::npos ? 0 : head_end, effect);
}

}  // namespace

std::optional<int32_t> PublishedTransition(const BookSettingsRecord& settings) {
  const uint8_t target = settings.transition_target();
  if (target == 2 || target == 3) {
    return settings.transition_effect();
  }
  return std::nullopt;
}

std::string FinishPage(std::string page, std::string_view caption, const PageLook& look,
                       bool keep_background) {
  // Order matters because each step searches the page as earlier steps left it; a head snippet is
  // in place before the title is looked for.
  InsertSnippets(page, look);
  SetTitle(page, caption);
  SetBackground(page, look, keep_background);
  AddTransition(page, look);
  return page;
}

}  // namespace mz
