#include "money/MoneyOptions.h"

#include "platform/db/Query.h"

#include <QComboBox>

namespace MoneyOptions {

void loadSummaries(db::Query& q, QComboBox* box, const QString& list) {
    q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"), {{"kind", list}});
    box->clear();
    for (q.First(); !q.Eof(); q.Next())
        box->addItem(q.asString(QStringLiteral("下拉值")));
    q.Close();
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    box->setEditText(box->count() > 0 ? box->itemText(0) : QString());
}

} // namespace MoneyOptions
