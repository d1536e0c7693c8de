/*
 * Draws a strip of cells in line with a table's columns. It keeps no geometry or text of its own:
 * each paint takes the rectangles from the table's header and the texts from the model, so the
 * signals connected in the constructor need only ask for a repaint. The view and the model must
 * not be null.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView* view, GridModel* model, QWidget* parent)
    : QWidget(parent), m_view(view), m_model(model) {
    QHeaderView* header = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &GridModel::footerChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 8};
}

// The footer and the viewport have different origins, so the corner goes through screen
// coordinates. With the viewport at 30 here and a section at 100 scrolled by 50, cellRect starts
// the cell at 80.
int GridFooter::viewportLeft() const {
    const QWidget* viewport = m_view->viewport();
    return mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
}

QRect GridFooter::cellRect(int c) const {
    const QHeaderView* header = m_view->horizontalHeader();
    if (c < 0 || c >= m_model->columnCount() || header->isSectionHidden(c))
        return {};
    return {viewportLeft() + header->sectionViewportPosition(c), 0, header->sectionSize(c), height()};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QRect area(viewportLeft(), 0, m_view->viewport()->width(), height());
    // Without the clip, a column scrolled partly out on the left would be drawn over the space
    // beside the viewport.
    p.setClipRect(area);
    p.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QRect r = cellRect(c);
        if (r.isEmpty() || !r.intersects(area))
            continue;
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline covers one pixel more than its rectangle, so a cell 80 wide is
        // outlined as 79.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QString text = m_model->footerText(c);
        if (text.isEmpty())
            continue;
        const bool sum = m_model->column(c).footer == GridColumn::Footer::Sum;
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(3, 0, -3, 0), (sum ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}
