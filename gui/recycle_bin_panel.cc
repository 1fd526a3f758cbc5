/*
 * Shows the catalogue's recycle bin as a tree and wires the buttons to CatalogueEditor commands.
 * Each command goes through Run, which reports a failed status through the prompts, rebuilds the
 * list from the workbench's catalogue and emits Changed, so the list is current after every
 * command. Each item carries its node handle in Qt::UserRole, and selected() reads it back from
 * the current item.
 */
#include "recycle_bin_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>

#include "catalogue/icons.h"
#include "catalogue_dialogs.h"
#include "dialog_frame.h"
#include "node_icons.h"
#include "qt_text.h"

namespace mz::gui {

RecycleBinPanel::RecycleBinPanel(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QWidget(parent), workbench_(workbench), prompts_(prompts), editor_(workbench) {
  setWindowTitle(QStringLiteral("回收站"));
  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(tree_, 1);
  auto* row = new QHBoxLayout;
  restore_all_ = new QPushButton(QStringLiteral("全部还原"), this);
  restore_ = new QPushButton(QStringLiteral("还原"), this);
  delete_ = new QPushButton(QStringLiteral("删除"), this);
  empty_ = new QPushButton(QStringLiteral("清空"), this);
  close_ = new QPushButton(QStringLiteral("关闭"), this);
  for (QPushButton* button : {restore_all_, restore_, delete_, empty_, close_}) {
    row->addWidget(button);
  }
  layout->addLayout(row);

  connect(restore_all_, &QPushButton::clicked, this, [this] { Run(editor_.RestoreAll()); });
  connect(restore_, &QPushButton::clicked, this, [this] {
    // Restore and delete do nothing without a current item; Refresh makes the first top-level item
    // current whenever the bin has entries.
    if (selected().valid()) {
      Run(editor_.Restore(selected()));
    }
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (selected().valid()) {
      Run(editor_.DeleteFromBin(selected()));
    }
  });
  connect(empty_, &QPushButton::clicked, this, [this] { Run(editor_.EmptyBin()); });
  connect(close_, &QPushButton::clicked, this, [this] {
    hide();
    emit Closed();
  });
  // The panel is shown inside a dialog of its own; the list may be resized with it.
  if (auto* host = qobject_cast<QDialog*>(parent)) {
    UsePlainFrame(*host, DialogSize::kResizable);
  }
  Refresh();
}

void RecycleBinPanel::Refresh() {
  tree_->clear();
  const Catalogue& catalogue = workbench_.catalogue();
  // The lambda is held in a std::function so it can call itself for each child, adding the whole
  // branch under its parent item before moving on to the next root.
  const std::function<void(NodeHandle, QTreeWidgetItem*)> add = [&](NodeHandle node,
                                                                    QTreeWidgetItem* parent) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, FromGbk(catalogue.name(node)));
    // The handle's value is stored in the item so selected() can turn the current row back into a
    // node with toUInt.
    item->setData(0, Qt::UserRole, node.value);
    const EntryRecord& record = catalogue.record(node);
    item->setIcon(0, NodeImage(AutomaticImage(record.display_icon(), record.document_kind(),
                                              catalogue.HasChildren(node))));
    for (NodeHandle child : catalogue.Children(node)) {
      add(child, item);
    }
  };
  for (NodeHandle root : catalogue.RootNodes(CatalogueTree::kRecycleBin)) {
    add(root, nullptr);
  }
  tree_->expandAll();
  if (tree_->topLevelItemCount() > 0) {
    tree_->setCurrentItem(tree_->topLevelItem(0));
  }
  // With an empty bin, every command button but Close is disabled, so no command can run on
  // nothing.
  const bool filled = tree_->topLevelItemCount() > 0;
  for (QPushButton* button : {restore_all_, restore_, delete_, empty_}) {
    button->setEnabled(filled);
  }
}

NodeHandle RecycleBinPanel::selected() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  return item != nullptr ? NodeHandle{item->data(0, Qt::UserRole).toUInt()} : NodeHandle{};
}

void RecycleBinPanel::Run(const Status& status) {
  // The list is rebuilt and Changed is emitted whatever the status, after the failure prompt has
  // been shown.
  TellFailure(prompts_, status);
  Refresh();
  emit Changed();
}

}  // namespace mz::gui
