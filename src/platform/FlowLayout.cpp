/*
 * Breaks items into lines through one routine, arrange(), which heightForWidth() runs only to
 * measure and setGeometry() runs to place, so the height promised and the height used follow the
 * same breaks. Empty items, such as hidden widgets, take no room in any of the sizes. The layout
 * owns its items until takeAt() hands one over.
 */
#include "platform/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

// takeAt(0) gives null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// spacing() is negative when neither the layout nor the style gives one value; 6 then stands in.
int FlowLayout::gap() const {
    const int s = spacing();
    return s >= 0 ? s : 6;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // The size hint counts here because arrange() gives items their hint, not their minimum.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The gap goes before each shown item but the first: widths 50, 60 and 70 with gap 6 make
        // 192.
        width += s.width() + (shown++ ? gap() : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<const QLayoutItem*> line;
    int y = area.top();
    // Places one line, each item at its own height centred in the line's.
    auto finish = [&] {
        int lineHeight = 0;
        for (const QLayoutItem* item : line)
            lineHeight = std::max(lineHeight, item->sizeHint().height());
        if (place) {
            int x = area.left();
            for (const QLayoutItem* item : line) {
                // An item wider than the area is cut to the area's width.
                const QSize s = item->sizeHint().boundedTo(QSize(area.width(), lineHeight));
                const_cast<QLayoutItem*>(item)->setGeometry(QRect(QPoint(x, y + (lineHeight - s.height()) / 2), s));
                x += s.width() + gap();
            }
        }
        if (!line.empty())
            y += lineHeight + gap();
        line.clear();
    };
    int x = area.left();
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // QRect::right() is one less than the edge, hence the + 1. In an area 100 wide with gap 6,
        // a 40 wide item puts x at 46: a 54 wide one still fits, a 55 wide one wraps. An empty
        // line never wraps, so an oversized item gets a line to itself.
        if (!line.empty() && x + w > area.right() + 1) {
            finish();
            x = area.left();
        }
        line.push_back(item);
        x += w + gap();
    }
    // The last line is still pending when the items run out.
    finish();
    // finish() added a gap after the last line too: heights 20 and 30 with gap 6 move y by 62, and
    // 56 is used.
    const int used = y > area.top() ? y - gap() - area.top() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}
