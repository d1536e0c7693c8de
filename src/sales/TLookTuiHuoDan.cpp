#include "sales/TLookTuiHuoDan.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/ReturnVariables.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* const kContact = "helpKeyword";

ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("退货明细记录");
    d.gridSection = QStringLiteral("tuihuo2");
    d.templateFile = &LoginState::TuihuoFile;
    d.exportWord = QStringLiteral("退货单");
    d.extraFields = {{QStringLiteral("zhibao"), LineTable::Kind::Text, 20}};
    const std::pair<const char*, const char*> columns[] = {
        {"ID", "商品ID"},       {"商品编号", "商品编号"}, {"pinming", "品名"}, {"guige", "规格"},
        {"tiaoma", "条码"},     {"danjia", "单价"},       {"danwei", "单位"},  {"shuliang", "数量"},
        {"leibie", "商品类别"}, {"zjma", "助记码"},       {"pinpai", "品牌"},  {"beizhu", "备注"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return d;
}

} // namespace

TLookTuiHuoDan::TLookTuiHuoDan() : ViewWindow(design()) {
    setObjectName(QStringLiteral("LookTuiHuoDan"));
    setWindowTitle(QStringLiteral("查看退货单"));
    resize(860, 560);
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto field = [&](const char* name) {
        auto* e = named(new QLineEdit(this), name);
        e->setEnabled(false);
        return e;
    };
    FlatPanel2 = named(new QLabel(this), "FlatPanel2");
    FlatPanel1 = named(new QLabel(this), "FlatPanel1");
    FlatPanel2->setFrameShape(QFrame::StyledPanel);
    FlatPanel1->setFrameShape(QFrame::StyledPanel);
    FlatEdit1 = field("FlatEdit1");
    FlatEdit2 = field("FlatEdit2");
    FlatEdit3 = field("FlatEdit3");
    FlatEdit4 = field("FlatEdit4");
    FlatEdit5 = field("FlatEdit5");
    FlatEdit6 = field("FlatEdit6");
    RzCheckBox2 = named(new QCheckBox(QStringLiteral("金额退款处理"), this), "RzCheckBox2");
    RzCheckBox2->setEnabled(false);
    Label9 = named(new QLabel(this), "Label9");
    Label8 = named(new QLabel(this), "Label8");
    Label10 = named(new QLabel(this), "Label10");
    Label2 = named(new QLabel(this), "Label2");
    FlatButton1 = named(new QPushButton(QStringLiteral("取  消"), this), "FlatButton1");
    FlatButton2 = named(new QPushButton(QStringLiteral("确定"), this), "FlatButton2");
    connect(FlatButton1, &QPushButton::clicked, this, [this] { close(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { close(); });

    addToolbar({{&ToolButton3, "ToolButton3", "新增"}, {&ToolButton4, "ToolButton4", "删除"}},
               {&ToolButton5, &ToolButton6, &ToolButton7, {"ToolButton5", "ToolButton6", "ToolButton7"}, "预   览"});

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    // The view's columns are all read-only.
    auto col = [](const char* field, const char* title, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        return GridColumn::line(field, title, true, visible, footer);
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {col("商品编号", "商品编号", true, F::Text),
                                       col("pinming", "品名"),
                                       col("guige", "规格"),
                                       col("danwei", "单位"),
                                       col("tiaoma", "条码"),
                                       col("danjia", "单价"),
                                       col("shuliang", "数量", true, F::Sum),
                                       col("beizhu", "备注", false),
                                       col("pinpai", "品牌", false),
                                       col("leibie", "商品类别", false)};
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);

    Layout l;
    l.header = {{label("单    号："), FlatPanel2}, {label("退货日期："), FlatPanel1}, {label("客户名称："), FlatEdit1},
                {label("收货仓库："), FlatEdit2},  {label("发货仓库："), Label9},     {label("业 务 员："), FlatEdit3},
                {label("销售单号："), FlatEdit4},  {label("操作账户："), FlatEdit5},  {label("金    额："), FlatEdit6}};
    l.perRow = 3;
    l.checks = {RzCheckBox2};
    l.grid = DBGridEh1;
    l.footer = {{label("附加说明："), Label8}, {label("摘要："), Label10}, {label("操作员："), Label2}};
    l.footerStretches = true;
    l.buttons = {FlatButton2, FlatButton1};
    layOut(l);
}

void TLookTuiHuoDan::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) {
        const QString c = QString::fromUtf8(column);
        return row.hasField(c) && !row.IsEmpty() ? row.asString(c) : QString();
    };
    RzCheckBox2->setChecked(row.hasField(QStringLiteral("退款")) && !row.IsEmpty() &&
                            row.asFlag(QStringLiteral("退款")));
    FlatEdit1->setText(text("客户名称"));
    FlatEdit1->setToolTip(text("客户地址"));
    FlatEdit1->setProperty(kContact, text("联系方式"));
    FlatEdit2->setText(text("收货仓库"));
    Label9->setText(text("发货仓库"));
    FlatEdit3->setText(text("业务员"));
    FlatEdit5->setText(text("操作账户"));
    FlatEdit4->setText(text("销售单号"));
    FlatEdit6->setText(row.IsEmpty() || row.isNull(QStringLiteral("金额"))
                           ? QString()
                           : row.asCurrency(QStringLiteral("金额")).toString());
    FlatPanel1->setText(text("日期"));
    FlatPanel2->setText(text("单号"));
    Label8->setText(text("附加说明"));
    Label10->setText(text("摘要"));
    Label2->setText(text("操作员"));
}

QString TLookTuiHuoDan::documentNumber() const {
    return FlatPanel2->text();
}

std::optional<QString> TLookTuiHuoDan::reportVariable(const QString& name) const {
    const ReturnTexts t{
        FlatPanel1->text(), FlatEdit1->text(), Label9->text(),           FlatEdit2->text(),
        FlatEdit3->text(),  FlatEdit4->text(), FlatEdit1->toolTip(),     FlatEdit1->property(kContact).toString(),
        FlatEdit5->text(),  FlatEdit6->text(), RzCheckBox2->isChecked(), Label8->text(),
        Label10->text(),    Label2->text()};
    if (const auto v = returnVariable(name, t))
        return v;
    return ViewWindow::reportVariable(name);
}
