/*
 * Lays out the summary text above a right-aligned "确定" and moves the current entry's summary
 * between it and the entry property editor, as GBK bytes; the document's modified flag decides
 * whether Store writes.
 */
#include "summary_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "catalogue_dialogs.h"
#include "qt_text.h"

namespace mz::gui {

SummaryBox::SummaryBox(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QWidget(parent), prompts_(prompts), editor_(workbench) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(this);
  layout->addWidget(text_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  row->addWidget(ok_);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] { Store(); });
}

void SummaryBox::Load() {
  Result<std::string> summary = editor_.Summary();
  text_->setPlainText(summary.ok() ? FromGbk(*summary) : QString());
  // Loaded text would otherwise count as an edit, and Store would write it back unchanged.
  text_->document()->setModified(false);
}

void SummaryBox::SetReadOnly(bool read_only) {
  text_->setReadOnly(read_only);
  ok_->setVisible(!read_only);
}

bool SummaryBox::Store() {
  // False here means nothing was stored, not a failure; no prompt is shown.
  if (!text_->document()->isModified() || text_->isReadOnly()) {
    return false;
  }
  const Status stored = editor_.StoreSummary(gbk::FromUtf8Lossy(ToUtf8(text_->toPlainText())));
  if (!stored.ok()) {
    TellFailure(prompts_, stored);
    return false;
  }
  text_->document()->setModified(false);
  emit Stored();
  return true;
}

}  // namespace mz::gui
