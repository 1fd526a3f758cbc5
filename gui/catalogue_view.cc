#include "catalogue_view.h"

#include <QDropEvent>

namespace mz::gui {

CatalogueView::CatalogueView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Drags carry the tree's own item data; the drop is handled in dropEvent.
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    emit RenameRequested(HandleOf(item), item->text(0));
  });
}

NodeHandle CatalogueView::HandleOf(const QTreeWidgetItem* item) {
  return item == nullptr ? NodeHandle{} : NodeHandle{item->data(0, Qt::UserRole).toUInt()};
}

DropPoint CatalogueView::DropPointAt(const QPoint& position, QTreeWidgetItem** target) const {
  QTreeWidgetItem* item = itemAt(position);
  *target = item;
  if (item == nullptr) {
    return DropPoint::kBelowAll;
  }
  // The label starts after the node's image.
  const QRect row = visualItemRect(item);
  const int label_start = row.left() + iconSize().width() + 4;
  return position.x() < label_start ? DropPoint::kBeforeNode : DropPoint::kOnLabel;
}

void CatalogueView::dropEvent(QDropEvent* event) {
  // The widget never moves items itself: the catalogue decides and the tree is rebuilt.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (event->source() != nullptr && event->source() != this) {
    return;  // a drag from another widget is not a move in the catalogue
  }
  QTreeWidgetItem* dragged = currentItem();
  QTreeWidgetItem* target = nullptr;
  const DropPoint point = DropPointAt(event->position().toPoint(), &target);
  if (dragged != nullptr) {
    emit DropRequested(HandleOf(dragged), HandleOf(target), point);
  }
}

}  // namespace mz::gui
