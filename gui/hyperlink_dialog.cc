/*
 * Builds the hyperlink panel: a type box whose item data is the RichLinkType, an entry box listing
 * every catalogue entry and carrying its id, and the fields for address, jump keyword and
 * play-here. Each change of type re-runs ShowFieldsOfType, which enables only the fields that type
 * uses, and target then joins those fields into the string the link list stores. The annotation
 * type is not offered in the box, but target treats it like an address.
 */
#include "hyperlink_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "dialog_frame.h"
#include "qt_text.h"

namespace mz::gui {

HyperlinkDialog::HyperlinkDialog(QWidget* parent, const Catalogue& catalogue)
    : QDialog(parent),
      type_(new QComboBox(this)),
      input_(new QLineEdit(this)),
      entry_(new QComboBox(this)),
      keyword_(new QLineEdit(this)),
      play_here_(new QCheckBox(QStringLiteral("外部音乐或视频嵌入主窗体显示"), this)),
      no_underline_(new QCheckBox(QStringLiteral("超链接不要下划线"), this)) {
  setWindowTitle(QStringLiteral("超链接"));
  type_->addItem(QStringLiteral("因特网超链接"), static_cast<int>(RichLinkType::kInternet));
  type_->addItem(QStringLiteral("文书内目录超链接"), static_cast<int>(RichLinkType::kEntry));
  type_->addItem(QStringLiteral("外部文件超链接"), static_cast<int>(RichLinkType::kOutsideFile));
  // Each item reads as the entry's index, a space and its GBK-decoded name, for example "3 Intro";
  // its data is the entry id that target returns.
  for (size_t index = 0; index < catalogue.entry_count(); ++index) {
    const NodeHandle node = catalogue.NodeAtIndex(index);
    entry_->addItem(QString::number(index) + QLatin1Char(' ') + FromGbk(catalogue.name(node)),
                    ToQString(catalogue.record(node).entry_id()));
  }
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("类型："), type_);
  form->addRow(QStringLiteral("输入超链接："), input_);
  form->addRow(QStringLiteral("目录："), entry_);
  form->addRow(QStringLiteral("跳转关键字："), keyword_);
  form->addRow(play_here_);
  form->addRow(no_underline_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  // Called once here so the enabling matches the first item, the internet link, before any change.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] { ShowFieldsOfType(); });
  ShowFieldsOfType();
  UsePlainFrame(*this, DialogSize::kFitsContents);
}

void HyperlinkDialog::ShowFieldsOfType() {
  const RichLinkType chosen = type();
  // Disabled fields keep their text; target reads only the fields its type uses, so stale text in
  // the others is ignored.
  input_->setEnabled(chosen != RichLinkType::kEntry);
  entry_->setEnabled(chosen == RichLinkType::kEntry);
  keyword_->setEnabled(chosen == RichLinkType::kEntry);
  play_here_->setEnabled(chosen == RichLinkType::kOutsideFile);
}

RichLinkType HyperlinkDialog::type() const {
  // Reads the item data rather than the row, so the rows can be reordered without changing which
  // type each one gives.
  return static_cast<RichLinkType>(type_->currentData().toInt());
}

QString HyperlinkDialog::target() const {
  switch (type()) {
    case RichLinkType::kEntry: {
      const QString id = entry_->currentData().toString();
      const QString keyword = keyword_->text().trimmed();
      // With id "A1" and keyword "intro" this gives "A1 ##intro"; an empty keyword or an empty id
      // gives just the id.
      return keyword.isEmpty() || id.isEmpty() ? id : id + QStringLiteral(" ##") + keyword;
    }
    case RichLinkType::kOutsideFile: {
      const QString path = input_->text().trimmed();
      // "song.mp3" with play-here checked gives "song.mp3##3"; an unchecked box or an empty path
      // leaves the path unchanged.
      return path.isEmpty() || !play_here_->isChecked() ? path : path + QStringLiteral("##3");
    }
    case RichLinkType::kInternet:
    case RichLinkType::kAnnotation:
      break;
  }
  return input_->text().trimmed();
}

bool HyperlinkDialog::underline() const {
  // Inverted: the box asks for no underline, so unchecked means underlined.
  return !no_underline_->isChecked();
}

}  // namespace mz::gui
