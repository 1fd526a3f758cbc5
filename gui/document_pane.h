// The document pane: the right side of the main window, where an entry's document is
// shown in the view its kind needs (the rich-text editor, the web view, the picture
// view, the PDF view, or the notice page for what is shown elsewhere or not at all).
//
// The window prepares an entry with the core's EntryDisplayer and hands the result
// here; the pane picks the view, converts office documents for reading, opens what no
// view can show with the desktop's program (after asking, for programs) and offers the
// export of the shown entry's document on its notice page. It stores nothing: whether
// and where an edit is stored is the window's business, through the workbench.
#pragma once

#include <QStackedWidget>
#include <QWebEngineView>
#include <filesystem>

#include "app/entry_display.h"
#include "app/workbench.h"
#include "pdf_pane.h"
#include "picture_view.h"
#include "rich_text_page.h"

class QLabel;
class QPushButton;

namespace mz::gui {

// What the document pane shows in front.
enum class Pane { kRichText, kWeb, kPicture, kPdf, kNotice };

class DocumentPane : public QStackedWidget {
  Q_OBJECT

 public:
  // Office documents are converted for reading with `office_converter` when it exists.
  DocumentPane(QWidget* parent, Workbench& workbench, Prompts& prompts, FileDialogs& dialogs,
               QString office_converter);
  ~DocumentPane() override;

  // Shows the prepared document of the entry `node`. Rich text is editable when
  // `editable`. An entry without a document shows the empty editor (editable when
  // `editable`), so that what is typed there becomes the entry's rich text once stored.
  void Show(NodeHandle node, const EntryDisplay& display, bool editable);
  // Shows `text` in the read-only editor for no entry (the empty book's welcome text).
  void ShowText(const rich::RichText& text);
  void ShowNotice(const QString& text, bool offer_export);

  // Marks the first occurrence of `keyword` in the shown document: selected in rich
  // text, found in a web page (once it has loaded).
  void HighlightKeyword(const QString& keyword);

  Pane front() const;
  // The entry whose document is shown; invalid for none.
  NodeHandle shown() const { return shown_; }
  QString notice_text() const;

  RichTextPage* rich_text_page() { return rich_text_; }
  PictureView* picture_view() { return picture_; }
  QWebEngineView* web_view() { return web_; }
  QPdfDocument* pdf_document() { return pdf_->document(); }
  PdfPane* pdf_pane() { return pdf_; }

 private:
  void BuildWebView();
  void BuildNoticePage();
  // The PDF pane in front with `file`, shown with `settings` (page layout and zoom).
  void ShowPdf(const std::filesystem::path& file, const PdfSettings& settings);
  void ShowOffice(const std::filesystem::path& file);
  void OpenOutside(const std::filesystem::path& file, bool is_program);
  void ExportShownEntry();

  Workbench& workbench_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  QString office_converter_;
  NodeHandle shown_;

  RichTextPage* rich_text_ = nullptr;
  QWebEngineView* web_ = nullptr;
  PictureView* picture_ = nullptr;
  PdfPane* pdf_ = nullptr;
  QWidget* notice_page_ = nullptr;
  QLabel* notice_label_ = nullptr;
  QPushButton* notice_export_ = nullptr;
};

}  // namespace mz::gui
