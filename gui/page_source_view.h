// The page source view: a plain-text editor that lies over the web view and shows the
// shown page's HTML with its tags, attributes, comments and character references in
// colour. It reads and writes the page file itself, in the page's own encoding (the
// text is held as Unicode while it is edited); what is written goes through the same
// encoding rule as an edited page (app/page_store_back.h).
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <filesystem>

namespace mz::gui {

// Colours HTML: tags and their names, attribute values, comments, character references.
class HtmlHighlighter : public QSyntaxHighlighter {
 public:
  explicit HtmlHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  enum State { kText = 0, kInComment = 1 };
  // Colours the tags of text[from, to) (no comment inside).
  void HighlightTags(const QString& text, int from, int to);

  QTextCharFormat tag_;
  QTextCharFormat attribute_;
  QTextCharFormat value_;
  QTextCharFormat comment_;
  QTextCharFormat reference_;
};

class PageSourceView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PageSourceView(QWidget* parent);

  // Shows the source of `page` (decoded from its charset); false when it cannot be read.
  // The changed flag is cleared.
  bool Load(const std::filesystem::path& page);
  // The page file shown; empty when none.
  const std::filesystem::path& page() const { return page_; }
  // Set by every change of the text since Load or MarkSaved.
  bool source_changed() const { return changed_; }
  void MarkSaved() { changed_ = false; }

 private:
  std::filesystem::path page_;
  bool changed_ = false;
  bool loading_ = false;
};

}  // namespace mz::gui
