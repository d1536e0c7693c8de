#include "purchasing/TJinHuoTui_Look.h"

#include "core/LoginState.h"
#include "core/routines/MoneyWords.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoManger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("采购退货表");
    d.gridSection = QStringLiteral("caigoutui2");
    d.templateFile = &LoginState::JinhuoTuiFile;
    d.exportWord = QStringLiteral("采购退货单");
    const std::pair<const char*, const char*> columns[] = {
        {"ID", "库存ID"},       {"商品编号", "商品编号"}, {"pinming", "品名"}, {"guige", "规格"},  {"tiaoma", "条码"},
        {"danjia", "单价"},     {"jinjia", "进价"},       {"shijia", "进价"},  {"danwei", "单位"}, {"shuliang", "数量"},
        {"leibie", "商品类别"}, {"zjma", "助记码"},       {"pinpai", "品牌"},  {"beizhu", "备注"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    // Each line read goes ahead of the one before: the last line written comes first.
    d.lineOrder = SavedLines::Order::NewestFirst;
    return d;
}

Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

} // namespace

TJinHuoTui_Look::TJinHuoTui_Look() : ViewWindow(design()) {
    setObjectName(QStringLiteral("JinHuoTui_Look"));
    setWindowTitle(QStringLiteral("查看采购退货单"));
    resize(900, 600);
    // The view's subtotal is at cost (the entry window's uses the actual price).
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, "shuliang") * num(t, row, "jinjia"));
    });

    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [&](const char* name) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(true);
        return b;
    };
    auto panel = [&](const char* name) {
        auto* l = named(new QLabel(this), name);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    FlatPanel1 = panel("FlatPanel1");
    FlatPanel2 = panel("FlatPanel2");
    FlatComboBox1 = combo("FlatComboBox1");
    FlatComboBox3 = combo("FlatComboBox3");
    FlatComboBox5 = combo("FlatComboBox5");
    FlatComboBox2 = combo("FlatComboBox2");
    SpeedButton1 = named(new QPushButton(QStringLiteral("..."), this), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("查看该进货单"));
    SpeedButton1->setFixedWidth(32);
    FlatComboBox4 = combo("FlatComboBox4");
    DBNumberEditEh2 = named(new NumberBox(this, NumberBox::Shortest), "DBNumberEditEh2");
    Label8 = named(new QLineEdit(this), "Label8");
    Edit1 = named(new QLineEdit(this), "Edit1");
    FlatEdit7 = named(new QLineEdit(this), "FlatEdit7");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    Label2 = named(new QLabel(this), "Label2");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("退    款"), this), "RzCheckBox1");
    FlatButton1 = named(new QPushButton(QStringLiteral("取  消"), this), "FlatButton1");
    FlatButton2 = named(new QPushButton(QStringLiteral("关  闭"), this), "FlatButton2");

    addToolbar({{&ToolButton8, "ToolButton8", "退  货"}, {&ToolButton6, "ToolButton6", "编  辑"}},
               {&ToolButton3, &ToolButton5, &ToolButton9});

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    // The view's columns are all read-only.
    auto col = [](const char* field, const char* title, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        return GridColumn::line(field, title, true, visible, footer);
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", true, F::Text),
        col("pinming", "品名"),
        col("guige", "规格"),
        col("danwei", "单位"),
        col("tiaoma", "条码", false),
        col("danjia", "销售单价", false),
        col("jinjia", "进价"),
        col("shuliang", "数量", true, F::Sum),
        col("xiaoji", "进价小计", true, F::Sum),
        col("pinpai", "品牌"),
        col("beizhu", "备注"),
    };
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);
    RzCheckBox1->setEnabled(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox5, FlatComboBox2, FlatComboBox4,
                                         DBNumberEditEh2, Label8, Edit1, FlatEdit7, FlatEdit1})
        addLockedControl(w);

    Layout l;
    l.header = {{label("退货日期："), FlatPanel1},    {label("单    号："), FlatPanel2},
                {label("商    号："), FlatComboBox1}, {label("商    名："), FlatComboBox3},
                {label("退货仓库："), FlatComboBox5}, {label("进货单号："), FlatComboBox2, 1, SpeedButton1},
                {label("操作账户："), FlatComboBox4}, {label("金    额："), DBNumberEditEh2},
                {label("采 购 员："), FlatEdit7},     {label("运输费用："), FlatEdit1}};
    l.checks = {RzCheckBox1};
    l.grid = DBGridEh1;
    l.footer = {{label("附加说明："), Label8}, {label("摘    要："), Edit1}, {label("操作员："), Label2}};
    l.buttons = {FlatButton1, FlatButton2};
    layOut(l);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    setLocked(true);
}

void TJinHuoTui_Look::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    RzCheckBox1->setChecked(row.asFlag(QStringLiteral("退款")));
    FlatPanel1->setText(text("日期"));
    FlatPanel2->setText(text("单号"));
    FlatComboBox1->setCurrentText(text("商号"));
    FlatComboBox3->setCurrentText(text("商名"));
    FlatComboBox5->setCurrentText(text("退货仓库"));
    FlatComboBox2->setCurrentText(text("进货单号"));
    FlatComboBox4->setCurrentText(text("操作账户"));
    DBNumberEditEh2->setText(text("金额"));
    Label8->setText(text("附加说明"));
    Edit1->setText(text("摘要"));
    FlatEdit7->setText(text("采购员"));
    FlatEdit1->setText(text("运费"));
    Label2->setText(text("操作员"));
}

QString TJinHuoTui_Look::documentNumber() const {
    return FlatPanel2->text();
}

void TJinHuoTui_Look::SpeedButton1Click() {
    TJinHuoManger::showNamedDocument(FlatComboBox2->currentText());
}

std::optional<QString> TJinHuoTui_Look::reportVariable(const QString& name) const {
    const auto is = [&](const char* n) { return name == QString::fromUtf8(n); };
    if (is("日期"))
        return FlatPanel1->text();
    if (is("商号"))
        return FlatComboBox1->currentText();
    if (is("商名"))
        return FlatComboBox3->currentText();
    if (is("退货仓库"))
        return FlatComboBox5->currentText();
    if (is("进货单号"))
        return FlatComboBox2->currentText();
    if (is("操作账户"))
        return FlatComboBox4->currentText();
    if (is("采购员"))
        return FlatEdit7->text();
    if (is("金额"))
        return DBNumberEditEh2->text();
    if (is("运费"))
        return FlatEdit1->text();
    if (is("大写金额"))
        return Routines::MaxtoMin(DBNumberEditEh2->number().value_or(Currency()));
    if (is("是否退款"))
        return RzCheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    if (is("附加说明"))
        return Label8->text();
    if (is("摘要"))
        return Edit1->text();
    // The operator printing, not the one who posted the return.
    if (is("操作员"))
        return main().LoginName;
    return ViewWindow::reportVariable(name);
}
