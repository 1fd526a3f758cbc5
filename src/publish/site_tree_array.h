// The catalogue as the array that the site's tree script draws: every item
// "[null,'caption','address',null" followed by its children's items and closed by "]",
// items separated by ",\r\n", the whole "var menu =[\r\n" ... "];".
//
// For A (level 0), its children B and C, then D (level 0):
//   var menu =[\r\n[null,'A','a',null,\r\n[null,'B','b',null],\r\n[null,'C','c',null],\r\n],\r\n
//   [null,'D','d',null],];
// Captions must be cleaned (CleanCaption) and addresses percent-encoded, so that
// neither can end the quoted text or the script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mz {

struct TreeItem {
  size_t depth = 0;
  std::string caption;  // cleaned
  std::string address;  // percent-encoded
};

// REQUIRES: the first item has depth 0 and no item is more than one level below the
// item before it.
std::string SiteTreeArray(const std::vector<TreeItem>& items);

}  // namespace mz
