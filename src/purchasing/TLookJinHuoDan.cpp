/*
 * Shows one saved purchase document, locked at first, and passes its contents on to saving,
 * reports or a purchase return. design() tells the base window which table and columns to use, and
 * fillHeader copies the header row into the boxes. From then on the boxes and MemTableEh1 are the
 * working state: edit() gathers them for PurchaseEdit::save, ToolButton6Click hands them to the
 * return window, and reportVariable reads them for templates. The loaded account is also kept in a
 * tooltip, apart from the box the user can change.
 */
#include "purchasing/TLookJinHuoDan.h"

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
#include "purchasing/PurchaseReturnStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kReturnWindow = QStringLiteral("TJinHuoTuiBox");
const QString kNotNumber = QStringLiteral("金额必须是数字!");
// Used both for unlocking and for saving, so the two steps work with the same right and the same
// texts.
const ViewWindow::Editing kEditing{RightsTree::PurchaseAdmin, QStringLiteral("未生效的进货单无法编辑！"),
                                   QStringLiteral("该进货单已不存在，修改未保存。"),
                                   QStringLiteral("修改进货单，单号："),
                                   QStringLiteral("修改进货单成功，请稍候3-5秒再刷新查看")};

ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("采购明细表");
    d.gridSection = QStringLiteral("jinhuo3");
    d.templateFile = &LoginState::JinhuoFile;
    d.exportWord = QStringLiteral("进货单");
    // RealID is not an ordinary goods field: it takes the line's own 编号, and edit() sends it back
    // as realId so that a changed line can be matched to its stored row.
    d.extraFields = {{QStringLiteral("RealID"), LineTable::Kind::Integer, 0}};
    // Each pair is the field in the line table, then the database column that feeds it. The two
    // names often differ: ID takes 商品ID, while RealID takes 编号, so swapping these would mix up the
    // product and the document line.
    const std::pair<const char*, const char*> columns[] = {{"ID", "商品ID"},
                                                           {"商品编号", "商品编号"},
                                                           {LineFields::pinming, "品名"},
                                                           {LineFields::guige, "规格"},
                                                           {LineFields::tiaoma, "条码"},
                                                           {LineFields::jinjia, "进价"},
                                                           {LineFields::danwei, "单位"},
                                                           {LineFields::shuliang, "数量"},
                                                           {LineFields::shijia, "实价"},
                                                           {LineFields::danjia, "单价"},
                                                           {LineFields::pifajia, "批发价"},
                                                           {LineFields::leibie, "商品类别"},
                                                           {LineFields::zjma, "助记码"},
                                                           {LineFields::pinpai, "品牌"},
                                                           {LineFields::beizhu, "备注"},
                                                           {"RealID", "编号"},
                                                           {LineFields::cangku, "仓库"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return d;
}

// A missing or non-numeric value counts as zero here, which suits a displayed subtotal. edit()
// reads the numbers itself, because there such a value has to be refused.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

} // namespace

TLookJinHuoDan::TLookJinHuoDan() : ViewWindow(design()) {
    setObjectName(QStringLiteral("LookJinHuoDan"));
    setWindowTitle(QStringLiteral("查看进货单"));
    resize(900, 600);
    // Computed from the row rather than loaded: quantity 3 at a price of 2.50 gives 7.50. edit()
    // does not send it, so it never becomes part of the saved data.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::shijia));
    });
    // Created without a connection; showView supplies the main window's connection at each show.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    addNumberAndDate(&FlatPanel2, &FlatPanel1);
    FlatComboBox1 = dropDownBox("FlatComboBox1");
    FlatComboBox3 = dropDownBox("FlatComboBox3");
    FlatComboBox5 = dropDownBox("FlatComboBox5");
    FlatComboBox2 = dropDownBox("FlatComboBox2");
    FlatComboBox4 = dropDownBox("FlatComboBox4");
    Label7 = named(new QLabel(QStringLiteral("本次总额："), this), "Label7");
    DBNumberEditEh2 = named(new NumberBox(this, NumberBox::Shortest), "DBNumberEditEh2");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label8 = named(new QLineEdit(this), "Label8");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    FlatEdit7 = dropDownBox("FlatEdit7");
    Label2 = named(new QLabel(this), "Label2");
    addEditControls("有效进货单", {&RzCheckBox1, &RzCheckBox2, &FlatButton2, &FlatButton1, &Button1},
                    [this] { FlatButton2Click(); });

    addToolbar({{&ToolButton6, "ToolButton6", "退  货", [this] { ToolButton6Click(); }},
                {&ToolButton8, "ToolButton8", "编  辑", [this] { ToolButton8Click(); }},
                {&ToolButton10, "ToolButton10", "删除行", [this] { ToolButton10Click(); }}},
               {&ToolButton3, &ToolButton5, &ToolButton9});

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    auto col = [](const char* field, const char* title, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.visible = visible;
        c.footer = footer;
        // Only the quantity and the price paid are ever edited.
        c.readOnly = c.fieldName != LineFields::shuliang && c.fieldName != LineFields::shijia;
        return c;
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", true, F::Text),
        col(LineFields::pinming, "品名"),
        col(LineFields::guige, "规格"),
        col(LineFields::danwei, "单位"),
        col(LineFields::tiaoma, "条码", false),
        col(LineFields::jinjia, "进价"),
        col(LineFields::shijia, "实价"),
        col(LineFields::shuliang, "数量", true, F::Sum),
        col(LineFields::danjia, "销售单价"),
        col("xiaoji", "进价小计", true, F::Sum),
        col(LineFields::pinpai, "品牌", false),
        col(LineFields::beizhu, "备注", false),
        col(LineFields::leibie, "类别", false),
    };
    // The first column has a text footer, which serves as the label for the sums under quantity
    // and subtotal.
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);

    // FlatPanel1 is left out on purpose of the lock, since the date stays editable. The
    // delete-line button is included, so it follows the same lock as the boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox5, FlatComboBox2,
                                                      FlatComboBox4, DBNumberEditEh2, Label8, FlatEdit7, Edit1,
                                                      FlatEdit1, FlatButton2, ToolButton10})
        addLockedControl(w);

    Layout l;
    l.header = {{label("单    号："), FlatPanel2},    {label("下单日期："), FlatPanel1},
                {label("商    号："), FlatComboBox1}, {label("商    名："), FlatComboBox3},
                {label("采 购 员："), FlatComboBox5}, {label("收货仓库："), FlatComboBox2},
                {label("欠款余额："), FlatComboBox4}, {Label7, DBNumberEditEh2},
                {label("收款账户："), FlatEdit7},     {label("运输费用："), FlatEdit1}};
    l.checks = {RzCheckBox1, RzCheckBox2};
    l.grid = DBGridEh1;
    l.footer = {{label("附加说明："), Label8}, {label("摘    要："), Edit1}, {label("操作员："), Label2}};
    l.buttons = {Button1, FlatButton2, FlatButton1};
    layOut(l);

    // Comes last because lockChanged uses Label7 and ToolButton8, and the controls registered
    // above must exist before a lock state is applied.
    setLocked(true);
    enableReturn();
}

void TLookJinHuoDan::enableReturn() {
    // Asked in the constructor and again at each show, so a return window registered after this
    // one was built is still picked up.
    ToolButton6->setEnabled(Forms::isRegistered(kReturnWindow));
}

void TLookJinHuoDan::showView() {
    // The query is pointed at the connection the main window uses now, and closed so that no
    // earlier result stays open.
    ADOQuery1->setConnection(&main().connection());
    ADOQuery1->Close();
    enableReturn();
    fillOptionLists(FlatComboBox2, FlatEdit7, FlatComboBox5);
}

void TLookJinHuoDan::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    FlatComboBox1->setCurrentText(text("商号"));
    FlatComboBox3->setCurrentText(text("商名"));
    FlatComboBox5->setCurrentText(text("采购员"));
    FlatComboBox2->setCurrentText(text("仓库"));
    // The tooltip keeps the account as it was loaded, and reportVariable takes 付款账户 from here.
    // FlatEdit7 shows the same value at first but may then be changed by the user, and edit()
    // saves that one.
    FlatComboBox4->setToolTip(text("付款账户"));
    FlatEdit7->setCurrentText(text("付款账户"));
    FlatComboBox4->setCurrentText(text("欠款余额"));
    DBNumberEditEh2->setText(text("本次总额"));
    DBNumberEditEh2->setToolTip(text("本次总额"));
    // The first ten characters drop a time part: "2024-05-03 10:20:00" becomes "2024-05-03". A
    // text in another form gives an invalid date, which QDateEdit ignores.
    FlatPanel1->setDate(QDate::fromString(text("日期").left(10), QStringLiteral("yyyy-MM-dd")));
    FlatPanel2->setText(text("单号"));
    Label8->setText(text("附加说明"));
    Edit1->setText(text("摘要"));
    FlatEdit1->setText(text("运费"));
    Label2->setText(text("操作员"));
    // This tick is more than display: ToolButton8Click passes it on to decide whether the document
    // may be edited.
    RzCheckBox1->setChecked(row.asFlag(QStringLiteral("有效")));
    RzCheckBox2->setChecked(row.asFlag(QStringLiteral("已清款")));
}

void TLookJinHuoDan::lockChanged(bool locked) {
    greyWhileLocked(Label7, locked);
    // "编  辑" stands for unlocking: not offered while the view is being edited.
    ToolButton8->setEnabled(locked);
}

QString TLookJinHuoDan::documentNumber() const {
    return FlatPanel2->text();
}

void TLookJinHuoDan::FormClose() {
    ViewWindow::FormClose();
    ADOQuery1->Close();
    // Closing in the middle of an edit finds this button disabled by lockChanged, so it is enabled
    // again here.
    ToolButton8->setEnabled(true);
}

void TLookJinHuoDan::ToolButton8Click() {
    // An ineffective document is refused with the first text of kEditing; the state comes from the
    // tick that fillHeader set.
    unlockForEdit(kEditing, RzCheckBox1->isChecked());
}

void TLookJinHuoDan::ToolButton10Click() {
    deleteEditedLine();
}

// Builds the whole edit or nothing. The three amounts are read first and each failure returns at
// once, so the user meets one refusal at a time and no half-filled edit reaches the save.
std::optional<PurchaseEdit::Edit> TLookJinHuoDan::edit() const {
    PurchaseEdit::Edit e;
    const std::optional<Currency> total = amountIn(DBNumberEditEh2->text());
    if (!total)
        return std::nullopt;
    const std::optional<Currency> owed = amountIn(FlatComboBox4->currentText());
    if (!owed)
        return std::nullopt;
    const std::optional<Currency> freight = amountIn(FlatEdit1->text());
    if (!freight)
        return std::nullopt;
    e.total = *total;
    e.owed = *owed;
    e.freight = *freight;
    e.number = documentNumber();
    // The date travels as the text the box displays, so the box's display format is part of what
    // is saved.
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
        const std::optional<Currency> quantity = t.number(row, LineFields::shuliang);
        const std::optional<Currency> price = t.number(row, LineFields::shijia);
        // Tests whether a number is present, not whether it is zero: a quantity of 0 passes, an
        // empty one does not. One such line refuses the complete edit, including the lines already
        // gathered.
        if (!quantity || !price) {
            Prompt::current().message(kNotNumber);
            return std::nullopt;
        }
        PurchaseEdit::Line l;
        // A line without a RealID yields 0, because QVariant converts a null value to 0.
        l.realId = t.get(row, QStringLiteral("RealID")).toLongLong();
        // The nine texts are matched to the goods fields by position, so their order must follow
        // the declaration of that type.
        l.goods = {s("商品编号"),         s(LineFields::pinming), s(LineFields::guige),
                   s(LineFields::danwei), s(LineFields::tiaoma),  s(LineFields::leibie),
                   s(LineFields::zjma),   s(LineFields::pinpai),  s(LineFields::beizhu)};
        l.warehouse = s(LineFields::cangku);
        l.quantity = *quantity;
        l.price = *price;
        e.lines.push_back(std::move(l));
    }
    return e;
}

void TLookJinHuoDan::FlatButton2Click() {
    // saveEdit receives the gathering and the saving as callables and decides itself when to run
    // them; edit() returning no value is its sign that a box was refused.
    saveEdit(
        kEditing, [this] { return edit(); }, PurchaseEdit::save);
}

void TLookJinHuoDan::ToolButton6Click() {
    // An empty document has nothing to return, and without a registered return window there is
    // nowhere to send it. Both end the click before the user's right is looked at.
    if (MemTableEh1->rowCount() == 0 || !Forms::isRegistered(kReturnWindow))
        return;
    if (!Rights::check(main().LoginQuanxian, RightsTree::PurchaseReturnEntry))
        return;
    // Posted or not, the document starts a return; the return's posting decides which lots
    // give the goods.
    auto* target = dynamic_cast<PurchaseReturnStart*>(Forms::byName(kReturnWindow));
    // The cast gives null when there is no form or when it does not implement PurchaseReturnStart.
    // This view knows the return window by that interface alone, not by its class.
    if (!target)
        return;
    // The header goes over as the boxes show it now, so unsaved changes are included. Freight and
    // total stay plain text, and reading them as numbers is left to the receiver.
    PurchaseReturnSource s;
    s.supplier = FlatComboBox1->currentText();
    s.warehouse = FlatComboBox2->currentText();
    s.number = documentNumber();
    s.buyer = FlatComboBox5->currentText();
    s.note = Label8->text();
    s.freight = FlatEdit1->text();
    s.summary = QStringLiteral("退货");
    s.total = DBNumberEditEh2->text();
    // Refers to this view's own line table instead of a separate list of rows, so the view remains
    // its owner.
    s.lines = MemTableEh1;
    target->startFromPurchase(s);
}

// Answers a template's variable by name with what the view holds at the moment of printing. Names
// not handled here go to the base class at the end, so a new variable must be tested before that
// call.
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
    // A box without a number is spelled out as zero, unlike 已付金额 below, which then stays empty.
    if (value("大写金额"))
        return Routines::MaxtoMin(DBNumberEditEh2->number().value_or(Currency()));
    if (value("欠款余额"))
        return FlatComboBox4->currentText();
    if (value("已付金额")) {
        // Empty when either box holds no number.
        const std::optional<Currency> total = DBNumberEditEh2->number();
        // The balance sits in a combo box, so it is parsed from its text, with surrounding spaces
        // removed first. A total of 500 with 120 owed gives 380 as paid.
        const std::optional<Currency> owed = Currency::parse(FlatComboBox4->currentText().trimmed());
        if (!total || !owed)
            return QString();
        // Currency subtraction can overflow. The report then prints the overflow message in place
        // of the amount instead of letting the exception end the printing.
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
