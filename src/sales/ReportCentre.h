#pragma once
// The fifteen fixed reports of the report centre over the whole database, each one
// statement run once per request: sums that other tables add to a row (returns, current
// stock, the movements since a product's last snapshot) are grouped once per key and joined
// on it, so that no join multiplies them. A month is "yyyy-MM".
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Query;
}

namespace ReportCentre {

struct Branch {
    QString name;
    QStringList reports;
};
// The three branches of the tree with their reports, in order.
const std::vector<Branch>& branches();

// The first day of the month comparison: the first of the month that holds the day
// after today minus three months.
QDate comparisonStart(const QDate& today);

// Opens q on the named report as of today. False, with q closed, for a name that is no
// report (a branch). Throws db::Error.
bool open(db::Query& q, const QString& report, const QDate& today);

} // namespace ReportCentre
