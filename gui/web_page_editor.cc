/*
 * Drives page editing inside the browser view: each bar action runs a small script in a separate
 * script world through RunScript, which waits in a nested event loop for the answer. The page
 * itself holds two flags, mzRange for a selection the link panel took and mzEdited for any edit
 * made, and the C++ side reads them back to know whether anything is unstored. EntryShown must
 * come first for each entry, since the commands check the `available_`, `node_` and `page_` it
 * records. Storing ends in Stored, which leaves editing and, unless the entry is being left, emits
 * PageStored.
 */
#include "web_page_editor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEventLoop>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "app/messages.h"
#include "app/page_store_back.h"
#include "app/web_page_edit_rules.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "catalogue/catalogue.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// How long a script in the page may take to answer before the page counts as gone.
constexpr int kScriptWaitMs = 10000;

// Every editing script runs here: a world of its own, apart from the page's scripts.
constexpr quint32 kEditingWorld = QWebEngineScript::ApplicationWorld;

// The page as the browser holds it: its doctype line, then the whole document.
const char* const kPageHtmlScript = R"(
(document.doctype ? new XMLSerializer().serializeToString(document.doctype) + '\n' : '') +
document.documentElement.outerHTML
)";

// Design mode on, with a watch that notes every edit the user makes.
const char* const kEditingOnScript = R"(
(function () {
  if (!window.mzEditWatch) {
    window.mzEditWatch = true;
    document.addEventListener('input', function () { window.mzEdited = true; }, true);
  }
  document.designMode = 'on';
  return true;
})()
)";

// The selection's text and HTML (the anchor around it, when there is one); the range is
// kept so that a link made in the panel replaces it.
const char* const kSelectionScript = R"(
(function () {
  var s = window.getSelection();
  if (!s || s.rangeCount === 0) { window.mzRange = null; return ['', '']; }
  var range = s.getRangeAt(0);
  window.mzRange = range.cloneRange();
  var holder = document.createElement('div');
  holder.appendChild(range.cloneContents());
  var node = range.commonAncestorContainer;
  while (node && node.nodeName !== 'A') { node = node.parentNode; }
  return [s.toString(), node ? node.outerHTML : holder.innerHTML];
})()
)";

// Makes a single-quoted JavaScript literal; the backslash is escaped first so the escapes added
// after it are not doubled, and line breaks, including U+2028 and U+2029, are escaped because they
// would end the literal. For example, it's becomes 'it\'s'.
QString JsString(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
      .replace(QLatin1Char('\''), QStringLiteral("\\'"))
      .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
      .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
      .replace(QChar(0x2028), QStringLiteral("\\u2028"))
      .replace(QChar(0x2029), QStringLiteral("\\u2029"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Runs the document command on the selection (the kept one, when the panel took it)
// and notes the edit.
QString CommandScript(const QString& command, const QString& value) {
  // A kept range is put back and then cleared, so it serves one command only. A null `value`
  // becomes JavaScript null, so ("bold", {}) runs execCommand('bold', false, null).
  return QStringLiteral(
             "(function () { if (window.mzRange) { var s = window.getSelection();"
             " s.removeAllRanges(); s.addRange(window.mzRange); window.mzRange = null; }"
             " var done = document.execCommand(%1, false, %2); window.mzEdited = true;"
             " return done; })()")
      .arg(JsString(command), value.isNull() ? QStringLiteral("null") : JsString(value));
}

}  // namespace

WebPageEditor::WebPageEditor(QWidget* parent, Workbench& workbench, Prompts& prompts,
                             QWebEngineView* web, PageSourceView* source)
    : QWidget(parent), workbench_(workbench), prompts_(prompts), web_(web), source_(source) {
  setObjectName(QStringLiteral("web-editing-bar"));
  // BuildBar must come first: BuildLinkPanel adds its panel to the layout BuildBar creates.
  BuildBar();
  BuildLinkPanel();
  source_->hide();
  // A page loaded while editing is wanted (the same page again, after a store or a
  // reload) comes back in design mode.
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    // Design mode does not survive a load, so it is switched on again only while editing is wanted
    // and the entry allows it.
    if (ok && editing_ && available_) {
      RunScript(QString::fromUtf8(kEditingOnScript));
    }
  });
  hide();
}

QAction* WebPageEditor::Add(WebEditCommand which, QToolBar* bar, const QString& caption,
                            const QString& hint) {
  // Every command must pass through here, because later lookups use actions_.at(), which throws
  // for a missing key.
  QAction* action = bar->addAction(caption);
  action->setToolTip(hint.isEmpty() ? caption : hint);
  actions_[which] = action;
  return action;
}

void WebPageEditor::BuildBar() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bar);
  connect(Add(WebEditCommand::kToggleEditing, bar, QStringLiteral("编辑网页")), &QAction::triggered,
          this, [this] { ToggleEditing(); });
  // The cast can give null; SetEditing checks for that before changing the font.
  toggle_button_ =
      qobject_cast<QToolButton*>(bar->widgetForAction(actions_.at(WebEditCommand::kToggleEditing)));
  connect(Add(WebEditCommand::kConfirm, bar, QStringLiteral("确认修改")), &QAction::triggered, this,
          [this] { ConfirmChanges(); });
  connect(Add(WebEditCommand::kSource, bar, QStringLiteral("网页源码")), &QAction::triggered, this,
          [this] { ShowSource(); });
  connect(Add(WebEditCommand::kFont, bar, QStringLiteral("字体")), &QAction::triggered, this,
          [this] {
            bool chosen = false;
            const QFont font = QFontDialog::getFont(&chosen, this->font(), this);
            // A cancelled font dialog aborts; a cancelled colour dialog gives an invalid colour,
            // which ApplyFont skips.
            if (!chosen) {
              return;
            }
            const QColor colour = QColorDialog::getColor(Qt::black, this);
            ApplyFont(font.family(), font.pointSize(), colour);
          });
  connect(Add(WebEditCommand::kEntryLink, bar, QStringLiteral("目录链接")), &QAction::triggered,
          this, [this] { LinkToEntry(); });
  BuildConvertMenu(bar);
  connect(Add(WebEditCommand::kTextFormat, bar, QStringLiteral("TXT"),
              QStringLiteral("切换到文本格式")),
          &QAction::triggered, this, [this] { SwitchToText(); });

  style_strip_ = new QToolBar(this);
  style_strip_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(style_strip_);
  // Each row becomes one action on the style strip, running its document command through RunStyle.
  const struct {
    WebEditCommand which;
    const char* caption;
    const char* hint;
    const char* command;
  } kStyles[] = {
      {WebEditCommand::kBold, "B", "粗体", "bold"},
      {WebEditCommand::kItalic, "I", "斜体", "italic"},
      {WebEditCommand::kUnderline, "U", "下划线", "underline"},
      {WebEditCommand::kAlignLeft, "左", "左对齐", "justifyLeft"},
      {WebEditCommand::kAlignCentre, "中", "居中", "justifyCenter"},
      {WebEditCommand::kAlignRight, "右", "右对齐", "justifyRight"},
  };
  for (const auto& style : kStyles) {
    const QString command = QString::fromLatin1(style.command);
    connect(Add(style.which, style_strip_, QString::fromUtf8(style.caption),
                QString::fromUtf8(style.hint)),
            &QAction::triggered, this, [this, command] { RunStyle(command); });
  }
  style_strip_->addSeparator();
  connect(Add(WebEditCommand::kHyperlink, style_strip_, QStringLiteral("超链接")),
          &QAction::triggered, this, [this] { OpenLinkPanel(); });
  connect(Add(WebEditCommand::kNoLinkUnderline, style_strip_, QStringLiteral("去超链接下划线")),
          &QAction::triggered, this, [this] { RemoveLinkUnderlines(); });
  // Called last because it looks up the toggle, confirm, font and entry-link actions, which must
  // exist by then.
  SetEditing(false);
}

void WebPageEditor::BuildConvertMenu(QToolBar* bar) {
  QAction* convert = Add(WebEditCommand::kConvert, bar, QStringLiteral("转换"));
  auto* menu = new QMenu(this);
  const std::pair<const char*, ConversionTarget> kTargets[] = {
      {"当前网页->文本格式", ConversionTarget::kPlainText},
      {"当前网页->RTF格式", ConversionTarget::kRichText},
      {"当前网页->Word格式", ConversionTarget::kWord},
  };
  for (const auto& [caption, target] : kTargets) {
    connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, target = target] { Convert(target); });
  }
  convert->setMenu(menu);
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(convert))) {
    // InstantPopup makes a click open the menu instead of triggering the bare action.
    button->setPopupMode(QToolButton::InstantPopup);
  }
}

void WebPageEditor::BuildLinkPanel() {
  link_panel_ = new QWidget(this);
  link_panel_->setObjectName(QStringLiteral("web-link-panel"));
  auto* row = new QHBoxLayout(link_panel_);
  row->setContentsMargins(4, 2, 4, 2);
  link_address_ = new QLineEdit(link_panel_);
  link_text_ = new QLineEdit(link_panel_);
  link_new_window_ = new QCheckBox(QStringLiteral("在新窗口中打开"), link_panel_);
  auto* ok = new QPushButton(QStringLiteral("确定"), link_panel_);
  auto* cancel = new QPushButton(QStringLiteral("取消"), link_panel_);
  row->addWidget(new QLabel(QStringLiteral("链接地址"), link_panel_));
  row->addWidget(link_address_, 2);
  row->addWidget(new QLabel(QStringLiteral("显示文字"), link_panel_));
  row->addWidget(link_text_, 1);
  row->addWidget(link_new_window_);
  row->addWidget(ok);
  row->addWidget(cancel);
  // layout() is the vertical layout from BuildBar, so the panel sits below the style strip.
  layout()->addWidget(link_panel_);
  link_panel_->hide();
  connect(ok, &QPushButton::clicked, this, [this] { InsertLink(); });
  connect(cancel, &QPushButton::clicked, link_panel_, &QWidget::hide);
}

void WebPageEditor::EntryShown(NodeHandle node, const fs::path& page, bool editable) {
  // Every entry starts fresh: no source view, no link panel, editing off.
  node_ = node;
  page_ = page;
  available_ = editable;
  HideSource();
  link_panel_->hide();
  editing_ = false;
  SetEditing(false);
  setVisible(editable);
}

bool WebPageEditor::source_shown() const {
  return !source_->isHidden();
}

fs::path WebPageEditor::ShownPage() const {
  // Only a local file that is the same file as `page_` counts. fs::equivalent also matches another
  // spelling of the same path, and any error, such as a missing file, gives an empty result.
  if (web_ == nullptr || !web_->url().isLocalFile()) {
    return {};
  }
  const fs::path file = ToPath(web_->url().toLocalFile());
  std::error_code error;
  return !page_.empty() && fs::equivalent(file, page_, error) ? page_ : fs::path();
}

QVariant WebPageEditor::RunScript(const QString& script) {
  if (web_ == nullptr) {
    return {};
  }
  // runJavaScript answers asynchronously, so a local event loop waits for the callback or for the
  // timeout. User input is excluded while it waits, so no bar command can start meanwhile.
  QEventLoop loop;
  QVariant answer;
  bool answered = false;
  // A callback that arrives after the wait ended sees a null pointer and leaves this call's
  // locals, which are then gone, untouched.
  QPointer<QEventLoop> waiting(&loop);
  web_->page()->runJavaScript(script, kEditingWorld,
                              [&answer, &answered, waiting](const QVariant& v) {
                                if (waiting) {
                                  answer = v;
                                  answered = true;
                                  waiting->quit();
                                }
                              });
  // If the callback already ran, no loop is needed; on a timeout the answer stays an invalid
  // QVariant, which reads as false or as a non-string.
  if (!answered) {
    QTimer::singleShot(kScriptWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return answer;
}

bool WebPageEditor::MayEdit(bool source) {
  const Catalogue& catalogue = workbench_.catalogue();
  // When the catalogue has no visible entries, the refusal is explained; otherwise it is silent.
  if (!available_ || !catalogue.Contains(node_)) {
    if (catalogue.visible_count() == 0) {
      prompts_.Tell(kNoCatalogueMessage);
    }
    return false;
  }
  // The rules get the entry's record, whether the view shows the entry's own page, and whether the
  // request is for the source view; any message means refused.
  if (std::optional<std::string_view> refusal =
          WebEditRefusal(catalogue.record(node_), !ShownPage().empty(), source)) {
    prompts_.Tell(*refusal);
    return false;
  }
  return true;
}

void WebPageEditor::SetEditing(bool on) {
  editing_ = on;
  style_strip_->setVisible(on);
  QAction* toggle = actions_.at(WebEditCommand::kToggleEditing);
  toggle->setText(on ? QStringLiteral("浏览网页") : QStringLiteral("编辑网页"));
  if (toggle_button_ != nullptr) {
    QFont font = toggle_button_->font();
    font.setBold(!on);
    toggle_button_->setFont(font);
  }
  // Confirm stays usable while editing or while the source view is in front; the font and
  // entry-link commands only while editing.
  const bool confirm = on || source_shown();
  actions_.at(WebEditCommand::kConfirm)->setEnabled(confirm);
  actions_.at(WebEditCommand::kFont)->setEnabled(on);
  actions_.at(WebEditCommand::kEntryLink)->setEnabled(on);
}

void WebPageEditor::ToggleEditing() {
  if (!MayEdit(false)) {
    return;
  }
  // The reload is asynchronous. When editing is being switched on below, the loadFinished handler
  // puts design mode back once the new page arrives.
  if (source_shown()) {
    // Edits made in the source go to the page file, which the view then shows.
    if (source_->source_changed() &&
        WriteEditedPage(source_->page(), ToUtf8(source_->toPlainText())).ok()) {
      web_->reload();
    }
    HideSource();
  }
  if (editing_) {
    RunScript(QStringLiteral("document.designMode = 'off'; true"));
    SetEditing(false);
    return;
  }
  // The script adds the input watch only once per loaded page, guarded by mzEditWatch, and then
  // turns design mode on.
  RunScript(QString::fromUtf8(kEditingOnScript));
  SetEditing(true);
}

void WebPageEditor::HideSource() {
  source_->hide();
  if (web_ != nullptr) {
    web_->show();
  }
}

void WebPageEditor::ShowSource() {
  if (!MayEdit(true) || source_shown()) {
    return;
  }
  const fs::path page = ShownPage();
  // Edits in the live page are written to the file first, so that the source view loads them; a
  // failed write is ignored.
  if (editing_ && RunScript(QStringLiteral("window.mzEdited === true")).toBool()) {
    // The edits made in the page so far are part of the source shown.
    if (std::optional<QString> html = PageHtml()) {
      (void)WriteEditedPage(page, ToUtf8(*html));
    }
  }
  // If the file cannot be loaded, the page stays in front.
  if (!source_->Load(page)) {
    return;
  }
  web_->hide();
  source_->show();
  source_->setFocus();
  // SetEditing is not called here, so Confirm is enabled directly now that the source is in front.
  actions_.at(WebEditCommand::kConfirm)->setEnabled(true);
}

std::optional<QString> WebPageEditor::PageHtml() {
  const QVariant html = RunScript(QString::fromUtf8(kPageHtmlScript));
  // A timeout or a script error gives a non-string answer, which means no HTML.
  if (html.typeId() != QMetaType::QString) {
    return std::nullopt;
  }
  return html.toString();
}

bool WebPageEditor::HasUnstoredEdit() {
  if (!available_) {
    return false;
  }
  if (source_shown()) {
    // While the source is in front, only its own changed flag counts, not the page's mzEdited.
    return source_->source_changed();
  }
  return editing_ && RunScript(QStringLiteral("window.mzEdited === true")).toBool();
}

bool WebPageEditor::StoreHtml(const QString& html) {
  const Status stored = StoreEditedPage(workbench_, node_, ShownPage(), ToUtf8(html));
  if (!stored.ok()) {
    prompts_.Tell(stored.message());
    return false;
  }
  return true;
}

bool WebPageEditor::ConfirmChanges(After after) {
  if (!available_ || !workbench_.catalogue().Contains(node_)) {
    // Called only for its message about a missing catalogue.
    MayEdit(false);
    return false;
  }
  const fs::path page = ShownPage();
  if (page.empty()) {
    return false;
  }
  bool stored = false;
  if (source_shown()) {
    // An unchanged source counts as stored without writing anything.
    stored = !source_->source_changed() || StoreHtml(source_->toPlainText());
    source_->MarkSaved();
  } else if (std::optional<QString> html = PageHtml()) {
    stored = StoreHtml(*html);
  }
  if (!stored) {
    return false;
  }
  Stored(after);
  return true;
}

void WebPageEditor::Stored(After after) {
  HideSource();
  if (editing_) {
    // mzEdited is reset so the stored page no longer counts as having an unstored edit.
    RunScript(QStringLiteral("document.designMode = 'off'; window.mzEdited = false; true"));
  }
  SetEditing(false);
  // kLeaving emits nothing, because the window is moving to another entry.
  if (after == After::kShowAgain) {
    emit PageStored(node_);
  }
}

void WebPageEditor::RunStyle(const QString& command, const QString& value) {
  // Commands only go to the live page; none are sent while the source view covers it.
  if (!editing_ || source_shown()) {
    return;
  }
  RunScript(CommandScript(command, value));
}

void WebPageEditor::ApplyFont(const QString& family, int points, const QColor& colour) {
  if (!editing_) {
    return;
  }
  // Colour first, then size, then face. Only the first command can use a range kept by the panel,
  // since CommandScript clears it after use.
  if (colour.isValid()) {
    RunStyle(QStringLiteral("foreColor"), colour.name());
  }
  // The document's fontSize command takes a size step, not points, so the points are mapped by
  // FontSizeStep.
  RunStyle(QStringLiteral("fontSize"), QString::number(FontSizeStep(points)));
  RunStyle(QStringLiteral("fontName"), family);
}

void WebPageEditor::OpenLinkPanel() {
  if (!editing_) {
    return;
  }
  // The script returns [text, html]; value() gives empty strings for a missing item. The range it
  // keeps is the one InsertLink later replaces.
  const QStringList selection = RunScript(QString::fromUtf8(kSelectionScript)).toStringList();
  link_text_->setText(selection.value(0));
  link_address_->setText(ToQString(LinkAddressInSelection(ToUtf8(selection.value(1)))));
  link_panel_->show();
  link_address_->setFocus();
}

bool WebPageEditor::InsertLink() {
  // Display text is checked as typed, while the address is trimmed first, so an address of spaces
  // alone is refused.
  if (link_text_->text().isEmpty()) {
    prompts_.Tell(kEmptyLinkTextMessage);
    link_text_->setFocus();
    return false;
  }
  if (link_address_->text().trimmed().isEmpty()) {
    prompts_.Tell(kEmptyLinkAddressMessage);
    link_address_->setFocus();
    return false;
  }
  const std::string html = WebLinkHtml(ToUtf8(link_address_->text()), ToUtf8(link_text_->text()),
                                       link_new_window_->isChecked());
  // insertHTML replaces the range kept when the panel opened.
  RunStyle(QStringLiteral("insertHTML"), ToQString(html));
  link_panel_->hide();
  return true;
}

void WebPageEditor::LinkToEntry() {
  if (!editing_) {
    return;
  }
  const Catalogue& catalogue = workbench_.catalogue();
  QStringList names;
  for (size_t index = 0; index < catalogue.visible_count(); ++index) {
    names << FromGbk(catalogue.name(catalogue.NodeAtIndex(index)));
  }
  // The selection is taken before the list dialog opens, so the kept range is the one the link
  // replaces.
  const QStringList selection = RunScript(QString::fromUtf8(kSelectionScript)).toStringList();
  bool chosen = false;
  const QString name = QInputDialog::getItem(
      this, QStringLiteral("目录链接"), QStringLiteral("链接到目录："), names, 0, false, &chosen);
  if (!chosen || name.isEmpty()) {
    return;
  }
  // Without selected text, the entry's name becomes the link text; both parts are HTML-escaped, so
  // a name containing < or & cannot break the markup.
  const QString text = selection.value(0).isEmpty() ? name : selection.value(0);
  RunStyle(QStringLiteral("insertHTML"), QStringLiteral("<a href=\"http://ml-%1\">%2</a>")
                                             .arg(name.toHtmlEscaped(), text.toHtmlEscaped()));
}

void WebPageEditor::RemoveLinkUnderlines() {
  // Only entries whose record is a web page folder are handled; any other entry is ignored
  // silently.
  if (!available_ || !workbench_.catalogue().Contains(node_) ||
      workbench_.catalogue().record(node_).document_kind() != DocumentKind::kWebPageFolder) {
    return;
  }
  const fs::path page = ShownPage();
  if (page.empty()) {
    return;
  }
  // The page as it stands in the editor first, in its own encoding.
  if (editing_) {
    std::optional<QString> html = PageHtml();
    if (!html || !WriteEditedPage(page, ToUtf8(*html)).ok()) {
      return;
    }
  }
  Result<std::string> bytes = ReadFile(page);
  if (!bytes.ok()) {
    return;
  }
  // No result means nothing is written or stored.
  const std::optional<std::string> changed = WithoutLinkUnderlines(*bytes);
  if (!changed || !WriteFileAtomically(page, *changed).ok()) {
    return;
  }
  // The rewritten file is stored into the entry, and Stored then shows the entry again.
  const Status stored = StoreShownFile(workbench_, node_, page);
  if (!stored.ok()) {
    prompts_.Tell(stored.message());
    return;
  }
  Stored(After::kShowAgain);
}

void WebPageEditor::Convert(ConversionTarget target) {
  if (!available_ || !workbench_.catalogue().Contains(node_)) {
    MayEdit(false);
    return;
  }
  // The name only feeds the save question, so a lossy conversion from GBK is enough.
  const std::string name = gbk::ToUtf8Lossy(workbench_.catalogue().name(node_));
  // Cancel or a failed store stops the conversion; otherwise any edit has been stored or discarded
  // first.
  if (!LeaveEdited(name)) {
    return;
  }
  emit ConvertRequested(target);
}

void WebPageEditor::SwitchToText() {
  if (!available_ || !workbench_.catalogue().Contains(node_)) {
    MayEdit(false);
    return;
  }
  const MessageAnswer answer = prompts_.Ask(Message{
      std::string(kSwitchToTextQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
  if (answer == MessageAnswer::kYes) {
    // Convert may still ask about an unstored edit after this question.
    Convert(ConversionTarget::kPlainText);
  }
}

bool WebPageEditor::LeaveEdited(const std::string& entry_name_utf8) {
  if (!HasUnstoredEdit()) {
    return true;
  }
  const MessageAnswer answer = prompts_.Ask(Message{SaveEntryQuestion(entry_name_utf8),
                                                    {},
                                                    MessageButtons::kYesNoCancel,
                                                    MessageIcon::kQuestion});
  if (answer == MessageAnswer::kCancel) {
    return false;
  }
  if (answer == MessageAnswer::kNo) {
    // Both change flags are cleared, so the discarded edit is not asked about again.
    source_->MarkSaved();
    RunScript(QStringLiteral("window.mzEdited = false; true"));
    return true;
  }
  // kLeaving stores without emitting PageStored; a failed store keeps the user on the entry.
  return ConfirmChanges(After::kLeaving);
}

}  // namespace mz::gui
