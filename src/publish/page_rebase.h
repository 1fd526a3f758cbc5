// A page moved into another folder keeps its pictures, style sheets and links: every
// relative reference it holds gets a prefix that leads back to where they lie.
//
// References looked at: the values of src=, href= and background= of any tag and every
// url(...) in style attributes and <style> elements. A reference is relative when it is
// not empty and starts with neither '/', '#' nor '?', nor with a scheme ("http:",
// "file:", "javascript:", "data:" ...). The page's other bytes are kept exactly: gumbo
// reports where each value lies in the page's own bytes, so GBK pages stay GBK.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// `page` with `prefix` (e.g. "../") put before each relative reference.
std::string RebasedReferences(std::string_view page, std::string_view prefix);

// Whether `reference` (as written in the page, blanks trimmed) is relative to the page.
bool IsRelativeReference(std::string_view reference);

}  // namespace mz
