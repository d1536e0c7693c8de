#pragma once
// One expression of a template: the text between the brackets of "[...]" in a memo,
// a group condition or a barcode's expression. The language is the small part of
// the templates' expression syntax that report layouts use: numbers, 'texts',
// <variables>, <DataSet."field"> and DataSet."field" (a data set's name may hold
// blanks, as written: 主 表."单号"), + - * / div mod, comparisons,
// and or not, a few functions (IIF, FormatFloat, Copy ...) and the aggregates
// SUM, COUNT, AVG, MIN, MAX over a data band. Nothing else is run: an unknown
// function yields an empty value, as does an operation without a result (1 / 0,
// 1e19 div 3). An aggregate inside another's arguments, or nesting deeper than
// 256 levels, is not an expression.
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

    // Parses text; false (and error()) when it is not an expression.
    bool parse(const QString& text);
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
