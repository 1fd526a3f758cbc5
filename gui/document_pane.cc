/*
 * Shows the entry the window hands over in one page of a stacked widget. The rich-text editor,
 * picture view and notice page are built at once; the web view with its find bar and the PDF pane
 * are built on first use and then kept. Show grabs the old picture when a page transition applies,
 * then ShowDocument picks the page from the display's viewer, converts office files to PDF in a
 * headless process, and opens what no page can show with the desktop's program. Links from the web
 * page or the editor are resolved into a LinkAction, which Carry turns into signals, scrolling,
 * the annotation popup or an outside opening.
 */
#include "document_pane.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <utility>

#include "annotation_dialog.h"
#include "app/annotation_commands.h"
#include "app/link_targets.h"
#include "app/messages.h"
#include "app/outside_link.h"
#include "base/gbk.h"
#include "book_web_page.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "hyperlink_dialog.h"
#include "keyword_marks.h"
#include "page_transition.h"
#include "qt_text.h"
#include "search/search_terms.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// Asked with yes/no before a document that is a program is opened outside; any answer but yes
// stops the opening.
constexpr std::string_view kRunProgramQuestion =
    "该目录的文档是一个程序，运行来历不明的程序可能损害您的计算机。确定要运行吗？";
// Told when the desktop cannot open the file.
constexpr std::string_view kCannotOpen = "可执行文件出现错误，不能打开!";
// Shown on the notice page, without the export button, while the office converter runs.
constexpr std::string_view kConverting = "正在转换文档，请稍候……";

}  // namespace

// The rich-text page is added first, so it stays in front until another page is chosen.
// ConnectEditorLinks also makes the note popup, which ShowDocument hides on every call, so it must
// run here before anything is shown.
DocumentPane::DocumentPane(QWidget* parent, Workbench& workbench, Prompts& prompts,
                           FileDialogs& dialogs, QString office_converter)
    : QStackedWidget(parent),
      workbench_(workbench),
      prompts_(prompts),
      dialogs_(dialogs),
      office_converter_(std::move(office_converter)) {
  rich_text_ = new RichTextPage(this);
  addWidget(rich_text_);
  ConnectEditorLinks();
  picture_ = new PictureView(this);
  addWidget(picture_);
  BuildNoticePage();
}

DocumentPane::~DocumentPane() {
  // A conversion still running ends with the pane: its end must not reach a pane that
  // is being destroyed.
  for (QProcess* process : findChildren<QProcess*>()) {
    // Disconnecting before the kill keeps ShowOffice's finished handler from running on this pane.
    // The wait is bounded at 5000 ms, so a converter that hangs holds the closing for at most that
    // long.
    process->disconnect(this);
    process->kill();
    process->waitForFinished(5000);
  }
  if (web_ == nullptr) {
    return;
  }
  // The view does not own its page: the view goes first, then the page it showed.
  QWebEnginePage* page = web_->page();
  delete web_;
  delete page;
}

// Builds the web page of the stack on the first call; every later call returns the same view.
QWebEngineView* DocumentPane::web_view() {
  if (web_ == nullptr) {
    BuildWebView();
  }
  return web_;
}

// find_bar_ is made together with the web view, so building the view here makes the returned bar
// non-null.
FindBar* DocumentPane::find_bar() {
  web_view();
  return find_bar_;
}

// Made on first use and added to the stack. Until then pdf_ is null, so front() never reports
// kPdf.
PdfPane* DocumentPane::pdf_pane() {
  if (pdf_ == nullptr) {
    pdf_ = new PdfPane(this);
    addWidget(pdf_);
  }
  return pdf_;
}

// The view sits above the find bar in a zero-margin vertical layout and takes all the stretch. The
// page is parented to the pane, and its link handler sends each clicked address through
// FollowAddress, whose result tells the engine whether to load it.
void DocumentPane::BuildWebView() {
  web_page_ = new QWidget(this);
  auto* layout = new QVBoxLayout(web_page_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  web_ = new QWebEngineView(web_page_);
  auto* page = new BookWebPage(this);
  page->set_link_handler([this](const QString& address) { return FollowAddress(address); });
  web_->setPage(page);
  layout->addWidget(web_, 1);
  find_bar_ = new FindBar(web_page_, web_);
  layout->addWidget(find_bar_);
  addWidget(web_page_);
  // A keyword waiting for the page a link led to is highlighted once it has loaded.
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool) {
    // Only while the web page is still in front. std::exchange clears the keyword before
    // highlighting, so each pending keyword is used once.
    if (!pending_keyword_.isEmpty() && currentWidget() == web_page_) {
      HighlightKeyword(std::exchange(pending_keyword_, QString()));
    }
  });
  // Runs after the view, the page and the find bar are in place, so the callback can use
  // web_view() and web_page_widget() without a rebuild.
  if (on_web_view_built_) {
    on_web_view_built_();
  }
}

// Clicked links and the hyperlink and annotation requests of the editor all come here. The note
// label is a Qt::Popup window, so it floats at the screen coordinates ShowAnnotation gives it and
// closes on a click outside.
void DocumentPane::ConnectEditorLinks() {
  connect(rich_text_, &RichTextPage::LinkClicked, this,
          [this](const RichTextLink& link) { FollowRichTextLink(link); });
  connect(rich_text_, &RichTextPage::HyperlinkRequested, this, [this] { MakeHyperlink(); });
  connect(rich_text_, &RichTextPage::AnnotationRequested, this, [this] { AddAnnotation(); });
  note_ = new QLabel(this, Qt::Popup);
  note_->setObjectName(QStringLiteral("annotation-note"));
  note_->setWordWrap(true);
  note_->setMargin(6);
  note_->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #888;"));
}

// The label and buttons are centred between two stretches. The export button saves the shown
// entry's document. The confirmation button starts hidden and is shown only by ShowDocument for a
// notice about a missing program.
void DocumentPane::BuildNoticePage() {
  notice_page_ = new QWidget(this);
  auto* layout = new QVBoxLayout(notice_page_);
  notice_label_ = new QLabel(notice_page_);
  notice_label_->setWordWrap(true);
  notice_label_->setAlignment(Qt::AlignCenter);
  notice_export_ = new QPushButton(QStringLiteral("导出文件"), notice_page_);
  connect(notice_export_, &QPushButton::clicked, this, [this] { ExportShownEntry(); });
  layout->addStretch();
  layout->addWidget(notice_label_);
  layout->addWidget(notice_export_, 0, Qt::AlignCenter);
  notice_confirm_ = new QPushButton(QStringLiteral("确认已安装"), notice_page_);
  notice_confirm_->setObjectName(QStringLiteral("notice:confirm-installed"));
  notice_confirm_->hide();
  connect(notice_confirm_, &QPushButton::clicked, this, [this] {
    // Every ShowNotice clears missing_program_, so a click after a later plain notice emits
    // nothing.
    if (missing_program_) {
      emit InstalledConfirmed(*missing_program_);
    }
  });
  layout->addWidget(notice_confirm_, 0, Qt::AlignCenter);
  layout->addStretch();
  addWidget(notice_page_);
}

// Maps the current page back to a Pane. The rich-text editor is the fallback, so any page not
// matched above reads as kRichText.
Pane DocumentPane::front() const {
  QWidget* front = currentWidget();
  if (front == web_page_) {
    return Pane::kWeb;
  }
  if (front == picture_) {
    return Pane::kPicture;
  }
  if (front == pdf_) {
    return Pane::kPdf;
  }
  if (front == notice_page_) {
    return Pane::kNotice;
  }
  return Pane::kRichText;
}

QString DocumentPane::notice_text() const {
  return notice_label_->text();
}

// The old picture must be taken before ShowDocument changes the page. A null pixmap means no
// transition, and the change is immediate.
void DocumentPane::Show(NodeHandle node, const EntryDisplay& display, bool editable) {
  const QPixmap before = PageBeforeTransition(node, display.viewer);
  ShowDocument(node, display, editable);
  if (!before.isNull()) {
    PlayTransition(this, before, transition_to_play_);
  }
}

// Gives a null pixmap when the same entry is shown again, when the pane is hidden, or when the new
// viewer is neither a picture nor a web page. Otherwise TransitionToPlay decides from the stored
// target and effect, and its last argument is true for a web page. The chosen effect is kept for
// Show to play after the switch.
QPixmap DocumentPane::PageBeforeTransition(NodeHandle node, Viewer viewer) {
  const bool picture = viewer == Viewer::kPicture;
  if (node == shown_ || !isVisible() || (!picture && viewer != Viewer::kWebPage)) {
    return {};
  }
  const std::optional<int> effect =
      TransitionToPlay(transition_target_, transition_effect_, !picture);
  if (!effect) {
    return {};
  }
  transition_to_play_ = *effect;
  return grab();
}

// shown_ is set first, so anything started below, such as the office conversion, captures the new
// entry. The note popup and the find bar are hidden, so nothing of the previous entry stays on
// screen.
void DocumentPane::ShowDocument(NodeHandle node, const EntryDisplay& display, bool editable) {
  shown_ = node;
  note_->hide();
  if (find_bar_ != nullptr) {
    find_bar_->hide();
  }
  switch (display.viewer) {
    case Viewer::kRichText:
      // Missing rich text loads as an empty document. A pending keyword is highlighted at once,
      // because the editor has its content right away; the web view waits for loadFinished
      // instead.
      rich_text_->Load(display.text.value_or(rich::RichText{}), display.plain_text,
                       display.word_wrap);
      rich_text_->SetEditable(editable);
      setCurrentWidget(rich_text_);
      if (!pending_keyword_.isEmpty()) {
        HighlightKeyword(std::exchange(pending_keyword_, QString()));
      }
      break;
    case Viewer::kBlankPage:
      // An entry without a document (a new one above all): the author writes into it
      // here, and the first store makes it a rich-text entry.
      rich_text_->Load(rich::RichText{}, false, display.word_wrap);
      rich_text_->SetEditable(editable);
      setCurrentWidget(rich_text_);
      break;
    case Viewer::kWebPage:
      // An explicit address wins; an empty address falls back to the entry's file as a local-file
      // URL.
      web_view()->setUrl(display.address.empty() ? QUrl::fromLocalFile(PathText(display.file))
                                                 : QUrl(ToQString(display.address)));
      setCurrentWidget(web_page_);
      break;
    case Viewer::kPicture:
      picture_->Load(PathText(display.file));
      setCurrentWidget(picture_);
      break;
    case Viewer::kPdf:
      // The entry's own PDF display settings: page layout and zoom.
      ShowPdf(display.file, ReadPdfSettings(workbench_.catalogue().record(node)));
      break;
    case Viewer::kOfficeDocument:
      ShowOffice(display.file);
      break;
    case Viewer::kOutside:
      OpenOutside(display.file, display.is_program);
      break;
    case Viewer::kNotice:
      // ShowNotice resets missing_program_, so it is set after that call. The confirm button shows
      // only when there is a missing program and the setting offers confirmation.
      ShowNotice(ToQString(display.message), true);
      missing_program_ = display.missing_program;
      notice_confirm_->setVisible(missing_program_.has_value() && offer_confirmation_);
      break;
    // The visible page does not change for these viewers, although shown_ already names the new
    // entry.
    case Viewer::kNothing:
    case Viewer::kMessage:
      break;
  }
}

// shown_ is cleared, so export finds no entry and the next Show of any entry counts as a change
// for transitions.
void DocumentPane::ShowText(const rich::RichText& text) {
  shown_ = NodeHandle{};
  rich_text_->Load(text, false, true);
  rich_text_->SetEditable(false);
  setCurrentWidget(rich_text_);
}

// Clears the missing-program state and hides the confirm button. ShowDocument sets them again
// after this call for a notice that needs them.
void DocumentPane::ShowNotice(const QString& text, bool offer_export) {
  notice_label_->setText(text);
  notice_export_->setVisible(offer_export);
  notice_confirm_->hide();
  missing_program_.reset();
  setCurrentWidget(notice_page_);
}

void DocumentPane::ShowPdf(const fs::path& file, const PdfSettings& settings) {
  // In front before loading, so that the first fit is computed at the pane's real size.
  setCurrentWidget(pdf_pane());
  pdf_->Load(PathText(file), settings);
}

// When the converter name is not found as an executable, the file goes straight to the desktop
// program.
void DocumentPane::ShowOffice(const fs::path& file) {
  const QString converter = QStandardPaths::findExecutable(office_converter_);
  if (converter.isEmpty()) {
    OpenOutside(file, false);
    return;
  }
  // Converted to PDF for reading, with a profile folder of its own inside the working
  // folder so that a running office program of the user is not disturbed.
  ShowNotice(ToQString(kConverting), false);
  // Example: report.docx gets a report.pdfout folder beside it, and the finish handler then looks
  // for report.pdfout/report.pdf.
  const fs::path out_folder = file.parent_path() / (file.stem().string() + ".pdfout");
  const fs::path profile = workbench_.working_folder().path() / "office-profile";
  auto* process = new QProcess(this);
  // The entry shown at the start is captured, so a finish that arrives after another entry has
  // been shown is dropped.
  const NodeHandle converting = shown_;
  // The process deletes itself later in every outcome. With exit code 0 and the PDF present, the
  // PDF is shown with default settings; otherwise the original file opens outside.
  connect(process, &QProcess::finished, this, [=, this](int code, QProcess::ExitStatus) {
    process->deleteLater();
    if (shown_ != converting) {
      return;  // another entry is shown meanwhile
    }
    const fs::path pdf = out_folder / (file.stem().string() + ".pdf");
    std::error_code ignored;
    if (code == 0 && fs::exists(pdf, ignored)) {
      ShowPdf(pdf, PdfSettings{});
    } else {
      OpenOutside(file, false);
    }
  });
  // The UserInstallation option takes a URL, hence the profile path is turned into a file URL.
  process->start(
      converter,
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(PathText(profile)).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
       QStringLiteral("--outdir"), PathText(out_folder), PathText(file)});
}

// A program opens only after a yes. The notice with the export button is put up before the desktop
// open, so the pane says where the document went even when opening fails.
void DocumentPane::OpenOutside(const fs::path& file, bool is_program) {
  if (is_program) {
    const MessageAnswer answer = prompts_.Ask(Message{
        std::string(kRunProgramQuestion), {}, MessageButtons::kYesNo, MessageIcon::kWarning});
    if (answer != MessageAnswer::kYes) {
      return;
    }
  }
  ShowNotice(QStringLiteral("该文档已用其他程序打开：") + PathText(file.filename()), true);
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(file)))) {
    prompts_.Tell(kCannotOpen);
  }
}

// Does nothing when the shown entry has no index in the catalogue, as after ShowText clears
// shown_, or when the save dialog is cancelled. The suggested name is the entry's name converted
// from GBK plus the extension of its document kind. A failed extraction is reported with the
// entry's index.
void DocumentPane::ExportShownEntry() {
  const Catalogue& catalogue = workbench_.catalogue();
  const std::optional<size_t> index = EntryMarks::IndexOf(catalogue, shown_);
  if (!index) {
    return;
  }
  const EntryRecord& record = catalogue.record(shown_);
  const std::string name = gbk::ToUtf8Lossy(catalogue.name(shown_));
  const std::optional<fs::path> target = dialogs_.AskSavePath(
      FileDialogRequest{"导出文件",
                        "所有文件(*.*)|*.*",
                        {},
                        name + std::string(FileExtensionOfKind(record.document_kind()))});
  if (!target) {
    return;
  }
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(record, workbench_.data_sources(), *target);
  if (!written.ok()) {
    prompts_.Tell(EntryDataFailureMessage(catalogue, *index, written.status()));
  }
}

}  // namespace mz::gui

namespace mz::gui {

// The keyword passes through GBK so that it is cut exactly as the search cuts it, with
// plus_splits_ deciding whether "+" separates terms. Each term is turned back into a QString, and
// an empty term list does nothing.
void DocumentPane::HighlightKeyword(const QString& keyword) {
  QStringList terms;
  for (const std::string& term :
       SplitSearchTerms(gbk::FromUtf8Lossy(ToUtf8(keyword)), plus_splits_)) {
    terms << FromGbk(term);
  }
  if (terms.isEmpty()) {
    return;
  }
  if (currentWidget() == web_page_) {
    // The script runs in the application world, apart from the page's own scripts. The QPointer
    // guards the callback, which may arrive after the pane is gone, and the script's result
    // becomes the count.
    web_->page()->runJavaScript(KeywordMarkingScript(terms, mark_background_, mark_text_),
                                QWebEngineScript::ApplicationWorld,
                                [pane = QPointer<DocumentPane>(this)](const QVariant& count) {
                                  if (pane) {
                                    emit pane->KeywordsMarked(count.toInt());
                                  }
                                });
  } else if (currentWidget() == rich_text_) {
    // In rich text only the first term is selected. Any other page in front gets no highlight.
    rich_text_->SelectFirst(terms.front());
  }
}

// Any scheme other than http and https is ignored. find_bar() builds the web view on first use, so
// web_ is non-null below.
void DocumentPane::ShowWebAddress(const QUrl& address) {
  if (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https")) {
    return;
  }
  note_->hide();
  find_bar()->hide();
  web_->setUrl(address);
  setCurrentWidget(web_page_);
}

// Used by later HighlightKeyword calls; pages already marked keep the colours they got.
void DocumentPane::SetKeywordMarking(const QColor& background, const QColor& text,
                                     bool plus_splits) {
  mark_background_ = background;
  mark_text_ = text;
  plus_splits_ = plus_splits;
}

// Gathers from the workbench, on each call, the catalogue, marks and annotations that link
// resolution needs.
LinkScope DocumentPane::Scope() const {
  return LinkScope{workbench_.catalogue(), workbench_.marks(), workbench_.blocks().annotations};
}

// Returning false lets the engine navigate itself. For any other action the engine is told the
// link is handled.
bool DocumentPane::FollowAddress(const QString& address) {
  const LinkAction action = ResolveLinkAddress(ToUtf8(address), Scope());
  if (action.kind == LinkAction::Kind::kLoad) {
    return false;
  }
  // Handled outside the engine's call: the handler may show another page in this view.
  QMetaObject::invokeMethod(
      this, [this, action] { Carry(action); }, Qt::QueuedConnection);
  return true;
}

// Editor links are resolved from their type and target and carried at once, unlike web links,
// which are queued.
void DocumentPane::FollowRichTextLink(const RichTextLink& link) {
  Carry(ResolveRichTextLink(link.type, link.target, Scope()));
}

// kNone and kLoad do nothing here; FollowAddress already leaves a load to the web engine.
void DocumentPane::Carry(const LinkAction& action) {
  using Kind = LinkAction::Kind;
  switch (action.kind) {
    case Kind::kNone:
    case Kind::kLoad:
      break;
    case Kind::kCommentWindow:
      emit CommentPageRequested();
      break;
    case Kind::kShowEntry:
      emit EntryLinkFollowed(action.entry, ToQString(action.keyword));
      break;
    case Kind::kHistoryBack:
    case Kind::kHistoryForward:
      emit HistoryStepRequested(action.kind == Kind::kHistoryBack);
      break;
    case Kind::kTop:
      // Scrolls the web page when it is in front; any other page goes to the start of the editor.
      if (currentWidget() == web_page_) {
        web_->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"),
                                    QWebEngineScript::ApplicationWorld);
      } else {
        rich_text_->editor()->moveCursor(QTextCursor::Start);
      }
      break;
    case Kind::kAnnotation:
      // The resolver gives annotation text in GBK.
      ShowAnnotation(FromGbk(action.text));
      break;
    case Kind::kOutsideFile:
      OpenOutsideLink(action.text, action.play_in_player);
      break;
    case Kind::kInternet:
      QDesktopServices::openUrl(QUrl(ToQString(action.text)));
      break;
  }
}

// The width is capped at 420 so that adjustSize wraps long text. The note is centred on the
// pointer and clamped between 10 px from the left edge and 20 px plus its width from the right
// edge; max keeps the range valid when the note is wider than that. Example: screen 0..1919, note
// 400 wide, pointer at x 1900 gives 1700, clamped to 1499. Vertically it sits 55 px above the
// pointer in the lower half, else 35 px below.
void DocumentPane::ShowAnnotation(const QString& text) {
  note_->setText(text);
  note_->setMaximumWidth(420);
  note_->adjustSize();
  // Beside the pointer: above it in the lower half of the screen, else below it.
  const QPoint pointer = QCursor::pos();
  const QRect screen = this->screen()->availableGeometry();
  const bool lower_half = pointer.y() > screen.center().y();
  int x = pointer.x() - note_->width() / 2;
  x = std::clamp(x, screen.left() + 10,
                 std::max(screen.left() + 10, screen.right() - 20 - note_->width()));
  const int y = lower_half ? pointer.y() - 55 - note_->height() : pointer.y() + 35;
  note_->move(x, y);
  note_->show();
}

// Empty whenever the popup is hidden, including after it closed on an outside click.
QString DocumentPane::annotation_text() const {
  return note_->isVisible() ? note_->text() : QString();
}

// Relative targets are resolved against the book's folder when a book path is known, and against
// the working folder. Resolution failures are told with the resolver's message. Addresses open in
// the browser. An executable file needs a yes first. The file opens by absolute path, and a failed
// open is told as a missing file.
void DocumentPane::OpenOutsideLink(const std::string& target, bool media) {
  OutsideLinkBases bases;
  if (!workbench_.book_path().empty()) {
    bases.book_folder = fs::absolute(workbench_.book_path()).parent_path();
  }
  bases.working_folder = workbench_.working_folder().path();
  Result<OutsideTarget> found = ResolveOutsideLink(target, bases, media);
  if (!found.ok()) {
    prompts_.Tell(found.status().message());
    return;
  }
  if (found->is_address) {
    QDesktopServices::openUrl(QUrl(ToQString(found->address)));
    return;
  }
  const QFileInfo info(PathText(found->file));
  if (info.isFile() && info.isExecutable()) {
    const MessageAnswer answer =
        prompts_.Ask(Message{std::string(kRunLinkedProgramQuestion) + found->file.string(),
                             {},
                             MessageButtons::kYesNo,
                             MessageIcon::kWarning});
    if (answer != MessageAnswer::kYes) {
      return;
    }
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
    prompts_.Tell(OutsideFileMissingMessage(found->file.string()));
  }
}

// The bar opens only while the web page is in front, and then find_bar_ exists because it was
// built with that page.
void DocumentPane::ShowFindBar() {
  if (currentWidget() == web_page_) {
    find_bar_->Open();
  }
}

}  // namespace mz::gui

namespace mz::gui {

// Needs a selection in the editor. A cancelled dialog or an empty target adds no link.
void DocumentPane::MakeHyperlink() {
  if (!rich_text_->editor()->textCursor().hasSelection()) {
    return;
  }
  HyperlinkDialog dialog(this, workbench_.catalogue());
  if (dialog.exec() != QDialog::Accepted || dialog.target().isEmpty()) {
    return;
  }
  rich_text_->MakeLink(dialog.type(), dialog.target(), dialog.underline());
}

// The hint is told before the dialog opens. The annotation is stored through the workbench under
// its name and content. On failure the message is told and nothing is linked.
void DocumentPane::AddAnnotation() {
  prompts_.Tell(kAnnotationWebHint);
  const QString selected = rich_text_->editor()->textCursor().selectedText();
  AnnotationDialog dialog(this, selected);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const Status added = SetAnnotation(workbench_, ToUtf8(dialog.name()), ToUtf8(dialog.content()));
  if (!added.ok()) {
    prompts_.Tell(added.message());
    return;
  }
  // The selected words that name the annotation become its link.
  if (!selected.isEmpty() && selected.trimmed() == dialog.name()) {
    rich_text_->MakeLink(RichLinkType::kAnnotation, QString(), true);
  }
}

}  // namespace mz::gui
