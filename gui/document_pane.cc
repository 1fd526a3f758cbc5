#include "document_pane.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <memory>

#include "base/gbk.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunProgramQuestion =
    "该目录的文档是一个程序，运行来历不明的程序可能损害您的计算机。确定要运行吗？";
constexpr std::string_view kCannotOpen = "可执行文件出现错误，不能打开!";
constexpr std::string_view kConverting = "正在转换文档，请稍候……";

// A web page of a book: only pages and addresses a book may open are followed; other
// schemes (the book's own link addresses among them) are left to the window.
class BookPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
           scheme == QLatin1String("https") || scheme == QLatin1String("about") ||
           scheme == QLatin1String("data");
  }
};

}  // namespace

DocumentPane::DocumentPane(QWidget* parent, Workbench& workbench, Prompts& prompts,
                           FileDialogs& dialogs, QString office_converter)
    : QStackedWidget(parent),
      workbench_(workbench),
      prompts_(prompts),
      dialogs_(dialogs),
      office_converter_(std::move(office_converter)) {
  rich_text_ = new RichTextPage(this);
  addWidget(rich_text_);
  BuildWebView();
  picture_ = new PictureView(this);
  addWidget(picture_);
  pdf_ = new PdfPane(this);
  addWidget(pdf_);
  BuildNoticePage();
}

DocumentPane::~DocumentPane() {
  // The view does not own its page: the view goes first, then the page it showed.
  QWebEnginePage* page = web_->page();
  delete web_;
  delete page;
}

void DocumentPane::BuildWebView() {
  web_ = new QWebEngineView(this);
  auto* page = new BookPage(this);
  // Pages come from books other people made: their scripts may not reach the network
  // from a local page, open windows or read the clipboard.
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  web_->setPage(page);
  addWidget(web_);
}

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
  layout->addStretch();
  addWidget(notice_page_);
}

Pane DocumentPane::front() const {
  QWidget* front = currentWidget();
  if (front == web_) {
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

void DocumentPane::Show(NodeHandle node, const EntryDisplay& display, bool editable) {
  shown_ = node;
  switch (display.viewer) {
    case Viewer::kRichText:
      rich_text_->Load(display.text.value_or(rich::RichText{}), display.plain_text,
                       display.word_wrap);
      rich_text_->SetEditable(editable);
      setCurrentWidget(rich_text_);
      break;
    case Viewer::kBlankPage:
      // An entry without a document (a new one above all): the author writes into it
      // here, and the first store makes it a rich-text entry.
      rich_text_->Load(rich::RichText{}, false, display.word_wrap);
      rich_text_->SetEditable(editable);
      setCurrentWidget(rich_text_);
      break;
    case Viewer::kWebPage:
      web_->setUrl(display.address.empty() ? QUrl::fromLocalFile(PathText(display.file))
                                           : QUrl(ToQString(display.address)));
      setCurrentWidget(web_);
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
      ShowNotice(ToQString(display.message), true);
      break;
    case Viewer::kNothing:
    case Viewer::kMessage:
      break;
  }
}

void DocumentPane::ShowText(const rich::RichText& text) {
  shown_ = NodeHandle{};
  rich_text_->Load(text, false, true);
  rich_text_->SetEditable(false);
  setCurrentWidget(rich_text_);
}

void DocumentPane::ShowNotice(const QString& text, bool offer_export) {
  notice_label_->setText(text);
  notice_export_->setVisible(offer_export);
  setCurrentWidget(notice_page_);
}

void DocumentPane::ShowPdf(const fs::path& file, const PdfSettings& settings) {
  // In front before loading, so that the first fit is computed at the pane's real size.
  setCurrentWidget(pdf_);
  pdf_->Load(PathText(file), settings);
}

void DocumentPane::ShowOffice(const fs::path& file) {
  const QString converter = QStandardPaths::findExecutable(office_converter_);
  if (converter.isEmpty()) {
    OpenOutside(file, false);
    return;
  }
  // Converted to PDF for reading, with a profile folder of its own inside the working
  // folder so that a running office program of the user is not disturbed.
  ShowNotice(ToQString(kConverting), false);
  const fs::path out_folder = file.parent_path() / (file.stem().string() + ".pdfout");
  const fs::path profile = workbench_.working_folder().path() / "office-profile";
  auto* process = new QProcess(this);
  const NodeHandle converting = shown_;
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
  process->start(
      converter,
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(PathText(profile)).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
       QStringLiteral("--outdir"), PathText(out_folder), PathText(file)});
}

void DocumentPane::HighlightKeyword(const QString& keyword) {
  if (keyword.isEmpty()) {
    return;
  }
  if (front() == Pane::kRichText) {
    QTextEdit* editor = rich_text_->editor();
    editor->moveCursor(QTextCursor::Start);
    if (editor->find(keyword)) {
      editor->setFocus();
    }
    return;
  }
  if (front() == Pane::kWeb) {
    web_->findText(keyword);
    // A page still loading is searched again once it is there.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(web_, &QWebEngineView::loadFinished, this, [this, keyword, connection] {
      disconnect(*connection);
      web_->findText(keyword);
    });
  }
}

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
    prompts_.Tell(EntryDataErrorMessage(*index, written.status().message()));
  }
}

}  // namespace mz::gui
