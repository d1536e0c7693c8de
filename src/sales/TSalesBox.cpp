/*
 * Runs the window of a sale paid in full on top of SaleDocumentWindow, adding its own fields and
 * buttons and overriding the steps that differ. showDocument loads the template and customer
 * lists, checkDocument refuses an incomplete sale, postDocument hands a SalePosting::Sale to
 * SalePosting, and afterPosting prints while the fields still hold that sale. The customer's code
 * is kept with the customer box; FlatEdit1 merely displays it and is renewed by
 * RzButtonEdit1Change. Document, quotation and receipt are printed from the same lines.
 */
#include "sales/TSalesBox.h"

#include "core/LoginState.h"
#include "core/routines/FileList.h"
#include "core/routines/TextChecks.h"
#include "platform/DropDownBox.h"
#include "platform/NumberBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

TSalesBox::TSalesBox()
    : SaleDocumentWindow(
          {QStringLiteral("全款销售"), QStringLiteral("Dingdan2"),
           QStringLiteral("提示：请点击[选择商品]按钮录入商品内容，点一下实收总额会计算上次单价，实收单价和数量"
                          "可直接用键盘输入。"),
           QStringLiteral("TSalesBox"), QStringLiteral("全款销售"), QStringLiteral("实收总额："), false}) {
    setObjectName(QStringLiteral("SalesBox"));

    FlatEdit1 = new QLineEdit(QStringLiteral("0"), this);
    FlatEdit1->setEnabled(false);
    RzNumericEdit2 = new NumberBox(this);
    RzNumericEdit2->setValue(Currency());
    RzNumericEdit2->setReadOnly(true);
    RzNumericEdit2->setButtonSymbols(QAbstractSpinBox::NoButtons);
    RzCheckBox2 = new QCheckBox(QStringLiteral("已收款"), this);
    // Disabled, so the user cannot set it; it follows RzCheckBox1 through RzCheckBox1Click.
    // postDocument reads RzCheckBox1 and not this box.
    RzCheckBox2->setChecked(true);
    RzCheckBox2->setEnabled(false);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    FlatButton2 = new QPushButton(QStringLiteral("生成报价单"), this);
    FlatButton3 = new QPushButton(QStringLiteral("生成报价单"), this);
    FlatButton4 = new QPushButton(QStringLiteral("打印小票"), this);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget*, const char*>>{{FlatEdit1, "FlatEdit1"},
                                                                               {RzNumericEdit2, "RzNumericEdit2"},
                                                                               {RzCheckBox2, "RzCheckBox2"},
                                                                               {ComboBox1, "ComboBox1"},
                                                                               {FlatButton2, "FlatButton2"},
                                                                               {FlatButton3, "FlatButton3"},
                                                                               {FlatButton4, "FlatButton4"}})
        w->setObjectName(QString::fromLatin1(n));

    put(0, 3, QStringLiteral("客户编号："), FlatEdit1);
    put(1, 3, QStringLiteral("打印格式："), ComboBox1);
    put(2, 0, QStringLiteral("应收总额："), RzNumericEdit2);
    toolbar()->addWidget(FlatButton3);
    // An insert position counts the widgets already in the row, so these go from left to right: 1,
    // then 3, then 4.
    buttons()->insertWidget(1, RzCheckBox2);
    buttons()->insertWidget(3, FlatButton2);
    buttons()->insertWidget(4, FlatButton4);
    // Tab follows the fields as they are laid out, this window's own among the shared ones.
    setTabChainInLayoutOrder();

    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzCheckBox1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    connect(RzButtonEdit1, &QComboBox::currentTextChanged, this, [this] { RzButtonEdit1Change(); });
}

bool TSalesBox::showDocument() {
    const LoginState& f = main();
    showCommon();
    ToolButton7->setVisible(f.ShowProfit);

    ComboBox1->clear();
    for (const QString& path :
         Routines::GetFileList(ProgramFolder::file(QStringLiteral("data")), QStringLiteral(".fr3")))
        ComboBox1->addItem(QFileInfo(path).fileName());
    // The box is editable, so the configured name is shown even when the folder holds no such
    // file.
    ComboBox1->setCurrentText(f.SalesFile);

    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        const QStringList names = optionList(q, QStringLiteral("客户名称"));
        RzButtonEdit1->clear();
        RzButtonEdit1->addItems(names);
        // A name of the list is no customer of the customer table.
        setCustomerCode(QStringLiteral("0"));
        // Filling the empty box has already selected the first name, so this may change nothing
        // and emit no signal. The explicit RzButtonEdit1Change after it is what brings the code
        // "0" into the display. An empty list gives an empty name, which checkDocument refuses.
        RzButtonEdit1->setCurrentText(names.value(0));
        RzButtonEdit1Change();
        fillHeaderLists(q);
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}

// --- The customer ---

void TSalesBox::RzButtonEdit1DropDown() {
    // A name from the drop-down list belongs to no customer row, hence the code "0". The display
    // is connected to changes of the text and not of the code, so it is renewed by hand.
    setCustomerCode(QStringLiteral("0"));
    RzButtonEdit1Change();
}

void TSalesBox::RzButtonEdit1Change() {
    FlatEdit1->setText(customerCode());
}

void TSalesBox::RzButtonEdit1Exit() {
    RzButtonEdit1Change();
}

void TSalesBox::RzCheckBox1Click() {
    RzCheckBox2->setChecked(RzCheckBox1->isChecked());
}

// --- Totals and clearing ---

void TSalesBox::totalsShown() {
    RzNumericEdit2->setValue(listTotal());
}

void TSalesBox::resetDocumentFields() {
    SaleDocumentWindow::resetDocumentFields();
    // Runs after the base's reset, so that the display takes whatever code that leaves.
    RzButtonEdit1Change();
    RzNumericEdit2->setValue(Currency());
}

// --- Confirmation ---

bool TSalesBox::checkDocument() {
    Prompt& p = Prompt::current();
    auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    // An empty list is a question and not a refusal: a yes lets the sale go on to the other
    // checks.
    if (MemTableEh1->rowCount() == 0 &&
        !p.question(QStringLiteral("商品列表为空,是否忽略?"), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    if (customerName().trimmed().isEmpty())
        return fail(QStringLiteral("客户名称不能为空!"));
    // The warehouse is what makes the reserved row a saved sale.
    if (FlatComboBox2->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("请选择发货仓库！"));
    if (RzNumericEdit1->text().trimmed().isEmpty())
        return fail(QStringLiteral("实收金额不能为空!"));
    if (!Routines::IsDate(RzDateTimeEdit1->text()))
        return fail(QStringLiteral("下单日期时间格式不正确!"));
    if (!SalePosting::runLineChecks(SalePosting::linesFrom(*MemTableEh1), QStringLiteral("实收单价不能为空！")))
        return false;
    // The && stops at the first failure, so the account is not looked at until the amounts have
    // passed.
    return checkAmounts({RzNumericEdit1, DBNumberEditEh2}) && checkAccount();
}

QString TSalesBox::postingQuestion() const {
    return QStringLiteral("实收总额为：") + RzNumericEdit1->text() + QStringLiteral("，确认无误吗?");
}

void TSalesBox::postDocument() {
    SalePosting::Sale s = sale();
    // Posted and paid go together: ticked, the sale is both; unticked, it is neither. The debt is
    // zero in both cases.
    s.posted = RzCheckBox1->isChecked();
    s.paid = s.posted;
    s.debt = Currency();
    s.logText = QStringLiteral("销售订单，单号：") + s.number;
    SalePosting::Context c = context();
    c.stockSummary = QStringLiteral("全款销售");
    // Nothing is caught here, so an error thrown by the posting reaches the caller.
    SalePosting::post(*main().TEMPADO, s, c);
}

// The document as posted is printed when the setting asks for it, before the window is
// cleared; its totals are not recalculated, so the print shows the amounts posted.
void TSalesBox::afterPosting() {
    if (main().AutoPrintSale)
        printTemplate(printFile(), PrintMode::Print, QStringLiteral("销售单"));
    SaleDocumentWindow::afterPosting();
}

// --- Printing ---

QString TSalesBox::printFile() const {
    return ComboBox1->currentText();
}

void TSalesBox::FlatButton2Click() {
    // The template comes from the settings, not from ComboBox1, and it is previewed, not printed.
    printTemplate(main().BaojiaFile, PrintMode::Preview, QStringLiteral("报价单"));
}

ReceiptPrinting::Receipt TSalesBox::receipt() const {
    ReceiptPrinting::Receipt r = ReceiptPrinting::receiptFromSettings(main(), ReceiptPrinting::Kind::CashSale);
    r.number = documentNumber();
    r.received = RzNumericEdit1->text();
    r.lines = ReceiptPrinting::linesFrom(*MemTableEh1);
    return r;
}

void TSalesBox::FlatButton4Click() {
    const LoginState& f = main();
    // The setting chooses between a printed page and the receipt sent to TicketPort. The port's
    // way returns an error text, empty on success, which is shown here.
    if (f.PlainTicketPrint) {
        ReceiptPrinting::printPageReceipt(ReceiptPrinting::pageReceiptLines(receipt()));
        return;
    }
    const QString error = ReceiptPrinting::PrintPiao(receipt(), f.TicketPort);
    if (!error.isEmpty())
        Prompt::current().message(error, {}, Prompt::Icon::Error);
}

std::optional<QString> TSalesBox::reportVariable(const QString& name) const {
    if (name == u"已付金额" || name == u"应付总额")
        return RzNumericEdit1->text();
    if (name == u"优惠") {
        // Received minus list total: 95 received on a list of 100 gives minus 5. An empty box
        // counts as zero, and a difference out of range prints the overflow message in place of an
        // amount.
        try {
            return (RzNumericEdit1->number().value_or(Currency()) - RzNumericEdit2->number().value_or(Currency()))
                .toString();
        } catch (const CurrencyOverflow&) {
            return CurrencyOverflow::message();
        }
    }
    // Agrees with the zero debt set in postDocument.
    if (name == u"欠款余额")
        return QStringLiteral("0");
    return SaleDocumentWindow::reportVariable(name);
}
