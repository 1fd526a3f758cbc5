#include "publish/page_rebase.h"

#include <gumbo.h>

#include <algorithm>
#include <vector>

#include "base/ascii.h"

namespace mz {
namespace {

// Where a reference starts in the page (blanks before it skipped) and its end.
struct Reference {
  size_t offset = 0;
  size_t end = 0;
};

class ReferenceFinder {
 public:
  explicit ReferenceFinder(std::string_view page) : page_(page) {}

  std::vector<Reference> Find(const GumboNode* root) {
    Visit(root);
    std::sort(found_.begin(), found_.end(),
              [](const Reference& a, const Reference& b) { return a.offset < b.offset; });
    return std::move(found_);
  }

 private:
  bool InPage(const GumboStringPiece& piece) const {
    return piece.data != nullptr && piece.data >= page_.data() &&
           piece.data + piece.length <= page_.data() + page_.size();
  }

  void Add(size_t offset, size_t end) {
    while (offset < end && IsBlankByte(page_[offset])) {
      ++offset;
    }
    while (end > offset && IsBlankByte(page_[end - 1])) {
      --end;
    }
    if (IsRelativeReference(page_.substr(offset, end - offset))) {
      found_.push_back({offset, end});
    }
  }

  void AddValue(const GumboAttribute& attribute) {
    const GumboStringPiece& raw = attribute.original_value;
    if (!InPage(raw) || raw.length == 0) {
      return;
    }
    size_t offset = static_cast<size_t>(raw.data - page_.data());
    size_t end = offset + raw.length;
    const char first = raw.data[0];
    if ((first == '"' || first == '\'') && raw.length >= 2 && raw.data[raw.length - 1] == first) {
      ++offset;
      --end;
    }
    Add(offset, end);
  }

  // Every url(...) inside a style attribute or a style sheet.
  void AddStyleUrls(const GumboStringPiece& piece) {
    if (!InPage(piece)) {
      return;
    }
    const std::string lower = AsciiLower(std::string_view(piece.data, piece.length));
    const size_t base = static_cast<size_t>(piece.data - page_.data());
    for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at)) {
      size_t start = at + 4;
      while (start < lower.size() && IsBlankByte(lower[start])) {
        ++start;
      }
      size_t close;
      if (start < lower.size() && (lower[start] == '"' || lower[start] == '\'')) {
        close = lower.find(lower[start], start + 1);
        ++start;
      } else {
        close = lower.find(')', start);
      }
      if (close == std::string::npos) {
        return;
      }
      Add(base + start, base + close);
      at = close;
    }
  }

  void Visit(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) {
      return;
    }
    const GumboElement& element = node->v.element;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::string name = AsciiLower(attribute->name);
      if (name == "src" || name == "href" || name == "background") {
        AddValue(*attribute);
      } else if (name == "style") {
        AddStyleUrls(attribute->original_value);
      }
    }
    for (unsigned i = 0; i < element.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
      if (element.tag == GUMBO_TAG_STYLE && child->type == GUMBO_NODE_TEXT) {
        AddStyleUrls(child->v.text.original_text);
      } else {
        Visit(child);
      }
    }
  }

  std::string_view page_;
  std::vector<Reference> found_;
};

}  // namespace

bool IsRelativeReference(std::string_view reference) {
  if (reference.empty() || reference[0] == '/' || reference[0] == '#' || reference[0] == '?' ||
      reference[0] == '\\') {
    return false;
  }
  // A scheme: letters, digits, '+', '-' or '.' after a letter, up to a ':' that comes
  // before any '/', '?' or '#'.
  for (size_t i = 0; i < reference.size(); ++i) {
    const char c = AsciiLower(reference[i]);
    if (c == ':') {
      return i == 0;
    }
    const bool letter = c >= 'a' && c <= 'z';
    const bool scheme_byte =
        letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!scheme_byte) {
      return true;
    }
  }
  return true;
}

std::string RebasedReferences(std::string_view page, std::string_view prefix) {
  GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  const std::vector<Reference> found = ReferenceFinder(page).Find(parsed->root);
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
  std::string rebased;
  rebased.reserve(page.size() + found.size() * prefix.size());
  size_t copied = 0;
  for (const Reference& reference : found) {
    if (reference.offset < copied) {
      continue;  // one value seen twice
    }
    rebased.append(page.substr(copied, reference.offset - copied));
    rebased.append(prefix);
    copied = reference.offset;
  }
  rebased.append(page.substr(copied));
  return rebased;
}

}  // namespace mz
