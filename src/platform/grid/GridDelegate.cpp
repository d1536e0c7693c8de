/*
 * Draws a grid's cells, creates and fills their editors, and hands typed text back to the model.
 * Painting and mouse handling share the same rectangle helpers, so a click is tested against the
 * box or button that was drawn. An editing round runs createEditor, setEditorData, then
 * setModelData, which records in m_refused the editor whose text the model rejected; keepIfRefused
 * reads that mark afterwards, so it must be asked after the hand-over. Key presses and focus
 * changes in an open editor pass through eventFilter, which decides whether the view, the editor
 * or Qt's own delegate acts on them.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridEditing.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSpinBox.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/GridView.h"
#include "platform/grid/OpenCellGuard.h"
#include "platform/grid/RowSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

// The style is asked for the indicator's size alone, so an option without a rectangle is enough;
// the size is then centred in the cell. paintCheckBox and toggleCheckBox both call this, which
// keeps the clickable area on the drawn box.
QRect checkBoxRect(const QStyleOptionViewItem& option) {
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, r.size(), option.rect);
}

} // namespace

GridDelegate::GridDelegate(DBGridEh* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// A square at the right end of the cell, or the whole cell when it is narrower than it is high.
// QRect::right() is the last pixel inside, hence the + 1: a cell at x 100, 80 wide and 20 high has
// right() 179, and the button covers 160 to 179.
QRect GridDelegate::buttonRect(const QRect& cell) {
    const int side = qMin(cell.height(), cell.width());
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

// Decides drawing only. editorEvent leaves out the current-row test, because the press that starts
// a click may be what makes the row current.
bool GridDelegate::hasButton(const QModelIndex& index) const {
    return index.isValid() && index.column() < m_grid->columnCount() && m_grid->column(index.column()).editButton &&
           index.row() == m_grid->currentRow();
}

bool GridDelegate::isCheckBox(const QModelIndex& index) const {
    return index.isValid() && index.column() < m_grid->columnCount() && m_grid->column(index.column()).checkBox;
}

// Later settings win: the column's background gives way to the row's, while the row's text colour
// gives way to the column's. The base call comes first because it fills the option from the model
// and would overwrite these colours.
void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() < m_grid->columnCount() && m_grid->column(index.column()).color.isValid())
        option->backgroundBrush = m_grid->column(index.column()).color;
    // Row colours are looked up by source row, which can differ from the row on screen. A row
    // without a source row keeps what has been set so far, without the column's text colour.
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
        // A selected cell is painted with the Highlight pair of the palette, so Text alone would
        // not show there.
        option->palette.setColor(QPalette::HighlightedText, col.textColor);
        if (col.color.isValid())
            option->palette.setColor(QPalette::Highlight, col.color);
    }
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (isCheckBox(index)) {
        paintCheckBox(painter, option, index);
        return;
    }
    // The cell goes first, since the button is painted over its right end.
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

void GridDelegate::paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // Background and selection without the item's own check indicator.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // Text from the model would otherwise be drawn along with the centred box.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionButton box;
    box.rect = checkBoxRect(option);
    box.state = QStyle::State_Enabled;
    // A partly checked or missing state is drawn as off, matching toggleCheckBox, which turns both
    // into checked.
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state |= QStyle::State_ReadOnly;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}

// Returns true when the event is used up. A left release inside the box or the space key toggles;
// other events leave the value alone.
bool GridDelegate::toggleCheckBox(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkBoxRect(option).contains(me->position().toPoint()))
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Qt sends a release before and another after the double-click event, and each of them
        // toggles. The event between is swallowed inside the box without a toggle of its own.
        return checkBoxRect(option).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
    } else {
        return false;
    }
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The model's answer is the result, so a toggle it turns down counts as not handled.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Check box columns go entirely to toggleCheckBox and button clicks are caught next; the rest is
// left to Qt's delegate.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (isCheckBox(index))
        return toggleCheckBox(event, model, option, index);
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) && index.isValid() &&
        index.column() < m_grid->columnCount() && m_grid->column(index.column()).editButton) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && buttonRect(option.rect).contains(me->position().toPoint())) {
            // The press makes the row current; the release is the button's click.
            if (event->type() == QEvent::MouseButtonRelease)
                Q_EMIT m_grid->editButtonClicked(index.column());
            // A press on the button is reported as unhandled so that the view still processes it,
            // yet the base delegate sees neither press nor release.
            return event->type() == QEvent::MouseButtonRelease;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Returning true stops the event before the editor gets it, and false lets it through. During
// FocusOut the application already reports the widget gaining the focus, which is how the clicked
// button is found.
bool GridDelegate::eventFilter(QObject* editor, QEvent* event) {
    // A click on a button of the window that takes the focus: the guard hands the cell on before
    // the button acts (or keeps it open), not the editor's own end on losing the focus.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        if (OpenCellGuard::leavingFor(m_grid, qobject_cast<QAbstractButton*>(QApplication::focusWidget())))
            return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A grid editing a table moves on from Enter itself (GridEditing), handing the editor's
        // text on once, there; the delegate's own Enter would hand it on a second time.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // GridEditing makes itself a direct child of the grid, so finding one there tells that the
        // grid edits a table.
        if (enter && m_grid->findChild<GridEditing*>(QString(), Qt::FindDirectChildrenOnly))
            return false;
        auto* view = qobject_cast<GridView*>(m_grid->view());
        // Down steps a spin box and moves in a pick list: only a line edit gives it to the grid.
        const bool ownsDown = !qobject_cast<QLineEdit*>(editor);
        if (view && view->takesRowKey(key) && !(ownsDown && key->key() == Qt::Key_Down)) {
            // The view gets the key in the editor's place; returning true afterwards keeps the
            // editor from acting on it as well.
            QApplication::sendEvent(view, event);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

// The column's description picks the widget. The column is looked up unconditionally, so the index
// must lie within the grid's columns, whereas the source may be absent and the field negative.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const RowSource* source = m_grid->dataSource();
    const int field = m_grid->model()->sourceField(index.column());
    const GridColumn::Editor& kind = m_grid->column(index.column()).editor;
    QWidget* editor = nullptr;
    switch (kind.kind) {
    case GridColumn::Editor::Kind::PickList: {
        auto* pick = new QComboBox(parent);
        pick->setFrame(false);
        pick->setEditable(!kind.fixed);
        pick->addItems(kind.items);
        // Text typed into an editable list is a value for this cell and must not become a new
        // entry.
        pick->setInsertPolicy(QComboBox::NoInsert);
        editor = pick;
        break;
    }
    case GridColumn::Editor::Kind::Spin:
        // Without a source or a field to ask, the spin box is set up for a plain number.
        editor = new GridSpinBox(source && field >= 0 ? source->fieldKind(field) : FieldKinds::Kind::Number, parent);
        break;
    case GridColumn::Editor::Kind::Line: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (source && field >= 0 && source->isNumberField(field)) {
            // Every part is optional, so half-typed text such as "-" or "12." passes, as does an
            // empty cell; "-12.5" fits while the "e" of "1e3" cannot be typed. The expression is
            // shared by all line editors, and each validator belongs to its own editor.
            static const QRegularExpression number(QStringLiteral("[+-]?[0-9]*\\.?[0-9]*"));
            line->setValidator(new QRegularExpressionValidator(number, line));
        }
        editor = line;
        break;
    }
    }
    editor->installEventFilter(m_grid); // its released keys, for DBGridEh::editorKeyReleased
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // setModelData compares against this same display form, so an editor opened and left alone
    // yields equal text and nothing is written.
    const QString text = GridValue::displayText(index.data(Qt::EditRole));
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* spin = qobject_cast<GridSpinBox*>(editor)) {
        spin->setText(text);
        spin->selectAll(); // typing replaces it, as in a line edit
    } else if (auto* pick = qobject_cast<QComboBox*>(editor)) {
        // An exact, case-sensitive search that gives -1 when nothing matches. A fixed list then
        // shows no choice for an empty value, and an editable one gets the text set below.
        int at = pick->findText(text);
        // A value held that the fixed list does not offer stays until another is chosen.
        if (at < 0 && !pick->isEditable() && !text.isEmpty()) {
            pick->insertItem(0, text);
            at = 0;
        }
        pick->setCurrentIndex(at);
        if (pick->isEditable()) {
            pick->setEditText(text);
            pick->lineEdit()->selectAll(); // typing replaces it, as in a line edit
        }
    }
}

// A widget of another kind, or null, gives an empty string.
QString GridDelegate::editorText(const QWidget* editor) {
    if (auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    if (auto* spin = qobject_cast<const GridSpinBox*>(editor))
        return spin->text();
    if (auto* pick = qobject_cast<const QComboBox*>(editor))
        return pick->currentText();
    return {};
}

// Hands on changed text only. A spin cell holding "12" and then emptied sends "0"; one that held
// nothing and is still empty equals the held text and sends nothing.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text = editorText(editor);
    const QString held = GridValue::displayText(index.data(Qt::EditRole));
    auto* spin = qobject_cast<GridSpinBox*>(editor);
    // An emptied spin cell holds 0; one left empty stays as it was.
    if (spin && text.trimmed().isEmpty() && !held.isEmpty())
        text = QStringLiteral("0");
    // Cleared before each hand-over, so an earlier refusal does not stick to an editor whose text
    // is now accepted or back to the held value.
    m_refused = nullptr;
    if (text != held && !model->setData(index, text, Qt::EditRole))
        m_refused = editor;
}

// Acts on the mark left by the last setModelData. A refused line edit or pick list gives false
// here, though wasRefused reports it.
bool GridDelegate::keepIfRefused(QWidget* editor) const {
    auto* spin = qobject_cast<GridSpinBox*>(editor);
    if (!spin || m_refused != editor)
        return false;
    spin->setFocus();
    spin->selectAll();
    return true;
}
