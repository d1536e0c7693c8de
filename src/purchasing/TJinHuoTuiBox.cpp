/*
 * Lets the user enter a return of goods to a supplier, on top of the general return window. The
 * constructor builds the header fields and the line grid, and the lines themselves live in
 * MemTableEh1. document() is the one place where fields and lines become a
 * PurchaseReturnPosting::Return, used both for the proposed amount and for the posting. It reads
 * missing numbers as zero, so checkDocument has to refuse them before a posting. A return can also
 * be started from a purchase: startFromPurchase clears the window, opens it and copies the
 * purchase's header and lines.
 */
#include "purchasing/TJinHuoTuiBox.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/LineFields.h"
#include "core/frames/LotLineMapping.h"
#include "core/routines/MoneyWords.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TSales_SelectPro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kNotNumber = QStringLiteral("金额必须是数字!");

// A cell without a number counts as zero, so callers that must tell empty from zero have to test
// t.number() themselves, as checkDocument does for the quantity.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

ReturnEntryWindow::Design design() {
    ReturnEntryWindow::Design d;
    // Adds scdanjia as a numeric field of the line table; quickEntryLine writes to it, so it must
    // be declared here.
    d.document = {QStringLiteral("采购退货表"),
                  QStringLiteral("caigoutui1"),
                  {{QStringLiteral("scdanjia"), LineTable::Kind::Number, 0}},
                  DocumentWindow::OnShow | DocumentWindow::OnDateLeft};
    d.objectName = QStringLiteral("JinHuoTuiBox");
    d.caption = QStringLiteral("采购退货单");
    d.size = {900, 600};
    d.posting = &PurchaseReturnPosting::design();
    d.pickerMode = LotLineMapping::purchaseReturnMode();
    d.refundCaption = QStringLiteral("供应商退款");
    d.deleteCaption = QStringLiteral("删除整个进货单");
    d.noPickWarehouse = QStringLiteral("请选择退货仓库！");
    d.deleteRight = RightsTree::PurchaseAdmin;
    d.backupFailed = QStringLiteral("备份数据库失败，删除已取消。");
    d.done = QStringLiteral("操作完成。");
    // A pointer to the member, not its present value, so the file name is read from a LoginState
    // only when the pointer is applied.
    d.templateFile = &LoginState::JinhuoTuiFile;
    d.exportWord = QStringLiteral("采购退货单");
    return d;
}

} // namespace

// Builds the window in a fixed order: fields first, then their roles, grid columns, layout, tab
// chain and signals. The later steps take the widget pointers by value, so a field created after
// them would be passed uninitialised.
TJinHuoTuiBox::TJinHuoTuiBox() : ReturnEntryWindow(design()) {
    // Makes a named combo box. NoInsert keeps Qt from adding typed text to the list when Enter is
    // pressed, so an editable box offers only the entries loaded into it.
    auto combo = [this](const char* name, bool editable) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(editable);
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    RzDateTimeEdit1->setCalendarPopup(true);
    DBLookupComboboxEh1 = named(new SupplierBox(true, false, this), "DBLookupComboboxEh1");
    FlatDBEdit1 = named(new QLineEdit(this), "FlatDBEdit1");
    FlatDBEdit1->setReadOnly(true);
    FlatComboBox5 = combo("FlatComboBox5", false);
    FlatComboBox1 = combo("FlatComboBox1", false);
    FlatComboBox3 = combo("FlatComboBox3", true);
    FlatComboBox6 = combo("FlatComboBox6", true);
    SpeedButton2 = named(new QPushButton(QStringLiteral("..."), this), "SpeedButton2");
    SpeedButton2->setToolTip(QStringLiteral("查看该进货单"));
    SpeedButton2->setFixedWidth(32);
    DBNumberEditEh1 = named(new NumberBox(this), "DBNumberEditEh1");
    // Starts at zero, not blank, because checkDocument refuses an empty freight.
    DBNumberEditEh1->setValue(Currency());
    for (QComboBox* box : {edit1, FlatComboBox4})
        box->setInsertPolicy(QComboBox::NoInsert);
    Label2 = named(new QLabel(this), "Label2");
    ComboBox1 = combo("ComboBox1", false);
    ComboBox1->addItem(QStringLiteral("标准样式"));
    toolBar()->addWidget(ComboBox1);
    // FlatComboBox5 fills several roles here because a return has just one warehouse field.
    bindRoles({FlatComboBox5, FlatComboBox5, {FlatComboBox5}, FlatComboBox1, FlatComboBox3, Label2});

    // Columns are read-only unless marked editable.
    auto col = [](const char* field, const char* title, bool editable = false, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        return GridColumn::line(field, title, !editable, visible, footer);
    };
    using F = GridColumn::Footer;
    // Only 进货实价 and 数量 can be edited. 销售单价 and 条码 are hidden, but they stay among the columns.
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", false, true, F::Text),
        col(LineFields::pinming, "品名"),
        col(LineFields::guige, "规格"),
        col(LineFields::danwei, "单位"),
        col(LineFields::danjia, "销售单价", false, false),
        col(LineFields::shijia, "进货实价", true),
        col(LineFields::shuliang, "数量", true, true, F::Sum),
        col("xiaoji", "进价小计", false, true, F::Sum),
        col(LineFields::pinpai, "品牌"),
        col(LineFields::beizhu, "备注"),
        col(LineFields::tiaoma, "条码", false, false),
    };
    // Must come before setColumns, as it works on the local vector that is handed over there.
    GridColumn::colourEditable(columns);
    // Index 0 is 商品编号, the column with a Text footer; putting another column first would misplace
    // the caption of the totals.
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);

    auto* header = new QGridLayout;
    FieldGrid::put(header,
                   {{label("单    号："), RzEdit1},
                    {label("退货日期："), RzDateTimeEdit1},
                    {label("商    号："), DBLookupComboboxEh1},
                    {label("商    名："), FlatDBEdit1},
                    {label("退货仓库："), FlatComboBox5},
                    {label("操作账户："), FlatComboBox1},
                    {label("采 购 员："), FlatComboBox3},
                    {label("进货单号："), FlatComboBox6, 1, SpeedButton2},
                    {label("运输费用："), DBNumberEditEh1},
                    {label("金    额："), RzNumericEdit1},
                    {label("快速录入："), RzComboBox1},
                    {nullptr, RzButtonEdit2}},
                   4, true);
    auto* footer = new QGridLayout;
    FieldGrid::put(footer,
                   {{label("摘    要："), edit1}, {label("附加说明："), FlatComboBox4}, {label("操作员："), Label2}}, 3,
                   false);
    layOut(header, footer, {RzCheckBox2, RzCheckBox1});
    setTabChain({RzEdit1,           RzDateTimeEdit1, DBLookupComboboxEh1, FlatDBEdit1,  FlatComboBox5,
                 FlatComboBox1,     FlatComboBox3,   FlatComboBox6,       SpeedButton2, DBNumberEditEh1,
                 RzNumericEdit1,    edit1,           FlatComboBox4,       RzComboBox1,  RzButtonEdit2,
                 DBGridEh1->view(), RzCheckBox2,     RzCheckBox1,         SpeedButton1, FlatButton1,
                 ToolButton2,       ToolButton6,     ToolButton8,         ToolButton3,  ToolButton5,
                 ToolButton1,       ComboBox1});

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    // activated fires only on a choice by the user, so setLookupMode can select a column without
    // running the exit handler.
    connect(RzComboBox1, &QComboBox::activated, this, [this] { RzComboBox1Exit(); });
    // currentIndexChanged also fires on changes made by code, but not when the index stays the
    // same; showReturn and startFromPurchase therefore call the handler themselves.
    connect(DBLookupComboboxEh1, &QComboBox::currentIndexChanged, this, [this] { DBLookupComboboxEh1Change(); });
    // Recalculates once the entry is finished, not at each key, so a half-typed freight does not
    // disturb the amount.
    connect(DBNumberEditEh1, &NumberBox::editingFinished, this, [this] { RecalculateAmount(); });
    // Other windows use the same picker, so its warehouse follows this box only while CallerForm
    // is this window. Without that test, a change here would switch the warehouse under another
    // caller.
    connect(FlatComboBox5, &QComboBox::currentTextChanged, this, [this](const QString& w) {
        if (auto* picker = Forms::get<TSales_SelectPro>(); picker && picker->CallerForm == this)
            picker->Cangku = w;
    });
}

// The supplier name is refreshed by hand because a reload that ends on the same index sends no
// signal.
void TJinHuoTuiBox::showReturn(db::Query& q) {
    DBLookupComboboxEh1->reload(q);
    DBLookupComboboxEh1Change();
}

void TJinHuoTuiBox::setLookupMode(const QString& mode) {
    // A stored column the box lacks leaves it without one.
    RzComboBox1->setCurrentIndex(RzComboBox1->findText(mode));
}

void TJinHuoTuiBox::DBLookupComboboxEh1Change() {
    FlatDBEdit1->setText(DBLookupComboboxEh1->supplierName());
}

// The freight box belongs to this class, so the reset of the base has to be completed here. It
// goes to zero, which checkDocument accepts, and not to blank.
void TJinHuoTuiBox::resetDocumentFields() {
    ReturnEntryWindow::resetDocumentFields();
    DBNumberEditEh1->setValue(Currency());
}

// Completes a line made by quick entry. Both prices are set before post(row), so the line is
// posted with them and not with what it held before.
void TJinHuoTuiBox::quickEntryLine(int row, const db::Query& q) {
    // Priced for the return: the sale price column the settings name.
    MemTableEh1->set(row, LineFields::danjia, q.value(LotLineMapping::priceColumn(main().DingdanPriceCol)));
    MemTableEh1->set(row, QStringLiteral("scdanjia"), QVariant::fromValue(Currency()));
    MemTableEh1->post(row);
}

// Works from the same document() as the posting, so the proposal and the posting see the same
// lines and freight.
Currency TJinHuoTuiBox::proposedAmount() {
    const PurchaseReturnPosting::Return r = document();
    return PurchaseReturnPosting::proposedAmount(r.lines, r.freight);
}

QString TJinHuoTuiBox::returnedNumber() const {
    return FlatComboBox6->currentText();
}

QString TJinHuoTuiBox::partyCode() const {
    return DBLookupComboboxEh1->currentText();
}

// Takes a snapshot of the window. It can be called on a half-filled form, because an amount that
// is blank or not a number becomes zero instead of failing.
PurchaseReturnPosting::Return TJinHuoTuiBox::document() const {
    PurchaseReturnPosting::Return r;
    r.number = documentNumber();
    r.date = documentDate();
    r.supplier = DBLookupComboboxEh1->currentText();
    r.supplierName = FlatDBEdit1->text();
    r.account = FlatComboBox1->currentText();
    r.warehouse = FlatComboBox5->currentText();
    r.purchaseNumber = FlatComboBox6->currentText();
    r.note = FlatComboBox4->currentText();
    r.summary = edit1->currentText();
    r.buyer = FlatComboBox3->currentText();
    r.amount = RzNumericEdit1->number().value_or(Currency());
    r.freight = DBNumberEditEh1->number().value_or(Currency());
    r.refund = RzCheckBox2->isChecked();
    r.deletePurchase = RzCheckBox1->isChecked();
    const LineTable& t = *MemTableEh1;
    for (int row = 0; row < t.rowCount(); ++row) {
        auto s = [&](const char* field) { return t.text(row, QString::fromUtf8(field)); };
        PurchaseReturnPosting::Line l;
        // Assigns only the Goods part of the line; lot, warehouse, quantity and prices are not
        // covered by it and follow one by one.
        static_cast<Stock::Goods&>(l) = LineFields::goodsAt(t, row);
        // The stock lot the line takes from; a value that cannot be converted gives 0.
        l.lot = t.get(row, LineFields::id).toLongLong();
        l.warehouse = s(LineFields::cangku);
        l.quantity = num(t, row, LineFields::shuliang);
        l.danjia = num(t, row, LineFields::danjia);
        l.jinjia = num(t, row, LineFields::jinjia);
        r.lines.push_back(l);
    }
    return r;
}

// Stops at the first failing test and shows its message, so the user gets one message at a time.
// Everything document() would quietly turn into zero has to be caught here.
bool TJinHuoTuiBox::checkDocument() {
    Prompt& p = Prompt::current();
    auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    if (FlatComboBox5->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("仓库不能为空!"));
    if (FlatComboBox1->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("操作账户不能为空!"));
    // An empty box gets its own message here; otherwise it would fall through to the general one
    // about numbers.
    if (DBNumberEditEh1->text().trimmed().isEmpty())
        return fail(QStringLiteral("运费不能为空!"));
    // The amounts must be numbers before anything is written.
    for (const NumberBox* box : {DBNumberEditEh1, RzNumericEdit1})
        if (box->isOutOfRange())
            return fail(CurrencyOverflow::message());
    for (const NumberBox* box : {DBNumberEditEh1, RzNumericEdit1})
        if (!box->number())
            return fail(kNotNumber);
    if (!acceptEmptyLines())
        return false;
    const LineTable& t = *MemTableEh1;
    // Refuses a quantity that is missing, which num() would read as zero. An entered 0 has a value
    // and passes this test.
    for (int row = 0; row < t.rowCount(); ++row)
        if (!t.number(row, LineFields::shuliang))
            return fail(QStringLiteral("数量不能为空！"));
    // Comes last, so it is reached only for a document that has passed the tests above.
    return deletionAllowed();
}

// Collects the document anew at the moment of posting, so edits made since the amount was proposed
// are included.
void TJinHuoTuiBox::postReturn() {
    LoginState& f = main();
    PurchaseReturnPosting::post(*f.TEMPADO, document(), f.LoginName);
}

void TJinHuoTuiBox::SpeedButton2Click() {
    // The text is passed on unchecked; showNamedDocument answers a blank number with a message.
    TJinHuoManger::showNamedDocument(FlatComboBox6->currentText());
}

// Fills a new return from a purchase. Clearing and opening come first, because filling earlier
// would expose the copied values to whatever those two calls reset or load.
void TJinHuoTuiBox::startFromPurchase(const PurchaseReturnSource& s) {
    ToolButton2Click();
    open();
    // A supplier no longer listed is still the document's.
    DBLookupComboboxEh1->choose(s.supplier);
    // Called directly as well, since choosing the supplier that is already selected would send no
    // signal and leave the name unset.
    DBLookupComboboxEh1Change();
    // This box is not editable, so setCurrentText could not show a warehouse missing from its
    // list. It is added first and then selected by index.
    if (FlatComboBox5->findText(s.warehouse) < 0)
        FlatComboBox5->addItem(s.warehouse);
    FlatComboBox5->setCurrentIndex(FlatComboBox5->findText(s.warehouse));
    FlatComboBox6->setCurrentText(s.number);
    FlatComboBox3->setCurrentText(s.buyer);
    FlatComboBox4->setCurrentText(s.note);
    DBNumberEditEh1->setText(s.freight);
    edit1->setCurrentText(s.summary);
    // The lines are optional: without them only the header fields and the total are taken over.
    if (s.lines) {
        const LineTable& from = *s.lines;
        LineTable& to = *MemTableEh1;
        // Lines are written without being saved one by one: the amount is the document's.
        for (int row = 0; row < from.rowCount(); ++row) {
            const int line = to.append();
            // Copies only the fields both tables have, by name, so the two may differ in layout.
            // The line total xiaoji is left out.
            for (const QString& field : from.fieldNames())
                if (to.hasField(field) && field != QStringLiteral("xiaoji"))
                    to.set(line, field, from.get(row, field));
            // Set after the copy so that these two win: if the source lines carry another purchase
            // number or supplier, the return still names the purchase it was started from.
            to.set(line, LineFields::jinhuodanhao, s.number);
            to.set(line, LineFields::gybianhao, s.supplier);
        }
    }
    // Comes last, so the purchase's own total stands in the box once the lines are in.
    RzNumericEdit1->setText(s.total);
}

// Answers the report's variables from the fields as they stand now; a name not matched here is
// passed on to DocumentWindow.
std::optional<QString> TJinHuoTuiBox::reportVariable(const QString& name) const {
    const auto is = [&](const char* n) { return name == QString::fromUtf8(n); };
    if (is("商号"))
        return DBLookupComboboxEh1->currentText();
    if (is("商名"))
        return FlatDBEdit1->text();
    if (is("退货仓库"))
        return FlatComboBox5->currentText();
    if (is("采购员"))
        return FlatComboBox3->currentText();
    if (is("进货单号"))
        return FlatComboBox6->currentText();
    if (is("操作账户"))
        return FlatComboBox1->currentText();
    if (is("金额"))
        return RzNumericEdit1->text();
    if (is("运费"))
        return DBNumberEditEh1->text();
    // Made from the parsed number, so a blank box gives the words for zero, while 金额 above prints
    // the box's text unchanged.
    if (is("大写金额"))
        return Routines::MaxtoMin(RzNumericEdit1->number().value_or(Currency()));
    if (is("是否退款"))
        return RzCheckBox2->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    if (is("附加说明"))
        return FlatComboBox4->currentText();
    if (is("摘要"))
        return edit1->currentText();
    return DocumentWindow::reportVariable(name);
}
