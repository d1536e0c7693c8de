#pragma once
// The in-memory line table of a document window (MemTableEh1): the lines being
// entered, nothing of it stored until the posting. Every document window has the
// shared columns (ID, 商品编号, pinming ... ticheng) plus its own. The grid shows it
// (RowSource), the report engine walks it as the data set "SalesMainDB"
// (ReportDataSet), pickers write into it and the postings read it.
//
// Numbers are held as Currency (or null when empty), texts as QString, integers as
// qint64. A calculated field is computed on every read. Each saved line
// (post(), or an edit in the grid) emits linePosted, the window's totals follow it.
// A grid edit that would take an amount out of Currency's range is refused.
// Every change of a value signals its row, so the grid redraws the whole line
// (calculated fields and row colours follow their inputs).
#include "platform/Currency.h"
#include "platform/grid/RowSource.h"
#include "platform/report/ReportDataSet.h"

#include <QHash>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class LineTable : public RowSource, public report::ReportDataSet {
    Q_OBJECT
public:
    enum class Kind { Integer, Text, Number };
    struct Field {
        QString name;
        Kind kind = Kind::Text;
        int size = 20; // texts: characters kept
    };
    using Calculation = std::function<QVariant(const LineTable&, int row)>;

    // The shared columns, in the order the pickers and postings know them.
    static std::vector<Field> sharedFields();

    // The shared columns followed by the window's own; a field of extra named like a
    // shared one replaces its kind and size.
    explicit LineTable(const std::vector<Field>& extra = {}, QObject* parent = nullptr);

    // A calculated field (added after the others), read-only.
    void addCalculated(const QString& name, Calculation calc);

    using RowSource::fieldIndex;
    QStringList fieldNames() const override { return m_names; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    bool isEditable() const override { return m_editable; }
    // An edit in the grid: the value converted to the field's kind, then the line saved.
    // A text that is no number is refused for a number field (the cell keeps its value);
    // an unchanged value saves nothing.
    bool setValue(int row, int field, const QVariant& v) override;
    // A number field's editor takes only what can begin a number; one whose refusal the
    // window explains (setNotANumberMessage) takes any text, so that what is typed reaches
    // the check and its message instead of being dropped key by key.
    bool isNumberField(int field) const override {
        return field < int(m_fields.size()) && kind(field) == Kind::Number && !m_notANumber.contains(field);
    }
    FieldKinds::Kind fieldKind(int field) const override;
    void setEditable(bool on) { m_editable = on; }
    // A text that is no number typed into the number field name is refused with message
    // (editRefused); without a message that refusal is silent.
    void setNotANumberMessage(const QString& name, const QString& message);
    // The number field name takes only a number of at least 0 from the grid: an emptied
    // cell is refused as a text that is no number, a number below 0 with belowZeroMessage.
    void setNonNegative(const QString& name, const QString& belowZeroMessage);

    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    Kind kind(int field) const;

    // Appends an empty line and makes it current; returns its index. An empty line the user
    // opened in the grid (openEmptyLine) is taken instead, where it stands: the line a picker
    // or the quick entry adds next goes into it.
    int append();
    // An empty line the user opens in the grid (Down past the last line, Insert), put before
    // line at (at the end when at is rowCount()) and made current; returns its index. The
    // table holds one such line at a time: one still empty moves to the new place. A value
    // written into it makes it an ordinary line, which the save checks like any other.
    int openEmptyLine(int at);
    // Writes one value by field name, converted to the field's kind (texts cut to size,
    // numbers parsed; an empty or unparsable number text is null, one out of range
    // throws CurrencyOverflow and writes nothing). No signal of a save.
    void set(int row, const QString& name, const QVariant& v);
    // Saves the line: emits linePosted(row) (the design's AfterPost).
    void post(int row);
    // Adds delta to the line's shuliang and saves the line (a picker's "one more"). A
    // quantity or an amount of the line out of range is refused as a grid edit is
    // (editRefused) and the line stays as it was; false then.
    bool addToQuantity(int row, Currency delta);
    QVariant get(int row, const QString& name) const;
    QString text(int row, const QString& name) const;
    // A number field; nullopt when empty. A calculated amount out of range throws
    // CurrencyOverflow (the grid, reading value(), shows it empty).
    std::optional<Currency> number(int row, const QString& name) const;
    // The field's text with blanks trimmed, empty for null (the save checks test this).
    QString trimmedText(int row, const QString& name) const;

    void removeRow(int row);
    // Empties the table.
    void clear();

Q_SIGNALS:
    // A line was saved (appended and filled, or edited in the grid).
    void linePosted(int row);
    // Lines were added, removed or emptied.
    void linesChanged();
    // An edit in the grid was refused and the line kept its value: a number out of
    // range, or one that takes an amount of the line out of range. The document
    // window shows message.
    void editRefused(const QString& message);

private:
    QVariant convert(int field, const QVariant& v) const;
    // Tells the grid the rows were replaced, row current remaining current.
    void resetRows(int current);
    // Writes newValue() into the cell, refusing it when it or an amount of the line is
    // out of range; saves the line when written.
    bool edit(int row, int field, const std::function<QVariant()>& newValue);
    std::vector<Field> m_fields;
    QStringList m_names;
    std::vector<Calculation> m_calculated; // for fields past m_fields
    std::vector<QVariantList> m_rows;
    int m_current = 0;
    bool m_editable = true;
    QHash<int, QString> m_notANumber; // field -> refusal message
    QHash<int, QString> m_belowZero;  // field -> refusal message; such a field is never emptied
    int m_open = -1;                  // the empty line the user opened, while nothing is in it
};
