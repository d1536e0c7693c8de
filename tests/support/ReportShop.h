#pragma once
// A small hand-made shop over five months for the tests that pin what the owner reads
// (report centre, summaries, daily report, stock summary, money ledger, snapshots,
// transaction reports): sales posted and not, placeholders, sales without lines, returns
// with and without a sale, purchases valid and not, payments, receipts, stocktaking, lots of
// two warehouses and without a product row, two snapshots, ledger rows of every kind and
// NULLs wherever the schema allows them. Today is ReportShop::now().
#include "ProgramFixture.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

namespace ReportShop {

// 2024-05-20 10:00, the day the pins were taken.
QDateTime now();

// Writes the shop into an opened database made by the creation tool.
void fill(db::Connection& c);

// A result as text: the field names joined by "|", then every row the same way. A cell
// is "-" for NULL, a real in the program's number text (15 significant digits), anything
// else as its text. Reads the rows the query gives (the cursor is left on the last).
QStringList dump(db::Query& q);

// Prints the lines as C++ string literals (to take a pin from the code as it is).
QString literal(const QStringList& lines);

} // namespace ReportShop

// A test on the shop: logged in, the clock at ReportShop::now().
class ReportShopTest : public ProgramFixture {
protected:
    void SetUp() override;
    // The dump of a statement with its bound values.
    QStringList rowsOf(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
    // The query plan SQLite chooses for a statement (without ANALYZE, as on a shop's
    // database), its lines joined by newlines.
    QString planOf(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});
};
