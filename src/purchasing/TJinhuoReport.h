#pragma once
// "进货月报表": the posted purchase documents of a date range with their lines through the
// monthly report template, and the range's totals in one summary sentence (汇总信息).
#include "core/frames/RangeReportWindow.h"

class TJinhuoReport : public RangeReportWindow {
    Q_OBJECT
public:
    TJinhuoReport();

    // Show: the range from the first of this month to today, then ZBPrint.
    void FormShow() override;

protected:
    QString summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) override;
    QString templateFile() const override;
    QString exportName() const override;
};
