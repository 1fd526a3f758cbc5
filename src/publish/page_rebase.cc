#include "publish/page_rebase.h"

#include <vector>

#include "base/ascii.h"
#include "documents/page_values.h"

namespace mz {
namespace {

// Where a reference starts in the page (blanks around it left out) and its end.
struct Reference {
  size_t offset = 0;
  size_t end = 0;
};

// The relative references among the values of src=, href=, background= and url(...).
std::vector<Reference> RelativeReferencesOf(std::string_view page) {
  std::vector<Reference> found;
  VisitPageValues(page, [page, &found](const PageValue& value) {
    const std::string_view name = value.attribute();
    if (!value.in_style && name != "src" && name != "href" && name != "background") {
      return;
    }
    size_t offset = value.offset;
    size_t end = value.offset + value.length;
    while (offset < end && IsBlankByte(page[offset])) {
      ++offset;
    }
    while (end > offset && IsBlankByte(page[end - 1])) {
      --end;
    }
    if (IsRelativeReference(page.substr(offset, end - offset))) {
      found.push_back({offset, end});
    }
  });
  return found;
}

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
  const std::vector<Reference> found = RelativeReferencesOf(page);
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
