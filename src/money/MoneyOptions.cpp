/*
 * Reads an option list from 属性设置表 by its 类别 and loads it into an editable combo box.
 */
#include "money/MoneyOptions.h"

#include "platform/db/Query.h"

#include <QComboBox>

namespace MoneyOptions {

QStringList values(db::Query& q, const QString& list) {
    QStringList out;
    q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"), {{"kind", list}});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(QStringLiteral("下拉值"));
    q.Close();
    return out;
}

void loadSummaries(db::Query& q, QComboBox* box, const QString& list) {
    // Read before the box is cleared, so a query that throws leaves the box as it was.
    const QStringList items = values(q, list);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    // value(0) yields an empty string for an empty list, where indexing would be out of range.
    box->setEditText(items.value(0));
}

} // namespace MoneyOptions
