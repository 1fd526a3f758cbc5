/*
 * Shows the names that NameIndexList gives for the catalogue in a list widget whose rows keep the
 * order of items_, so a row number is also an index into items_. Typed text is converted to GBK,
 * the encoding of the item names, and handed to LookUpIndexList, which picks the row to select.
 * Opening turns that row's node into a catalogue index for EntryChosen.
 */
#include "index_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "qt_text.h"

namespace mz::gui {

IndexTab::IndexTab(QWidget* parent, const Catalogue& catalogue)
    : QWidget(parent),
      catalogue_(catalogue),
      field_(new QLineEdit(this)),
      pinyin_(new QCheckBox(QStringLiteral("启用汉字拼音首字母索引"), this)),
      list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("index-tab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new QLabel(QStringLiteral("输入要查找的关键字："), this));
  layout->addWidget(field_);
  layout->addWidget(pinyin_);
  layout->addWidget(list_, 1);
  // Pinyin lookup is on from the start; ticking the box or editing the field looks up again.
  pinyin_->setChecked(true);
  connect(field_, &QLineEdit::textChanged, this, [this] { LookUp(); });
  connect(pinyin_, &QCheckBox::toggled, this, [this] { LookUp(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { OpenSelected(); });
  connect(list_, &QListWidget::itemClicked, this, [this] { OpenSelected(); });
  connect(list_, &QListWidget::itemActivated, this, [this] { OpenSelected(); });
}

void IndexTab::Rebuild() {
  items_ = NameIndexList(catalogue_);
  list_->clear();
  for (const IndexListItem& item : items_) {
    list_->addItem(FromGbk(item.name));
  }
  LookUp();
}

void IndexTab::Clear() {
  items_.clear();
  list_->clear();
}

void IndexTab::LookUp() {
  // Characters that GBK cannot hold are lost in the conversion instead of being refused.
  const std::string typed = gbk::FromUtf8Lossy(ToUtf8(field_->text()));
  if (const std::optional<size_t> row = LookUpIndexList(items_, typed, pinyin_->isChecked())) {
    list_->setCurrentRow(static_cast<int>(*row));
    list_->scrollToItem(list_->currentItem());
  }
}

void IndexTab::OpenSelected() {
  if (items_.empty()) {
    return;
  }
  // With no row selected, the first name is opened.
  const int row = list_->currentRow() >= 0 ? list_->currentRow() : 0;
  const std::optional<size_t> index = catalogue_.IndexOf(items_[static_cast<size_t>(row)].node);
  // A node the catalogue no longer finds emits nothing.
  if (index) {
    emit EntryChosen(*index);
  }
}

}  // namespace mz::gui
