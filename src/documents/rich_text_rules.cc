/*
 * Applies the editing rules for stored state. It flips an entry's word-wrap flag and returns the
 * resulting state, and it swaps a user-chosen colour that equals a reserved link colour for
 * kReservedColourStandIn.
 */
#include "documents/rich_text_rules.h"

#include <algorithm>

namespace mz {

bool ToggleWordWrap(EntryRecord* record) {
  const bool wrap_now_off = !record->word_wrap_off();
  record->set_word_wrap_off(wrap_now_off);
  return !wrap_now_off;
}

bool IsReservedLinkColour(const rich::Colour& colour) {
  return std::find(kReservedLinkColours.begin(), kReservedLinkColours.end(), colour) !=
         kReservedLinkColours.end();
}

rich::Colour UserTextColour(const rich::Colour& chosen) {
  return IsReservedLinkColour(chosen) ? kReservedColourStandIn : chosen;
}

}  // namespace mz
