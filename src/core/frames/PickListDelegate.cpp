/*
 * Edits a grid column through an editable combo box, created for each edit, filled from items,
 * loaded from the cell and written back as text. Because items is read when an editor opens, it
 * can be filled after install returns.
 */
#include "core/frames/PickListDelegate.h"

#include "platform/grid/DBGridEh.h"

#include <QComboBox>
#include <QTableView>

PickListDelegate* PickListDelegate::install(DBGridEh* grid, int c) {
    // The grid owns the delegate as its parent; the view does not take ownership.
    auto* d = new PickListDelegate(grid);
    grid->view()->setItemDelegateForColumn(c, d);
    return d;
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items);
    return box;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Text that is not among the items is shown too, as the box is editable.
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}
