// Where the values of a web page's tags lie in its bytes: one walk over the page, shared
// by every use that reads or rewrites its references (an import copies the files they
// name, a publication moves a page into another folder, a fetched page brings its
// files along). Each use keeps its own rule: which values it takes and what it does.
//
// The page is parsed by gumbo, which keeps each attribute value's place in the
// original bytes, so a use that rewrites values copies every other byte as it is: a GBK
// page stays GBK, its spacing and quoting untouched. Reported, in page order:
//   - the value of every attribute of every element (an attribute written without a
//     value is left out);
//   - every url(...) inside a style attribute or a <style> sheet (an empty one is left
//     out).
// A value between quotes is reported without them; blanks around an unquoted url(...)
// are left out. A url(...) lies inside the value of its style attribute; other values
// do not overlap.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

struct GumboInternalNode;

namespace mz {

class PageValue {
 public:
  PageValue(const GumboInternalNode* element, std::string_view attribute)
      : element_(element), attribute_(attribute) {}

  // The element's tag name in lower case ("img", "param"); empty for a tag the parser
  // does not know.
  std::string_view element() const;
  // The attribute's name in lower case; for a url(...) "style" in a style attribute
  // and empty in a <style> sheet.
  std::string_view attribute() const { return attribute_; }
  // Another attribute of the same element, its character references decoded.
  std::optional<std::string_view> OtherAttribute(std::string_view name) const;

  size_t offset = 0;      // the value's first byte in the page
  size_t length = 0;      // its length, quotes excluded
  size_t end = 0;         // behind the value and its closing quote
  bool quoted = false;    // written between quotes
  bool in_style = false;  // a url(...) of a style attribute or sheet

 private:
  const GumboInternalNode* element_;
  std::string_view attribute_;
};

// Calls `visit` for each value of `page` (see above), in the order of their offsets.
// The PageValue lives for the call only.
void VisitPageValues(std::string_view page, const std::function<void(const PageValue&)>& visit);

}  // namespace mz
