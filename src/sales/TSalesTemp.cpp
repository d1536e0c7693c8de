/*
 * Runs a sale on credit: it adds a paid amount, a payment date, a zero-profit choice and the
 * customer's open debt to the shared sale window. Showing the window loads some customer names and
 * looks up the first, which puts code, points, address, contact and debt into tool tips and
 * properties of the customer box and Label5. The total and the paid amount feed one handler that
 * rewrites the summary. checkDocument() tests the fields that postDocument() turns into the sale
 * and its posting context. The lookups share ADOQuery1, so one result is closed before the next is
 * opened.
 */
#include "sales/TSalesTemp.h"

#include "core/LoginState.h"
#include "core/routines/TextChecks.h"
#include "platform/Clock.h"
#include "platform/DropDownBox.h"
#include "platform/NumberBox.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "sales/TSelectKeHuForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDynamicPropertyChangeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString memberType = QStringLiteral("会员");
const QString debtCaption = QStringLiteral("客户欠款总额：");

// Rounds half to even, so 2.5 becomes 2 and 3.5 becomes 4. Points and debt are kept as whole
// numbers in widget properties.
qint64 whole(Currency c) {
    return qint64(roundHalfEven(c.toDouble(), 0));
}
} // namespace

TSalesTemp::TSalesTemp()
    : SaleDocumentWindow({QStringLiteral("欠款销售"), QStringLiteral("Dingdan3"),
                          QStringLiteral("提示：实收单价=实际销售单价，蓝色列可以直接更改。"),
                          QStringLiteral("TSalesTemp"), QStringLiteral("欠款销售"), QStringLiteral("本次总额："),
                          true}) {
    setObjectName(QStringLiteral("SalesTemp"));

    DBNumberEditEh1 = new NumberBox(this);
    DBNumberEditEh1->setValue(Currency());
    RzDateTimeEdit2 = new QDateEdit(this);
    RzDateTimeEdit2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzCheckBox3 = new QCheckBox(QStringLiteral("零利润"), this);
    Label16 = new QLabel(debtCaption + QStringLiteral("0"), this);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget*, const char*>>{{DBNumberEditEh1, "DBNumberEditEh1"},
                                                                               {RzDateTimeEdit2, "RzDateTimeEdit2"},
                                                                               {RzCheckBox3, "RzCheckBox3"},
                                                                               {Label16, "Label16"}})
        w->setObjectName(QString::fromLatin1(n));
    // The credit sale always posts at once.
    RzCheckBox1->setChecked(true);
    // Locked so that the box cannot contradict postDocument(), which sets the posted flag without
    // reading it.
    RzCheckBox1->setEnabled(false);

    header()->addWidget(Label16, 0, 6, 1, 2);
    put(1, 3, QStringLiteral("付款日期："), RzDateTimeEdit2);
    put(2, 0, QStringLiteral("已付金额："), DBNumberEditEh1);
    buttons()->insertWidget(1, RzCheckBox3);
    // Tab follows the fields as they are laid out, this window's own among the shared ones.
    setTabChainInLayoutOrder();

    // Both boxes lead to the same handler because the open amount depends on the total as much as
    // on the part paid.
    connect(DBNumberEditEh1, &NumberBox::textChanged, this, [this] { DBNumberEditEh1Change(); });
    connect(RzNumericEdit1, &NumberBox::textChanged, this, [this] { DBNumberEditEh1Change(); });
    onLeave(DBNumberEditEh1, [this] { DBNumberEditEh1Change(); });
    // The open debt shown follows the carrier, also when the customer picker writes it.
    Label5->installEventFilter(this);
}

// Qt sends this event to the label itself after a dynamic property has changed, so customerDebt()
// is read with the new value in place. The event is still handed to the base.
bool TSalesTemp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == TSelectKeHuForm::tagProperty())
        Label16->setText(debtCaption + QString::number(customerDebt()));
    return SaleDocumentWindow::eventFilter(watched, event);
}

// Returns false when the customer names or the header lists cannot be read. A database error
// inside findCustomer() is caught and shown there, so it does not stop the window from showing.
bool TSalesTemp::showDocument() {
    showCommon();
    RzDateTimeEdit2->setDate(Clock::today());
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        // The first twenty customers who are not members, as the table holds them.
        q.Open(QStringLiteral("SELECT 客户名称 FROM 客户表 WHERE COALESCE(客户类型, '') <> :t ORDER BY ID LIMIT 20"),
               {{"t", memberType}});
        // The names are copied out and the query closed first, because findCustomer() opens the
        // same query object again.
        QStringList names;
        for (q.First(); !q.Eof(); q.Next())
            names << q.asString(QStringLiteral("客户名称"));
        q.Close();
        RzButtonEdit1->clear();
        RzButtonEdit1->addItems(names);
        // value(0) gives an empty text when the table has no such customer, and findCustomer()
        // then returns without a query.
        RzButtonEdit1->setCurrentText(names.value(0));
        findCustomer();
        fillHeaderLists(q);
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}

void TSalesTemp::FormClose() {
    SaleDocumentWindow::FormClose();
    // The choice belongs to one sale; left set, it would pass into the next posting from this
    // window as c.zeroProfit.
    RzCheckBox3->setChecked(false);
}

// --- The customer ---

void TSalesTemp::setDebtShown(qint64 debt) {
    // Setting the property also reaches eventFilter(), which writes Label16 when the value is a
    // new one.
    Label5->setProperty(TSelectKeHuForm::tagProperty(), debt);
    // Needed besides the filter: Qt sends no event when a property is set to the value it already
    // has. findCustomer() has put 0 on the label by then, and a second customer with the same debt
    // would keep that 0.
    Label16->setText(debtCaption + QString::number(debt));
}

// Two lookups by name: first the customer's own data, then the debt. The label goes to 0 first, so
// a failed query does not leave the previous customer's debt on show.
void TSalesTemp::findCustomer() {
    Label16->setText(debtCaption + QStringLiteral("0"));
    const QString name = customerName();
    if (name.trimmed().isEmpty())
        return;
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        // When several customers share the name, the lowest ID wins. COALESCE keeps customers
        // whose type is NULL, since a plain <> comparison with NULL would drop them.
        q.Open(QStringLiteral("SELECT 客户编号, 积分, 客户地址, 联系方式 FROM 客户表 WHERE 客户名称 = :n AND "
                              "COALESCE(客户类型, '') <> :t ORDER BY ID LIMIT 1"),
               {{"n", name}, {"t", memberType}});
        const bool found = !q.IsEmpty();
        // A name of no such customer leaves the code empty, and the sale is saved so.
        setCustomerCode(found ? q.asString(QStringLiteral("客户编号")) : QString());
        RzButtonEdit1->lineEdit()->setProperty(TSelectKeHuForm::tagProperty(),
                                               found ? whole(q.asCurrency(QStringLiteral("积分"))) : 0);
        Label5->setToolTip(found ? q.asString(QStringLiteral("客户地址")) : QString());
        Label5->setProperty(TSelectKeHuForm::helpKeywordProperty(),
                            found ? q.asString(QStringLiteral("联系方式")) : QString());
        q.Close();
        // A SUM without GROUP BY gives one row even when nothing matches, and COALESCE turns its
        // NULL into 0. Open balances of 120.50 and 80 add up to 200.50, which whole() shows as
        // 200.
        q.Open(QStringLiteral("SELECT COALESCE(SUM(欠款余额), 0) AS 欠款 FROM 销售记录表 WHERE 客户名称 = :n AND "
                              "已清款 = 0 AND 已过账 <> 0"),
               {{"n", name}});
        const Currency debt = q.asCurrency(QStringLiteral("欠款"));
        q.Close();
        setDebtShown(whole(debt));
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    }
}

// --- Totals and the summary ---

std::optional<Currency> TSalesTemp::debt() const {
    // A box without a readable number, or a difference outside the Currency range, gives no result
    // instead of a false 0. With a total of 500 and 200 paid the result is 300.
    const std::optional<Currency> total = RzNumericEdit1->number();
    const std::optional<Currency> paid = DBNumberEditEh1->number();
    if (!total || !paid)
        return std::nullopt;
    try {
        return *total - *paid;
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

// Replaces whatever the summary box holds. With no result from debt() the old text stays.
void TSalesTemp::DBNumberEditEh1Change() {
    if (const std::optional<Currency> owed = debt())
        edit1->setCurrentText(QStringLiteral("欠款：") + owed->toString());
}

void TSalesTemp::totalsShown() {
    DBNumberEditEh1Change();
}

void TSalesTemp::resetDocumentFields() {
    // The base clears its fields first, so the zeros below are what remains in these boxes.
    SaleDocumentWindow::resetDocumentFields();
    DBNumberEditEh2->setValue(Currency());
    DBNumberEditEh1->setValue(Currency());
    setDebtShown(0);
}

// --- Confirmation ---

bool TSalesTemp::checkDocument() {
    // The tests stop at the first failure, so the user sees one message at a time. Header fields
    // come first, then lines, amounts and the account.
    Prompt& p = Prompt::current();
    auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    if (customerName().trimmed().isEmpty())
        return fail(QStringLiteral("欠款销售需要选择一个客户，且客户名称不能为空!"));
    // No customer looked up yet. A name that no customer bears was looked up: its empty
    // code goes with the sale.
    if (customerCode() == QLatin1String("0"))
        return fail(QStringLiteral("请选择一个客户!"));
    // The warehouse is what makes the reserved row a saved sale.
    if (FlatComboBox2->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("请选择发货仓库！"));
    if (!Routines::IsDate(RzDateTimeEdit1->text()))
        return fail(QStringLiteral("下单日期时间格式不正确!"));
    if (!Routines::IsDate(RzDateTimeEdit2->text()))
        return fail(QStringLiteral("付款日期时间格式不正确!"));
    // An empty list is allowed if the user agrees; declining ends the confirmation without a
    // further message.
    if (MemTableEh1->rowCount() == 0 &&
        !p.question(QStringLiteral("商品列表为空,是否忽略?"), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    if (!SalePosting::runLineChecks(SalePosting::linesFrom(*MemTableEh1), QStringLiteral("实收单价不能为空！")))
        return false;
    // postDocument() reads a paid box without a number as 0, so the amounts are tested before it
    // runs.
    if (!checkAmounts({DBNumberEditEh1, RzNumericEdit1, DBNumberEditEh2}))
        return false;
    return checkAccount();
}

QString TSalesTemp::postingQuestion() const {
    return QStringLiteral("本次总额为：") + RzNumericEdit1->text() + QStringLiteral("，确认无误吗?");
}

// With 500 to receive and 200 paid, the sale is not marked paid, keeps a debt of 300 and brings in
// 200. With 500 paid it is marked paid and the debt is 0. Errors are not caught here and go to the
// caller.
void TSalesTemp::postDocument() {
    const Currency paid = DBNumberEditEh1->number().value_or(Currency());
    SalePosting::Sale s = sale();
    s.posted = true;
    s.paid = paid == s.received;
    s.debt = s.received - paid;
    s.paymentDate = RzDateTimeEdit2->text();
    s.logText = QStringLiteral("欠款销售，单号：") + s.number;
    SalePosting::Context c = context();
    c.stockSummary = QStringLiteral("欠款销售");
    // The money coming in is the part paid now, not the sale total; the rest stands in s.debt.
    c.moneyIn = paid;
    c.receiptRow = true;
    c.zeroProfit = RzCheckBox3->isChecked();
    SalePosting::post(*main().TEMPADO, s, c);
}

// --- Printing ---

std::optional<QString> TSalesTemp::reportVariable(const QString& name) const {
    // Answers the names this window adds and leaves the others to the base.
    const Currency total = RzNumericEdit1->number().value_or(Currency());
    if (name == u"已付金额")
        return DBNumberEditEh1->text();
    if (name == u"应付总额")
        return listTotal().toString();
    try {
        // The list total is taken from the entered total, so 480 against a list of 500 prints -20.
        if (name == u"优惠")
            return (total - listTotal()).toString();
        // Printed with two fixed decimals, so 300 appears as 300.00. A paid box without a number
        // counts as 0.
        if (name == u"欠款余额")
            return QString::number((total - DBNumberEditEh1->number().value_or(Currency())).toDouble(), 'f', 2);
    } catch (const CurrencyOverflow&) {
        // A report has no way to ask the user, so the overflow message is printed in place of the
        // value.
        return CurrencyOverflow::message();
    }
    if (name == u"欠款总额")
        return QString::number(customerDebt());
    return SaleDocumentWindow::reportVariable(name);
}
