/*
 * Takes back goods from a customer: it builds the return window, collects header and lines, and
 * hands them to SalesReturnPosting as one Return value. Lines come from the shared entry tools or
 * from startFromSale(), which copies an existing sale. The customer's code, address and contact
 * are not variables but tool tips and a property on the customer box and Label5, where the
 * customer picker writes them as well. A change of customer name refreshes the last price on the
 * lines, and edits to quantity or price refresh the amount after a delay. checkDocument() tests
 * what document() later reads and postReturn() posts.
 */
#include "sales/TSalesTuiBox.h"

#include "core/LoginState.h"
#include "core/RecordFields.h"
#include "core/RightsTree.h"
#include "core/frames/LineChecks.h"
#include "core/frames/LineFields.h"
#include "core/frames/ListWindow.h"
#include "core/frames/LotLineMapping.h"
#include "platform/DropDownBox.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "sales/ReturnVariables.h"
#include "sales/SaleList.h"
#include "sales/TSelectKeHuForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Names the list window through which ListWindow::openDocument() shows the sale.
const QString kSaleList = QStringLiteral("TDingdanManger");
const QString kNoCustomer = QStringLiteral("客户名称不能为空!");
const QString kNoSaleNumber = QStringLiteral("请输入销售单号才能查询。");

// Shows text in a drop-down list, adding it when the list lacks it.
void choose(QComboBox* box, const QString& text) {
    // setCurrentText() on a box that is not editable ignores a text missing from its list, so a
    // warehouse of an old sale would silently not be shown. Adding the text first avoids that.
    int i = box->findText(text);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Gathers what differs from other return windows, for the shared base to work from. It is a free
// function because the base constructor needs the result before this object's own members exist.
ReturnEntryWindow::Design design() {
    ReturnEntryWindow::Design d;
    // The second field, scdanjia, holds the price of the customer's last purchase;
    // RzButtonEdit1Change() fills it.
    d.document = {QStringLiteral("退货明细记录"),
                  QStringLiteral("tuihuo1"),
                  {{LineFields::huiyuanjia, LineTable::Kind::Number, 0},
                   {QStringLiteral("scdanjia"), LineTable::Kind::Number, 0}}};
    d.objectName = QStringLiteral("SalesTuiBox");
    d.caption = QStringLiteral("销售退货单");
    d.size = {980, 640};
    d.posting = &SalesReturnPosting::design();
    d.pickerMode = LotLineMapping::salesReturnMode();
    d.refundCaption = QStringLiteral("金额退款处理");
    d.deleteCaption = QStringLiteral("删除整个销售单");
    d.noPickWarehouse = QStringLiteral("请选择发货仓库！");
    d.deleteRight = RightsTree::OrderAdmin; // deleting a sale is the sales list's right
    d.backupFailed = QStringLiteral("备份数据库失败，操作已取消。");
    d.done = QStringLiteral("操作完成!");
    // Passed as an address and not as a value, so the template name is not read at this point.
    d.templateFile = &LoginState::TuihuoFile;
    d.exportWord = QStringLiteral("销售退货单");
    d.trimsCode = true;
    return d;
}

} // namespace

// The order matters: the boxes are created first, then given to the base by bindRoles(), then laid
// out, and the signals are connected last, so that filling in the start values does not run the
// handlers.
TSalesTuiBox::TSalesTuiBox() : ReturnEntryWindow(design()) {
    RzButtonEdit1 = named(new DropDownBox(this), "RzButtonEdit1");
    RzButtonEdit1->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed name to its list.
    RzButtonEdit1->setInsertPolicy(QComboBox::NoInsert);
    RzButtonEdit1->setMinimumWidth(140);
    RzButtonEdit1->setCurrentText(QStringLiteral("请选择一个客户"));
    // The code "0" stands for no chosen customer and goes with the prompt text shown in the box.
    setCustomerCode(QStringLiteral("0"));
    QAction* customerButton = RzButtonEdit1->lineEdit()->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    customerButton->setText(QStringLiteral("选择客户"));
    customerButton->setToolTip(QStringLiteral("选择客户"));
    Label5 = named(new QLabel(QStringLiteral("客户名称："), this), "Label5");
    RzButtonEdit3 = named(new QLineEdit(this), "RzButtonEdit3");
    QAction* saleButton =
        RzButtonEdit3->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    saleButton->setToolTip(QStringLiteral("查看该销售单"));
    FlatComboBox1 = named(new QComboBox(this), "FlatComboBox1");
    FlatComboBox2 = named(new QComboBox(this), "FlatComboBox2");
    FlatComboBox6 = named(new QComboBox(this), "FlatComboBox6");
    FlatComboBox5 = named(new QComboBox(this), "FlatComboBox5");
    FlatComboBox5->setEditable(true);
    Label3 = named(new QLabel(this), "Label3");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starting a running timer begins its wait again. Three keys typed 300 ms apart therefore
    // cause one recalculation, a second after the third key, and not one in the middle of a
    // number.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    // The base reaches this window's boxes through these roles, by position. FlatComboBox2 is the
    // sending warehouse and FlatComboBox1 the receiving one, so their order must be kept.
    bindRoles({FlatComboBox2, FlatComboBox1, {FlatComboBox2, FlatComboBox1}, FlatComboBox6, FlatComboBox5, Label3});

    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        GridColumn::line("商品编号", "商品编号", true, true, F::Text),
        GridColumn::line(LineFields::leibie, "商品类别", true),
        GridColumn::line(LineFields::pinming, "品名", true),
        GridColumn::line(LineFields::guige, "规格", true),
        GridColumn::line(LineFields::danwei, "单位", true),
        GridColumn::line(LineFields::danjia, "单价", true),
        GridColumn::line(LineFields::shijia, "实价", false),
        GridColumn::line(LineFields::shuliang, "数量", false, true, F::Sum),
        GridColumn::line("xiaoji", "小计", true, true, F::Sum),
        GridColumn::line("scdanjia", "上次单价", true, false),
        GridColumn::line(LineFields::pinpai, "品牌", true, false),
        GridColumn::line(LineFields::beizhu, "备注", true, false),
        GridColumn::line(LineFields::tiaoma, "条码", true, false),
    };
    GridColumn::colourEditable(columns);
    columns[0].footerText = QStringLiteral("合计：");
    // Columns are addressed by position here: 0 is the product code and 2 the product name.
    // Inserting or moving a column above means changing these indexes and the footer text's index
    // too.
    columns[0].editButton = columns[2].editButton = true; // 商品编号 and 品名 open the stock-lot picker
    DBGridEh1->setColumns(columns);
    DBGridEh1->setToolTip(QStringLiteral("提示：实价和数量可直接用键盘输入，金额按实价计算。"));

    auto* header = new QGridLayout;
    // Each caption and box pair takes two grid columns, so logical column 3 lands in cells 6 and
    // 7. An empty caption puts the box alone into the first of the two.
    auto put = [&](int row, int column, const QString& caption, QWidget* box) {
        header->addWidget(caption.isEmpty() ? box : new QLabel(caption, this), row, column * 2);
        if (!caption.isEmpty())
            header->addWidget(box, row, column * 2 + 1);
    };
    put(0, 0, QStringLiteral("单    号："), RzEdit1);
    put(0, 1, QStringLiteral("退货日期："), RzDateTimeEdit1);
    // Placed by hand because put() would create a nameless caption, while Label5 has to be the
    // member that carries address and contact. Cells 4 and 5 are the pair that put() would use for
    // column 2.
    header->addWidget(Label5, 0, 4);
    header->addWidget(RzButtonEdit1, 0, 5);
    put(0, 3, QStringLiteral("销售单号："), RzButtonEdit3);
    put(1, 0, QStringLiteral("收货仓库："), FlatComboBox1);
    put(1, 1, QStringLiteral("发货仓库："), FlatComboBox2);
    put(1, 2, QStringLiteral("操作账户："), FlatComboBox6);
    put(1, 3, QStringLiteral("业 务 员："), FlatComboBox5);
    put(2, 0, QStringLiteral("金    额："), RzNumericEdit1);
    header->addWidget(new QLabel(QStringLiteral("快速录入："), this), 2, 2);
    auto* entry = new QHBoxLayout;
    entry->addWidget(RzComboBox1);
    entry->addWidget(RzButtonEdit2, 1);
    header->addLayout(entry, 2, 3, 1, 5);
    // The odd columns hold the boxes, so they take the extra width and the captions keep theirs.
    for (int column = 1; column < 8; column += 2)
        header->setColumnStretch(column, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("附加说明："), this));
    footer->addWidget(FlatComboBox4, 1);
    footer->addWidget(new QLabel(QStringLiteral("摘要："), this));
    footer->addWidget(edit1, 1);
    footer->addWidget(new QLabel(QStringLiteral("操作员："), this));
    footer->addWidget(Label3);
    layOut(header, footer, {RzCheckBox1, RzCheckBox2});
    // Leads from the header boxes through quick entry and the grid to the buttons. A box added to
    // the window needs its place in this list as well.
    setTabChain({RzEdit1, RzDateTimeEdit1, RzButtonEdit1, RzButtonEdit3, FlatComboBox1, FlatComboBox2, FlatComboBox6,
                 FlatComboBox5, RzNumericEdit1, RzComboBox1, RzButtonEdit2, DBGridEh1->view(), FlatComboBox4, edit1,
                 RzCheckBox1, RzCheckBox2, SpeedButton1, FlatButton1});

    // The edit buttons of both columns open the same picker, so the column clicked does not
    // matter.
    connect(DBGridEh1, &DBGridEh::editButtonClicked, this, [this] { ToolButton6Click(); });
    connect(DBGridEh1, &DBGridEh::editorKeyReleased, this, &TSalesTuiBox::DBGridEh1KeyUp);
    connect(Timer1, &QTimer::timeout, this, &TSalesTuiBox::Timer1Timer);
    connect(customerButton, &QAction::triggered, this, [this] { RzButtonEdit1ButtonClick(); });
    connect(saleButton, &QAction::triggered, this, [this] { RzButtonEdit3ButtonClick(); });
    connect(RzButtonEdit3, &QLineEdit::returnPressed, this, [this] { RzButtonEdit3ButtonClick(); });
    // A name typed by hand is no longer the customer the picker chose.
    connect(RzButtonEdit1->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // Qt emits textEdited for typing by the user and not for setText(). A name written by the
        // picker or by startFromSale() therefore keeps its code, while one changed by hand loses
        // code, address and contact together.
        setCustomerCode(QStringLiteral("0"));
        Label5->setToolTip(QString());
        Label5->setProperty(TSelectKeHuForm::helpKeywordProperty(), QString());
    });
    // Unlike textEdited, this signal also follows changes made by code, so a name written by the
    // picker updates the last prices too.
    connect(RzButtonEdit1, &QComboBox::currentTextChanged, this, [this] { RzButtonEdit1Change(); });
    RzComboBox1->installEventFilter(this);
}

bool TSalesTuiBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzComboBox1 && event->type() == QEvent::FocusOut) {
        // Switching to another window or opening a popup takes the focus without the user having
        // left the box, so neither counts as an exit. The event itself is passed on in every case.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RzComboBox1Exit();
    }
    return DocumentWindow::eventFilter(watched, event);
}

// --- The customer ---

QString TSalesTuiBox::customerName() const {
    return RzButtonEdit1->currentText();
}

QString TSalesTuiBox::customerCode() const {
    // The same tool tip that the picker fills through TargetEdit; both sides must keep using it.
    return RzButtonEdit1->lineEdit()->toolTip();
}

void TSalesTuiBox::setCustomerCode(const QString& code) {
    RzButtonEdit1->lineEdit()->setToolTip(code);
}

QString TSalesTuiBox::customerAddress() const {
    return Label5->toolTip();
}

QString TSalesTuiBox::customerContact() const {
    // A property that was never set reads as an empty string.
    return Label5->property(TSelectKeHuForm::helpKeywordProperty()).toString();
}

// The picker writes its result straight into the two widgets given here, and the name it sets
// starts RzButtonEdit1Change(). The targets must be in place before open().
void TSalesTuiBox::RzButtonEdit1ButtonClick() {
    auto* picker = Forms::get<TSelectKeHuForm>();
    picker->TargetEdit = RzButtonEdit1->lineEdit();
    picker->InfoLabel = Label5;
    picker->CallerForm = this;
    picker->open();
}

// Runs one query per line, on each change of the name, so it returns at once while there are no
// lines. After an error the lines already handled keep their new price and the rest keep the old
// one.
void TSalesTuiBox::RzButtonEdit1Change() {
    LineTable& t = *MemTableEh1;
    if (t.rowCount() == 0)
        return;
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        for (int row = 0; row < t.rowCount(); ++row) {
            // The highest 编号 is taken as the newest sale. If the customer bought the product at 12
            // and later at 11.50, the line shows 11.50.
            q.Open(QStringLiteral("SELECT 单价 FROM 销售记录明细表 WHERE 客户编号 = :c AND 商品编号 = :p "
                                  "ORDER BY 编号 DESC LIMIT 1"),
                   {{"c", customerCode()}, {"p", t.text(row, LineFields::code)}});
            // A product this customer has not bought gets an empty value, which differs from a
            // last price of 0.
            t.set(row, QStringLiteral("scdanjia"), q.IsEmpty() ? QVariant() : q.value(QStringLiteral("单价")));
            q.Close();
        }
    } catch (const db::Error& e) {
        // The query object belongs to the whole window, so it is closed on failure too and the
        // next user finds it free.
        q.Close();
        db::showError(e);
    }
}

// --- Show and clearing ---

void TSalesTuiBox::resetDocumentFields() {
    ReturnEntryWindow::resetDocumentFields();
    RzButtonEdit3->clear();
    RzButtonEdit1->setCurrentText(QString());
    // Clearing the name by code does not emit textEdited, so the handler for typed names does not
    // run. Code, address and contact have to be cleared here, or they would go with the next
    // return.
    setCustomerCode(QStringLiteral("0"));
    Label5->setToolTip(QString());
    Label5->setProperty(TSelectKeHuForm::helpKeywordProperty(), QString());
}

// --- Lines ---

void TSalesTuiBox::quickEntryLine(int row, const db::Query&) {
    // A line from quick entry starts with a last price of 0. The real one is looked up the next
    // time RzButtonEdit1Change() runs.
    MemTableEh1->set(row, QStringLiteral("scdanjia"), QVariant::fromValue(Currency()));
}

void TSalesTuiBox::DBGridEh1KeyUp(int c) {
    // A column index outside the grid, such as -1, gives an empty field name and so starts
    // nothing.
    const QString field = c >= 0 && c < DBGridEh1->columnCount() ? DBGridEh1->column(c).fieldName : QString();
    if (field == QLatin1String(LineFields::shuliang) || field == QLatin1String(LineFields::shijia))
        Timer1->start();
}

void TSalesTuiBox::Timer1Timer() {
    // An editor closed meanwhile has posted its line, and the amount followed it.
    if (DBGridEh1->postEditor())
        recalculateAmount();
}

Currency TSalesTuiBox::proposedAmount() {
    // checkDocument() calls the same function beforehand to find an overflow before posting.
    return SalesReturnPosting::amountOf(SalesReturnPosting::linesFrom(*MemTableEh1));
}

QString TSalesTuiBox::returnedNumber() const {
    return RzButtonEdit3->text();
}

QString TSalesTuiBox::partyCode() const {
    return customerCode();
}

void TSalesTuiBox::quickEntry(const QString& column, const QString& code) {
    // Works as if the user had chosen the column and typed the code, so both must be set before
    // the click handler reads them. An unknown column gives index -1, which leaves nothing
    // selected.
    RzComboBox1->setCurrentIndex(RzComboBox1->findText(column));
    RzButtonEdit2->setText(code);
    RzButtonEdit2ButtonClick();
}

// Fills the window from an existing sale. ToolButton2Click() and open() come first, so that what
// they put into the boxes does not replace the sale's values.
void TSalesTuiBox::startFromSale(const SaleReturnSource& s) {
    ToolButton2Click();
    open();
    RzButtonEdit1->setCurrentText(s.customerName);
    // Set after the name because the box's code is independent of its text; changing the name by
    // code leaves the old code standing.
    setCustomerCode(s.customerCode);
    // Goods return by default to the warehouse they were sold from, so both boxes get the sale's
    // warehouse. choose() adds it if the list lacks it.
    choose(FlatComboBox2, s.warehouse);
    choose(FlatComboBox1, s.warehouse);
    RzButtonEdit3->setText(s.number);
    edit1->setCurrentText(s.summary);
    // Without lines, just the header and the total are taken over.
    if (s.lines) {
        const LineTable& from = *s.lines;
        // Fields outside this list are not copied. The last price is one of them, since it is
        // looked up at the end.
        static const char* const fields[] = {
            LineFields::id,      LineFields::code,         LineFields::pinming,  LineFields::guige,
            LineFields::tiaoma,  LineFields::danwei,       LineFields::danjia,   LineFields::shijia,
            LineFields::jinjia,  LineFields::jinhuodanhao, LineFields::shuliang, LineFields::gybianhao,
            LineFields::leibie,  LineFields::zjma,         LineFields::pinpai,   LineFields::beizhu,
            LineFields::pifajia, LineFields::zhekou,       LineFields::ticheng};
        try {
            for (int r = 0; r < from.rowCount(); ++r) {
                const int row = MemTableEh1->append();
                for (const char* name : fields) {
                    const QString field = QString::fromUtf8(name);
                    // A field the source table lacks keeps the value that append() gave it.
                    if (from.hasField(field))
                        MemTableEh1->set(row, field, from.get(r, field));
                }
                MemTableEh1->post(row);
            }
        } catch (const CurrencyOverflow&) {
            // Copying stops at the line that overflowed. The lines before it stay, and the total
            // and last prices are still filled in below.
            Prompt::current().message(CurrencyOverflow::message());
        }
    }
    // Written after the lines, so that an amount worked out while they were added gives way to the
    // sale's own total.
    RzNumericEdit1->setText(s.total);
    // Called directly because the name was set when neither the code nor the lines were in place,
    // so the call made by that change could not find these prices.
    RzButtonEdit1Change();
}

// --- The sale behind the return ---

void TSalesTuiBox::RzButtonEdit3ButtonClick() {
    // Spaces around the number are dropped before the lookup, so a pasted number still finds its
    // sale.
    const QString number = RzButtonEdit3->text().trimmed();
    if (number.isEmpty()) {
        Prompt::current().message(kNoSaleNumber);
        return;
    }
    bool found = false;
    try {
        // The sale is looked up before the list window is asked to open it. An unknown number
        // therefore ends in the same message as an empty one.
        found = SaleList::header(*ADOQuery1, number).found;
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (!found) {
        Prompt::current().message(kNoSaleNumber);
        return;
    }
    ListWindow::openDocument(kSaleList, number);
}

// --- Printing ---

std::optional<QString> TSalesTuiBox::reportVariable(const QString& name) const {
    if (name == u"单号")
        return documentNumber();
    // The texts are matched by position and nearly all are strings, so swapping two, such as the
    // sending and the receiving warehouse, would still compile and print wrongly.
    const ReturnTexts t{documentDate(),
                        customerName(),
                        FlatComboBox2->currentText(),
                        FlatComboBox1->currentText(),
                        FlatComboBox5->currentText(),
                        RzButtonEdit3->text(),
                        customerAddress(),
                        customerContact(),
                        FlatComboBox6->currentText(),
                        RzNumericEdit1->text(),
                        RzCheckBox2->isChecked(),
                        FlatComboBox4->currentText(),
                        edit1->currentText(),
                        main().LoginName};
    // A name that returnVariable() does not know falls through to the shared document variables.
    if (const auto v = returnVariable(name, t))
        return v;
    return DocumentWindow::reportVariable(name);
}

// --- Posting ---

bool TSalesTuiBox::checkDocument() {
    // The first failure shows its message and returns false. The question about deleting the sale
    // comes last, once the rest of the return is known to be in order.
    Prompt& p = Prompt::current();
    auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    if (FlatComboBox2->currentText().trimmed().isEmpty() || FlatComboBox1->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("仓库不能为空!"));
    if (customerName().trimmed().isEmpty())
        return fail(kNoCustomer);
    if (FlatComboBox6->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("操作账户不能为空!"));
    if (!acceptEmptyLines())
        return false;
    // The third list names the fields a line must have filled, each with its message. The first
    // two lists of rules are left empty.
    const LineChecks::Rules rules{{},
                                  {},
                                  {{LineFields::code, QStringLiteral("商品编号不能为空，请选择商品。")},
                                   {LineFields::shuliang, QStringLiteral("数量不能为空！")},
                                   {LineFields::zhekou, QStringLiteral("折扣不能为空！")},
                                   {LineFields::shijia, QStringLiteral("实价不能为空！")},
                                   {LineFields::ticheng, QStringLiteral("提成率不能为空！")}}};
    if (!LineChecks::show(LineChecks::check(*MemTableEh1, rules)))
        return false;
    // Tested before the number check, so that a value that is too large gets the overflow message
    // and not the one about not being a number.
    if (RzNumericEdit1->isOutOfRange())
        return fail(CurrencyOverflow::message());
    if (!RzNumericEdit1->number())
        return fail(QStringLiteral("金额必须是数字!"));
    try {
        const std::vector<SalesReturnPosting::Line> lines = SalesReturnPosting::linesFrom(*MemTableEh1);
        // The results are dropped. Both sums are worked out here to let an overflow show up before
        // posting begins, while the window can still be corrected.
        SalesReturnPosting::amountOf(lines);
        SalesReturnPosting::costOf(lines);
    } catch (const CurrencyOverflow&) {
        return fail(CurrencyOverflow::message());
    }
    // A name typed by hand carries the code "0", whoever bears that name: only the picker
    // (or the returned sale) names a customer whose points and sale the return touches.
    return deletionAllowed();
}

// Copies the window's present state into one value, so posting does not have to read widgets.
SalesReturnPosting::Return TSalesTuiBox::document() const {
    SalesReturnPosting::Return r;
    r.number = documentNumber();
    r.date = documentDate();
    r.customerName = customerName();
    r.customerCode = customerCode();
    r.customerAddress = customerAddress();
    r.customerContact = customerContact();
    // Mind the numbering: box 2 is where the goods come from and box 1 is where they go.
    r.fromWarehouse = FlatComboBox2->currentText();
    r.toWarehouse = FlatComboBox1->currentText();
    r.saleNumber = RzButtonEdit3->text();
    r.account = FlatComboBox6->currentText();
    r.salesperson = FlatComboBox5->currentText();
    r.note = FlatComboBox4->currentText();
    r.summary = edit1->currentText();
    // The fallback to 0 would hide an unreadable amount; checkDocument() refuses such a box.
    r.amount = RzNumericEdit1->number().value_or(Currency());
    r.refund = RzCheckBox2->isChecked();
    // In this window RzCheckBox1 asks for the returned sale to be deleted and RzCheckBox2 for the
    // refund.
    r.deleteSale = RzCheckBox1->isChecked();
    r.lines = SalesReturnPosting::linesFrom(*MemTableEh1);
    return r;
}

void TSalesTuiBox::postReturn() {
    const LoginState& f = main();
    // Besides the return itself, posting gets the operator's name and the default stock limits.
    // Errors are not caught here and reach the caller.
    SalesReturnPosting::post(*f.TEMPADO, document(), {f.LoginName, f.KucunMaxDefault, f.KucunMinDefault});
}
