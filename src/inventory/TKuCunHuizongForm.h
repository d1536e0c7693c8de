#pragma once
// "库存商品汇总查询": the stock totalled per product (or listed per batch with costs) for
// all warehouses or one, shown in the query result viewer.
#include "platform/TForm.h"

#include <QString>
#include <QVariant>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace StockSummary {
// The text of the warehouse box that puts no condition on the warehouse.
QString allWarehouses();
// The statement of the summary: per product (quantity variant) or per batch with cost and
// subtotals (cost variant), restricted to warehouse unless it is allWarehouses(); bound
// values go into params. The sum columns are those the viewer totals.
struct Statement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    std::vector<int> sumColumns;
};
Statement statement(bool withCost, const QString& warehouse);
} // namespace StockSummary

class TKuCunHuizongForm : public TForm {
    Q_OBJECT
public:
    TKuCunHuizongForm();

    QComboBox* ComboBox1;     // 仓    库：
    QCheckBox* CheckBox1;     // 显示进价和小计
    QPushButton* FlatButton1; //  开 始 汇 总

    void FormShow() override;
    void FlatButton1Click();
};
