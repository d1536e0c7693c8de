#pragma once
// "销售日报": the posted sales of a date range with their lines through the daily report
// template (SalesReportFile), headed by the range's totals in one summary sentence.
#include "core/frames/RangeReportWindow.h"

class TSalesDayReport : public RangeReportWindow {
    Q_OBJECT
public:
    TSalesDayReport();

    // Show: both dates today, then ZBPrint.
    void FormShow() override;

protected:
    QString summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) override;
    QString templateFile() const override;
    QString exportName() const override;
};
