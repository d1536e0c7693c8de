#pragma once
// "客户交易汇总表": one customer's posted sales of a date range with their lines through the
// customer transaction template (客户交易表文件), and the range's totals in one summary
// sentence (汇总信息). The customer list puts the customer's name on the title panel and
// its code into KehuBianhao before it shows the window.
#include "core/frames/RangeReportWindow.h"

class TKehuReport : public RangeReportWindow {
    Q_OBJECT
public:
    TKehuReport();

    QString KehuBianhao; // the code the title panel carries

    // Show: the range from the first of this month to today, then ZBPrint.
    void FormShow() override;

protected:
    QString summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) override;
    QString templateFile() const override;
    QString exportName() const override;
};
