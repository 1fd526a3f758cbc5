/*
 * Runs the address row's fetch: Go checks the address, opens a busy progress dialog and starts the
 * WebPageFetch, whose Finished signal leads to Fetched. Fetched adds the downloaded page as an
 * entry, removes the scratch folder and emits Done. The same `fetch_` object serves every fetch
 * until set_limits replaces it. Visibility depends on two flags, `allowed_` from the book and
 * `closed_` from the user's "×".
 */
#include "web_address_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <system_error>

#include "app/catalogue_editor.h"
#include "app/import_files.h"
#include "qt_text.h"

namespace mz::gui {

namespace fs = std::filesystem;

WebAddressBar::WebAddressBar(QWidget* parent, Workbench& workbench, Prompts& prompts,
                             std::function<NodeHandle()> selected)
    : QWidget(parent),
      workbench_(workbench),
      prompts_(prompts),
      selected_(std::move(selected)),
      fetch_(new WebPageFetch(this)) {
  setObjectName(QStringLiteral("web-address-bar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(new QLabel(QStringLiteral("输入网址(可中文)："), this));
  field_ = new QLineEdit(this);
  row->addWidget(field_, 1);
  auto* go = new QPushButton(QStringLiteral("搜索"), this);
  row->addWidget(go);
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("×"));
  close->setToolTip(QStringLiteral("关闭网址导航"));
  row->addWidget(close);
  connect(field_, &QLineEdit::returnPressed, this, [this] { Go(); });
  connect(go, &QPushButton::clicked, this, [this] { Go(); });
  connect(close, &QToolButton::clicked, this, [this] {
    // Remembered so that a later SetAllowed(true) does not bring the row back after the user
    // closed it.
    closed_ = true;
    hide();
  });
  // Hidden until SetAllowed or ShowAgain decides otherwise.
  hide();
  ConnectFetch();
}

void WebAddressBar::ConnectFetch() {
  // A total of 0 means the page itself is loading; otherwise the count is shown from 1, so done 0
  // of total 3 reads "1/3".
  connect(fetch_, &WebPageFetch::Progress, this, [this](int done, int total) {
    // `progress_` is a QPointer and becomes null once the dialog, deleted on close, is gone.
    if (progress_ != nullptr) {
      progress_->setLabelText(
          total == 0 ? QStringLiteral("正在下载网页...")
                     : QStringLiteral("正在下载网页中的文件 %1/%2...").arg(done + 1).arg(total));
    }
  });
  connect(fetch_, &WebPageFetch::Finished, this, [this] { Fetched(); });
}

void WebAddressBar::set_limits(WebPageFetch::Limits limits) {
  // The replacement fetch has new signals, so they must be connected again.
  delete fetch_;
  fetch_ = new WebPageFetch(this, limits);
  ConnectFetch();
}

void WebAddressBar::SetAllowed(bool allowed) {
  allowed_ = allowed;
  setVisible(allowed_ && !closed_);
}

void WebAddressBar::ShowAgain() {
  closed_ = false;
  setVisible(allowed_);
}

fs::path WebAddressBar::ScratchFolder() const {
  return workbench_.working_folder().path() / "web-fetch";
}

void WebAddressBar::Go() {
  // Nothing is done, and no Done is emitted, while a fetch runs or the book is read-only.
  if (fetch_->running() || workbench_.read_only()) {
    return;
  }
  const Result<std::string> address = WebAddressOf(ToUtf8(field_->text()));
  // A refused address ends at once with an invalid Done; an empty message means nothing is told.
  if (!address.ok()) {
    if (!address.status().message().empty()) {
      prompts_.Tell(address.status().message());
    }
    emit Done(NodeHandle{});
    return;
  }
  // A range of 0 to 0 makes the dialog a busy indicator with no percentage.
  progress_ = new QProgressDialog(QStringLiteral("正在下载网页..."), QStringLiteral("取消"), 0, 0,
                                  window());
  progress_->setObjectName(QStringLiteral("web-fetch-progress"));
  progress_->setWindowTitle(QStringLiteral("下载网页"));
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setAttribute(Qt::WA_DeleteOnClose);
  progress_->setMinimumDuration(0);
  connect(progress_, &QProgressDialog::canceled, this, [this] { Stop(); });
  progress_->show();
  fetch_->Start(QUrl(QString::fromStdString(*address)), ScratchFolder());
}

void WebAddressBar::Stop() {
  fetch_->Cancel();
}

void WebAddressBar::Fetched() {
  if (progress_ != nullptr) {
    // Disconnected first, so closing the dialog cannot reach Stop through its canceled signal
    // after the fetch has already ended.
    progress_->disconnect(this);
    progress_->close();
  }
  const Result<fs::path>& page = fetch_->result();
  NodeHandle added;
  if (page.ok()) {
    ImportOptions options;
    options.page_links = PageLinks::kKept;  // its references already point at its files
    Result<NodeHandle> entry =
        AddFileEntry(workbench_, *page, AddPosition::kSameLevel, selected_(), options);
    if (entry.ok()) {
      added = *entry;
    } else if (!entry.status().shown()) {
      prompts_.Tell(entry.status().message());
    }
  } else if (!page.status().IsCancelled()) {
    prompts_.Tell(page.status().message());
  }
  std::error_code error;
  // The scratch folder is removed after every fetch, whatever its outcome; a removal error is
  // ignored, and Done is always emitted.
  fs::remove_all(ScratchFolder(), error);
  emit Done(added);
}

}  // namespace mz::gui
