// The parsers of typed numbers and dates: the input as a text (UTF-8) and, from its first eight
// bytes, as a number a workbook cell can hold. Each goes through the Excel import's conversion
// for every column kind, the grid editors', the record dialogs', the amount and date parsers and
// the number box, and the split of a block pasted from a spreadsheet; what one of them takes
// must read back as itself.
#include "FuzzSupport.h"

#include "core/RecordFields.h"
#include "core/database/ImportValues.h"
#include "core/routines/TextChecks.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/NumberBox.h"
#include "platform/NumberFormat.h"
#include "platform/db/Error.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/FieldKinds.h"

#include <cstdlib>
#include <cstring>

namespace {
// Aborts instead of using assert, so a broken rule still stops the run in a build with NDEBUG.
void check(bool ok) {
    if (!ok)
        std::abort();
}

void importCell(const QVariant& cell) {
    using ColumnTypes::Kind;
    static const ImportValues::Column kinds[] = {{QStringLiteral("文本"), Kind::Text, 20},
                                                 {QStringLiteral("数字"), Kind::Number, 0},
                                                 {QStringLiteral("标志"), Kind::Flag, 0},
                                                 {QStringLiteral("日期"), Kind::Date, 0}};
    for (const ImportValues::Column& column : kinds) {
        QVariant value;
        QString error;
        const bool taken = ImportValues::convert(cell, column, value, error);
        // A taken cell must leave the error empty, and a refused one must say why.
        check(taken == error.isEmpty());
        if (taken && column.kind == Kind::Number && value.typeId() == QMetaType::Double)
            check(std::isfinite(value.toDouble()));
        // Text cells are exempt here; a date taken from a number must already be canonical, so
        // canonicalising it again changes nothing.
        if (taken && column.kind == Kind::Date && cell.typeId() != QMetaType::QString)
            check(Clock::canonicalText(value.toString()) == value.toString());
    }
}

void gridCell(const QVariant& cell) {
    using Kind = FieldKinds::Kind;
    for (Kind kind : {Kind::Text, Kind::Number, Kind::Integer, Kind::Flag, Kind::Date}) {
        QVariant out;
        QString error;
        check(FieldKinds::convert(kind, QStringLiteral("列"), cell, out, &error) == error.isEmpty());
        // A null result without an error also passes, and there is no date text to compare then.
        if (kind == Kind::Date && error.isEmpty() && !out.isNull())
            check(Clock::canonicalText(out.toString()) == out.toString());
    }
}

void amount(const QString& text) {
    // The comparison is against the optional itself, so a printed amount that no longer parses
    // aborts just like one that parses to another value.
    if (const std::optional<Currency> c = Currency::parse(text))
        check(Currency::parse(c->toString()) == c);
    // These results are dropped: for text that is no amount, the calls only have to return
    // normally.
    Currency::isOutOfRange(text);
    Currency::fromValue(QVariant(text));
}

void day(const QString& text) {
    const QString canonical = Clock::canonicalText(text);
    // Empty means the text was not taken as a date. Otherwise the canonical form must map to
    // itself and parse as valid.
    if (!canonical.isEmpty()) {
        check(Clock::canonicalText(canonical) == canonical);
        check(Clock::parse(canonical).isValid());
    }
    Clock::parseTyped(text);
    Routines::IsDate(text);
}

void record(const QString& text) {
    for (const char* type : {"integer", "float", "date", "text"}) {
        // A db::Error counts as an ordinary refusal; an exception of another type escapes and ends
        // the run.
        try {
            RecordFields::boundValue(QString::fromLatin1(type), text);
        } catch (const db::Error&) {
        }
    }
}

void pasted(const QString& text) {
    EditableTable::splitBlock(text);
}

void numberBox(const QString& text) {
    // One box serves all inputs, made at the first one, after LLVMFuzzerInitialize has set up the
    // application.
    static NumberBox box;
    box.setText(text);
    box.number();
    box.isOutOfRange();
    // validate gets a modifiable copy, with the cursor at its end as after typing.
    QString typed = text;
    int pos = int(typed.size());
    box.validate(typed, pos);
}

// Any bit pattern can arrive here, including NaN and the infinities. Only fromDouble may throw
// CurrencyOverflow; the fromValue call stands outside the try, so a throw there ends the run.
void number(double v) {
    formatNumber(v);
    for (int decimals = 0; decimals <= 4; ++decimals) {
        roundHalfEven(v, decimals);
        truncateTo(v, decimals);
    }
    try {
        Currency::fromDouble(v);
    } catch (const CurrencyOverflow&) {
    }
    Currency::fromValue(QVariant(v));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    importCell(text);
    gridCell(text);
    amount(text);
    day(text);
    record(text);
    numberBox(text);
    pasted(text);
    // Shorter inputs are tried as text only. memcpy reads the bytes without needing alignment, and
    // the same eight give both numbers: on a little-endian machine 00 00 00 00 00 00 F0 3F is 1.0
    // as d and 4607182418800017408 as n.
    if (size >= 8) {
        double d;
        qint64 n;
        std::memcpy(&d, data, 8);
        std::memcpy(&n, data, 8);
        importCell(d);
        importCell(n);
        gridCell(d);
        gridCell(n);
        number(d);
    }
    return 0;
}
