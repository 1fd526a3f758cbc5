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
#include <functional>

#include "app/entry_display.h"
#include "app/link_targets.h"
#include "app/workbench.h"
#include "find_bar.h"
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
  // The web view in front at `address` (http and https only; others are ignored).
  void ShowWebAddress(const QUrl& address);

  Pane front() const;
  // Page transitions when the shown entry changes to a picture or a web page
  // (page_transition.h): the target byte (0: none) and the stored effect number.
  void SetTransitions(uint8_t target, int effect) {
    transition_target_ = target;
    transition_effect_ = effect;
  }

 signals:
  // A link leads to `entry`: the window shows it (or, when it is shown already, only
  // highlights `keyword`) and records it in the history.
  void EntryLinkFollowed(mz::NodeHandle entry, QString keyword);
  // A link asks to step back (or forward) in the history.
  void HistoryStepRequested(bool back);
  // A link asks for the book's comment page ("ml-pkebook").
  void CommentPageRequested();
  // HighlightKeyword marked `count` keywords in the shown web page.
  void KeywordsMarked(int count);
  // "确认已安装" on the notice of a document whose program is missing: the user says
  // a program for `kind` is installed after all.
  void InstalledConfirmed(mz::DocumentKind kind);

 public:
  // The entry whose document is shown; invalid for none.
  NodeHandle shown() const { return shown_; }
  QString notice_text() const;
  // Whether a missing program's notice offers "确认已安装" (off by the setting
  // "24.未安装阅读器时不显示确认安装").
  void SetInstallConfirmation(bool offered) { offer_confirmation_ = offered; }

  // --- In-book links ---

  // Highlights `keyword` in the shown document, cut into terms as the search cuts it:
  // in rich text the first occurrence of the first term is selected; in a web page
  // every occurrence of every term gets the marking colours, the first is scrolled
  // into view, and KeywordsMarked tells how many there are.
  void HighlightKeyword(const QString& keyword);
  // The colours of keywords marked in web pages, and whether "+" cuts a keyword.
  void SetKeywordMarking(const QColor& background, const QColor& text, bool plus_splits);
  // A keyword to highlight once the next document shown has been loaded.
  void set_pending_keyword(const QString& keyword) { pending_keyword_ = keyword; }
  // Follows a page's link address (as written in the page) when it is in-book: returns
  // false for an ordinary address, which the view then loads itself.
  bool FollowAddress(const QString& address);
  void FollowRichTextLink(const RichTextLink& link);
  // The annotation shown in the note panel; empty when none is shown.
  QString annotation_text() const;
  // Opens the find bar under a shown web page.
  void ShowFindBar();

  // The web engine and the PDF view are made when the first entry that needs them is
  // shown (or when one of these asks for them), so that a window that shows neither
  // starts without them; once made they stay for the pane's life.
  FindBar* find_bar();
  QWebEngineView* web_view();
  QPdfDocument* pdf_document() { return pdf_pane()->document(); }
  PdfPane* pdf_pane();
  // Whether the web view, the PDF view have been made.
  bool has_web_view() const { return web_ != nullptr; }
  bool has_pdf_pane() const { return pdf_ != nullptr; }

  RichTextPage* rich_text_page() { return rich_text_; }
  PictureView* picture_view() { return picture_; }
  // The web view's page of the stack (the view with its find bar, in a vertical layout),
  // where the window puts the editing bar and the source view; made on first use too.
  QWidget* web_page_widget() {
    web_view();
    return web_page_;
  }
  // Called once, right after the web view has been made.
  void set_on_web_view_built(std::function<void()> built) { on_web_view_built_ = std::move(built); }

 private:
  void BuildWebView();
  // The editor's link signals and the annotation panel.
  void ConnectEditorLinks();
  void BuildNoticePage();
  // The PDF pane in front with `file`, shown with `settings` (page layout and zoom).
  void ShowPdf(const std::filesystem::path& file, const PdfSettings& settings);
  void ShowOffice(const std::filesystem::path& file);
  void OpenOutside(const std::filesystem::path& file, bool is_program);
  void ExportShownEntry();
  LinkScope Scope() const;
  void Carry(const LinkAction& action);
  void ShowAnnotation(const QString& text);
  void OpenOutsideLink(const std::string& target, bool media);
  // The editor's hyperlink panel and annotation panel, for the selection.
  void MakeHyperlink();
  void AddAnnotation();

  Workbench& workbench_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  QString office_converter_;
  // The pane's picture before it changes to `viewer` for `node`, when a transition is
  // to play then (the effect is kept in transition_to_play_); a null picture otherwise.
  QPixmap PageBeforeTransition(NodeHandle node, Viewer viewer);
  void ShowDocument(NodeHandle node, const EntryDisplay& display, bool editable);

  NodeHandle shown_;
  uint8_t transition_target_ = 0;
  int transition_effect_ = 0;
  int transition_to_play_ = 0;

  RichTextPage* rich_text_ = nullptr;
  QWidget* web_page_ = nullptr;  // the web view with its find bar
  std::function<void()> on_web_view_built_;
  QWebEngineView* web_ = nullptr;
  FindBar* find_bar_ = nullptr;
  QLabel* note_ = nullptr;  // the annotation panel
  QString pending_keyword_;
  QColor mark_background_{0x0A, 0x24, 0x6A};
  QColor mark_text_{0xFF, 0x00, 0x00};
  bool plus_splits_ = true;
  PictureView* picture_ = nullptr;
  PdfPane* pdf_ = nullptr;
  QWidget* notice_page_ = nullptr;
  QLabel* notice_label_ = nullptr;
  QPushButton* notice_export_ = nullptr;
  QPushButton* notice_confirm_ = nullptr;  // "确认已安装"
  bool offer_confirmation_ = true;
  std::optional<DocumentKind> missing_program_;
};

}  // namespace mz::gui
