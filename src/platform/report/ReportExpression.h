#pragma once
// One expression of a template: the text between the brackets of "[...]" in a memo,
// a group condition or a barcode's expression. The language is the small part of
// the templates' expression syntax that report layouts use: numbers, 'texts',
// <variables>, <DataSet."field"> and DataSet."field" (a data set's name may hold
// blanks, as written: 主 表."单号"), + - * / div mod, comparisons,
// and or not, a few functions (IIF, FormatFloat, Copy ...) and the aggregates
// SUM, COUNT, AVG, MIN, MAX over a data band. Nothing else is run: an unknown
// function yields an empty value, as does an operation without a result (1 / 0,
// 1e19 div 3) or one its context's budget of work leaves no room for. An aggregate
// inside another's arguments, or nesting deeper than 256 levels, is not an expression.
#include "platform/report/ReportValue.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace report {

class ReportExpression {
public:
    // What an expression reads while it is evaluated.
    class Context {
    public:
        virtual ~Context() = default;
        virtual QVariant field(const QString& dataSet, const QString& field) = 0;
        virtual QVariant variable(const QString& name) = 0;
        // The current value of an aggregate (key from aggregates()).
        virtual QVariant aggregate(const void* key) = 0;
        // The work an evaluation is about to do, in units of Work: the nodes it visits, the
        // characters of the names it looks up and those its operations copy, search, convert and
        // format. False once the context's budget is spent: the operation then has no result.
        virtual bool work(qint64 units) = 0;
        // The date and time Now, Date and Time give (in UTC, as the report reads dates: see
        // value::toDateTime). A report fixes it once for its whole layout.
        virtual QDateTime now();
    };

    // What evaluating costs, in units of some nanosecond: an evaluation visits each node of
    // its tree, and an operation on texts touches each of their characters at a weight
    // that follows what it costs, so that one evaluation can cost a budget what it takes.
    struct Work {
        static constexpr qint64 Node = 32;      // a node of the tree
        static constexpr qint64 Copied = 1;     // a character copied, joined or compared, or of a name looked up
        static constexpr qint64 Scanned = 8;    // searched, trimmed or read as a number
        static constexpr qint64 Converted = 16; // put into upper or lower case
        static constexpr qint64 Formatted = 32; // of a format's pattern or result, read as a date or of a date's text
        static constexpr qint64 DateRead = 256; // a text read as a date, beyond its characters
        static constexpr qint64 DateByQt = value::DateByQtCost; // a text only Qt's reader reads as a date
    };

    struct Aggregate {
        const void* key;
        QString function; // upper case: SUM, COUNT, AVG, MIN, MAX
        QString band;     // the data band named in the call; empty when none
    };

    struct Node;

    ReportExpression();
    ~ReportExpression();
    ReportExpression(ReportExpression&&) noexcept;
    ReportExpression& operator=(ReportExpression&&) noexcept;

    // Parses text; false (and error()) when it is not an expression. nodeBudget, when given, is
    // the nodes of the tree the parse may still make: each one it makes is taken from it, and
    // once it is spent the parse stops there, false, the budget left below zero.
    bool parse(const QString& text, qint64* nodeBudget = nullptr);
    bool isValid() const { return m_root != nullptr; }
    const QString& error() const { return m_error; }
    const QString& text() const { return m_text; }

    QVariant evaluate(Context& ctx) const;
    // The aggregates of the expression, in the order written.
    const std::vector<Aggregate>& aggregates() const { return m_aggregates; }
    // The value an aggregate adds up for the current row (1 for COUNT).
    QVariant aggregateArgument(const void* key, Context& ctx) const;

private:
    std::unique_ptr<Node> m_root;
    std::vector<Aggregate> m_aggregates;
    QString m_text;
    QString m_error;
};

} // namespace report
