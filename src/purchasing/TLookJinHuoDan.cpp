#include "purchasing/TLookJinHuoDan.h"

#include "core/LoginState.h"
#include "core/frames/OneTransaction.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/routines/MoneyWords.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/PurchaseReturnStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kReturnWindow = QStringLiteral("TJinHuoTuiBox");
const QString kNotNumber = QStringLiteral("金额必须是数字!");

ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("采购明细表");
    d.gridSection = QStringLiteral("jinhuo3");
    d.extraFields = {{QStringLiteral("RealID"), LineTable::Kind::Integer, 0}};
    const std::pair<const char*, const char*> columns[] = {
        {"ID", "商品ID"},      {"商品编号", "商品编号"}, {"pinming", "品名"},  {"guige", "规格"},  {"tiaoma", "条码"},
        {"jinjia", "进价"},    {"danwei", "单位"},       {"shuliang", "数量"}, {"shijia", "实价"}, {"danjia", "单价"},
        {"pifajia", "批发价"}, {"leibie", "商品类别"},   {"zjma", "助记码"},   {"pinpai", "品牌"}, {"beizhu", "备注"},
        {"RealID", "编号"},    {"cangku", "仓库"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return d;
}

Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

// Refills a box's list and keeps the text it shows.
void refill(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentText(text);
}

QStringList column(db::Query& q, const QString& sql, const QString& field) {
    QStringList out;
    q.Open(sql, {});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(field);
    q.Close();
    return out;
}

} // namespace

TLookJinHuoDan::TLookJinHuoDan() : ViewWindow(design()) {
    setObjectName(QStringLiteral("LookJinHuoDan"));
    setWindowTitle(QStringLiteral("查看进货单"));
    resize(900, 600);
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, "shuliang") * num(t, row, "shijia"));
    });
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [&](const char* name) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    FlatPanel2 = named(new QLabel(this), "FlatPanel2");
    FlatPanel2->setFrameShape(QFrame::StyledPanel);
    FlatPanel1 = named(new QDateEdit(this), "FlatPanel1");
    FlatPanel1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FlatPanel1->setCalendarPopup(true);
    FlatComboBox1 = combo("FlatComboBox1");
    FlatComboBox3 = combo("FlatComboBox3");
    FlatComboBox5 = combo("FlatComboBox5");
    FlatComboBox2 = combo("FlatComboBox2");
    FlatComboBox4 = combo("FlatComboBox4");
    Label7 = named(new QLabel(QStringLiteral("本次总额："), this), "Label7");
    DBNumberEditEh2 = named(new NumberBox(this, NumberBox::Shortest), "DBNumberEditEh2");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label8 = named(new QLineEdit(this), "Label8");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    FlatEdit7 = combo("FlatEdit7");
    Label2 = named(new QLabel(this), "Label2");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("有效进货单"), this), "RzCheckBox1");
    RzCheckBox2 = named(new QCheckBox(QStringLiteral("已清款"), this), "RzCheckBox2");
    RzCheckBox1->setEnabled(false);
    RzCheckBox2->setEnabled(false);
    FlatButton2 = named(new QPushButton(QStringLiteral("保存修改"), this), "FlatButton2");
    FlatButton1 = named(new QPushButton(QStringLiteral("关  闭"), this), "FlatButton1");
    Button1 = named(new QPushButton(QStringLiteral("锁定"), this), "Button1");
    Button1->setVisible(false);

    auto* toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "上  页", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "下  页", [this] { ToolButton2Click(); });
    toolbar->addSeparator();
    ToolButton6 = addToolButton(toolbar, "ToolButton6", "退  货", [this] { ToolButton6Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "编  辑", [this] { ToolButton8Click(); });
    ToolButton10 = addToolButton(toolbar, "ToolButton10", "删除行", [this] { ToolButton10Click(); });
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });
    ToolButton9 = addToolButton(toolbar, "ToolButton9", "导  出", [this] { ToolButton9Click(); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    auto col = [](const char* field, const char* title, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.visible = visible;
        c.footer = footer;
        // Only the quantity and the price paid are ever edited.
        c.readOnly = c.fieldName != QStringLiteral("shuliang") && c.fieldName != QStringLiteral("shijia");
        return c;
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", true, F::Text),
        col("pinming", "品名"),
        col("guige", "规格"),
        col("danwei", "单位"),
        col("tiaoma", "条码", false),
        col("jinjia", "进价"),
        col("shijia", "实价"),
        col("shuliang", "数量", true, F::Sum),
        col("danjia", "销售单价"),
        col("xiaoji", "进价小计", true, F::Sum),
        col("pinpai", "品牌", false),
        col("beizhu", "备注", false),
        col("leibie", "类别", false),
    };
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);

    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox5, FlatComboBox2,
                                                      FlatComboBox4, DBNumberEditEh2, Label8, FlatEdit7, Edit1,
                                                      FlatEdit1, FlatButton2, ToolButton10})
        addLockedControl(w);

    // Layout.
    auto* header = new QGridLayout;
    auto put = [header](int row, int column, QWidget* label, QWidget* w) {
        header->addWidget(label, row, column * 2);
        header->addWidget(w, row, column * 2 + 1);
    };
    auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    put(0, 0, label("单    号："), FlatPanel2);
    put(0, 1, label("下单日期："), FlatPanel1);
    put(0, 2, label("商    号："), FlatComboBox1);
    put(0, 3, label("商    名："), FlatComboBox3);
    put(1, 0, label("采 购 员："), FlatComboBox5);
    put(1, 1, label("收货仓库："), FlatComboBox2);
    put(1, 2, label("欠款余额："), FlatComboBox4);
    put(1, 3, Label7, DBNumberEditEh2);
    put(2, 0, label("收款账户："), FlatEdit7);
    put(2, 1, label("运输费用："), FlatEdit1);
    header->addWidget(RzCheckBox1, 2, 4);
    header->addWidget(RzCheckBox2, 2, 5);
    for (int column = 1; column < 8; column += 2)
        header->setColumnStretch(column, 1);
    auto* footer = new QGridLayout;
    footer->addWidget(label("附加说明："), 0, 0);
    footer->addWidget(Label8, 0, 1);
    footer->addWidget(label("摘    要："), 0, 2);
    footer->addWidget(Edit1, 0, 3);
    footer->addWidget(label("操作员："), 0, 4);
    footer->addWidget(Label2, 0, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(FlatButton2);
    buttons->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(footer);
    layout->addLayout(buttons);

    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    setLocked(true);
    enableReturn();
}

void TLookJinHuoDan::enableReturn() {
    ToolButton6->setEnabled(Forms::isRegistered(kReturnWindow));
}

void TLookJinHuoDan::showView() {
    LoginState& f = main();
    ADOQuery1->setConnection(&f.connection());
    ADOQuery1->Close();
    enableReturn();
    db::Query& q = *f.TEMPADO;
    try {
        refill(FlatComboBox2,
               column(q, QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = '仓库' ORDER BY 编号"),
                      QStringLiteral("下拉值")));
        refill(FlatEdit7, Money::accountNames(q));
        refill(FlatComboBox5,
               column(q, QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), QStringLiteral("姓名")));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TLookJinHuoDan::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    FlatComboBox1->setCurrentText(text("商号"));
    FlatComboBox3->setCurrentText(text("商名"));
    FlatComboBox5->setCurrentText(text("采购员"));
    FlatComboBox2->setCurrentText(text("仓库"));
    FlatComboBox4->setToolTip(text("付款账户"));
    FlatEdit7->setCurrentText(text("付款账户"));
    FlatComboBox4->setCurrentText(text("欠款余额"));
    DBNumberEditEh2->setText(text("本次总额"));
    DBNumberEditEh2->setToolTip(text("本次总额"));
    FlatPanel1->setDate(QDate::fromString(text("日期").left(10), QStringLiteral("yyyy-MM-dd")));
    FlatPanel2->setText(text("单号"));
    Label8->setText(text("附加说明"));
    Edit1->setText(text("摘要"));
    FlatEdit1->setText(text("运费"));
    Label2->setText(text("操作员"));
    RzCheckBox1->setChecked(row.asFlag(QStringLiteral("有效")));
    RzCheckBox2->setChecked(row.asFlag(QStringLiteral("已清款")));
}

void TLookJinHuoDan::lockChanged(bool locked) {
    QPalette p = Label7->palette();
    p.setColor(QPalette::WindowText, locked ? Qt::gray : Qt::black);
    Label7->setPalette(p);
    // "编  辑" stands for unlocking: not offered while the view is being edited.
    ToolButton8->setEnabled(locked);
}

QString TLookJinHuoDan::documentNumber() const {
    return FlatPanel2->text();
}

void TLookJinHuoDan::FormClose() {
    ViewWindow::FormClose();
    ADOQuery1->Close();
    ToolButton8->setEnabled(true);
}

void TLookJinHuoDan::ToolButton8Click() {
    if (!Rights::check(main().LoginQuanxian, 3))
        return;
    if (!RzCheckBox1->isChecked()) {
        Prompt::current().message(QStringLiteral("未生效的进货单无法编辑！"));
        return;
    }
    setLocked(false);
}

void TLookJinHuoDan::ToolButton10Click() {
    if (isLocked() || MemTableEh1->rowCount() == 0)
        return;
    MemTableEh1->removeRow(MemTableEh1->currentRow());
}

std::optional<PurchaseEdit::Edit> TLookJinHuoDan::edit() const {
    Prompt& p = Prompt::current();
    const auto amount = [&](const QString& text) -> std::optional<Currency> {
        if (Currency::isOutOfRange(text)) {
            p.message(CurrencyOverflow::message());
            return std::nullopt;
        }
        const std::optional<Currency> v = Currency::parse(text.trimmed());
        if (!v)
            p.message(kNotNumber);
        return v;
    };
    PurchaseEdit::Edit e;
    const std::optional<Currency> total = amount(DBNumberEditEh2->text());
    if (!total)
        return std::nullopt;
    const std::optional<Currency> owed = amount(FlatComboBox4->currentText());
    if (!owed)
        return std::nullopt;
    const std::optional<Currency> freight = amount(FlatEdit1->text());
    if (!freight)
        return std::nullopt;
    e.total = *total;
    e.owed = *owed;
    e.freight = *freight;
    e.number = documentNumber();
    e.date = FlatPanel1->text();
    e.supplier = FlatComboBox1->currentText();
    e.supplierName = FlatComboBox3->currentText();
    e.buyer = FlatComboBox5->currentText();
    e.warehouse = FlatComboBox2->currentText();
    e.account = FlatEdit7->currentText();
    e.summary = Edit1->text();
    e.note = Label8->text();
    e.paidOff = RzCheckBox2->isChecked();
    const LineTable& t = *MemTableEh1;
    for (int row = 0; row < t.rowCount(); ++row) {
        auto s = [&](const char* field) { return t.text(row, QString::fromUtf8(field)); };
        const std::optional<Currency> quantity = t.number(row, QStringLiteral("shuliang"));
        const std::optional<Currency> price = t.number(row, QStringLiteral("shijia"));
        if (!quantity || !price) {
            p.message(kNotNumber);
            return std::nullopt;
        }
        PurchaseEdit::Line l;
        l.realId = t.get(row, QStringLiteral("RealID")).toLongLong();
        l.goods = {s("商品编号"), s("pinming"), s("guige"),  s("danwei"), s("tiaoma"),
                   s("leibie"),   s("zjma"),    s("pinpai"), s("beizhu")};
        l.warehouse = s("cangku");
        l.quantity = *quantity;
        l.price = *price;
        e.lines.push_back(std::move(l));
    }
    return e;
}

void TLookJinHuoDan::FlatButton2Click() {
    if (isLocked())
        return;
    const std::optional<PurchaseEdit::Edit> e = edit();
    if (!e)
        return;
    LoginState& f = main();
    Prompt& p = Prompt::current();
    // The account the difference moves through must be one of the accounts.
    try {
        if (!Money::accountNames(*f.TEMPADO).contains(e->account)) {
            p.message(QStringLiteral("收款账户不存在，请从列表中选择一个账户。"));
            return;
        }
    } catch (const db::Error& err) {
        p.message(err.message(), {}, Prompt::Icon::Error);
        return;
    }
    std::optional<PurchaseEdit::Outcome> out; // none when the writes failed (and said so)
    const bool saved = OneTransaction::run([&](db::Query& q) {
        out = PurchaseEdit::save(q, *e, f.LoginName);
        if (out->result != PurchaseEdit::Result::Saved)
            return false;
        f.AddLog(QStringLiteral("修改进货单，单号：") + e->number);
        return true;
    });
    if (!saved) {
        if (!out)
            return;
        switch (out->result) {
        case PurchaseEdit::Result::Saved: // its log row failed
            break;
        case PurchaseEdit::Result::NotFound:
            p.message(QStringLiteral("该进货单已不存在，修改未保存。"));
            break;
        case PurchaseEdit::Result::NotEffective:
            p.message(QStringLiteral("未生效的进货单无法编辑！"));
            break;
        case PurchaseEdit::Result::MissingLot:
            p.message(QStringLiteral("商品") + out->missingCode + QStringLiteral("的库存批次已不存在，不能修改数量。"));
            break;
        }
        return;
    }
    p.message(QStringLiteral("修改进货单成功，请稍候3-5秒再刷新查看"));
    close();
    f.UpdateKucunTixing();
}

void TLookJinHuoDan::ToolButton6Click() {
    if (MemTableEh1->rowCount() == 0 || !Forms::isRegistered(kReturnWindow))
        return;
    if (!Rights::check(main().LoginQuanxian, 14))
        return;
    // A document that was never posted has no lots to return goods from.
    if (!RzCheckBox1->isChecked()) {
        Prompt::current().message(QStringLiteral("未生效的进货单无法退货！"));
        return;
    }
    auto* target = dynamic_cast<PurchaseReturnStart*>(Forms::byName(kReturnWindow));
    if (!target)
        return;
    PurchaseReturnSource s;
    s.supplier = FlatComboBox1->currentText();
    s.warehouse = FlatComboBox2->currentText();
    s.number = documentNumber();
    s.buyer = FlatComboBox5->currentText();
    s.note = Label8->text();
    s.freight = FlatEdit1->text();
    s.summary = QStringLiteral("退货");
    s.total = DBNumberEditEh2->text();
    s.lines = MemTableEh1;
    target->startFromPurchase(s);
}

std::optional<QString> TLookJinHuoDan::reportVariable(const QString& name) const {
    const auto value = [&](const char* n) { return name == QString::fromUtf8(n); };
    if (value("日期"))
        return FlatPanel1->text();
    if (value("商号"))
        return FlatComboBox1->currentText();
    if (value("商名"))
        return FlatComboBox3->currentText();
    if (value("采购员"))
        return FlatComboBox5->currentText();
    if (value("收货仓库"))
        return FlatComboBox2->currentText();
    if (value("付款账户"))
        return FlatComboBox4->toolTip();
    if (value("大写金额"))
        return Routines::MaxtoMin(DBNumberEditEh2->number().value_or(Currency()));
    if (value("欠款余额"))
        return FlatComboBox4->currentText();
    if (value("已付金额")) {
        // Empty when either box holds no number.
        const std::optional<Currency> total = DBNumberEditEh2->number();
        const std::optional<Currency> owed = Currency::parse(FlatComboBox4->currentText().trimmed());
        if (!total || !owed)
            return QString();
        try {
            return (*total - *owed).toString(2);
        } catch (const CurrencyOverflow&) {
            return CurrencyOverflow::message();
        }
    }
    if (value("本次总额"))
        return DBNumberEditEh2->text();
    if (value("附加说明"))
        return Label8->text();
    if (value("操作员"))
        return Label2->text();
    if (value("摘要"))
        return Edit1->text();
    return ViewWindow::reportVariable(name);
}

void TLookJinHuoDan::ToolButton3Click() {
    printTemplate(main().JinhuoFile, PrintMode::Print, QStringLiteral("进货单"));
}

void TLookJinHuoDan::ToolButton5Click() {
    printTemplate(main().JinhuoFile, PrintMode::Preview, QStringLiteral("进货单"));
}

void TLookJinHuoDan::ToolButton9Click() {
    printTemplate(main().JinhuoFile, PrintMode::Export, QStringLiteral("进货单"));
}
