// One expression of a template, the text between the brackets of "[...]": parsed,
// its aggregates fed three rows, evaluated over fields and variables of every kind a
// data set gives, and its value printed as a memo does. A second line, when there is
// one, is the memo's display format, tried as each kind.
#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportValue.h"

#include <QDateTime>
#include <map>

namespace {

// Values of every kind a field or variable holds, picked by the name's length.
QVariant sample(const QString& name, int row) {
    switch ((name.size() + row) % 8) {
    case 0:
        return QVariant();
    case 1:
        return 2.5 * (row + 1);
    case 2:
        return QStringLiteral("矿泉水");
    case 3:
        return QStringLiteral("-12.75");
    case 4:
        return QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    case 5:
        return QVariant::fromValue(Currency::fromDouble(1234.5678));
    case 6:
        return true;
    default:
        return qint64(9007199254740993LL);
    }
}

class Context : public report::ReportExpression::Context {
public:
    QVariant field(const QString& dataSet, const QString& field) override { return sample(dataSet + field, row); }
    QVariant variable(const QString& name) override { return sample(name, row); }
    QVariant aggregate(const void* key) override { return sums[key]; }
    // A report's budget of work for the whole input.
    bool work(qint64 units) override { return (budget -= units) >= 0; }

    int row = 0;
    std::map<const void*, double> sums;
    qint64 budget = report::ReportRenderer::MaxSteps * report::ReportRenderer::WorkPerStep;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(Fuzz::bytes(data, size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString text = newline < 0 ? input : input.left(newline);
    const QString format = newline < 0 ? QString() : input.mid(newline + 1);

    report::ReportExpression e;
    if (!e.parse(text))
        return 0;
    Context ctx;
    for (ctx.row = 0; ctx.row < 3; ++ctx.row)
        for (const report::ReportExpression::Aggregate& a : e.aggregates())
            ctx.sums[a.key] += report::value::toNumber(e.aggregateArgument(a.key, ctx));
    const QVariant v = e.evaluate(ctx);
    (void)report::value::toText(v);
    if (!format.isEmpty())
        for (const auto kind : {report::DisplayFormat::Kind::Numeric, report::DisplayFormat::Kind::DateTime,
                                report::DisplayFormat::Kind::Boolean})
            (void)report::value::format(v, report::DisplayFormat{kind, format, QString()});
    return 0;
}
