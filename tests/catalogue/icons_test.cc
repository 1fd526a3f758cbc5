// Node images: the automatic icon, the selected icon and the panel's icon numbers.
#include "catalogue/icons.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

using K = DocumentKind;

TEST(IconsTest, AutomaticImage) {
  struct Case {
    uint8_t display_icon;
    DocumentKind kind;
    bool has_children;
    uint8_t expected;
  };
  // The cases bound the fixed images at 3–12 and 22–36. Other bytes fall back to 1 for a node with
  // children, or to the kind's image otherwise; an unlisted kind such as 99 gets 2, as rich text
  // does.
  const Case cases[] = {
      // Fixed images are used as they are, children or not.
      {3, K::kRichText, false, 3},
      {12, K::kPdfDocument, true, 12},
      {22, K::kRichText, false, 22},
      {36, K::kRichText, true, 36},
      // Bytes outside the fixed ranges leave the choice to the node.
      {0, K::kRichText, true, 1},
      {2, K::kWordDocument, false, 14},
      {13, K::kExcelWorkbook, false, 13},
      {21, K::kRichText, false, 2},
      {37, K::kRichText, true, 1},
      {0, K::kPdfDocument, true, 1},
      // The kind table.
      {0, K::kWordDocument, false, 14},
      {0, K::kWordDocument2007, false, 14},
      {0, K::kExcelWorkbook, false, 13},
      {0, K::kExcelWorkbook2007, false, 13},
      {0, K::kPdfDocument, false, 16},
      {0, K::kHelpFile, false, 17},
      {0, K::kProgram, false, 18},
      {0, K::kPresentation, false, 15},
      {0, K::kPresentation2007, false, 15},
      {0, K::kJpegPicture, false, 19},
      {0, K::kGifPicture, false, 20},
      {0, K::kBmpPicture, false, 21},
      {0, K::kRichText, false, 2},
      {0, K::kTiffPicture, false, 2},
      {0, K::kPngPicture, false, 2},
      {0, DocumentKind{99}, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutomaticImage(c.display_icon, c.kind, c.has_children), c.expected)
        << "display " << int{c.display_icon} << " kind " << int(c.kind) << " children "
        << c.has_children;
  }
}

TEST(IconsTest, EntryGainingAChildChangesFromKindImageToParentImage) {
  EXPECT_EQ(AutomaticImage(0, K::kGifPicture, false), 20);
  // The same GIF entry changes from its kind image 20 to the parent image once it has children.
  EXPECT_EQ(AutomaticImage(0, K::kGifPicture, true), kParentNodeImage);
}

TEST(IconsTest, SelectedImage) {
  struct Case {
    NodeIconInputs inputs;
    NodeIcons expected;
  };
  // With the last input set, the selected image copies the normal image. With it clear, the
  // selected byte 0 gives 0, bytes such as 30 or 3 are used as they are, and 2 gives the kind's
  // image, except that a kind image of 2 gives 0. Bytes 1, 13 and 37 give 0.
  const Case cases[] = {
      // The option on: the selected image is the normal image.
      {{0, 30, K::kPdfDocument, false, true}, {16, 16}},
      {{7, 30, K::kPdfDocument, false, true}, {7, 7}},
      {{0, 30, K::kPdfDocument, true, true}, {1, 1}},
      // The option off: 0 unless the selected icon byte decides.
      {{0, 0, K::kPdfDocument, false, false}, {16, 0}},
      {{0, 30, K::kPdfDocument, false, false}, {16, 30}},
      {{0, 3, K::kRichText, true, false}, {1, 3}},
      {{0, 2, K::kPdfDocument, false, false}, {16, 16}},
      {{0, 2, K::kExcelWorkbook2007, true, false}, {1, 13}},
      {{0, 2, K::kRichText, false, false}, {2, 0}},
      {{0, 2, K::kPngPicture, false, false}, {2, 0}},
      {{0, 1, K::kPdfDocument, false, false}, {16, 0}},
      {{0, 13, K::kPdfDocument, false, false}, {16, 0}},
      {{0, 37, K::kPdfDocument, false, false}, {16, 0}},
  };
  for (const Case& c : cases) {
    const NodeIcons icons = ChooseNodeIcons(c.inputs);
    EXPECT_EQ(icons.image, c.expected.image)
        << "display " << int{c.inputs.display_icon} << " selected " << int{c.inputs.selected_icon};
    EXPECT_EQ(icons.selected_image, c.expected.selected_image)
        << "display " << int{c.inputs.display_icon} << " selected " << int{c.inputs.selected_icon};
  }
}

TEST(IconsTest, PanelChoiceMapsToIconBytesAndBack) {
  // The pairs fit choice + 2 for choices 0–10 and choice + 11 for 11–20.
  const std::pair<int, uint8_t> cases[] = {{0, 2}, {1, 3}, {10, 12}, {11, 22}, {15, 26}, {20, 31}};
  for (const auto& [choice, icon_byte] : cases) {
    EXPECT_EQ(IconByteFromChoice(choice), icon_byte) << choice;
    EXPECT_EQ(ChoiceFromIconByte(icon_byte), choice) << int{icon_byte};
  }
  for (int choice = 0; choice <= 20; ++choice) {
    EXPECT_EQ(ChoiceFromIconByte(IconByteFromChoice(choice)), choice);
  }
  // Bytes outside both mapped ranges give an empty optional rather than a choice.
  for (uint8_t icon_byte : {0, 1, 13, 21, 32, 36, 255}) {
    EXPECT_FALSE(ChoiceFromIconByte(icon_byte).has_value()) << int{icon_byte};
  }
}

}  // namespace
}  // namespace mz
