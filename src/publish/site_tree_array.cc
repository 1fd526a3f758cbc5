/*
 * Turns a pre-order list of items into the nested array text: each item's bracket stays open until
 * a later item at the same or a shallower depth, or the end, closes it.
 */
#include "publish/site_tree_array.h"

namespace mz {
namespace {

// Closes the items from level `from` down to `to` before the next item (or the end).
void Close(size_t previous, size_t level, std::string& out) {
  for (size_t k = level; k <= previous; ++k) {
    out += ']';
    if (k == level && previous > level) {
      out += ',';
    }
    if (k < previous) {
      out += "\r\n";
    }
  }
}

}  // namespace

std::string SiteTreeArray(const std::vector<TreeItem>& items) {
  std::string out = "var menu =[\r\n";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      const size_t previous = items[i - 1].depth;
      // A deeper item is a child, so the item before it stays open around it and nothing is
      // closed.
      if (previous >= items[i].depth) {
        Close(previous, items[i].depth, out);
      }
      out += ",\r\n";
    }
    out += "[null,'" + items[i].caption + "','" + items[i].address + "',null";
  }
  if (!items.empty()) {
    const size_t last = items.back().depth;
    // Writes depth+1 closing brackets, one for each level still open.
    for (size_t k = 0; k <= last; ++k) {
      out += ']';
      if (last == 0) {
        out += ',';
      }
      if (k < last) {
        out += "\r\n";
      }
    }
    if (last > 0) {
      out += ",\r\n";
    }
  }
  return out + "];";
}

}  // namespace mz
