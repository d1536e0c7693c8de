#include "platform/LookupBox.h"

#include "platform/db/Query.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

namespace {

// The list drops below the box with a scroll bar, the set number of rows high, in every
// style: a style that would lay the whole list over the box (as a menu) is told otherwise.
class DropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The list. The pointer moving over it makes the row under it current, in the column it
// points at (the box's popup tracks the mouse); a search typed into the list still goes over
// the keys, from the current row, so that a typed code moves the current row to its supplier
// whatever column the pointer rests on. The row Enter chooses is then the one typed to.
class LookupList : public QTreeView {
public:
    explicit LookupList(int keyColumn) : m_key(keyColumn) {}

    void keyboardSearch(const QString& search) override {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.column() != m_key)
            selectionModel()->setCurrentIndex(current.siblingAtColumn(m_key), QItemSelectionModel::NoUpdate);
        QTreeView::keyboardSearch(search);
    }

private:
    int m_key;
};

} // namespace

LookupBox::LookupBox(const Design& design, QWidget* parent)
    : DropDownBox(parent), m_design(design), m_model(new QStandardItemModel(0, int(design.columns.size()), this)) {
    auto* style = new DropDownListStyle;
    style->setParent(this);
    setStyle(style); // before the list's container is made: it asks the style once
    m_model->setHorizontalHeaderLabels(design.columns);
    setModel(m_model);
    m_view = new LookupList(design.keyColumn);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setHeaderHidden(!design.titles);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->setSectionsClickable(false);
    m_view->header()->setStretchLastSection(false); // sized by showPopup
    setView(m_view);                                // the box owns the view
    setModelColumn(design.keyColumn);
    setMaxVisibleItems(design.visibleRows);
}

int LookupBox::appendRow(const QStringList& cells) {
    QList<QStandardItem*> items;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        auto* item = new QStandardItem(cells.value(c));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        items << item;
    }
    m_model->appendRow(items);
    return m_model->rowCount() - 1;
}

void LookupBox::fill(db::Query& q) {
    std::vector<QStringList> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (const QString& column : m_design.columns)
            cells << q.asString(column);
        rows.push_back(cells);
    }
    if (m_design.sortedByKey) {
        const int key = m_design.keyColumn;
        std::stable_sort(rows.begin(), rows.end(), [key](const QStringList& a, const QStringList& b) {
            return QString::compare(a.value(key), b.value(key), Qt::CaseInsensitive) < 0;
        });
    }
    const QSignalBlocker block(this);
    m_model->removeRows(0, m_model->rowCount());
    for (const QStringList& cells : rows)
        appendRow(cells);
    setCurrentIndex(-1);
}

void LookupBox::choose(const QString& key) {
    if (key.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    int row = findText(key, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0) {
        QStringList cells;
        for (int c = 0; c < m_model->columnCount(); ++c)
            cells << (c == m_design.keyColumn ? key : QString());
        row = appendRow(cells);
    }
    setCurrentIndex(row);
}

QString LookupBox::field(const QString& column) const {
    const int c = int(m_design.columns.indexOf(column));
    if (c < 0 || currentIndex() < 0)
        return {};
    return m_model->item(currentIndex(), c)->text();
}

void LookupBox::showPopup() {
    DropDownBox::showPopup();
    QWidget* popup = m_view->window();
    if (popup == window())
        return;
    // Sized once shown (the view measures its rows only then): every column as wide as its
    // widest text and its title, the set number of rows high. The list drops below the box
    // (above it when the screen has no room below), as wide as the columns together or as
    // the box, within the screen.
    QHeaderView* header = m_view->header();
    const int gap = m_view->fontMetrics().averageCharWidth(); // between one column's text and the next
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int title = m_view->isHeaderHidden() ? 0 : header->sectionSizeHint(c);
        header->resizeSection(
            c, std::max(static_cast<const QAbstractItemView*>(m_view)->sizeHintForColumn(c) + gap, title));
        width += header->sectionSize(c);
    }
    const int rows = std::min(count(), maxVisibleItems());
    const int rowHeight = count() > 0 ? m_view->visualRect(m_model->index(0, 0)).height() : 0;
    int height = rows * rowHeight + 2 * m_view->frameWidth();
    if (!m_view->isHeaderHidden())
        height += m_view->header()->sizeHint().height();
    width += 2 * m_view->frameWidth();
    if (count() > rows)
        width += m_view->verticalScrollBar()->sizeHint().width();
    const QSize around = popup->size() - m_view->size();
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    QRect g(box.bottomLeft() + QPoint(0, 1),
            QSize(std::max(box.width(), width + around.width()), height + around.height()));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (g.bottom() > room.bottom() && box.top() - g.height() >= room.top())
            g.moveBottom(box.top() - 1);
        if (g.right() > room.right())
            g.moveRight(room.right());
        if (g.left() < room.left())
            g.moveLeft(room.left());
        g = g.intersected(room);
    }
    popup->setGeometry(g);
    // A list narrower than the box: the last column takes the room left.
    if (const int last = m_model->columnCount() - 1; last >= 0 && g.width() - around.width() > width)
        header->resizeSection(last, header->sectionSize(last) + g.width() - around.width() - width);
    m_view->scrollTo(view()->currentIndex());
}
