/*
 * Paints a cell's check state as a centred box and turns a left click on that box, or the space
 * key, into a write of the opposite state to the model. paint() and editorEvent() both take the
 * box's place from boxRect(), so the spot that reacts is the spot that is drawn. The delegate
 * keeps no state of its own: it reads the check role and the cell's flags anew on every call.
 */
#include "platform/grid/CheckBoxDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QRect CheckBoxDelegate::boxRect(const QStyleOptionViewItem& option) {
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, r.size(), option.rect);
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // Background and selection without the item's own check indicator.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // Left in place, the value's text would be drawn in the cell together with the box.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionButton box;
    box.rect = boxRect(option);
    box.state = QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state |= QStyle::State_ReadOnly;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    // The toggle waits for the release, so a double click, which brings two releases, toggles
    // twice.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !boxRect(option).contains(me->position().toPoint()))
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Reported as handled without a change, since the release that follows does the toggle.
        return boxRect(option).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
    } else {
        return false;
    }
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
