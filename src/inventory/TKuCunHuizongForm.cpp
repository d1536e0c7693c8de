/*
 * Builds one of two stock summary statements and shows its result in the general query viewer.
 * StockSummary::statement() returns the SQL text, the values to bind and the positions of the
 * columns to total, and needs no window for that. The form collects the warehouse and the cost
 * choice, logs the query, tests the right to see costs, and then passes the three parts to
 * TShowSQLTable before opening it.
 */
#include "inventory/TKuCunHuizongForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TShowSQLTable.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace StockSummary {

// The box entry and the test in statement() both take the text from here, as the comparison is by
// exact wording.
QString allWarehouses() {
    return QStringLiteral("所有仓库");
}

Statement statement(bool withCost, const QString& warehouse) {
    Statement s;
    const bool one = warehouse != allWarehouses();
    if (one)
        s.params.emplace_back(QStringLiteral("w"), warehouse);
    if (withCost) {
        s.sql =
            QStringLiteral("SELECT 商品类别, 商品编号, 品名, 规格, 单位, 数量, 进价, money(进价 * 数量) AS 进价小计, "
                           "单价, money(单价 * 数量) AS 单价小计 FROM 库存表") +
            (one ? QStringLiteral(" WHERE 仓库 = :w") : QString()) + QStringLiteral(" ORDER BY ID");
        // Positions count from 0: 数量 is 5, 进价小计 7 and 单价小计 9. Adding or moving a column in the
        // SELECT means adjusting them.
        s.sumColumns = {5, 7, 9};
    } else {
        // The batches summed per product code once (through the index on 商品编号, 仓库,
        // 数量 and 单价, in its order; +仓库 keeps the index on 仓库 from being taken with a
        // read of the table for every batch), then per product row; batches without a
        // product row fall into one group of empty product columns.
        s.sql =
            QStringLiteral("SELECT p.商品类别, p.商品编号, p.品名, p.规格, p.单位, money(SUM(k.数量)) AS 库存数, "
                           "p.单价, money(SUM(k.小计)) AS 单价小计 FROM (SELECT 商品编号, SUM(数量) AS 数量, "
                           "SUM(数量 * 单价) AS 小计 FROM 库存表%1 GROUP BY 商品编号) k LEFT JOIN 商品表 p ON "
                           "p.商品编号 = k.商品编号 GROUP BY p.商品类别, p.商品编号, p.品名, p.规格, p.单位, p.单价")
                .arg(one ? QStringLiteral(" WHERE +仓库 = :w") : QString());
        // Two lots of one code, 3 at 10 and 2 at 12, give 库存数 5 and 单价小计 54 (30 + 24). The 单价
        // shown beside them comes from the product row, so it need not equal 54 / 5.
        s.sumColumns = {5, 7};
    }
    return s;
}

} // namespace StockSummary

TKuCunHuizongForm::TKuCunHuizongForm() {
    setObjectName(QStringLiteral("KuCunHuizongForm"));
    setWindowTitle(QStringLiteral("库存商品汇总查询"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("显示进价和小计"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    FlatButton1 = new QPushButton(QStringLiteral(" 开 始 汇 总"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    auto* heading = new QLabel(QStringLiteral("库存商品数量汇总查询"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("仓    库："), this));
    row->addWidget(ComboBox1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(row);
    layout->addWidget(CheckBox1);
    layout->addWidget(FlatButton1);
    resize(320, 160);
}

// Reselects all warehouses at each show. That entry is added outside the try block, so a summary
// over everything remains possible when the warehouse names cannot be read.
void TKuCunHuizongForm::FormShow() {
    ComboBox1->clear();
    try {
        db::Query q(&LoginState::current()->connection());
        q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"),
               {{"kind", QStringLiteral("仓库")}});
        for (q.First(); !q.Eof(); q.Next())
            ComboBox1->addItem(q.asString(QStringLiteral("下拉值")));
    } catch (const db::Error& e) {
        db::showError(e);
    }
    ComboBox1->addItem(StockSummary::allWarehouses());
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

void TKuCunHuizongForm::FlatButton1Click() {
    LoginState& m = *LoginState::current();
    try {
        // The log entry comes first, and if it cannot be written the summary is not shown.
        m.AddLog(QStringLiteral("库存汇总查询"));
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    const bool cost = CheckBox1->isChecked();
    // Purchase prices need a right of their own; the quantity variant skips this test.
    if (cost && !Rights::allows(m.LoginQuanxian, RightsTree::PurchaseDetails)) {
        Prompt::current().message(QStringLiteral("您没有进货明细的权限!"));
        return;
    }
    const StockSummary::Statement s = StockSummary::statement(cost, ComboBox1->currentText());
    auto* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(QStringLiteral(" 库存汇总查询"));
    // The viewer's query may still hold an earlier statement, so it is closed and its parameters
    // dropped before the new text is set and its values bound.
    v->SqlText->Close();
    v->SqlText->clearParams();
    v->SqlText->setSql(s.sql);
    for (const auto& [name, value] : s.params)
        v->SqlText->setParam(name, value);
    int* sums[] = {&v->SumCol1, &v->SumCol2, &v->SumCol3, &v->SumCol4, &v->SumCol5, &v->SumCol6, &v->SumCol7};
    // All seven slots are written, the spare ones with 0, so that no total is left from an earlier
    // query. Without costs the result is 5, 7, 0, 0, 0, 0, 0; after a run with costs, SumCol3
    // would otherwise still be 9.
    for (size_t i = 0; i < std::size(sums); ++i)
        *sums[i] = i < s.sumColumns.size() ? s.sumColumns[i] : 0;
    v->open();
}
