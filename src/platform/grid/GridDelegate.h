#pragma once
// How a DBGridEh draws and edits its cells, each column as its description says: a
// column's background colour, the colours a window gives whole rows, the ellipsis button
// of a column in the current row, flag columns as check boxes centred in their cells (a
// click or the space key toggles one that may be changed), and the column's cell editor: a
// line edit that shows the value as it is held (numbers in their own shortest form; a
// number field takes only a number), a pick list, or a spin box. Every editor hands its
// text to the source, which checks it; an unchanged text is not handed on. Tab, Enter and
// Esc end every editor alike, and the grid's row keys reach it from an open editor too. A
// spin cell the source refuses on Enter or Tab stays open with the text typed (the source
// has said why), and one emptied of its value hands on 0.
#include <QPointer>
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
    // The text an editor of this delegate holds.
    static QString editorText(const QWidget* editor);
    // Whether the source refused the editor's text when it was last handed on.
    bool wasRefused(const QWidget* editor) const { return editor && m_refused == editor; }
    // A spin cell whose text the source refused when it was last handed on stays open to be
    // corrected, its text selected to be typed over: true then.
    bool keepIfRefused(QWidget* editor) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // A row key typed in a cell editor (Ctrl+Delete, which the editor would take itself) goes
    // to the grid.
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    bool hasButton(const QModelIndex& index) const;
    bool isCheckBox(const QModelIndex& index) const;
    void paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool toggleCheckBox(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                        const QModelIndex& index);
    DBGridEh* m_grid;
    mutable QPointer<QWidget> m_refused; // the editor whose text the source last refused
};
