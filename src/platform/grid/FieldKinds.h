#pragma once
// The kind of value an editable field of a grid's rows holds, and the check every typed or
// pasted value passes before it reaches a row. A value its kind cannot hold is refused with
// one message naming the field ("字段[出生日期]的值[下个月]不是日期。"); a date in any form
// Clock::parseTyped reads is kept as its canonical text, an amount as a Currency. The window
// hands the kinds in (from the kinds its table's columns are declared with).
#include <QString>
#include <QVariant>
#include <vector>

namespace FieldKinds {

enum class Kind {
    Text,    // empty text is stored as null
    Number,  // an amount or quantity: Currency::parse, four decimals
    Integer, // a whole number
    Flag,    // -1 / 0
    Date,    // a date, stored as canonical ISO text
};

struct Field {
    QString name;
    Kind kind = Kind::Text;
};

// The field of that name (without regard to case) in fields; null when none.
const Field* find(const std::vector<Field>& fields, const QString& name);

// The value of v for a field of that kind; false with the refusal in error.
bool convert(Kind kind, const QString& name, const QVariant& v, QVariant& out, QString* error);

// convert(), the refusal shown through the Prompt.
bool accept(Kind kind, const QString& name, const QVariant& v, QVariant& out);

} // namespace FieldKinds
