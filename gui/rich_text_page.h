// The rich-text page of the document pane: the editor with its formatting bar.
//
// The page shows a document of the rich-text model and gives it back edited; whether
// and where it is stored is the window's business (through the workbench).
#pragma once

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFontComboBox>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <optional>

#include "documents/rich_text.h"
#include "documents/rich_text_links.h"

namespace mz::gui {

class RichTextPage : public QWidget {
  Q_OBJECT

 public:
  explicit RichTextPage(QWidget* parent = nullptr);

  // Shows `text`; the text-changed flag is cleared. A plain-text document is shown in
  // the book's plain format and keeps no formatting when edited.
  void Load(const rich::RichText& text, bool plain_text, bool word_wrap);
  rich::RichText Document() const;
  bool plain_text() const { return plain_text_; }

  // The text-changed flag: set by every edit, cleared by Load and MarkStored.
  bool text_changed() const;
  void MarkStored();

  // Editable with the formatting bar shown, or read-only without it.
  void SetEditable(bool editable);
  bool editable() const { return !editor_->isReadOnly(); }
  void SetWordWrap(bool wrap);

  QTextEdit* editor() { return editor_; }
  QToolBar* format_bar() { return format_bar_; }
  // Names the face of the text at the cursor.
  QFontComboBox* font_box() { return font_box_; }
  // The face and size of text whose document names no face.
  const QFont& default_font() const { return default_font_; }

  // Finds `text` after the cursor; from the start again when the end was reached.
  // False when the text does not occur at all.
  bool FindNext(const QString& text);

  // Selects the first occurrence of `keyword` from the start of the document (any
  // letter case) and scrolls to it; false when it does not occur.
  bool SelectFirst(const QString& keyword);

  // The hyperlink at a point of the editor's viewport: its type by the text's reserved
  // colour, its text (the characters of that colour around the point, within the
  // line) and its target (the anchor the link list gave it, else its text).
  struct LinkAt {
    RichLinkType type;
    QString text;
    QString target;
  };
  std::optional<LinkAt> LinkAtPoint(const QPoint& point) const;

  // Switches following links by clicks (and the hand cursor over them) off or on.
  void SetLinksEnabled(bool enabled) { links_enabled_ = enabled; }

  // Makes the selection a hyperlink of `type` to `target` (empty: the selected text
  // itself): the type's colour, underlined unless `underline` is false; a plain space
  // follows when the selection ends its line, so that typing does not continue the
  // link. False when nothing is selected.
  bool MakeLink(RichLinkType type, const QString& target, bool underline);
  // The selection becomes ordinary black text without underline or target.
  void RemoveLink();

  // Inserts the picture file at the cursor; false (nothing inserted) when it cannot be
  // read as a picture.
  bool InsertPicture(const QString& file);

 signals:
  // The word-wrap button was pressed: the window toggles the entry's setting.
  void WordWrapRequested();
  void InsertPictureRequested();
  // A hyperlink was clicked (left button released on it without a selection made).
  void LinkClicked(mz::RichTextLink link);
  // The make-link and add-annotation commands of the format bar; the pane asks.
  void HyperlinkRequested();
  void AnnotationRequested();

 private:
  void BuildFormatBar();
  void MergeFormat(const QTextCharFormat& format);
  void ChooseColour();
  void EditParagraphSpacing();
  void UpdateButtons();
  void ShowFontFace(const QTextCharFormat& format);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTextEdit* editor_;
  QToolBar* format_bar_;
  QFontComboBox* font_box_ = nullptr;
  QComboBox* size_box_ = nullptr;
  QAction* bold_ = nullptr;
  QAction* italic_ = nullptr;
  QAction* underline_ = nullptr;
  QAction* painter_ = nullptr;
  std::optional<QTextCharFormat> painted_format_;  // the format painter's format
  QFont default_font_;
  bool plain_text_ = false;
  bool links_enabled_ = true;
};

}  // namespace mz::gui
