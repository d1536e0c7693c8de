#include "purchasing/TJinhuo_SelectProduct.h"

#include "core/GridRoutines.h"
#include "core/LineTable.h"
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoDan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString gridSection = QStringLiteral("Jinhuo_Select1");
const QString allProducts = QStringLiteral("所有商品");
const char* const listColumns[] = {"商品编号", "品名",   "规格",   "单位", "条码", "商品类别",   "助记码",   "进价",
                                   "单价",     "批发价", "会员价", "品牌", "备注", "供应商编号", "默认折扣", "提成率"};
} // namespace

TJinhuo_SelectProduct::TJinhuo_SelectProduct() {
    setWindowTitle(QStringLiteral("请选择一种商品  双击添加到进货商品列表"));
    SqlText = new db::Query(nullptr, this);
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery2 = new db::Query(nullptr, this);

    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setToolTip(QStringLiteral("请在【进货管理】->右边的【商品类别】自定义中添加"));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    const std::pair<const char*, int> columns[] = {{"商品类别", 80}, {"商品编号", 90}, {"品名", 120}, {"规格", 70},
                                                   {"单位", 50},     {"库存数", 60},   {"进价", 60},  {"单价", 60},
                                                   {"品牌", 70},     {"备注", 100}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    DBGridEh1->setFooterText(0, QStringLiteral("合计："));
    DBGridEh1->setFooterSum(DBGridEh1->columnByField(QStringLiteral("库存数")));

    Edit1 = new QLineEdit(this);
    FlatButton1 = new QPushButton(QStringLiteral("查询"), this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("所选供应商的商品"), this);
    FlatButton2 = new QPushButton(QStringLiteral("添加所选"), this);
    FlatButton3 = new QPushButton(QStringLiteral("列表全部添加"), this);
    FlatButton4 = new QPushButton(QStringLiteral("关闭"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    bar->addWidget(Edit1);
    bar->addWidget(FlatButton1);
    bar->addWidget(RzCheckBox1);
    bar->addStretch();
    bar->addWidget(FlatButton2);
    bar->addWidget(FlatButton3);
    bar->addWidget(FlatButton4);
    auto* body = new QHBoxLayout;
    body->addWidget(RzTreeView1, 1);
    body->addWidget(DBGridEh1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(bar);

    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this] { RzTreeView1Click(); });
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzTreeView1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
}

QString TJinhuo_SelectProduct::productListSql(const QString& condition) {
    QStringList selected, grouped;
    for (const char* name : listColumns) {
        const QString column = QStringLiteral("商品表.") + QString::fromUtf8(name);
        grouped << column;
        selected << column + QStringLiteral(" AS ") + QString::fromUtf8(name);
    }
    return QStringLiteral("SELECT %1, SUM(库存表.数量) AS 库存数 FROM 商品表 LEFT JOIN 库存表 ON 商品表.商品编号 = "
                          "库存表.商品编号%2 GROUP BY %3 ORDER BY MIN(商品表.ID)")
        .arg(selected.join(QStringLiteral(", ")),
             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition,
             grouped.join(QStringLiteral(", ")));
}

void TJinhuo_SelectProduct::addProductLine(LineTable& lines, const db::Query& product, const QVariant& lastPrice) {
    const QString code = product.asString(QStringLiteral("商品编号"));
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (lines.text(row, QStringLiteral("商品编号")) == code) {
            const Currency qty = lines.number(row, QStringLiteral("shuliang")).value_or(Currency());
            lines.set(row, QStringLiteral("shuliang"), QVariant::fromValue(qty + Currency::fromInt(1)));
            lines.post(row);
            return;
        }
    }
    TJinHuoDan::appendProductLine(lines, product, lastPrice);
}

QString TJinhuo_SelectProduct::supplier() const {
    return Forms::get<TJinHuoDan>()->FlatComboBox1->currentText();
}

void TJinhuo_SelectProduct::FormShow() {
    DBGridEh1->restoreLayout(gridSection);
    db::Connection* c = &Forms::get<TForm1>()->connection();
    ADOQuery1->setConnection(c);
    ADOQuery2->setConnection(c);
    try {
        ADOQuery1->Close();
        if (SqlText->sql().trimmed().isEmpty()) {
            ADOQuery1->clearParams();
            ADOQuery1->setSql(productListSql());
        } else {
            ADOQuery1->assignStatement(*SqlText);
        }
        ADOQuery1->Open();
    } catch (const db::Error&) {
    }
    RzTreeView1->clear();
    RzTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{allProducts}));
    db::Query& q = *ADOQuery2;
    try {
        q.Close();
        q.clearParams();
        q.setSql(QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"));
        q.Open();
        for (; !q.Eof(); q.Next())
            RzTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{q.asString(QStringLiteral("类别名"))}));
        q.Close();
    } catch (const db::Error&) {
    }
}

void TJinhuo_SelectProduct::FormClose() {
    DBGridEh1->saveLayout(gridSection);
    ADOQuery1->Close();
}

void TJinhuo_SelectProduct::openList(const QString& condition,
                                     const std::vector<std::pair<QString, QVariant>>& params) {
    db::Query& q = *ADOQuery1;
    try {
        q.Close();
        q.clearParams();
        q.setSql(productListSql(condition));
        for (const auto& [name, value] : params)
            q.setParam(name, value);
        q.Open();
    } catch (const db::Error&) {
    }
}

void TJinhuo_SelectProduct::RzTreeView1Click() {
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node)
        return;
    QStringList conditions;
    std::vector<std::pair<QString, QVariant>> params;
    if (RzTreeView1->indexOfTopLevelItem(node) != 0) { // a category, not "所有商品"
        conditions << QStringLiteral("商品表.商品类别 = :lb");
        params.emplace_back(QStringLiteral("lb"), node->text(0));
    }
    if (RzCheckBox1->isChecked()) {
        conditions << QStringLiteral("商品表.供应商编号 = :gy");
        params.emplace_back(QStringLiteral("gy"), supplier());
    }
    openList(conditions.join(QStringLiteral(" AND ")), params);
}

void TJinhuo_SelectProduct::FlatButton1Click() {
    const QString like = QStringLiteral(" LIKE :t") + GridRoutines::likeEscape();
    openList(QStringLiteral("(商品表.商品编号%1 OR 商品表.品名%1 OR 商品表.规格%1 OR 商品表.助记码%1)").arg(like),
             {{QStringLiteral("t"), GridRoutines::containsPattern(GridRoutines::trimBlanks(Edit1->text()))}});
}

void TJinhuo_SelectProduct::addCurrent() {
    db::Query& q = *ADOQuery2;
    q.Close();
    q.clearParams();
    q.setSql(
        QStringLiteral("SELECT 进价 FROM 采购明细记录表 WHERE 商号 = :s AND 商品编号 = :k ORDER BY 编号 DESC LIMIT 1"));
    q.setParam(QStringLiteral("s"), supplier());
    q.setParam(QStringLiteral("k"), ADOQuery1->value(QStringLiteral("商品编号")));
    q.Open();
    const QVariant lastPrice = q.IsEmpty() ? QVariant() : q.value(QStringLiteral("进价"));
    q.Close();
    addProductLine(*Forms::get<TJinHuoDan>()->MemTableEh1, *ADOQuery1, lastPrice);
}

void TJinhuo_SelectProduct::FlatButton2Click() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return;
    try {
        addCurrent();
    } catch (const db::Error&) {
    }
}

void TJinhuo_SelectProduct::FlatButton3Click() {
    db::Query& q = *ADOQuery1;
    if (!q.Active() || q.IsEmpty())
        return;
    try {
        for (q.First(); !q.Eof(); q.Next())
            addCurrent();
    } catch (const db::Error&) {
    }
    q.First();
}

void TJinhuo_SelectProduct::FlatButton4Click() {
    close();
}
