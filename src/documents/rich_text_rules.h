// Small rules of rich-text editing that concern stored state: the word-wrap digit of
// an entry's record and the text colours kept for links.
#pragma once

#include <array>

#include "documents/rich_text.h"
#include "storage/entry_record.h"

namespace mz {

// Toggles word wrap for the entry `*record` and returns whether wrapping is now on.
// The new state is derived from the entry's own tens digit of byte 33 (1 = wrap off),
// never from a menu's check mark, so a menu that is out of step with the entry cannot
// add or remove 10 twice; the units digit (music location) is never changed. A damaged
// tens digit (2..25) counts as wrap on and is normalised by the toggle.
bool ToggleWordWrap(EntryRecord* record);

// Text colours that mark hyperlinks and annotations in rich text. Text the user
// colours by hand must never carry one of them, or it would be taken for a link.
inline constexpr std::array<rich::Colour, 4> kReservedLinkColours = {{
    {3, 3, 253},
    {3, 4, 252},
    {3, 5, 250},
    {2, 3, 253},
}};

// What a reserved colour chosen by the user becomes: a blue that is not reserved.
inline constexpr rich::Colour kReservedColourStandIn{0, 0, 253};

bool IsReservedLinkColour(const rich::Colour& colour);

// The colour to apply when the user chooses `chosen` for ordinary text.
rich::Colour UserTextColour(const rich::Colour& chosen);

}  // namespace mz
