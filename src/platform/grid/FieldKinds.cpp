/*
 * Turns typed, pasted or already typed-as-number values into the form a column's kind stores, or
 * refuses them with a message. accept() wraps convert() and shows that message, while a caller
 * wanting to collect refusals, such as EditableTable::paste(), uses convert() through put(). No
 * state is kept between calls.
 */
#include "platform/grid/FieldKinds.h"

#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/grid/GridValue.h"

#include <QStringList>
#include <optional>

namespace FieldKinds {

namespace {

QString refusal(const QString& name, const QVariant& v, const char* what) {
    return QStringLiteral("字段[") + name + QStringLiteral("]的值[") + GridValue::displayText(v) + u']' +
           QString::fromUtf8(what);
}

} // namespace

// The pointer refers into fields, so it holds only while that vector is alive and unchanged. With
// duplicate names the first one wins.
const Field* find(const std::vector<Field>& fields, const QString& name) {
    for (const Field& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool convert(Kind kind, const QString& name, const QVariant& v, QVariant& out, QString* error) {
    auto refuse = [&](const char* what) {
        if (error)
            *error = refusal(name, v, what);
        return false;
    };
    // Cleared first, so the early successful returns below mean null, and a refusal leaves out
    // null as well.
    out = QVariant();
    if (v.isNull() || !v.isValid())
        return true;
    const QString text = GridValue::isNumber(v) ? QString() : v.toString().trimmed();
    switch (kind) {
    case Kind::Text:
        // Text is kept untrimmed: a single space is stored as a space, and only an empty string
        // becomes null.
        if (!v.toString().isEmpty())
            out = v.toString();
        return true;
    case Kind::Number:
    case Kind::Integer: {
        if (!GridValue::isNumber(v) && text.isEmpty())
            return true;
        const std::optional<Currency> c = GridValue::isNumber(v) ? GridValue::toCurrency(v) : Currency::parse(text);
        // A value too large for Currency gets the overflow message, separate from text that is no
        // number at all.
        if (!c && (GridValue::isNumber(v) || Currency::isOutOfRange(text))) {
            if (error)
                *error = CurrencyOverflow::message();
            return false;
        }
        if (!c)
            return refuse("不是数字。");
        if (kind == Kind::Number) {
            out = QVariant::fromValue(*c);
            return true;
        }
        // raw() counts in units of 1/Scale, so a whole number leaves no remainder, while 2.5
        // leaves half of Scale and is refused.
        if (c->raw() % Currency::Scale != 0)
            return refuse("不是整数。");
        out = qint64(c->raw() / Currency::Scale);
        return true;
    }
    case Kind::Flag: {
        if (GridValue::isNumber(v)) {
            out = qint64(GridValue::toCurrency(v).value_or(Currency()) != Currency() ? -1 : 0);
            return true;
        }
        static const QStringList yes = {QStringLiteral("是"), QStringLiteral("true"), QStringLiteral("-1"),
                                        QStringLiteral("1"), QStringLiteral("√")};
        // The empty entry makes blank text a 0 here, unlike the other kinds, where it gives null;
        // a null value has already returned as null above.
        static const QStringList no = {QStringLiteral("否"), QStringLiteral("false"), QStringLiteral("0"), QString()};
        if (yes.contains(text, Qt::CaseInsensitive) || no.contains(text, Qt::CaseInsensitive)) {
            out = qint64(yes.contains(text, Qt::CaseInsensitive) ? -1 : 0);
            return true;
        }
        return refuse("不是“是”或“否”。");
    }
    case Kind::Date: {
        if (v.typeId() == QMetaType::QDate) {
            out = Clock::canonical(v.toDate());
            return true;
        }
        if (v.typeId() == QMetaType::QDateTime) {
            out = Clock::canonical(v.toDateTime());
            return true;
        }
        if (text.isEmpty())
            return true;
        const QDateTime t = Clock::parseTyped(text);
        if (!t.isValid())
            return refuse("不是日期。");
        out = Clock::canonical(t);
        return true;
    }
    }
    return true;
}

bool accept(Kind kind, const QString& name, const QVariant& v, QVariant& out) {
    QString error;
    if (convert(kind, name, v, out, &error))
        return true;
    Prompt::current().message(error, {}, Prompt::Icon::Warning);
    return false;
}

} // namespace FieldKinds
