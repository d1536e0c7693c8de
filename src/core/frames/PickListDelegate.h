#pragma once
// A grid column edited with a drop-down of values that also takes typed text (the
// pick lists of the staff grid, the source columns of the import mapping).
#include "platform/grid/GridDelegate.h"

#include <QStringList>

class DBGridEh;

class PickListDelegate : public GridDelegate {
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;

    QStringList items;

    // Puts a delegate on column c of grid (after its columns are set) and returns it.
    static PickListDelegate* install(DBGridEh* grid, int c);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
