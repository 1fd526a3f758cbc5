// The one walk over a page's values: every attribute value and every url(...) of a
// style, each with its element, attribute and byte range in the page's own bytes (GBK
// pages included), in page order; another attribute of the same element on request.
#include "documents/page_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

// One reported value, flattened so that expectations can be compared with ==; quoted tells whether
// the value was written in quotes, and in_style whether it came from a url(...) of a style.
struct Seen {
  std::string element;
  std::string attribute;
  std::string text;  // the page's bytes in the reported range
  bool quoted = false;
  bool in_style = false;
  bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen in failure messages as element attribute=[text].
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.element << " " << seen.attribute << "=[" << seen.text << "]"
       << (seen.quoted ? " quoted" : "") << (seen.in_style ? " in style" : "");
}

// Collects what VisitPageValues reports for a page, checking on the way that offsets never go back
// and that each value's end lies at or past its offset plus length.
std::vector<Seen> SeenIn(const std::string& page) {
  std::vector<Seen> seen;
  size_t last = 0;
  VisitPageValues(page, [&](const PageValue& value) {
    EXPECT_GE(value.offset, last) << "out of page order";
    last = value.offset;
    EXPECT_GE(value.end, value.offset + value.length);
    seen.push_back({std::string(value.element()), std::string(value.attribute()),
                    page.substr(value.offset, value.length), value.quoted, value.in_style});
  });
  return seen;
}

TEST(PageValuesTest, ReportsEveryValueWithItsElementAndRangeInPageOrder) {
  struct Case {
    std::string page;
    std::vector<Seen> expected;
  };
  // Element and attribute names come out lowercased while values keep the page's bytes. A bare
  // attribute such as hidden gives nothing, and a style attribute is reported whole and then once
  // per url(...), trimmed of quotes and spaces. An empty url() is dropped while an empty href is
  // kept, and urls inside a <style> element carry an empty attribute name.
  const Case cases[] = {
      {Gbk("<IMG SRC=\"图/猫.jpg\" alt='一只猫' width=3 hidden>"),
       {{"img", "src", Gbk("图/猫.jpg"), true, false},
        {"img", "alt", Gbk("一只猫"), true, false},
        {"img", "width", "3", false, false}}},
      {"<p style=\"color:red; background: URL( 'a b.png' ) , url(c.gif )\">x</p>",
       {{"p", "style", "color:red; background: URL( 'a b.png' ) , url(c.gif )", true, false},
        {"p", "style", "a b.png", true, true},
        {"p", "style", "c.gif", false, true}}},
      {"<style>body{background:url(\"bg.png\")} i{background:url()}</style>",
       {{"style", "", "bg.png", true, true}}},
      {"<a href=\"\">x</a><a href=#top>y</a>",
       {{"a", "href", "", true, false}, {"a", "href", "#top", false, false}}},
      {"<table><tr><td background=t.gif><b>x</b><a href=late.htm>y</a></table>",
       {{"td", "background", "t.gif", false, false}, {"a", "href", "late.htm", false, false}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.page);
    EXPECT_EQ(SeenIn(test.page), test.expected);
  }
}

// OtherAttribute finds the named attribute whatever its case (REL) and decodes its entities, so
// &#83; reads as S; an absent attribute gives no value, shown here as none.
TEST(PageValuesTest, GivesTheOtherAttributesOfTheSameElement) {
  const std::string page =
      "<link REL=\"Style&#83;heet\" href=s.css><param name=movie value=\"m.swf\">";
  std::vector<std::string> found;
  VisitPageValues(page, [&](const PageValue& value) {
    if (value.attribute() == "href") {
      found.push_back(std::string(value.OtherAttribute("rel").value_or("none")));
    }
    if (value.attribute() == "value") {
      found.push_back(std::string(value.OtherAttribute("name").value_or("none")));
      found.push_back(std::string(value.OtherAttribute("rel").value_or("none")));
    }
  });
  EXPECT_EQ(found, (std::vector<std::string>{"StyleSheet", "movie", "none"}));
}

}  // namespace
}  // namespace mz
