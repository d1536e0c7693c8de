#pragma once
// A test oracle for the figures the file keeps by triggers (KeptCounts): each against a full
// count over the rows it stands for.
#include <QStringList>

namespace db {
class Connection;
}

namespace KeptCountsCheck {
// Every row of a statement on c as "cell|cell|..." (numbers in their shortest form).
QStringList rowsOf(db::Connection& c, const QString& sql);
// Every row of every table of c, a text per table ("table:row/row/..."), to see that nothing
// was written.
QStringList everyRow(db::Connection& c);

// The kept figures that differ from a full count now, one text each ("销售记录表: kept 3,
// counted 4"); empty when all agree. Figures the file does not keep are not checked.
QStringList differences(db::Connection& c);
} // namespace KeptCountsCheck
