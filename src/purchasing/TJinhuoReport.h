#pragma once
// "进货月报表": the posted purchase documents of a date range with their lines through the
// monthly report template, and the range's totals in one summary sentence (汇总信息).
#include "core/frames/RangeReport.h"

class TJinhuoReport : public RangeReport {
    Q_OBJECT
public:
    TJinhuoReport();

protected:
    QString prepare(const QDate& start, const QDate& end, const QString& startText, const QString& endText) override;
    QString templateFile() const override;
};
