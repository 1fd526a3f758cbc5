#include "catalogue_view.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QUrl>

namespace mz::gui {
namespace {

// The in-place name editor: it starts with the entry's whole name selected, and it is
// never lower than a line edit needs to show its text (the rows are only 20 pixels
// high, which would clip the text of a framed editor to nothing).
class NameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->selectAll();
    }
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    QRect place = editor->geometry();
    const int needed = editor->sizeHint().height();
    if (place.height() < needed) {
      place.adjust(0, -(needed - place.height()) / 2, 0, 0);
      place.setHeight(needed);
      editor->setGeometry(place);
    }
  }
};

}  // namespace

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
  // Renaming in place: F2, the rename command, or a slow second click on the selected
  // entry; the editor opens with the name in it.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new NameDelegate(this));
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

namespace {

// The local files and folders a drag from outside carries; empty for anything else.
QStringList DroppedPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) {
    return paths;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      paths.push_back(url.toLocalFile());
    }
  }
  return paths;
}

}  // namespace

void CatalogueView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->source() == nullptr && !DroppedPaths(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QTreeWidget::dragEnterEvent(event);
}

void CatalogueView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == nullptr && !DroppedPaths(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QTreeWidget::dragMoveEvent(event);
}

void CatalogueView::dropEvent(QDropEvent* event) {
  // The widget never moves items itself: the catalogue decides and the tree is rebuilt.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (const QStringList paths = DroppedPaths(event->mimeData());
      event->source() == nullptr && !paths.isEmpty()) {
    QTreeWidgetItem* target = nullptr;
    const DropPoint point = DropPointAt(event->position().toPoint(), &target);
    emit FilesDropped(paths, HandleOf(target), point);
    return;
  }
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
