/*
 * Keeps a document's lines in memory, each a list of stored values, with calculated fields
 * numbered after the stored ones and computed on reading. Edits through setValue are converted,
 * checked and undone when an amount overflows, then posted; set only converts and stores, for code
 * that fills a line field by field. At most one empty line is open at a time, tracked by m_open,
 * and append hands it out before adding another. Changes to the set of rows announce aboutToReset
 * first, then alter the rows, then send reset and linesChanged.
 */
#include "core/frames/LineTable.h"

#include "core/frames/LineFields.h"

#include <algorithm>
#include <utility>

std::vector<LineTable::Field> LineTable::sharedFields() {
    auto text = [](const char* n, int size = 20) { return Field{QString::fromUtf8(n), Kind::Text, size}; };
    auto number = [](const char* n) { return Field{QString::fromUtf8(n), Kind::Number, 0}; };
    return {
        Field{LineFields::id, Kind::Integer, 0},
        text(LineFields::code),
        text(LineFields::pinming, 50),
        text(LineFields::guige),
        text(LineFields::tiaoma),
        text(LineFields::danwei),
        number(LineFields::shuliang),
        text(LineFields::jinhuodanhao),
        number(LineFields::danjia),
        number(LineFields::jinjia),
        text(LineFields::gybianhao),
        text(LineFields::zjma),
        text(LineFields::leibie),
        number(LineFields::shijia),
        text(LineFields::cangku),
        text(LineFields::pinpai),
        text(LineFields::beizhu),
        Field{LineFields::tejia, Kind::Integer, 0},
        number(LineFields::pifajia),
        number(LineFields::huiyuanjia),
        number(LineFields::zhekou),
        number(LineFields::ticheng),
    };
}

LineTable::LineTable(const std::vector<Field>& extra, QObject* parent) : RowSource(parent) {
    m_fields = sharedFields();
    for (const Field& f : extra) {
        auto it = std::find_if(m_fields.begin(), m_fields.end(),
                               [&](const Field& s) { return s.name.compare(f.name, Qt::CaseInsensitive) == 0; });
        // A field of the same name, whatever its case, takes the shared one's position, so the
        // indexes of the other fields do not move.
        if (it != m_fields.end())
            *it = f;
        else
            m_fields.push_back(f);
    }
    for (const Field& f : m_fields)
        m_names << f.name;
}

// Names and calculations must grow together: a calculated field's index is the stored field count
// plus its position in m_calculated.
void LineTable::addCalculated(const QString& name, Calculation calc) {
    m_names << name;
    m_calculated.push_back(std::move(calc));
    Q_EMIT reset();
}

QVariant LineTable::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= int(m_names.size()))
        return {};
    if (field >= int(m_fields.size())) {
        // A line whose amount does not fit shows none; the windows' totals, which read
        // it through number(), refuse it.
        try {
            // With the 22 shared fields and no extras, field 22 is calculation 0.
            return m_calculated[size_t(field) - m_fields.size()](*this, row);
        } catch (const CurrencyOverflow&) {
            return {};
        }
    }
    return m_rows[size_t(row)].value(field);
}

// Returning early for the same row keeps a listener that sets the row back from starting an
// endless exchange of signals.
void LineTable::setCurrentRow(int row) {
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
}

LineTable::Kind LineTable::kind(int field) const {
    return field >= 0 && field < int(m_fields.size()) ? m_fields[size_t(field)].kind : Kind::Number;
}

FieldKinds::Kind LineTable::fieldKind(int field) const {
    switch (kind(field)) {
    case Kind::Integer:
        return FieldKinds::Kind::Integer;
    case Kind::Number:
        return FieldKinds::Kind::Number;
    case Kind::Text:
        break;
    }
    return FieldKinds::Kind::Text;
}

// Turns v into what the field stores; a null result means no value or unreadable text. The field
// must be a stored one, and a number too large for Currency throws CurrencyOverflow.
QVariant LineTable::convert(int field, const QVariant& v) const {
    const Field& f = m_fields[size_t(field)];
    if (v.isNull() || !v.isValid())
        return {};
    switch (f.kind) {
    case Kind::Text: {
        QString s = v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>().toString() : v.toString();
        // Text longer than the field's size is cut without notice; size 0 means no limit.
        return f.size > 0 ? s.left(f.size) : s;
    }
    case Kind::Integer: {
        bool ok = false;
        // Only whole numbers pass: "12.5" gives null.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case Kind::Number:
        if (v.typeId() == qMetaTypeId<Currency>())
            return v;
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString();
            // Tested before parsing, so that a number too large is reported as such and not
            // mistaken for text that is no number.
            if (Currency::isOutOfRange(t))
                throw CurrencyOverflow();
            const auto c = Currency::parse(t);
            return c ? QVariant::fromValue(*c) : QVariant();
        }
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant::fromValue(Currency::fromDouble(v.toDouble()));
        return QVariant::fromValue(Currency::fromInt(v.toLongLong()));
    }
    return {};
}

// The checked way in for a single cell. False means nothing was stored; a calculated field or a
// table that is not editable is turned down without a message.
bool LineTable::setValue(int row, int field, const QVariant& v) {
    if (!m_editable || row < 0 || row >= rowCount() || field < 0 || field >= int(m_fields.size()))
        return false;
    QVariant value;
    try {
        value = convert(field, v);
    } catch (const CurrencyOverflow&) {
        Q_EMIT editRefused(CurrencyOverflow::message());
        return false;
    }
    // Text that is no number is refused (an empty one too where the field must hold a
    // count), as is a count below 0; saving an unchanged value changes nothing.
    const auto belowZero = m_belowZero.constFind(field);
    // "abc" in a number field is refused. An empty text clears an ordinary number field but is
    // refused in one registered with setNonNegative.
    if (value.isNull() && m_fields[size_t(field)].kind != Kind::Text &&
        (belowZero != m_belowZero.constEnd() || !v.toString().trimmed().isEmpty())) {
        if (const auto it = m_notANumber.constFind(field); it != m_notANumber.constEnd())
            Q_EMIT editRefused(*it);
        return false;
    }
    // The value cannot be null here, as the test above has already refused that for these fields.
    if (belowZero != m_belowZero.constEnd() && value.value<Currency>() < Currency()) {
        Q_EMIT editRefused(*belowZero);
        return false;
    }
    // Leaves without any signal, so an open empty line stays open when its editor is left
    // unchanged.
    if (value == m_rows[size_t(row)][field])
        return true;
    return edit(row, field, [&] { return value; });
}

void LineTable::setNotANumberMessage(const QString& name, const QString& message) {
    const int f = fieldIndex(name);
    if (f >= 0 && f < int(m_fields.size()))
        m_notANumber.insert(f, message);
}

void LineTable::setNonNegative(const QString& name, const QString& belowZeroMessage) {
    const int f = fieldIndex(name);
    // Restricted to Number fields because setValue compares the value as Currency.
    if (f >= 0 && f < int(m_fields.size()) && kind(f) == Kind::Number)
        m_belowZero.insert(f, belowZeroMessage);
}

// A blank quantity counts as 0, so adding 2 gives 2. The sum is formed inside edit, where an
// overflow becomes a refusal; the checks of setValue are not applied.
bool LineTable::addToQuantity(int row, Currency delta) {
    const int field = fieldIndex(LineFields::shuliang);
    if (row < 0 || row >= rowCount() || field < 0)
        return false;
    return edit(row, field,
                [&] { return QVariant::fromValue(number(row, m_names[field]).value_or(Currency()) + delta); });
}

bool LineTable::edit(int row, int field, const std::function<QVariant()>& newValue) {
    // A value out of range, or one that takes an amount of the line out of range, is
    // refused and the line keeps what it held.
    QVariant& cell = m_rows[size_t(row)][field];
    // A copy, since cell refers to the stored value that is about to be overwritten.
    const QVariant before = cell;
    try {
        cell = newValue();
        // The calculations read the line itself, so the new value has to be in place first. Their
        // results are dropped; they run only to see whether one overflows.
        for (const Calculation& calc : m_calculated)
            calc(*this, row);
    } catch (const CurrencyOverflow&) {
        cell = before;
        Q_EMIT editRefused(CurrencyOverflow::message());
        return false;
    }
    // A line that has received a value is no longer the open one, so append will not hand it out
    // again. This is settled before listeners hear of the change.
    if (row == m_open)
        m_open = -1;
    Q_EMIT valuesChanged(row, field);
    post(row);
    return true;
}

int LineTable::append() {
    if (m_open >= 0) {
        // The open line becomes an ordinary one by being handed out. No row is added, so neither
        // reset nor linesChanged is sent.
        const int row = std::exchange(m_open, -1);
        setCurrentRow(row);
        return row;
    }
    Q_EMIT aboutToReset();
    m_rows.emplace_back(int(m_fields.size()));
    const int row = rowCount() - 1;
    resetRows(row);
    Q_EMIT currentChanged(row);
    Q_EMIT linesChanged();
    return row;
}

// Puts an empty line before line at, clamped to the table's range, and returns where it ended up,
// which can differ from at.
int LineTable::openEmptyLine(int at) {
    at = qBound(0, at, rowCount());
    Q_EMIT aboutToReset();
    if (m_open >= 0) {
        m_rows.erase(m_rows.begin() + m_open);
        // Removing the old open line shifts those after it: with the open line at 1 and at 3, the
        // new one goes in at 2, still before the same line.
        if (m_open < at)
            --at;
    }
    m_rows.insert(m_rows.begin() + at, QVariantList(qsizetype(m_fields.size())));
    m_open = at;
    resetRows(at);
    Q_EMIT currentChanged(at);
    Q_EMIT linesChanged();
    return at;
}

// Unknown names, calculated fields and rows outside the table are ignored. An overflow is thrown
// to the caller with the cell unchanged, and linePosted is not sent: that is left to post.
void LineTable::set(int row, const QString& name, const QVariant& v) {
    const int f = fieldIndex(name);
    if (row < 0 || row >= rowCount() || f < 0 || f >= int(m_fields.size()))
        return;
    m_rows[size_t(row)][f] = convert(f, v);
    if (row == m_open)
        m_open = -1;
    Q_EMIT valuesChanged(row, f);
}

void LineTable::post(int row) {
    if (row >= 0 && row < rowCount())
        Q_EMIT linePosted(row);
}

QVariant LineTable::get(int row, const QString& name) const {
    return value(row, fieldIndex(name));
}

QString LineTable::text(int row, const QString& name) const {
    const QVariant v = get(row, name);
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>().toString();
    return v.toString();
}

std::optional<Currency> LineTable::number(int row, const QString& name) const {
    const int field = fieldIndex(name);
    // A calculated amount is computed here without the guard of value(), so one out
    // of range throws CurrencyOverflow to the total that reads it.
    const QVariant v = field >= int(m_fields.size()) && row >= 0 && row < rowCount()
                           ? m_calculated[size_t(field) - m_fields.size()](*this, row)
                           : get(row, name);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    // Text fields are parsed too, so a text that is no number comes back as nullopt, just as a
    // blank does.
    return Currency::parse(v.toString());
}

QString LineTable::trimmedText(int row, const QString& name) const {
    return text(row, name).trimmed();
}

void LineTable::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    Q_EMIT aboutToReset();
    m_rows.erase(m_rows.begin() + row);
    if (row == m_open)
        m_open = -1;
    else if (row < m_open)
        --m_open;
    // The index stays, so the line after a deleted current one becomes current. Deleting the last
    // of three lines while on it moves from 2 to 1, and an emptied table ends at 0.
    const int current = m_current >= rowCount() ? qMax(0, rowCount() - 1) : m_current;
    const int before = m_current;
    resetRows(current);
    if (current != before)
        Q_EMIT currentChanged(current);
    Q_EMIT linesChanged();
}

void LineTable::resetRows(int current) {
    // The grid's reset may move the current row before it follows the table (a cell editor it
    // releases hands the focus to the view, which makes the first line current): the line
    // meant to be current is set again once the grid has its rows.
    m_current = current;
    Q_EMIT reset();
    if (m_current != current) {
        m_current = current;
        Q_EMIT currentChanged(current);
    }
}

// The current row returns to 0 without currentChanged; listeners learn of the emptied table from
// reset and linesChanged.
void LineTable::clear() {
    Q_EMIT aboutToReset();
    m_rows.clear();
    m_open = -1;
    m_current = 0;
    Q_EMIT reset();
    Q_EMIT linesChanged();
}
