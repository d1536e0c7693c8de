#pragma once
// A drop-down whose list is a table: the rows of a query with several columns, titled or
// not, a set number of rows visible at once. The box's value, the text it shows, is the
// key column of the row chosen; the other columns help the user tell the rows apart.
// It is used as any drop-down box: typing chooses the first row whose key begins with
// what was typed, Up and Down step through the rows, F4 or Alt+Down opens the list, where
// Enter or a click chooses the row and Esc closes it unchanged.
#include "platform/DropDownBox.h"

#include <QStringList>

class QStandardItemModel;
class QTreeView;
namespace db {
class Query;
}

class LookupBox : public DropDownBox {
    Q_OBJECT
public:
    struct Design {
        QStringList columns;      // the list's columns, fields of the query, in order
        int keyColumn = 0;        // the column that is the box's value
        bool titles = false;      // the column names stand above the list
        bool sortedByKey = false; // the list sorted by the key in the box, else in the query's order
        int visibleRows = 12;     // rows shown at once
    };
    explicit LookupBox(const Design& design, QWidget* parent = nullptr);

    // The list becomes the rows of the open query q, each design column read by its name.
    // The current row is none.
    void fill(db::Query& q);
    // Chooses the row whose key is key; a key the list lacks is added as a row of its own
    // (its other columns empty). An empty key chooses no row.
    void choose(const QString& key);
    // The current row's text in the named column; empty without a current row.
    QString field(const QString& column) const;

    QTreeView* listView() const { return m_view; }
    void showPopup() override;

private:
    int appendRow(const QStringList& cells);
    Design m_design;
    QStandardItemModel* m_model;
    QTreeView* m_view;
};
