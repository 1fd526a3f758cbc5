// Node images of the catalogue.
//
// An entry's display icon byte and selected icon byte hold image indices. A byte in
// one of the fixed image ranges (3..12, 22..36) names its image directly; other values
// let the image follow the node: image 1 for a node with children, otherwise an image
// chosen by the document kind.
#pragma once

#include <cstdint>
#include <optional>

#include "storage/entry_record.h"

namespace mz {

// Image shown while an entry is hidden; hiding an entry sets its display icon to it.
inline constexpr uint8_t kHiddenEntryImage = 36;
// Image of a node with children whose display icon is automatic.
inline constexpr uint8_t kParentNodeImage = 1;

struct NodeIconInputs {
  uint8_t display_icon = 0;   // entry record display icon
  uint8_t selected_icon = 0;  // entry record selected icon
  DocumentKind kind = DocumentKind::kRichText;
  bool has_children = false;
  // The option that gives selected nodes their normal image.
  bool selected_keeps_normal_image = false;
};

struct NodeIcons {
  uint8_t image = 0;
  uint8_t selected_image = 0;
};

// Whether an icon byte names an image directly (3..12 or 22..36).
bool IsFixedImage(uint8_t icon_byte);

// The image for a document kind when nothing else decides: Word 14, Excel 13, PDF 16,
// help file 17, program 18, presentation 15, JPEG 19, GIF 20, BMP 21; none for any
// other kind.
std::optional<uint8_t> KindImage(DocumentKind kind);

// The normal image: the display icon when it is fixed; else 1 for a node with
// children; else the kind's image, 2 for kinds without one.
uint8_t AutomaticImage(uint8_t display_icon, DocumentKind kind, bool has_children);

// The image while selected: the normal image when the option is on. Otherwise the
// selected icon byte when it is fixed; when it is 2, the kind's image (0 for kinds
// without one); else 0.
uint8_t SelectedImage(const NodeIconInputs& inputs);

NodeIcons ChooseNodeIcons(const NodeIconInputs& inputs);

// The icon byte for icon number n (0..20) chosen in the properties panel: n + 2 for
// n <= 10, n + 11 above; the same rule for the display and the selected icon.
uint8_t IconByteFromChoice(int choice);
// The panel's icon number for an icon byte; none for a byte no choice produces.
std::optional<int> ChoiceFromIconByte(uint8_t icon_byte);

}  // namespace mz
