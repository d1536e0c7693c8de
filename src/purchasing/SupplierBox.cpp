/*
 * Sets up the supplier drop-down's columns for LookupBox and refills it from the supplier table
 * through a query the caller lends.
 */
#include "purchasing/SupplierBox.h"

#include "platform/db/Query.h"

namespace {

LookupBox::Design design(bool titles, bool sortedByKey) {
    LookupBox::Design d;
    d.columns = {QStringLiteral("商号"), QStringLiteral("商名"), QStringLiteral("区域"), QStringLiteral("联系人")};
    d.titles = titles;
    d.sortedByKey = sortedByKey;
    d.visibleRows = 12;
    return d;
}

} // namespace

SupplierBox::SupplierBox(bool titles, bool sortedByKey, QWidget* parent)
    : LookupBox(design(titles, sortedByKey), parent) {}

void SupplierBox::reload(db::Query& q) {
    q.Open(QStringLiteral("SELECT 商号, 商名, 区域, 联系人 FROM 供应商表 ORDER BY ID"), {});
    // Covers both fill and choose, so neither reports a change to the window.
    const QSignalBlocker block(this);
    fill(q);
    q.First();
    // The query's ID order decides this choice, even when the list is sorted by 商号.
    choose(q.Eof() ? QString() : q.asString(QStringLiteral("商号")));
    q.Close();
}
