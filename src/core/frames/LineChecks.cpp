/*
 * Checks a document's lines before a save and keeps finding apart from showing: check only
 * collects warnings and a stop message, show puts them before the user. Cells come through a
 * function, so the rules work without a LineTable too.
 */
#include "core/frames/LineChecks.h"

#include "core/frames/LineTable.h"
#include "platform/Currency.h"
#include "platform/Prompt.h"

namespace LineChecks {
namespace {

bool blank(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Reads Currency or text; a value of another type, null included, counts as 0, as does text that
// does not parse.
Currency number(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    if (v.typeId() == QMetaType::QString)
        return Currency::parse(v.toString()).value_or(Currency());
    return Currency();
}

} // namespace

Result check(int rows, const Cell& cell, const Rules& rules) {
    Result r;
    const QString code = QStringLiteral("商品编号");
    for (int row = 0; row < rows && r.stop.isEmpty(); ++row) {
        if (number(cell(row, rules.priceField)) < number(cell(row, rules.costField)))
            r.warnings << QStringLiteral("提醒：") + cell(row, code).toString() + QStringLiteral(" 是亏本销售。");
        for (const Required& f : rules.required)
            if (blank(cell(row, f.field))) {
                // The break leaves only the inner loop; the outer one ends because stop is no
                // longer empty, so each required field needs a message with text.
                r.stop = f.message;
                break;
            }
    }
    return r;
}

Result check(const LineTable& lines, const Rules& rules) {
    return check(
        lines.rowCount(), [&lines](int row, const QString& field) { return lines.get(row, field); }, rules);
}

bool show(const Result& result) {
    for (const QString& w : result.warnings)
        Prompt::current().message(w);
    if (result.stop.isEmpty())
        return true;
    Prompt::current().message(result.stop);
    return false;
}

} // namespace LineChecks
