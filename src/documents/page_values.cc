/*
 * Parses a page with gumbo and reports where each attribute value and each style url(...) lies in
 * the page's bytes. ValueWalk visits the tree recursively and records one PageValue per value from
 * gumbo's original-text pointers. Report then sorts these values by offset and passes them to the
 * caller. VisitPageValues keeps the parse alive until Report has finished, because each PageValue
 * points at its gumbo element and at an attribute name held by the walk.
 */
#include "documents/page_values.h"

#include <gumbo.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/ascii.h"

namespace mz {
namespace {

// The values of one parse, collected while the tree lives and reported in page order.
class ValueWalk {
 public:
  explicit ValueWalk(std::string_view page) : page_(page) {}

  void Visit(const GumboNode* node) {
    // Text, comment and whitespace nodes carry no attributes or children to walk.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) {
      return;
    }
    const GumboElement& element = node->v.element;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      // Names go into a deque so that the string_view each PageValue keeps of names_.back() stays
      // valid while more names are appended.
      names_.push_back(AsciiLower(attribute->name));
      if (names_.back() == "style") {
        // A style attribute's urls are added before its own value; the sort in Report puts the
        // value first, because its offset lies before any url inside it.
        AddStyleUrls(node, attribute->original_value, "style");
      }
      AddAttribute(node, *attribute);
    }
    for (unsigned i = 0; i < element.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
      // The sheet is read from its original bytes, so its offsets refer to the page.
      if (element.tag == GUMBO_TAG_STYLE && child->type == GUMBO_NODE_TEXT) {
        AddStyleUrls(node, child->v.text.original_text, "");
      }
      Visit(child);
    }
  }

  void Report(const std::function<void(const PageValue&)>& visit) {
    // The sort is stable, so values with the same offset keep the order in which they were found.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const PageValue& a, const PageValue& b) { return a.offset < b.offset; });
    for (const PageValue& value : found_) {
      visit(value);
    }
  }

 private:
  bool InPage(const GumboStringPiece& piece) const {
    // Only pieces that point into the page's own buffer can be turned into offsets.
    return piece.data != nullptr && piece.data >= page_.data() &&
           piece.data + piece.length <= page_.data() + page_.size();
  }

  void AddAttribute(const GumboNode* node, const GumboAttribute& attribute) {
    const GumboStringPiece& raw = attribute.original_value;
    // An attribute written without a value has its name as its original value.
    if (!InPage(raw) || raw.length == 0 || raw.data == attribute.original_name.data) {
      return;
    }
    PageValue value(node, names_.back());
    value.offset = static_cast<size_t>(raw.data - page_.data());
    value.length = raw.length;
    value.end = value.offset + value.length;
    const char first = raw.data[0];
    // Example: the quoted value "a b" is 5 bytes at offset 10, so offset becomes 11 and length 3,
    // while end stays 15, behind the closing quote.
    if ((first == '"' || first == '\'') && raw.length >= 2 && raw.data[raw.length - 1] == first) {
      value.offset += 1;
      value.length -= 2;
      value.quoted = true;
    }
    found_.push_back(value);
  }

  // Every url(...) inside a piece of the page (a style attribute or a style sheet).
  void AddStyleUrls(const GumboNode* node, const GumboStringPiece& piece,
                    std::string_view attribute) {
    if (!InPage(piece)) {
      return;
    }
    // Lower-casing ASCII keeps the byte count, so indices into lower map straight to page offsets
    // through base.
    const std::string lower = AsciiLower(std::string_view(piece.data, piece.length));
    const size_t base = static_cast<size_t>(piece.data - page_.data());
    for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at)) {
      size_t start = at + 4;
      while (start < lower.size() && IsBlankByte(lower[start])) {
        ++start;
      }
      PageValue value(node, attribute);
      value.in_style = true;
      if (start < lower.size() && (lower[start] == '"' || lower[start] == '\'')) {
        const size_t close = lower.find(lower[start], start + 1);
        // An unclosed quote ends the search in this piece; any later urls in it are not reported.
        if (close == std::string::npos) {
          return;
        }
        // Example: "url( 'a.png' )" at base 0 gives offset 6, length 5 and end 12, behind the
        // closing quote.
        value.offset = base + start + 1;
        value.length = close - start - 1;
        value.quoted = true;
        value.end = base + close + 1;
        at = close + 1;
      } else {
        const size_t close = lower.find(')', start);
        if (close == std::string::npos) {
          return;
        }
        // Example: "url(b.gif )" at base 0 gives offset 4, length 5 and end 9, leaving out the
        // blank before ')'.
        size_t end = close;
        while (end > start && IsBlankByte(lower[end - 1])) {
          --end;
        }
        value.offset = base + start;
        value.length = end - start;
        value.end = base + end;
        at = close;
      }
      // url() and url('') produce no value.
      if (value.length > 0) {
        found_.push_back(value);
      }
    }
  }

  std::string_view page_;
  std::deque<std::string> names_;  // lower-case attribute names (they stay in place)
  std::vector<PageValue> found_;
};

}  // namespace

std::string_view PageValue::element() const {
  return gumbo_normalized_tagname(element_->v.element.tag);
}

std::optional<std::string_view> PageValue::OtherAttribute(std::string_view name) const {
  const GumboVector& attributes = element_->v.element.attributes;
  for (unsigned i = 0; i < attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
    // Attribute names are lower-cased but `name` is compared as given, so a name with capitals
    // never matches.
    if (AsciiLower(attribute->name) == name) {
      // This is gumbo's decoded value, not the original bytes, so it can differ from the page's
      // text.
      return std::string_view(attribute->value);
    }
  }
  return std::nullopt;
}

void VisitPageValues(std::string_view page, const std::function<void(const PageValue&)>& visit) {
  GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  ValueWalk walk(page);
  walk.Visit(parsed->root);
  walk.Report(visit);
  // The tree is destroyed only after every visit, since each PageValue points into it.
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
}

}  // namespace mz
