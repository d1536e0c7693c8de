#pragma once
// How a DBGridEh draws and edits its cells: a column's background colour, the colours
// a window gives whole rows, the ellipsis button of a column in the current row, and
// cells edited as plain text in a line edit that shows the value as it is held (numbers
// in their own shortest form; a number field takes only a number). The grid's row keys
// reach it from an open cell editor too.
#include <QStyledItemDelegate>

class DBGridEh;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DBGridEh* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a cell draws its ellipsis button.
    static QRect buttonRect(const QRect& cell);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // A row key typed in a cell editor (Ctrl+Delete, which the editor would take itself) goes
    // to the grid.
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    bool hasButton(const QModelIndex& index) const;
    DBGridEh* m_grid;
};
