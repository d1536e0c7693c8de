#pragma once
// The option lists of the money windows (摘要 lists of the account windows, the voucher's
// class, unit, note and line lists).
#include <QString>
#include <QStringList>

class QComboBox;
namespace db {
class Query;
}

namespace MoneyOptions {
// The 下拉值 of the option list (属性设置表), by 编号. Throws db::Error.
QStringList values(db::Query& q, const QString& list);
// Fills box with the option list; the first option becomes its text, or the text is
// cleared when the list is empty. Throws db::Error.
void loadSummaries(db::Query& q, QComboBox* box, const QString& list);
} // namespace MoneyOptions
