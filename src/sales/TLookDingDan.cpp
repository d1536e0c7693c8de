/*
 * Shows one sale, lets it be edited, and starts its return or prints it. fillHeader() copies the
 * sale's row into the controls, and MemTableEh1 holds its lines; from then on the controls are the
 * source for saving, returning and printing. Editing runs from ToolButton8Click, which unlocks the
 * view, through edit(), which checks and collects the values, to SaleEdit::save. Closing locks the
 * view again and empties the lines. Two header values without a box of their own travel as
 * properties on visible controls.
 */
#include "sales/TLookDingDan.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/LineFields.h"
#include "core/routines/MoneyWords.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/ReceiptPrinting.h"
#include "sales/SaleReturnStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kReturnWindow = QStringLiteral("TSalesTuiBox");
const QString kNotNumber = QStringLiteral("金额必须是数字!");
// Shared by unlocking and saving, so both steps work with the same right and the same messages.
const ViewWindow::Editing kEditing{
    RightsTree::OrderAdmin, QStringLiteral("未生效的订单无法编辑！"), QStringLiteral("该销售单已不存在，修改未保存。"),
    QStringLiteral("修改销售单，单号："), QStringLiteral("修改销售单成功，请稍候3-5秒再刷新查看")};
// Dynamic property that carries header values without a box of their own: 联系方式 on Label5 and 应收总额
// on DBNumberEditEh2. fillHeader() writes them and reportVariable() reads them, so both must use
// this name.
const char* kHelpKeyword = "HelpKeyword";

ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("销售记录表");
    d.gridSection = QStringLiteral("Dingdan6");
    d.templateFile = &LoginState::SalesFile;
    d.exportWord = QStringLiteral("销售单");
    // RealID is in the line table but not among the grid's columns. It carries the line's 编号 to
    // edit(), which passes it on so that each saved line can be matched to its row.
    d.extraFields = {{QStringLiteral("RealID"), LineTable::Kind::Integer, 0}};
    // Each pair is the field name in the line table, then the database column that fills it. Note
    // that ID takes 商品ID, the product, while RealID takes 编号, the line.
    const std::pair<const char*, const char*> columns[] = {{"ID", "商品ID"},
                                                           {"商品编号", "商品编号"},
                                                           {LineFields::pinming, "品名"},
                                                           {LineFields::guige, "规格"},
                                                           {LineFields::danwei, "单位"},
                                                           {LineFields::tiaoma, "条码"},
                                                           {LineFields::danjia, "单价"},
                                                           {LineFields::jinjia, "进价"},
                                                           {LineFields::shuliang, "数量"},
                                                           {LineFields::shijia, "实价"},
                                                           {LineFields::pifajia, "批发价"},
                                                           {LineFields::gybianhao, "供应商编号"},
                                                           {LineFields::jinhuodanhao, "进货单号"},
                                                           {LineFields::leibie, "商品类别"},
                                                           {LineFields::zjma, "助记码"},
                                                           {LineFields::pinpai, "品牌"},
                                                           {LineFields::beizhu, "备注"},
                                                           {"RealID", "编号"},
                                                           {LineFields::cangku, "发货仓库"},
                                                           {LineFields::zhekou, "折扣"},
                                                           {LineFields::ticheng, "提成率"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return d;
}

// A missing or unreadable number counts as zero, which lets the subtotal be worked out while a
// cell is still blank.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

// For printing only: text that is no amount counts as zero. edit() uses amountIn() instead, which
// lets it turn such text down.
Currency parsed(const QString& text) {
    return Currency::parse(text.trimmed()).value_or(Currency());
}

} // namespace

TLookDingDan::TLookDingDan() : ViewWindow(design()) {
    setObjectName(QStringLiteral("LookDingDan"));
    setWindowTitle(QStringLiteral("查看销售单"));
    resize(900, 600);
    // 小计 is worked out from the line and never loaded: quantity 3 at 实价 12.50 gives 37.50. It uses
    // 实价, the price paid, not the list price 单价.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::shijia));
    });

    // Fills both pointers: FlatPanel2 becomes the number and FlatPanel1 the date. It has to run
    // before the lock list and the layout below use them.
    addNumberAndDate(&FlatPanel2, &FlatPanel1);
    FlatComboBox1 = dropDownBox("FlatComboBox1");
    FlatComboBox3 = dropDownBox("FlatComboBox3");
    FlatComboBox2 = dropDownBox("FlatComboBox2");
    FlatComboBox5 = dropDownBox("FlatComboBox5");
    Label7 = named(new QLabel(QStringLiteral("实收总额："), this), "Label7");
    DBNumberEditEh2 = named(new NumberBox(this, NumberBox::Shortest), "DBNumberEditEh2");
    FlatComboBox4 = dropDownBox("FlatComboBox4");
    FlatComboBox4->setToolTip(QStringLiteral("存收款账户"));
    FlatEdit7 = dropDownBox("FlatEdit7");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    Label8 = named(new QLineEdit(this), "Label8");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label2 = named(new QLabel(this), "Label2");
    Label5 = named(new QLabel(QStringLiteral("客户名称："), this), "Label5");
    addEditControls("有效订单", {&RzCheckBox1, &RzCheckBox2, &FlatButton2, &FlatButton1, &Button1},
                    [this] { FlatButton2Click(); });

    addToolbar({{&ToolButton6, "ToolButton6", "退  货", [this] { ToolButton6Click(); }},
                {&ToolButton8, "ToolButton8", "编  辑", [this] { ToolButton8Click(); }},
                {&ToolButton10, "ToolButton10", "删除行", [this] { ToolButton10Click(); }}},
               {&ToolButton3, &ToolButton5, &ToolButton9},
               {{&ToolButton7, "ToolButton7", "打印小票", [this] { ToolButton7Click(); }}});

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    auto col = [](const char* field, const char* title, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        // Columns are read-only unless their field is one of the three tested below. A new
        // editable column must be added to that test, and edit() must collect it as well.
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.visible = visible;
        c.footer = footer;
        // Only the price paid, the cost and the quantity are ever edited.
        c.readOnly = c.fieldName != LineFields::shijia && c.fieldName != LineFields::shuliang &&
                     c.fieldName != LineFields::jinjia;
        return c;
    };
    using F = GridColumn::Footer;
    const QColor tint(255, 255, 210);
    GridColumn price = col(LineFields::shijia, "实价");
    price.color = tint;
    GridColumn quantity = col(LineFields::shuliang, "数量", true, F::Sum);
    quantity.color = tint;
    DBGridEh1->setColumns({col(LineFields::leibie, "商品类别", false), col("商品编号", "商品编号"),
                           col(LineFields::pinming, "品名"), col(LineFields::guige, "规格"),
                           col(LineFields::danwei, "单位"), col(LineFields::danjia, "单价"),
                           col(LineFields::jinjia, "进价", false), price, quantity, col("xiaoji", "小计", true, F::Sum),
                           col(LineFields::pinpai, "品牌", false), col(LineFields::beizhu, "备注", false),
                           col(LineFields::tiaoma, "条码", false)});
    bindGrid(DBGridEh1);

    // The controls that follow the lock. FlatPanel2 is left out: its text is the number
    // documentNumber() gives, which tells the save which sale to change.
    for (QWidget* w : std::initializer_list<QWidget*>{FlatPanel1, FlatComboBox1, FlatComboBox3, FlatComboBox2,
                                                      FlatComboBox5, DBNumberEditEh2, FlatComboBox4, FlatEdit7,
                                                      FlatEdit1, Label8, Edit1, FlatButton2, ToolButton10})
        addLockedControl(w);

    Layout l;
    l.header = {
        {label("单    号："), FlatPanel2}, {label("下单日期："), FlatPanel1},    {label("客户编号："), FlatComboBox1},
        {Label5, FlatComboBox3},           {label("发货仓库："), FlatComboBox2}, {label("业 务 员："), FlatComboBox5},
        {Label7, DBNumberEditEh2},         {label("欠款余额："), FlatComboBox4}, {label("收款账户："), FlatEdit7},
        {label("运    费："), FlatEdit1}};
    l.checks = {RzCheckBox1, RzCheckBox2};
    l.grid = DBGridEh1;
    l.footer = {{label("附加说明："), Label8}, {label("摘    要："), Edit1}, {label("操作员："), Label2}};
    l.buttons = {Button1, FlatButton2, FlatButton1};
    layOut(l);

    // Comes last because lockChanged() uses Label7, DBGridEh1 and ToolButton8, which must exist by
    // then.
    setLocked(true);
    enableReturn();
}

// Repeated on each showView(), so a return window registered after this view was built is still
// noticed.
void TLookDingDan::enableReturn() {
    ToolButton6->setEnabled(Forms::isRegistered(kReturnWindow));
}

void TLookDingDan::showView() {
    enableReturn();
    fillOptionLists(FlatComboBox2, FlatEdit7, FlatComboBox5);
}

// Values stay text as the row gives them; edit() turns the amounts into numbers on saving, and
// reportVariable() does so for printing where it has to calculate.
void TLookDingDan::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    RzCheckBox1->setChecked(row.asFlag(QStringLiteral("已过账")));
    RzCheckBox2->setChecked(row.asFlag(QStringLiteral("已清款")));
    FlatComboBox1->setCurrentText(text("客户编号"));
    FlatComboBox3->setCurrentText(text("客户名称"));
    FlatComboBox5->setCurrentText(text("业务员"));
    FlatComboBox2->setCurrentText(text("仓库"));
    FlatComboBox4->setCurrentText(text("欠款余额"));
    FlatEdit7->setCurrentText(text("收款账户"));
    FlatEdit1->setText(text("运费"));
    // The address has no box: it sits in the label's tooltip, where the user can read it and
    // reportVariable() picks it up for 客户地址.
    Label5->setToolTip(text("客户地址"));
    Label5->setProperty(kHelpKeyword, text("联系方式"));
    DBNumberEditEh2->setText(text("实收总额"));
    DBNumberEditEh2->setToolTip(text("实收总额"));
    DBNumberEditEh2->setProperty(kHelpKeyword, text("应收总额"));
    // Only the first ten characters are parsed, so a value that also carries a time still gives
    // its day.
    FlatPanel1->setDate(QDate::fromString(text("日期").left(10), QStringLiteral("yyyy-MM-dd")));
    FlatPanel2->setText(text("单号"));
    Label8->setText(text("附加说明"));
    Edit1->setText(text("摘要"));
    Label2->setText(text("操作员"));
}

void TLookDingDan::lockChanged(bool locked) {
    greyWhileLocked(Label7, locked);
    // The cost 进价 is hidden in the plain view and appears only while the sale is being edited,
    // when it can be changed too.
    DBGridEh1->setColumnVisible(DBGridEh1->columnByField(LineFields::jinjia), !locked);
    // "编  辑" stands for unlocking: not offered while the view is being edited.
    ToolButton8->setEnabled(locked);
}

QString TLookDingDan::documentNumber() const {
    return FlatPanel2->text();
}

// Locks first so that the next sale does not open in edit mode, then drops the lines so that those
// of this sale do not linger.
void TLookDingDan::FormClose() {
    setLocked(true);
    MemTableEh1->clear();
    ViewWindow::FormClose();
}

void TLookDingDan::ToolButton8Click() {
    // The posted flag goes in with kEditing, whose first message is for a sale that has not taken
    // effect. When unlocking is refused, the view stays as it is.
    if (!unlockForEdit(kEditing, RzCheckBox1->isChecked()))
        return;
    // No lines: nothing to edit in the grid.
    if (MemTableEh1->rowCount() == 0)
        DBGridEh1->setReadOnly(true);
}

void TLookDingDan::ToolButton10Click() {
    deleteEditedLine();
}

// Collects the whole sale or nothing: the first value that fails ends it with an empty result, so
// a half-checked edit never reaches SaleEdit::save. It changes neither the controls nor the lines,
// and the user can correct the value and save again.
std::optional<SaleEdit::Edit> TLookDingDan::edit() const {
    // A blank freight counts as none; every other amount must be a number.
    const std::optional<Currency> total = amountIn(DBNumberEditEh2->text());
    if (!total)
        return std::nullopt;
    const std::optional<Currency> debt = amountIn(FlatComboBox4->currentText());
    if (!debt)
        return std::nullopt;
    const std::optional<Currency> freight = amountIn(FlatEdit1->text(), true);
    if (!freight)
        return std::nullopt;
    // A sale without a warehouse would read as an unfilled number and leave every list.
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("发货仓库不能为空!"));
        return std::nullopt;
    }
    SaleEdit::Edit e;
    e.number = documentNumber();
    // The same yyyy-MM-dd form that fillHeader() parses, whatever format the date box displays.
    e.date = FlatPanel1->date().toString(QStringLiteral("yyyy-MM-dd"));
    e.customerCode = FlatComboBox1->currentText();
    e.customerName = FlatComboBox3->currentText();
    e.warehouse = FlatComboBox2->currentText();
    e.salesperson = FlatComboBox5->currentText();
    e.account = FlatEdit7->currentText();
    e.note = Label8->text();
    e.summary = Edit1->text();
    e.received = *total;
    e.debt = *debt;
    e.freight = *freight;
    const LineTable& t = *MemTableEh1;
    for (int row = 0; row < t.rowCount(); ++row) {
        const std::optional<Currency> price = t.number(row, LineFields::shijia);
        const std::optional<Currency> cost = t.number(row, LineFields::jinjia);
        const std::optional<Currency> quantity = t.number(row, LineFields::shuliang);
        // One bad cell rejects the whole edit: if the third line has no quantity, the two lines
        // already collected are dropped with it.
        if (!price || !cost || !quantity) {
            Prompt::current().message(kNotNumber);
            return std::nullopt;
        }
        // Price, cost and quantity have the same type, so their order here must follow the line
        // structure of SaleEdit; the compiler would not notice a swap.
        e.lines.push_back({t.get(row, QStringLiteral("RealID")).toLongLong(), *price, *cost, *quantity});
    }
    return e;
}

void TLookDingDan::FlatButton2Click() {
    // edit() is passed as a function, not as a result, so the controls are read when saveEdit asks
    // for the values.
    saveEdit(
        kEditing, [this] { return edit(); }, SaleEdit::save);
}

// Hands the sale to the return window. A sale without lines has nothing to return, so the press
// does nothing.
void TLookDingDan::ToolButton6Click() {
    if (MemTableEh1->rowCount() == 0 || !Forms::isRegistered(kReturnWindow))
        return;
    // The window is found by name and used only through SaleReturnStart, which keeps this view
    // independent of its class. The cast gives null if the window does not offer that interface.
    auto* target = dynamic_cast<SaleReturnStart*>(Forms::byName(kReturnWindow));
    if (!target)
        return;
    SaleReturnSource s;
    s.customerName = FlatComboBox3->currentText();
    s.customerCode = FlatComboBox1->currentText();
    s.warehouse = FlatComboBox2->currentText();
    s.total = DBNumberEditEh2->text();
    s.number = documentNumber();
    s.summary = QStringLiteral("退货");
    // Points at this view's own line table, which FormClose() empties, so the lines are there only
    // while the view stays open.
    s.lines = MemTableEh1;
    target->startFromSale(s);
}

Currency TLookDingDan::received() const {
    return parsed(DBNumberEditEh2->text());
}

// Answers the template's variables from the controls, so a print during editing shows what is on
// screen, saved or not. Names not handled here go to ViewWindow.
std::optional<QString> TLookDingDan::reportVariable(const QString& name) const {
    const auto is = [&](const char* n) { return name == QString::fromUtf8(n); };
    // Overflow puts the message text in the amount's place, so the exception does not break off
    // the printing.
    const auto difference = [](Currency a, Currency b) -> QString {
        try {
            return (a - b).toString();
        } catch (const CurrencyOverflow&) {
            return CurrencyOverflow::message();
        }
    };
    if (is("日期"))
        return FlatPanel1->text();
    if (is("发货仓库"))
        return FlatComboBox2->currentText();
    if (is("业务员"))
        return FlatComboBox5->currentText();
    if (is("收款账户"))
        return FlatEdit7->currentText();
    if (is("购买单位"))
        return FlatComboBox3->currentText();
    if (is("客户地址"))
        return Label5->toolTip();
    if (is("联系方式"))
        return Label5->property(kHelpKeyword).toString();
    // What was paid is the sale's total less what is still owed: 实收总额 100 with 欠款余额 30 gives 70.
    if (is("已付金额"))
        return difference(received(), parsed(FlatComboBox4->currentText()));
    if (is("应付总额"))
        return DBNumberEditEh2->property(kHelpKeyword).toString();
    // A constant, as none of the view's controls holds the cash handed over.
    if (is("找零"))
        return QStringLiteral("0");
    if (is("优惠"))
        return difference(received(), parsed(DBNumberEditEh2->property(kHelpKeyword).toString()));
    if (is("本次总额") || is("实收总额"))
        return DBNumberEditEh2->text();
    if (is("大写金额"))
        return Routines::MaxtoMin(received());
    if (is("欠款余额"))
        return FlatComboBox4->currentText();
    if (is("附加说明"))
        return Label8->text();
    if (is("摘要"))
        return Edit1->text();
    if (is("操作员"))
        return Label2->text();
    return ViewWindow::reportVariable(name);
}

// The raw receipt on the receipt port, or the receipt template on a printer; then the
// cash drawer when the settings open it.
void TLookDingDan::ToolButton7Click() {
    LoginState& f = main();
    Prompt& p = Prompt::current();
    // When PlainTicketPrint is off, the raw receipt goes to TicketPort; when it is on, the PosFile
    // template is printed instead.
    if (!f.PlainTicketPrint) {
        // The settings supply the general part of the receipt; the number, date, amount and lines
        // of this sale are filled in afterwards.
        ReceiptPrinting::Receipt r = ReceiptPrinting::receiptFromSettings(f, ReceiptPrinting::Kind::SaleView);
        r.number = documentNumber();
        r.date = FlatPanel1->text();
        r.received = DBNumberEditEh2->text();
        r.lines = ReceiptPrinting::linesFrom(*MemTableEh1);
        const QString error = ReceiptPrinting::PrintPiao(r, f.TicketPort);
        if (!error.isEmpty()) {
            p.message(error, {}, Prompt::Icon::Error);
            // A receipt that could not be printed also leaves the cash drawer shut.
            return;
        }
    } else {
        printTemplate(f.PosFile, PrintMode::Print, QStringLiteral("销售单"));
    }
    if (f.AutoOpenQianxiang) {
        // The drawer is opened through TicketPort even when the receipt itself was printed from
        // the template.
        const QString error = ReceiptPrinting::openDrawer(f.TicketPort);
        if (!error.isEmpty())
            p.message(error, {}, Prompt::Icon::Error);
    }
}
