// The money ledger's two loads pinned row for row on the hand-made shop: "本月数据" (rows
// stamped after the first of the month at midnight, by 编号) and "所有数据", with their
// record counts and footer sums.
#include "support/ReportShop.h"

#include "money/TMoneyAll_Form.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"

#include <QPushButton>

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The shared helper reduces the open form to a list of strings, so each load is compared whole: a
// header line, one line per row, then two footer lines. It reads the form's own query, so the
// result is whatever the last load left there.
class MoneyLedgerPinTest : public ReportShopTest {
protected:
    static QStringList shown(TMoneyAll_Form* w) {
        db::Query& q = *w->ADOQuery1;
        QStringList out = ReportShop::dump(q);
        for (const char* field : {"收入总额", "支出总额"}) {
            const std::optional<Currency> sum = q.sum(QString::fromUtf8(field));
            // An absent sum is written as "?", so it appears as a mismatch in the list and an
            // empty optional is never dereferenced.
            out << QString::fromUtf8(field) + u'=' + (sum ? sum->toString() : QStringLiteral("?"));
        }
        return out;
    }
};

} // namespace

TEST_F(MoneyLedgerPinTest, ThisMonthAndEverything) {
    auto* w = Forms::get<TMoneyAll_Form>();
    w->open();
    const QStringList month = shown(w);
    // The lower bound is strict: row 12, stamped exactly at midnight on 2024-05-01, is out, while
    // row 13, one second later, is in. Row 16 is missing because its time is in April, although
    // its number lies between 15 and 17. The spending footer is 20 + 25 + 0 + 3.3333 = 48.3333.
    EXPECT_EQ(month, (QStringList{
                         "编号|类别|单号|摘要|收入总额|支出总额|账户余额|操作账户|制单|日期|时间",
                         "13|收支单|Z01|房租|0|20|1069|现金|管理员|2024-05-01|2024-05-01 00:00:01",
                         "14|付款单|J01|付款|0|25|1044|现金|管理员|2024-05-02|2024-05-02 09:00:00",
                         "15|销毁单|S07|销毁|0|0|1044|现金|管理员|2024-05-10|2024-05-10 12:00:00",
                         "17|回款单|S03|回款|10.5|0|1104.75|现金|管理员|2024-05-20|2024-05-20 09:45:00",
                         "18|退货单|R03|退货|0|3.3333|96.9167|银行|-|2024-05-20|2024-05-20 09:30:00",
                         "收入总额=10.5",
                         "支出总额=48.3333",
                     }))
        << ReportShop::literal(month).toStdString();
    // The button reloads the same query, so the month's rows had to be copied out before this
    // click.
    w->FlatButton7->click();
    const QStringList all = shown(w);
    // Order follows 编号, not time: row 5 of 1 February comes after row 4 of 10 February. Row 19 has
    // no time or amounts, so it is listed only here and adds nothing to the sums.
    EXPECT_EQ(all, (QStringList{
                       "编号|类别|单号|摘要|收入总额|支出总额|账户余额|操作账户|制单|日期|时间",
                       "1|进货单|J01|进货|0|50|950|现金|管理员|2024-01-05|2024-01-05 09:00:00",
                       "2|销售单|S01|销售|30|0|980|现金|管理员|2024-01-15|2024-01-15 10:00:00",
                       "3|退货单|R05|退货|0|3|977|现金|管理员|2024-01-20|2024-01-20 10:00:00",
                       "4|销售单|S02|销售|95|0|1072|现金|管理员|2024-02-10|2024-02-10 11:00:00",
                       "5|付款单|J01|付款|0|25|1047|现金|管理员|2024-02-01|2024-02-01 10:00:00",
                       "6|进货单|J02|进货|0|200.5|-100.25|银行|管理员|2024-03-01|2024-03-01 08:00:00",
                       "7|销售单|S03|销售|50|0|-50.25|银行|管理员|2024-03-05|2024-03-05 15:00:00",
                       "8|回款单|S03|回款|20|0|-30.25|银行|管理员|2024-03-20|2024-03-20 10:00:00",
                       "9|退货单|R01|退货|0|9.5|1037.5|现金|管理员|2024-03-10|2024-03-10 11:00:00",
                       "10|调整单|0|资金调整|100|0|1137.5|现金|管理员|2024-04-01|2024-04-01",
                       "11|进货单|J03|进货|0|61|1076.5|现金|管理员|2024-04-28|2024-04-28 16:00:00",
                       "12|销售单|S05|销售|12.5|0|1089|现金|管理员|2024-05-01|2024-05-01",
                       "13|收支单|Z01|房租|0|20|1069|现金|管理员|2024-05-01|2024-05-01 00:00:01",
                       "14|付款单|J01|付款|0|25|1044|现金|管理员|2024-05-02|2024-05-02 09:00:00",
                       "15|销毁单|S07|销毁|0|0|1044|现金|管理员|2024-05-10|2024-05-10 12:00:00",
                       "16|销售单|S04|补录|50.25|0|1094.25|现金|管理员|2024-04-20|2024-04-20 09:00:00",
                       "17|回款单|S03|回款|10.5|0|1104.75|现金|管理员|2024-05-20|2024-05-20 09:45:00",
                       "18|退货单|R03|退货|0|3.3333|96.9167|银行|-|2024-05-20|2024-05-20 09:30:00",
                       "19|调整单|0|-|-|-|-|零钱|-|-|-",
                       "收入总额=368.25",
                       "支出总额=397.3333",
                   }))
        << ReportShop::literal(all).toStdString();
    w->close();
}

TEST_F(MoneyLedgerPinTest, ThisMonthReadsTheMonthsKeysThroughTheTimeIndex) {
    auto* w = Forms::get<TMoneyAll_Form>();
    w->open();
    const QString plan = planOf(w->ADOQuery1->sql(), w->ADOQuery1->params());
    // Walking the primary key upwards from a bound already gives 编号 order. The bound alone is not
    // enough, since row 16 has a later key but an April time.
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INTEGER PRIMARY KEY (rowid>?)"))) << plan.toStdString();
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ix_钱流明细账_时间 (时间>?)"))) << plan.toStdString();
    // A temporary B-tree would mean SQLite sorts the rows itself instead of taking them in key
    // order.
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    w->close();
}
