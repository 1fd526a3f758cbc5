/*
 * Turns an entry's icon bytes and document kind into tree image indices, and converts between the
 * properties panel's icon numbers and stored bytes. AutomaticImage picks the normal image: a fixed
 * display byte, else the parent image, else the kind's image. SelectedImage either repeats that
 * choice or reads the selected byte. ChooseNodeIcons pairs the two results. IconByteFromChoice and
 * ChoiceFromIconByte are inverses over the choices 0..20.
 */
#include "catalogue/icons.h"

#include <cassert>

namespace mz {
namespace {

constexpr uint8_t kDefaultKindImage = 2;
// A selected icon byte of this value asks for the kind's image.
constexpr uint8_t kSelectedFollowsKind = 2;

// Choices 0..10 map to bytes 2..12 and choices 11..20 to bytes 22..31.
constexpr int kHighestChoice = 20;
constexpr int kLastLowChoice = 10;
constexpr int kLowChoiceOffset = 2;
constexpr int kHighChoiceOffset = 11;

}  // namespace

bool IsFixedImage(uint8_t icon_byte) {
  return (icon_byte >= 3 && icon_byte <= 12) || (icon_byte >= 22 && icon_byte <= 36);
}

std::optional<uint8_t> KindImage(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
      return 14;
    case DocumentKind::kExcelWorkbook:
    case DocumentKind::kExcelWorkbook2007:
      return 13;
    case DocumentKind::kPdfDocument:
      return 16;
    case DocumentKind::kHelpFile:
      return 17;
    case DocumentKind::kProgram:
      return 18;
    case DocumentKind::kPresentation:
    case DocumentKind::kPresentation2007:
      return 15;
    case DocumentKind::kJpegPicture:
      return 19;
    case DocumentKind::kGifPicture:
      return 20;
    case DocumentKind::kBmpPicture:
      return 21;
    default:
      return std::nullopt;
  }
}

uint8_t AutomaticImage(uint8_t display_icon, DocumentKind kind, bool has_children) {
  if (IsFixedImage(display_icon)) {
    return display_icon;
  }
  if (has_children) {
    return kParentNodeImage;
  }
  return KindImage(kind).value_or(kDefaultKindImage);
}

uint8_t SelectedImage(const NodeIconInputs& inputs) {
  if (inputs.selected_keeps_normal_image) {
    return AutomaticImage(inputs.display_icon, inputs.kind, inputs.has_children);
  }
  if (IsFixedImage(inputs.selected_icon)) {
    return inputs.selected_icon;
  }
  if (inputs.selected_icon == kSelectedFollowsKind) {
    // A kind without an image gives 0 here, not the normal image's default of 2.
    return KindImage(inputs.kind).value_or(0);
  }
  return 0;
}

NodeIcons ChooseNodeIcons(const NodeIconInputs& inputs) {
  return NodeIcons{AutomaticImage(inputs.display_icon, inputs.kind, inputs.has_children),
                   SelectedImage(inputs)};
}

uint8_t IconByteFromChoice(int choice) {
  assert(choice >= 0 && choice <= kHighestChoice);
  // Choice 10 gives 12, choice 11 gives 22 and choice 20 gives 31. Choice 0 gives byte 2, which
  // IsFixedImage rejects, so that choice leaves the image automatic.
  const int offset = choice <= kLastLowChoice ? kLowChoiceOffset : kHighChoiceOffset;
  return static_cast<uint8_t>(choice + offset);
}

std::optional<int> ChoiceFromIconByte(uint8_t icon_byte) {
  const int value = icon_byte;
  // Bytes 2..12 give choices 0..10.
  if (value >= kLowChoiceOffset && value <= kLastLowChoice + kLowChoiceOffset) {
    return value - kLowChoiceOffset;
  }
  // Bytes 22..31 give choices 11..20. Bytes 13..21 and 32..36, including the hidden-entry image
  // 36, give none.
  if (value >= kLastLowChoice + 1 + kHighChoiceOffset &&
      value <= kHighestChoice + kHighChoiceOffset) {
    return value - kHighChoiceOffset;
  }
  return std::nullopt;
}

}  // namespace mz
