/*
 * Turns the cells of an imported sheet into values a table column can take, or into an error text
 * naming the field and the cell. describe collects a column's name, kind and length limit once,
 * and convert then judges each cell by that description without touching the database. convert
 * sets value only when it returns true and error only when it returns false. It does not ask
 * isEmpty itself: a blank text in a number or flag column is an error, so blanks that are to be
 * accepted have to be sorted out before.
 */
#include "core/database/ImportValues.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace ImportValues {

// The limit comes from the declared type: VARCHAR(50) gives 50. A type without CHAR(n), or a
// column that is not found, leaves maxLength as Column initialises it; convert applies a limit
// only above 0.
Column describe(const db::Connection& conn, const QString& table, const QString& column) {
    Column c;
    c.name = column;
    c.kind = ColumnTypes::kindOf(conn, table, column);
    for (const db::ColumnInfo& info : conn.columns(table)) {
        if (info.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        static const QRegularExpression varchar(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = varchar.match(info.type);
        if (m.hasMatch())
            c.maxLength = m.captured(1).toInt();
    }
    return c;
}

// Texts of nothing but spaces count as empty; the number 0 and FALSE do not.
bool isEmpty(const QVariant& cell) {
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

namespace {

bool isNumber(const QVariant& v) {
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Whether a value is none of NaN and the infinities, which a cell can hold but no column takes.
bool isFinite(const QVariant& v) {
    return v.typeId() != QMetaType::Double || std::isfinite(v.toDouble());
}

// The canonical text of a day number of the workbook's calendar (day 1 = 1900-01-01), its
// fraction the time of day; counted as days and milliseconds, so that no time zone's offset
// in 1899 moves it. Nothing for a number outside the years 1 to 9999, which the column's
// four-digit years cannot hold.
std::optional<QString> dayNumberText(double serial) {
    // Day 0 of the count, so that 45413 gives 2024-05-01 and 45413.5 noon of that day.
    static const QDate zero(1899, 12, 30);
    static const qint64 first = QDate(1, 1, 1).toJulianDay() - zero.toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay() - zero.toJulianDay();
    // Tested before the multiplication below, which keeps the milliseconds well within 64 bits.
    if (!std::isfinite(serial) || serial < double(first) || serial >= double(last + 1))
        return std::nullopt;
    const qint64 ms = std::llround(serial * 86400000.0);
    // Division truncates towards zero, so a negative remainder takes one day off to round down.
    // For -0.25, ms is -21600000, the quotient 0 and days -1; the rest is 64800000 ms, 18:00 on
    // 1899-12-29.
    const qint64 days = ms / 86400000 - (ms % 86400000 < 0 ? 1 : 0);
    if (days < first || days > last) // rounded up into the year 10000
        return std::nullopt;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms - days * 86400000));
    return Clock::canonical(QDateTime(zero.addDays(days), time, Qt::UTC));
}

// Serves both the stored text and the error messages, so a message shows a cell as a text column
// would hold it.
QString asText(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        return QString::number(cell.toLongLong());
    case QMetaType::Double:
        return formatNumber(cell.toDouble());
    case QMetaType::QDate:
        return Clock::canonical(cell.toDate());
    case QMetaType::QDateTime:
        return Clock::canonical(cell.toDateTime());
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return cell.toString();
    }
}

QString quoted(const Column& c, const QVariant& cell) {
    return QStringLiteral("字段[") + c.name + QStringLiteral("]的值[") + asText(cell) + u']';
}

} // namespace

bool convert(const QVariant& cell, const Column& column, QVariant& value, QString& error) {
    using ColumnTypes::Kind;
    // TRUE and FALSE: -1 and 0 in a flag or number column, as the sheet shows them in a text.
    if (cell.typeId() == QMetaType::Bool && (column.kind == Kind::Flag || column.kind == Kind::Number)) {
        // Handled ahead of the switch because isNumber does not accept a Bool cell.
        value = qint64(cell.toBool() ? -1 : 0);
        return true;
    }
    switch (column.kind) {
    case Kind::Text: {
        const QString text = asText(cell);
        // size() counts UTF-16 units, so a character outside the basic plane counts as two.
        if (column.maxLength > 0 && text.size() > column.maxLength) {
            error = quoted(column, cell) + QStringLiteral("超过%1个字符。").arg(column.maxLength);
            return false;
        }
        value = text;
        return true;
    }
    case Kind::Number: {
        // A number cell goes through unchanged and a whole number stays an integer; only numbers
        // read from text become doubles.
        if (isNumber(cell) && isFinite(cell)) {
            value = cell;
            return true;
        }
        bool ok = false;
        const double d = QLocale::c().toDouble(cell.toString().trimmed(), &ok);
        // Dates and times are refused even if their text could be parsed, and so are texts that
        // parse to an infinity or NaN.
        if (cell.typeId() != QMetaType::QString || !ok || !std::isfinite(d)) {
            error = quoted(column, cell) + QStringLiteral("不是数字。");
            return false;
        }
        value = d;
        return true;
    }
    case Kind::Flag: {
        if (isNumber(cell) && isFinite(cell)) {
            // Any number but zero means yes: 2 and 0.5 both become -1.
            value = qint64(cell.toDouble() != 0 ? -1 : 0);
            return true;
        }
        const QString t = cell.toString().trimmed().toLower();
        static const QStringList yes = {QStringLiteral("是"), QStringLiteral("true"), QStringLiteral("yes"),
                                        QStringLiteral("√"),  QStringLiteral("-1"),   QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("否"), QStringLiteral("false"), QStringLiteral("no"),
                                       QStringLiteral("0")};
        // The text was trimmed and lower-cased, so " Yes " matches; the entries of both lists have
        // to be lower case.
        if (yes.contains(t) || no.contains(t)) {
            value = qint64(yes.contains(t) ? -1 : 0);
            return true;
        }
        error = quoted(column, cell) + QStringLiteral("不是“是”或“否”。");
        return false;
    }
    case Kind::Date: {
        // NaN and infinities come here too; dayNumberText refuses them.
        if (isNumber(cell)) {
            const std::optional<QString> date = dayNumberText(cell.toDouble());
            if (!date) {
                error = quoted(column, cell) + QStringLiteral("不是日期。");
                return false;
            }
            value = *date;
            return true;
        }
        if (cell.typeId() == QMetaType::QString) {
            // Date texts in the canonical form ("2024-05-01 00:00:00" and "2024-05-01T00:00:00"
            // both as "2024-05-01"); other texts (notes) as they are.
            const QString canonical = Clock::canonicalText(cell.toString().trimmed());
            // A text without a canonical form keeps its outer spaces, because the untrimmed cell
            // is stored.
            value = canonical.isEmpty() ? cell.toString() : canonical;
            return true;
        }
        value = asText(cell);
        return true;
    }
    case Kind::None:
        break;
    }
    // A column of no kind takes the cell as it is, unchecked.
    value = cell;
    return true;
}

} // namespace ImportValues
