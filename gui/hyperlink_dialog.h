// The hyperlink panel of the rich-text editor: the link type, its target (an address,
// an entry of the book with a jump keyword, or an outside file with the choice to play
// it here) and whether the link is underlined.
#pragma once

#include <QDialog>

#include "catalogue/catalogue.h"
#include "documents/rich_text_links.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mz::gui {

class HyperlinkDialog : public QDialog {
  Q_OBJECT

 public:
  HyperlinkDialog(QWidget* parent, const Catalogue& catalogue);

  RichLinkType type() const;
  // The target as the link list stores it: an address; an entry id, with " ##" and the
  // keyword when one is given; a path, with "##3" when it plays here. Empty when the
  // input is empty (the panel then only closes).
  QString target() const;
  bool underline() const;

 private:
  void ShowFieldsOfType();

  QComboBox* type_;
  QLineEdit* input_;
  QComboBox* entry_;
  QLineEdit* keyword_;
  QCheckBox* play_here_;
  QCheckBox* no_underline_;
};

}  // namespace mz::gui
