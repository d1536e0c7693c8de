#pragma once
// The 摘要 option lists of the account windows.
#include <QString>

class QComboBox;
namespace db {
class Query;
}

namespace MoneyOptions {
// Fills box with the 下拉值 of the option list (属性设置表, by 编号); the first option
// becomes its text, or the text is cleared when the list is empty. Throws db::Error.
void loadSummaries(db::Query& q, QComboBox* box, const QString& list);
} // namespace MoneyOptions
