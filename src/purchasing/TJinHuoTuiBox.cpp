#include "purchasing/TJinHuoTuiBox.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TSysSetForm.h"
#include "core/frames/CodeLookup.h"
#include "core/frames/LotLineMapping.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/routines/MoneyWords.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TSales_SelectPro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNotNumber = QStringLiteral("金额必须是数字!");

Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

QStringList optionList(db::Query& q, const QString& kind) {
    QStringList out;
    q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"), {{"kind", kind}});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(QStringLiteral("下拉值"));
    q.Close();
    return out;
}

void fill(QComboBox* box, const QStringList& items, const QString& text) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setCurrentText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

} // namespace

TJinHuoTuiBox::TJinHuoTuiBox()
    : DocumentWindow({QStringLiteral("采购退货表"),
                      QStringLiteral("caigoutui1"),
                      {{QStringLiteral("scdanjia"), LineTable::Kind::Number, 0}},
                      OnShow | OnDateLeft}) {
    setObjectName(QStringLiteral("JinHuoTuiBox"));
    setWindowTitle(QStringLiteral("采购退货单"));
    resize(900, 600);
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, "shuliang") * num(t, row, "shijia"));
    });
    ADOQuery1 = new db::Query(nullptr, this);

    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [&](const char* name, bool editable) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(editable);
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzDateTimeEdit1->setCalendarPopup(true);
    DBLookupComboboxEh1 = combo("DBLookupComboboxEh1", false);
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
    DBNumberEditEh1->setValue(Currency());
    RzNumericEdit1 = named(new NumberBox(this), "RzNumericEdit1");
    RzNumericEdit1->setValue(Currency());
    edit1 = combo("edit1", true);
    FlatComboBox4 = combo("FlatComboBox4", true);
    RzComboBox1 = combo("RzComboBox1", false);
    RzComboBox1->addItems(CodeLookup::columns());
    RzButtonEdit2 = named(new QLineEdit(this), "RzButtonEdit2");
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码。"));
    Label2 = named(new QLabel(this), "Label2");
    RzCheckBox2 = named(new QCheckBox(QStringLiteral("供应商退款"), this), "RzCheckBox2");
    RzCheckBox2->setChecked(true);
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("删除整个进货单"), this), "RzCheckBox1");
    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");

    auto* toolbar = new QToolBar(this);
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    ToolButton6 = addToolButton(toolbar, "ToolButton6", "选择商品", [this] { ToolButton6Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "删除商品", [this] { ToolButton8Click(); });
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "导  出", [this] { ToolButton1Click(); });
    ComboBox1 = combo("ComboBox1", false);
    ComboBox1->addItem(QStringLiteral("标准样式"));
    toolbar->addWidget(ComboBox1);

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    // Columns are read-only unless marked editable.
    auto col = [](const char* field, const char* title, bool editable = false, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
        return GridColumn::line(field, title, !editable, visible, footer);
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", false, true, F::Text),
        col("pinming", "品名"),
        col("guige", "规格"),
        col("danwei", "单位"),
        col("danjia", "销售单价", false, false),
        col("shijia", "进货实价", true),
        col("shuliang", "数量", true, true, F::Sum),
        col("xiaoji", "进价小计", false, true, F::Sum),
        col("pinpai", "品牌"),
        col("beizhu", "备注"),
        col("tiaoma", "条码", false, false),
    };
    GridColumn::colourEditable(columns);
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the stock-lot picker

    auto* header = new QGridLayout;
    auto put = [header](int row, int column, const char* label, QWidget* w) {
        header->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 2);
        header->addWidget(w, row, column * 2 + 1);
    };
    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "退货日期：", RzDateTimeEdit1);
    put(0, 2, "商    号：", DBLookupComboboxEh1);
    put(0, 3, "商    名：", FlatDBEdit1);
    put(1, 0, "退货仓库：", FlatComboBox5);
    put(1, 1, "操作账户：", FlatComboBox1);
    put(1, 2, "采 购 员：", FlatComboBox3);
    auto* purchase = new QHBoxLayout;
    purchase->addWidget(FlatComboBox6, 1);
    purchase->addWidget(SpeedButton2);
    header->addWidget(new QLabel(QStringLiteral("进货单号：")), 1, 6);
    header->addLayout(purchase, 1, 7);
    put(2, 0, "运输费用：", DBNumberEditEh1);
    put(2, 1, "金    额：", RzNumericEdit1);
    put(2, 2, "快速录入：", RzComboBox1);
    header->addWidget(RzButtonEdit2, 2, 6, 1, 2);
    for (int column = 1; column < 8; column += 2)
        header->setColumnStretch(column, 1);
    auto* footer = new QGridLayout;
    footer->addWidget(new QLabel(QStringLiteral("摘    要：")), 0, 0);
    footer->addWidget(edit1, 0, 1);
    footer->addWidget(new QLabel(QStringLiteral("附加说明：")), 0, 2);
    footer->addWidget(FlatComboBox4, 0, 3);
    footer->addWidget(new QLabel(QStringLiteral("操作员：")), 0, 4);
    footer->addWidget(Label2, 0, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzCheckBox2);
    buttons->addWidget(RzCheckBox1);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(footer);
    layout->addLayout(buttons);
    setTabOrder(RzButtonEdit2, DBGridEh1->view());

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton6Click(); });
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2ButtonClick(); });
    connect(RzComboBox1, &QComboBox::activated, this, [this] { RzComboBox1Exit(); });
    connect(DBLookupComboboxEh1, &QComboBox::currentIndexChanged, this, [this] { DBLookupComboboxEh1Change(); });
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { RecalculateAmount(); });
    connect(DBNumberEditEh1, &NumberBox::editingFinished, this, [this] { RecalculateAmount(); });
    connect(FlatComboBox5, &QComboBox::currentTextChanged, this, [this](const QString& w) {
        if (auto* picker = Forms::get<TSales_SelectPro>(); picker && picker->CallerForm == this)
            picker->Cangku = w;
    });
}

QWidget* TJinHuoTuiBox::firstField() const {
    // A scanned or typed code goes into the code box from the first key.
    return RzButtonEdit2;
}

bool TJinHuoTuiBox::showDocument() {
    LoginState& f = main();
    ADOQuery1->setConnection(&f.connection());
    db::Query& q = *ADOQuery1;
    try {
        q.Open(QStringLiteral("SELECT 商号, 商名 FROM 供应商表 ORDER BY ID"), {});
        {
            const QSignalBlocker block(DBLookupComboboxEh1);
            DBLookupComboboxEh1->clear();
            for (q.First(); !q.Eof(); q.Next())
                DBLookupComboboxEh1->addItem(q.asString(QStringLiteral("商号")), q.asString(QStringLiteral("商名")));
            DBLookupComboboxEh1->setCurrentIndex(DBLookupComboboxEh1->count() > 0 ? 0 : -1);
        }
        q.Close();
        DBLookupComboboxEh1Change();
        restoreGridLayout();
        Label2->setText(f.LoginName);
        RzDateTimeEdit1->setDate(Clock::today());
        RzComboBox1->setCurrentIndex(RzComboBox1->findText(storedLookupMode(q)));
        const QStringList warehouses = optionList(q, QStringLiteral("仓库"));
        fill(FlatComboBox5, warehouses, warehouses.value(0));
        QStringList staff;
        q.Open(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), {});
        for (q.First(); !q.Eof(); q.Next())
            staff << q.asString(QStringLiteral("姓名"));
        q.Close();
        fill(FlatComboBox3, staff, f.LoginName);
        const QStringList accounts = Money::accountNames(q);
        fill(FlatComboBox1, accounts, accounts.value(0));
        for (auto [box, kind] : {std::pair{edit1, QStringLiteral("退货单摘要")},
                                 std::pair{FlatComboBox4, QStringLiteral("退货单附加说明")}}) {
            const QStringList values = optionList(q, kind);
            fill(box, values, values.value(0));
        }
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
        return false;
    }
    return true;
}

void TJinHuoTuiBox::DBLookupComboboxEh1Change() {
    FlatDBEdit1->setText(DBLookupComboboxEh1->currentData().toString());
}

void TJinHuoTuiBox::ToolButton2Click() {
    clearForNextDocument();
}

void TJinHuoTuiBox::resetDocumentFields() {
    RzNumericEdit1->setValue(Currency());
    DBNumberEditEh1->setValue(Currency());
}

void TJinHuoTuiBox::FlatButton1Click() {
    ToolButton2Click();
    close();
}

void TJinHuoTuiBox::ToolButton6Click() {
    if (FlatComboBox5->currentText().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("请选择退货仓库！"));
        FlatComboBox5->setFocus();
        return;
    }
    if (auto* picker = Forms::get<TSales_SelectPro>())
        picker->pickFor(MemTableEh1, LotLineMapping::purchaseReturnMode(), FlatComboBox5->currentText(), this);
}

void TJinHuoTuiBox::ToolButton8Click() {
    if (deleteCurrentLine())
        RecalculateAmount();
}

void TJinHuoTuiBox::RzButtonEdit2ButtonClick() {
    const QString code = RzButtonEdit2->text();
    RzButtonEdit2->clear();
    // Only a column of the list reaches the statement; code and warehouse are bound.
    const CodeLookup lookup{RzComboBox1->currentText(), code, FlatComboBox5->currentText(), false, false};
    if (code.isEmpty() || !lookup.valid())
        return;
    LoginState& f = main();
    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        lookup.prepare(q);
        q.Open();
        if (!q.IsEmpty()) {
            // The oldest lot, always as a line of its own, priced for the return.
            const LotLineMapping::Result r = LotLineMapping::appendLine(
                *MemTableEh1, q, LotLineMapping::purchaseReturnMode(), LotLineMapping::Settings::fromLoginState(f),
                LotLineMapping::SpecialPrice::NotCopied);
            if (r.row >= 0) {
                MemTableEh1->set(r.row, QStringLiteral("danjia"),
                                 q.value(LotLineMapping::priceColumn(f.DingdanPriceCol)));
                MemTableEh1->set(r.row, QStringLiteral("scdanjia"), QVariant::fromValue(Currency()));
                MemTableEh1->post(r.row);
            }
        }
        q.Close();
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    } catch (const CurrencyOverflow&) {
        q.Close();
        Prompt::current().message(CurrencyOverflow::message());
    }
}

void TJinHuoTuiBox::RzComboBox1Exit() {
    storeLookupMode(RzComboBox1->currentText());
}

void TJinHuoTuiBox::RecalculateAmount() {
    if (m_recalculating)
        return;
    m_recalculating = true;
    const PurchaseReturnPosting::Return r = document();
    m_recalculating = false;
    try {
        RzNumericEdit1->setValue(PurchaseReturnPosting::proposedAmount(r.lines, r.freight));
    } catch (const CurrencyOverflow&) {
        RzNumericEdit1->setText(QString());
        Prompt::current().message(CurrencyOverflow::message());
    }
}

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
        l.lot = t.get(row, QStringLiteral("ID")).toLongLong();
        l.code = s("商品编号");
        l.name = s("pinming");
        l.guige = s("guige");
        l.barcode = s("tiaoma");
        l.unit = s("danwei");
        l.category = s("leibie");
        l.pinyin = s("zjma");
        l.brand = s("pinpai");
        l.remark = s("beizhu");
        l.warehouse = s("cangku");
        l.quantity = num(t, row, "shuliang");
        l.danjia = num(t, row, "danjia");
        l.jinjia = num(t, row, "jinjia");
        r.lines.push_back(l);
    }
    return r;
}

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
    if (DBNumberEditEh1->text().trimmed().isEmpty())
        return fail(QStringLiteral("运费不能为空!"));
    // The amounts must be numbers before anything is written.
    for (const NumberBox* box : {DBNumberEditEh1, RzNumericEdit1})
        if (box->isOutOfRange())
            return fail(CurrencyOverflow::message());
    for (const NumberBox* box : {DBNumberEditEh1, RzNumericEdit1})
        if (!box->number())
            return fail(kNotNumber);
    const LineTable& t = *MemTableEh1;
    if (t.rowCount() == 0 &&
        !p.question(QStringLiteral("商品列表为空,是否忽略?"), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    for (int row = 0; row < t.rowCount(); ++row)
        if (!t.number(row, QStringLiteral("shuliang")))
            return fail(QStringLiteral("数量不能为空！"));
    // Deleting the purchase document as well is a deletion of a purchase document: its
    // right, and only a posted document of this supplier.
    const QString purchase = FlatComboBox6->currentText().trimmed();
    if (RzCheckBox1->isChecked() && !purchase.isEmpty()) {
        if (!Rights::check(main().LoginQuanxian, RightsTree::PurchaseAdmin))
            return false;
        try {
            const PurchaseDeletion::Header h = PurchaseDeletion::header(*main().TEMPADO, purchase);
            if (!h.found || !h.effective || h.supplier != DBLookupComboboxEh1->currentText())
                return fail(PurchaseReturnPosting::notSupplierPurchaseMessage(purchase));
        } catch (const db::Error& e) {
            db::showError(e);
            return false;
        }
    }
    return true;
}

QString TJinHuoTuiBox::postingQuestion() const {
    if (RzCheckBox2->isChecked())
        return QStringLiteral("退款金额为：") + RzNumericEdit1->text() + QStringLiteral("，确认无误吗?");
    return QStringLiteral("不进行退款操作，确认无误吗?");
}

void TJinHuoTuiBox::postDocument() {
    LoginState& f = main();
    const PurchaseReturnPosting::Return r = document();
    // The purchase document goes with the return only after a backup.
    if (r.deletePurchase && !r.purchaseNumber.trimmed().isEmpty()) {
        TSysSetForm* settings = Forms::get<TSysSetForm>();
        if (!settings || !settings->Bakdata(true, QStringLiteral("自动备份.mdb")))
            throw db::Error(QStringLiteral("备份数据库失败，删除已取消。"));
        Prompt::current().message(QStringLiteral("已备份数据库,确定后开始操作。"));
    }
    PurchaseReturnPosting::post(*f.TEMPADO, r, f.LoginName);
}

void TJinHuoTuiBox::afterPosting() {
    Prompt::current().message(QStringLiteral("操作完成。"));
}

void TJinHuoTuiBox::SpeedButton1Click() {
    saveDocument();
}

void TJinHuoTuiBox::SpeedButton2Click() {
    TJinHuoManger::showNamedDocument(FlatComboBox6->currentText());
}

void TJinHuoTuiBox::startFromPurchase(const PurchaseReturnSource& s) {
    ToolButton2Click();
    open();
    int at = DBLookupComboboxEh1->findText(s.supplier);
    if (at < 0) {
        // A supplier no longer listed is still the document's.
        DBLookupComboboxEh1->addItem(s.supplier, QString());
        at = DBLookupComboboxEh1->count() - 1;
    }
    DBLookupComboboxEh1->setCurrentIndex(at);
    DBLookupComboboxEh1Change();
    if (FlatComboBox5->findText(s.warehouse) < 0)
        FlatComboBox5->addItem(s.warehouse);
    FlatComboBox5->setCurrentIndex(FlatComboBox5->findText(s.warehouse));
    FlatComboBox6->setCurrentText(s.number);
    FlatComboBox3->setCurrentText(s.buyer);
    FlatComboBox4->setCurrentText(s.note);
    DBNumberEditEh1->setText(s.freight);
    edit1->setCurrentText(s.summary);
    if (s.lines) {
        const LineTable& from = *s.lines;
        LineTable& to = *MemTableEh1;
        // Lines are written without being saved one by one: the amount is the document's.
        for (int row = 0; row < from.rowCount(); ++row) {
            const int line = to.append();
            for (const QString& field : from.fieldNames())
                if (to.hasField(field) && field != QStringLiteral("xiaoji"))
                    to.set(line, field, from.get(row, field));
            to.set(line, QStringLiteral("jinhuodanhao"), s.number);
            to.set(line, QStringLiteral("gybianhao"), s.supplier);
        }
    }
    RzNumericEdit1->setText(s.total);
}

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

void TJinHuoTuiBox::printAs(PrintMode mode) {
    printTemplate(main().JinhuoTuiFile, mode, QStringLiteral("采购退货单"));
}

void TJinHuoTuiBox::ToolButton3Click() {
    printAs(PrintMode::Print);
}

void TJinHuoTuiBox::ToolButton5Click() {
    printAs(PrintMode::Preview);
}

void TJinHuoTuiBox::ToolButton1Click() {
    printAs(PrintMode::Export);
}
