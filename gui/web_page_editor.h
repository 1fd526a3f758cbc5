// The editing bar above the web view: a page of the book switched into editing (design
// mode) and back, the style strip (bold, italic, underline, alignment, font), the page
// source view, the web hyperlink panel, taking the underline off links, and "确认修改",
// which stores the edited page back into its entry (app/page_store_back.h).
//
// Editing runs in the page itself: design mode and the document's editing commands,
// run from a script world of our own, so that the page's scripts neither see nor
// disturb them. The page's HTML is taken back from the browser when it is stored.
//
// The bar exists only for an editable book: in browse and read-only mode, and for an
// entry beyond the entry limit, it is hidden and every command does nothing. After
// every entry shown editing is off and the source view hidden.
#pragma once

#include <QPointer>
#include <QWebEngineView>
#include <QWidget>
#include <optional>

#include "app/entry_conversion.h"
#include "app/workbench.h"
#include "page_source_view.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace mz::gui {

// The commands of the bar, each one QAction.
enum class WebEditCommand {
  kFont,
  kConfirm,
  kEntryLink,
  kSource,
  kToggleEditing,
  kBold,
  kItalic,
  kUnderline,
  kAlignLeft,
  kAlignCentre,
  kAlignRight,
  kHyperlink,
  kNoLinkUnderline,
  kConvert,
  kTextFormat,
};

class WebPageEditor : public QWidget {
  Q_OBJECT

 public:
  // `source` is the view that lies over `web` while the page source is shown.
  WebPageEditor(QWidget* parent, Workbench& workbench, Prompts& prompts, QWebEngineView* web,
                PageSourceView* source);

  // A new entry is shown: editing off, the source view hidden; the bar shown when the
  // entry `node` may be edited here (`editable`), hidden otherwise. `page` is the file
  // the entry's document was written to: only that file is ever stored into the entry
  // (not a page of an attachment shown in the same view later).
  void EntryShown(NodeHandle node, const std::filesystem::path& page, bool editable);
  bool available() const { return available_; }
  bool editing() const { return editing_; }
  bool source_shown() const;

  // --- Commands (the bar's buttons; the tests call them directly) ---
  void ToggleEditing();
  void ShowSource();
  // Stores the shown page (from the source view when it is in front) into the entry
  // and, unless the entry is being left, emits PageStored. False when nothing was
  // stored (told why when it is an error).
  enum class After { kShowAgain, kLeaving };
  bool ConfirmChanges(After after = After::kShowAgain);
  // One of the document's editing commands ("bold", "justifyCenter", ...) on the
  // selection, while editing.
  void RunStyle(const QString& command, const QString& value = {});
  // The chosen font on the selection: face, size step and, when valid, colour.
  void ApplyFont(const QString& family, int points, const QColor& colour);
  // The hyperlink panel for the selection, and its "确定": false when a field is
  // empty (told, focus to it).
  void OpenLinkPanel();
  bool InsertLink();
  QLineEdit* link_address() { return link_address_; }
  QLineEdit* link_text() { return link_text_; }
  QCheckBox* link_new_window() { return link_new_window_; }
  QWidget* link_panel() { return link_panel_; }
  // Takes the underline off the page's links and stores the page.
  void RemoveLinkUnderlines();
  // Links the selection to a catalogue entry (an in-book link), chosen in a list.
  void LinkToEntry();
  // "转换": the shown page converted to `target` (the window's conversion), after the
  // question about an unstored edit.
  void Convert(ConversionTarget target);
  // "TXT" ("切换到文本格式"): back to the text view: asks, then converts the page to
  // text, which the window shows in its rich text view.
  void SwitchToText();

  // Leaving the entry: when the page or its source was edited and not stored, asks
  // whether to store it. False: stay (Cancel, or the store failed).
  bool LeaveEdited(const std::string& entry_name_utf8);
  // Whether the shown page was changed in the editor or the source view since it was
  // shown or stored.
  bool HasUnstoredEdit();

  // The page's HTML as the browser holds it now; none when the page does not answer.
  std::optional<QString> PageHtml();
  // The entry's page file while the web view shows it; empty for anything else.
  std::filesystem::path ShownPage() const;
  QAction* command(WebEditCommand which) const { return actions_.at(which); }

 signals:
  // The page of `node` was stored: the window shows the entry again.
  void PageStored(mz::NodeHandle node);
  // The shown entry's document is to be converted (the window runs the conversion).
  void ConvertRequested(mz::ConversionTarget target);

 private:
  void BuildBar();
  void BuildLinkPanel();
  void BuildConvertMenu(QToolBar* bar);
  QAction* Add(WebEditCommand which, QToolBar* bar, const QString& caption,
               const QString& hint = {});
  void SetEditing(bool on);
  void HideSource();
  // Runs `script` in the editing world and waits for its answer (a few seconds at most).
  QVariant RunScript(const QString& script);
  // Refused (told why) unless the shown entry's page may be edited (`source`: shown as
  // source).
  bool MayEdit(bool source);
  bool StoreHtml(const QString& html);
  void Stored(After after);

  Workbench& workbench_;
  Prompts& prompts_;
  QPointer<QWebEngineView> web_;
  PageSourceView* source_;
  NodeHandle node_;
  std::filesystem::path page_;
  bool available_ = false;
  bool editing_ = false;
  std::map<WebEditCommand, QAction*> actions_;
  QToolButton* toggle_button_ = nullptr;
  QToolBar* style_strip_ = nullptr;
  QWidget* link_panel_ = nullptr;
  QLineEdit* link_address_ = nullptr;
  QLineEdit* link_text_ = nullptr;
  QCheckBox* link_new_window_ = nullptr;
};

}  // namespace mz::gui
