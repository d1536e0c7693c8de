#include "platform/grid/GridDelegate.h"

#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/GridView.h"
#include "platform/grid/RowSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

GridDelegate::GridDelegate(DBGridEh* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QRect GridDelegate::buttonRect(const QRect& cell) {
    const int side = qMin(cell.height(), cell.width());
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

bool GridDelegate::hasButton(const QModelIndex& index) const {
    return index.isValid() && index.column() < m_grid->columnCount() && m_grid->column(index.column()).editButton &&
           index.row() == m_grid->currentRow();
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).color.isValid())
        option->backgroundBrush = m_grid->column(index.column()).color;
    const int row = m_grid->sourceRow(index.row());
    if (row < 0)
        return;
    if (const std::optional<QColor> c = m_grid->rowBackground(row))
        option->backgroundBrush = *c;
    if (const std::optional<QColor> c = m_grid->rowTextColor(row))
        option->palette.setColor(QPalette::Text, *c);
    // A column with its own text colour (a marker column) keeps its colours in the current row too.
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).textColor.isValid()) {
        const GridColumn& col = m_grid->column(index.column());
        option->palette.setColor(QPalette::Text, col.textColor);
        option->palette.setColor(QPalette::HighlightedText, col.textColor);
        if (col.color.isValid())
            option->palette.setColor(QPalette::Highlight, col.color);
    }
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!hasButton(index))
        return;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) && index.isValid() &&
        index.column() < m_grid->columnCount() && m_grid->column(index.column()).editButton) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && buttonRect(option.rect).contains(me->position().toPoint())) {
            // The press makes the row current; the release is the button's click.
            if (event->type() == QEvent::MouseButtonRelease)
                Q_EMIT m_grid->editButtonClicked(index.column());
            return event->type() == QEvent::MouseButtonRelease;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* view = qobject_cast<GridView*>(m_grid->view());
        if (view && view->takesRowKey(static_cast<QKeyEvent*>(event))) {
            QApplication::sendEvent(view, event);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->installEventFilter(m_grid); // its released keys, for DBGridEh::editorKeyReleased
    const RowSource* source = m_grid->dataSource();
    const int field = m_grid->model()->sourceField(index.column());
    if (source && field >= 0 && source->isNumberField(field)) {
        static const QRegularExpression number(QStringLiteral("[+-]?[0-9]*\\.?[0-9]*"));
        editor->setValidator(new QRegularExpressionValidator(number, editor));
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(GridValue::displayText(index.data(Qt::EditRole)));
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}
