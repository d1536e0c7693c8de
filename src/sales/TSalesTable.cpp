/*
 * Runs the cash register: codes become sale lines, lines become totals, and the confirmed sale is
 * posted and its receipt printed. Code entry, pickers and grid keys all change MemTableEh1, and
 * its linePosted signal leads to RefreshTotals, which fills the received amount; that in turn sets
 * the payment and the change. Discounts reprice the lines from their list price. DocumentWindow
 * drives showing, saving and clearing, and the overrides here supply the steps. eventFilter ties
 * the controls together for work by keyboard. A change made with set() alone does not reach the
 * totals: it needs post() or RefreshTotals after it.
 */
#include "sales/TSalesTable.h"

#include "core/frames/CodeLookup.h"
#include "core/frames/LineFields.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "core/routines/MoneyWords.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSelectoneForm.h"
#include "sales/ReceiptPrinting.h"
#include "sales/SalePosting.h"
#include "sales/SalesForms.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The line field a quick-entry code is compared with, per lookup column.
QString lineFieldOf(const QString& column) {
    // A column without a branch of its own is compared with the product code.
    if (column == QStringLiteral("条码"))
        return LineFields::tiaoma;
    if (column == QStringLiteral("助记码"))
        return LineFields::zjma;
    return QStringLiteral("商品编号");
}
// The price columns PosPriceCol may name; appendLotLine falls back to the first for any other
// setting.
const QStringList priceColumns = {QStringLiteral("单价"), QStringLiteral("会员价"), QStringLiteral("批发价")};
const QString walkInName = QStringLiteral("临时客户");

// An empty or unreadable number counts as zero, so such a line adds nothing to a sum and makes a
// product zero.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

QString text(Currency c) {
    return c.toString();
}

using db::showError;

void showOverflow() {
    Prompt::current().message(CurrencyOverflow::message());
}

} // namespace

// The cash register reserves on show and activation; its sale is dated the day it is made
// on (the date box is hidden), and its posting refreshes the low-stock count before the
// receipt.
DocumentWindow::Design TSalesTable::design() {
    Design d;
    d.headerTable = QStringLiteral("销售记录表");
    d.gridSection = QStringLiteral("Dingdan5");
    d.reserveOn = OnShow | OnActivation;
    d.refreshWithPosting = true;
    d.datedToday = true;
    return d;
}

TSalesTable::TSalesTable() : DocumentWindow(design()) {
    setObjectName(QStringLiteral("SalesTable"));
    setWindowTitle(QStringLiteral("收银台"));
    resize(900, 640);
    // The line total is derived and not entered: a price of 2.50 and a quantity of 3 give 7.50.
    // RefreshTotals and the grid's footer read it under this name.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shijia) * num(t, row, LineFields::shuliang));
    });

    // Created without a connection. showDocument, runQuickEntry and FlatEdit1KeyPressEnter set it
    // before they use the query, and new code using it has to do the same.
    ADOQuery1 = new db::Query(nullptr, this);

    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    // Hidden but still in use: postDocument takes the sale's date from it and templateReceipt the
    // printed one.
    RzDateTimeEdit1->hide();
    FlatEdit3 = new QComboBox(this);
    FlatEdit3->setEditable(true);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->addItems(CodeLookup::columns());
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品条码后回车，或者直接用条码枪扫描商品条码。"));
    QAction* pickerButton =
        RzButtonEdit2->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    SpeedButton2 = new QPushButton(QStringLiteral("录入"), this);
    FlatEdit1 = new QLineEdit(this);
    QAction* customerButton =
        FlatEdit1->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    LabelJifen = new QLabel(QStringLiteral("0"), this);
    FlatEdit4 = new QLineEdit(this);
    FlatEdit25 = new QLineEdit(this);
    RzNumericEdit1 = new QLineEdit(this);
    FlatEdit27 = new QLineEdit(this);
    FlatEdit27->setReadOnly(true);
    // The change is a result, so the focus passes it by when Tab or Down moves through the fields.
    FlatEdit27->setFocusPolicy(Qt::NoFocus);
    LabelTotal = new QLabel(this);
    LabelCount = new QLabel(this);
    LabelClock = new QLabel(this);
    SpeedButton1 = new QPushButton(QStringLiteral("确认操作"), this);
    FlatButton1 = new QPushButton(QStringLiteral("清除此单"), this);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget*, const char*>>{{RzEdit1, "RzEdit1"},
                                                                               {RzDateTimeEdit1, "RzDateTimeEdit1"},
                                                                               {FlatEdit3, "FlatEdit3"},
                                                                               {RzComboBox1, "RzComboBox1"},
                                                                               {RzButtonEdit2, "RzButtonEdit2"},
                                                                               {SpeedButton2, "SpeedButton2"},
                                                                               {FlatEdit1, "FlatEdit1"},
                                                                               {LabelJifen, "LabelJifen"},
                                                                               {FlatEdit4, "FlatEdit4"},
                                                                               {FlatEdit25, "FlatEdit25"},
                                                                               {RzNumericEdit1, "RzNumericEdit1"},
                                                                               {FlatEdit27, "FlatEdit27"},
                                                                               {LabelTotal, "LabelTotal"},
                                                                               {LabelCount, "LabelCount"},
                                                                               {LabelClock, "LabelClock"},
                                                                               {SpeedButton1, "SpeedButton1"},
                                                                               {FlatButton1, "FlatButton1"}})
        w->setObjectName(QString::fromLatin1(n));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        GridColumn::line("商品编号", "商品编号", true, true, F::Text),
        GridColumn::line(LineFields::tiaoma, "条码", true),
        GridColumn::line(LineFields::pinming, "品名", true),
        GridColumn::line(LineFields::guige, "规格", true),
        GridColumn::line(LineFields::danjia, "单价", true),
        GridColumn::line(LineFields::shijia, "实价", false),
        GridColumn::line(LineFields::danwei, "单位", true),
        GridColumn::line(LineFields::shuliang, "数量", false, true, F::Sum),
        GridColumn::line(LineFields::zhekou, "折扣", false),
        GridColumn::line("xiaoji", "小计", true, true, F::Sum),
    };
    // Index 0 is the product code column, the one declared with a text footer; moving it in the
    // list above means changing this index too.
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    // The filter goes on the inner view and not on the DBGridEh around it, because eventFilter
    // compares watched with view() for the grid's keys and its loss of focus.
    DBGridEh1->view()->installEventFilter(this);

    Timer1 = new QTimer(this);
    // Two ticks a second, so the displayed second is at most about half a second late.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // Layout.
    auto* header = new QGridLayout;
    // One column here is two in the grid layout, label and field: column 3 puts its label in 6 and
    // its field in 7.
    auto put = [this, header](int row, int column, const char* label, QWidget* w) {
        header->addWidget(new QLabel(QString::fromUtf8(label), this), row, column * 2);
        header->addWidget(w, row, column * 2 + 1);
    };
    put(0, 0, "单号：", RzEdit1);
    put(0, 1, "业务员：", FlatEdit3);
    put(0, 2, "卡  号：", FlatEdit1);
    put(0, 3, "积分：", LabelJifen);
    auto* entry = new QHBoxLayout;
    entry->addWidget(RzComboBox1);
    entry->addWidget(RzButtonEdit2, 1);
    entry->addWidget(SpeedButton2);
    // The entry row spans layout columns 0 to 5, which leaves 6 and 7 of that row for the
    // discount.
    header->addLayout(entry, 1, 0, 1, 6);
    put(1, 3, "折扣：", FlatEdit4);
    auto* amounts = new QGridLayout;
    auto amount = [this, amounts](int column, const char* label, QWidget* w) {
        amounts->addWidget(new QLabel(QString::fromUtf8(label), this), 0, column * 2);
        amounts->addWidget(w, 0, column * 2 + 1);
    };
    amount(0, "实收总额：", FlatEdit25);
    amount(1, "付款金额：", RzNumericEdit1);
    amount(2, "应找金额：", FlatEdit27);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelTotal);
    bottom->addWidget(LabelCount);
    bottom->addStretch();
    bottom->addWidget(LabelClock);
    bottom->addWidget(FlatButton1);
    bottom->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(amounts);
    layout->addLayout(bottom);

    // The empty sale with the walk-in customer.
    FlatEdit1->setText(QStringLiteral("0"));
    // The tooltip is the customer's name as customerName() returns it. These first values are set
    // before the signals are connected, so none of the handlers below runs for them.
    FlatEdit1->setToolTip(walkInName);
    FlatEdit4->setText(QStringLiteral("1.00"));
    FlatEdit25->setText(QStringLiteral("0"));
    RzNumericEdit1->setText(QStringLiteral("0"));
    FlatEdit27->setText(QStringLiteral("0"));
    LabelTotal->setText(QStringLiteral("共：0元"));
    LabelCount->setText(QStringLiteral("商品件数：0 件"));

    // Events.
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2KeyPressEnter(); });
    connect(pickerButton, &QAction::triggered, this, [this] { RzButtonEdit2ButtonClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(FlatEdit1, &QLineEdit::returnPressed, this, [this] { FlatEdit1KeyPressEnter(); });
    connect(customerButton, &QAction::triggered, this, [this] { FlatEdit1ButtonClick(); });
    // Reacts to a discount set by code, from a customer lookup or a reset. While the user types
    // the box has the focus and the work waits for editingFinished; otherwise typing 0.85 would
    // reprice the lines at "0" on the way, and the minimum discount would replace the half-typed
    // text.
    connect(FlatEdit4, &QLineEdit::textChanged, this, [this] {
        if (!FlatEdit4->hasFocus())
            FlatEdit4Exit();
    });
    connect(FlatEdit4, &QLineEdit::editingFinished, this, [this] { FlatEdit4Exit(); });
    connect(FlatEdit25, &QLineEdit::textChanged, this, [this] { FlatEdit25Change(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // Whoever changes a line by code calls post() after set(), and the totals follow from here.
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { RefreshTotals(); });
    for (QWidget* w : std::initializer_list<QWidget*>{RzEdit1, FlatEdit3, RzComboBox1, RzButtonEdit2, FlatEdit1,
                                                      FlatEdit4, FlatEdit25, RzNumericEdit1})
        w->installEventFilter(this);
    // A button keeps the focus on Down (Qt's own buttons move it on).
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        b->installEventFilter(this);
    // The window filters itself too, so a key that its children leave unhandled and pass up still
    // arrives in eventFilter, Escape above all.
    installEventFilter(this);
}

// The card box shows the code and carries the name in its tooltip. Setting that tooltip therefore
// changes the name that is posted and printed.
QString TSalesTable::customerName() const {
    return FlatEdit1->toolTip();
}

QWidget* TSalesTable::firstField() const {
    // A scanned or typed code goes into the code box from the first key.
    return RzButtonEdit2;
}

bool TSalesTable::showDocument() {
    LoginState& f = main();
    closeOtherSaleWindows(QStringLiteral("TSalesTable"));
    setWindowTitle(QStringLiteral("收银台 发货仓库为：") + f.PosCangku);
    FlatEdit4->setToolTip(f.MinDiscount);
    FlatEdit25->setEnabled(f.PosEditPaid);
    // Done before the column switches below, so that the settings have the last word on the three
    // columns whatever the stored layout says.
    restoreGridLayout();
    RzDateTimeEdit1->setDate(Clock::today());
    auto show = [this](const char* field, bool on) {
        // A field without a column gives a negative index and is passed over.
        const int c = DBGridEh1->columnByField(QString::fromUtf8(field));
        if (c >= 0)
            DBGridEh1->setColumnVisible(c, on);
    };
    show(LineFields::danjia, f.PosShowDanjia);
    show(LineFields::zhekou, f.PosShowZhekou);
    show(LineFields::tiaoma, f.PosShowTiaoma);
    // Typing into the cells only with direct editing; otherwise the keys work on lines.
    DBGridEh1->setReadOnly(!f.PosDirectEdit);
    MemTableEh1->setEditable(f.PosDirectEdit);

    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        q.Close();
        q.clearParams();
        q.setSql(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = '客户名称' ORDER BY 编号 LIMIT 1"));
        q.Open();
        const QString first = q.IsEmpty() ? QString() : q.asString(QStringLiteral("下拉值"));
        q.Close();
        // A missing or blank entry leaves the name that is already there.
        if (!first.trimmed().isEmpty())
            FlatEdit1->setToolTip(first);

        // Having no account is no failure at this point; checkDocument looks once more and then
        // refuses the sale.
        PosZhanghu = SalePosting::firstAccount(q).value_or(QString());

        q.setSql(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY 姓名"));
        q.Open();
        FlatEdit3->clear();
        for (q.First(); !q.Eof(); q.Next())
            FlatEdit3->addItem(q.asString(QStringLiteral("姓名")));
        q.Close();
        // The box is editable, so the operator's name is taken even when the staff table does not
        // list it.
        FlatEdit3->setCurrentText(f.LoginName);

        // A stored mode that is no longer in the list leaves the current choice alone.
        const int mode = RzComboBox1->findText(storedLookupMode(q));
        if (mode >= 0)
            RzComboBox1->setCurrentIndex(mode);
    } catch (const db::Error& e) {
        showError(e);
        return false;
    }
    // Sets the clock at once instead of leaving it empty until the first tick.
    Timer1Timer();
    return true;
}

void TSalesTable::FormClose() {
    FlatButton1Click();
    DocumentWindow::FormClose();
}

// --- Quick entry ---

void TSalesTable::RzButtonEdit2KeyPressEnter() {
    // The box is emptied whatever the lookup gave, so the next scan starts on an empty field.
    runQuickEntry(RzButtonEdit2->text());
    RzButtonEdit2->clear();
}

void TSalesTable::SpeedButton2Click() {
    // Unlike Enter, the button leaves the code in the box, so pressing it again enters the same
    // code once more.
    runQuickEntry(RzButtonEdit2->text());
}

// Enters a code as if the user had chosen the column and pressed Enter. A column missing from the
// list selects nothing; the column text is then empty.
void TSalesTable::quickEntry(const QString& column, const QString& code) {
    RzComboBox1->setCurrentIndex(RzComboBox1->findText(column));
    RzButtonEdit2->setText(code);
    RzButtonEdit2KeyPressEnter();
}

// One code has four possible outcomes. No lot found: the stock picker, if the settings want it.
// Several lots: the chooser, if the settings want it. A line already holding the code: its
// quantity goes up by one. Otherwise a new line is made from the first lot. The order matters,
// because an ambiguous code goes to the chooser even when a line with that code exists.
void TSalesTable::runQuickEntry(const QString& typed) {
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return;
    const QString column = RzComboBox1->currentText();
    // Only a column of the list reaches the statement text.
    LoginState& f = main();
    // 助记码 finds every lot whose pinyin code contains what was typed.
    const CodeLookup lookup{column, code, f.PosCangku, false, column == QStringLiteral("助记码")};
    if (!lookup.valid())
        return;
    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        // The window needs the first lot and whether there is another: two rows, not all.
        CodeLookup firstTwo = lookup;
        firstTwo.firstRows = 2;
        firstTwo.prepare(q);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            // Without this setting an unknown code ends here with no message.
            if (f.PosAutoSearch)
                openStockPicker(code);
            return;
        }
        // A product code is exempt from the prompt; for it, and when the setting is off, the first
        // lot found is used. The query is closed before the chooser opens, and the chooser gets
        // the full lookup, not the one cut to two rows.
        if (f.SameCodePrompt && q.RecordCount() > 1 && column != QStringLiteral("商品编号")) {
            q.Close();
            // The chooser is given the same lookup and writes into this window's lines.
            auto* chooser = Forms::get<TSelectoneForm>();
            chooser->Lookup = lookup;
            chooser->TargetList = MemTableEh1;
            chooser->Mode = QStringLiteral("收银台");
            chooser->CallerForm = this;
            // An open chooser keeps the rows of the first lookup; the next choice goes by the new fields.
            chooser->open();
            return;
        }
        LineTable& t = *MemTableEh1;
        // The typed code must equal the line's text exactly, case included. Scanning the same
        // barcode twice thus gives one line with quantity 2, not two lines with 1.
        const QString field = lineFieldOf(column);
        for (int row = 0; row < t.rowCount(); ++row) {
            if (t.text(row, field) == code) {
                q.Close();
                t.set(row, LineFields::shuliang,
                      QVariant::fromValue(num(t, row, LineFields::shuliang) + Currency::fromInt(1)));
                // The raised line becomes the current one, so the grid's quantity keys act on it
                // next; post() then brings the totals up to date.
                t.setCurrentRow(row);
                t.post(row);
                return;
            }
        }
        // The new line is copied from the query's current row, so the query has to stay open until
        // this returns.
        appendLotLine(q);
        q.Close();
    } catch (const db::Error& e) {
        showError(e);
    } catch (const CurrencyOverflow&) {
        showOverflow();
    }
}

void TSalesTable::appendLotLine(const db::Query& lot) {
    // A new line even when another line holds the same lot: a partial pinyin code matches
    // no line, so it starts one of its own. The purchase number stays empty.
    LineTable& t = *MemTableEh1;
    // A setting outside the three known columns falls back to the list price, so no other column
    // name is looked up in the lot.
    const QString priceColumn = priceColumns.contains(main().PosPriceCol) ? main().PosPriceCol : priceColumns[0];
    const int row = t.append();
    // Line field on the left, lot column on the right. List price and actual price start from the
    // same column; discounts later change the actual price and keep the list price as their base.
    const std::pair<const char*, QString> copy[] = {{LineFields::id, QStringLiteral("ID")},
                                                    {LineFields::code, QStringLiteral("商品编号")},
                                                    {LineFields::pinming, QStringLiteral("品名")},
                                                    {LineFields::guige, QStringLiteral("规格")},
                                                    {LineFields::tiaoma, QStringLiteral("条码")},
                                                    {LineFields::danjia, priceColumn},
                                                    {LineFields::shijia, priceColumn},
                                                    {LineFields::danwei, QStringLiteral("单位")},
                                                    {LineFields::jinjia, QStringLiteral("进价")},
                                                    {LineFields::gybianhao, QStringLiteral("供应商编号")},
                                                    {LineFields::leibie, QStringLiteral("商品类别")},
                                                    {LineFields::zjma, QStringLiteral("助记码")},
                                                    {LineFields::cangku, QStringLiteral("仓库")},
                                                    {LineFields::tejia, QStringLiteral("特价")},
                                                    {LineFields::pinpai, QStringLiteral("品牌")},
                                                    {LineFields::beizhu, QStringLiteral("备注")},
                                                    {LineFields::pifajia, QStringLiteral("批发价")},
                                                    {LineFields::zhekou, QStringLiteral("默认折扣")},
                                                    {LineFields::ticheng, QStringLiteral("提成率")}};
    for (const auto& [field, column] : copy)
        t.set(row, QString::fromUtf8(field), lot.value(column));
    // The quantity is not copied from the lot: a new line starts with one piece. post() comes
    // after the last field, so that the totals are worked out on a complete line.
    t.set(row, LineFields::shuliang, QVariant::fromValue(Currency::fromInt(1)));
    t.post(row);
}

void TSalesTable::RzButtonEdit2ButtonClick() {
    openStockPicker(RzButtonEdit2->text().trimmed());
}

void TSalesTable::openStockPicker(const QString& code) {
    auto* picker = Forms::get<TSelectProduct2Tabel>();
    picker->open();
    // With a code the picker's own search is run as if it had been typed there; without one the
    // picker is just opened.
    if (!code.isEmpty()) {
        picker->Edit1->setText(code);
        picker->FlatButton1Click();
    }
}

// --- Lines and keys ---

void TSalesTable::changeQuantity(int row, Currency delta, bool deleteAtZero) {
    // Moves a line's quantity by delta, rounded to two places. With deleteAtZero a result of zero
    // or less removes the line: 1 minus 1 does, and so does 0.5 minus 1. Without it the result is
    // stored as it is. A row outside the table, such as the -1 of an empty grid, is ignored, and
    // an overflow leaves the quantity unchanged.
    LineTable& t = *MemTableEh1;
    if (row < 0 || row >= t.rowCount())
        return;
    Currency q;
    try {
        q = (num(t, row, LineFields::shuliang) + delta).roundedTo(2);
    } catch (const CurrencyOverflow&) {
        showOverflow();
        return;
    }
    if (deleteAtZero && q <= Currency()) {
        t.removeRow(row);
        return;
    }
    t.set(row, LineFields::shuliang, QVariant::fromValue(q));
    t.post(row);
}

// Handles a key pressed in the grid and returns true when it is used up; on false the grid gets it
// in the usual way.
bool TSalesTable::DBGridEh1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    LineTable& t = *MemTableEh1;
    // currentRow counts the grid's rows, and sourceRow turns that into a row of MemTableEh1, which
    // is what the calls below expect. With no current row the first line is meant; an empty grid
    // gives -1.
    const int row = DBGridEh1->rowCount() > 0 ? DBGridEh1->sourceRow(qMax(0, DBGridEh1->currentRow())) : -1;
    const bool keypad = modifiers & Qt::KeypadModifier;
    // With direct editing these keys belong to the cell and are left to the grid. Otherwise Left
    // takes one piece off and may remove the line, while Right adds one.
    if (!main().PosDirectEdit) {
        if (key == Qt::Key_Left) {
            changeQuantity(row, Currency::fromInt(-1), true);
            return true;
        }
        if (key == Qt::Key_Right) {
            changeQuantity(row, Currency::fromInt(1), false);
            return true;
        }
        // The keypad modifier is required, so a plus or minus from the main keyboard is not taken
        // here.
        if (keypad && key == Qt::Key_Plus) {
            changeQuantity(row, Currency::fromRaw(100), false);
            return true;
        }
        if (keypad && key == Qt::Key_Minus) {
            changeQuantity(row, Currency::fromRaw(-100), true);
            return true;
        }
    }
    if (key == Qt::Key_Delete) {
        if (row >= 0)
            t.removeRow(row);
        return true;
    }
    // Down on the last line, or with no lines at all, leads to the payment, and Up on the first
    // line leads back to the code box. With the Down rule in eventFilter this joins code box, grid
    // and payment into one path.
    if (key == Qt::Key_Down && (t.rowCount() == 0 || DBGridEh1->currentRow() >= DBGridEh1->rowCount() - 1)) {
        RzNumericEdit1->setFocus();
        return true;
    }
    if (key == Qt::Key_Up && DBGridEh1->currentRow() <= 0) {
        RzButtonEdit2->setFocus();
        return true;
    }
    return false;
}

void TSalesTable::DBGridEh1Exit() {
    // Totals are renewed first for edits made in the cells; applyItemDiscounts renews them again
    // if it changes a price.
    RefreshTotals();
    applyItemDiscounts();
}

// --- Totals ---

void TSalesTable::RefreshTotals() {
    // A call that arrives while another is still running is dropped, since filling the boxes below
    // sets off their own handlers.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const LineTable& t = *MemTableEh1;
    Currency total, quantity;
    bool fits = true;
    // Sums may exceed what Currency holds. fits then stays false and the partial sums are not
    // displayed.
    try {
        for (int row = 0; row < t.rowCount(); ++row) {
            total += num(t, row, "xiaoji");
            quantity += num(t, row, LineFields::shuliang);
        }
    } catch (const CurrencyOverflow&) {
        fits = false;
    }
    // The integer division drops the fraction without rounding: 12.80 becomes 12.
    if (main().TruncSaleTotal)
        total = Currency::fromInt(total.raw() / Currency::Scale);
    // A total out of range leaves the total empty; the confirmation refuses the lines.
    FlatEdit25->setText(fits ? text(total) : QString());
    LabelTotal->setText(QStringLiteral("共：") + (fits ? text(total) : QString()) + QStringLiteral("元"));
    LabelCount->setText(QStringLiteral("商品件数：") + (fits ? text(quantity) : QString()) + QStringLiteral(" 件"));
    // RzNumericEdit1KeyUp leaves the change as it is when the payment is empty, so an empty
    // payment becomes "0" first. After an overflow the emptied total empties the payment, which
    // turns to "0" here, and the change is then cleared because the total cannot be read.
    if (RzNumericEdit1->text().isEmpty())
        RzNumericEdit1->setText(QStringLiteral("0"));
    RzNumericEdit1KeyUp();
    m_refreshing = false;
    // The message waits until the guard is released, so a refresh asked for while it is open is
    // not lost.
    if (!fits)
        showOverflow();
}

void TSalesTable::FlatEdit25Change() {
    // The payment is proposed as the exact amount whenever the received amount's text changes,
    // which overwrites a payment already typed. A refresh that yields the same text emits no
    // signal and leaves the payment alone.
    RzNumericEdit1->setText(FlatEdit25->text());
    RzNumericEdit1KeyUp();
}

void TSalesTable::RzNumericEdit1KeyUp() {
    // An emptied payment box keeps the last change on display until a digit is typed.
    if (RzNumericEdit1->text().isEmpty())
        return;
    const auto paid = Currency::parse(RzNumericEdit1->text());
    const auto total = Currency::parse(FlatEdit25->text());
    if (!paid || !total) {
        FlatEdit27->clear();
        return;
    }
    // No change is shown for amounts beyond the range; the confirmation refuses them.
    try {
        // The payment is rounded to two places before the total is taken off: 100 paid on 87.50
        // shows 12.50. Paying too little shows a negative amount.
        FlatEdit27->setText(text(paid->roundedTo(2) - *total));
    } catch (const CurrencyOverflow&) {
        FlatEdit27->clear();
    }
}

// --- Customer and discounts ---

void TSalesTable::FlatEdit1KeyPressEnter() {
    // Looks the customer up by the exact code. If several rows share it, the one with the lowest
    // ID is used. An unknown code puts the walk-in customer back with code "0", no points and
    // discount 1.00.
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        q.Close();
        q.clearParams();
        q.setSql(
            QStringLiteral("SELECT 客户名称, 积分, 会员折扣 FROM 客户表 WHERE 客户编号 = :code ORDER BY ID LIMIT 1"));
        q.setParam(QStringLiteral("code"), FlatEdit1->text().trimmed());
        q.Open();
        if (q.IsEmpty()) {
            FlatEdit1->setText(QStringLiteral("0"));
            FlatEdit1->setToolTip(walkInName);
            LabelJifen->setText(QStringLiteral("0"));
            FlatEdit4->setText(QStringLiteral("1.00"));
        } else {
            FlatEdit1->setToolTip(q.asString(QStringLiteral("客户名称")));
            LabelJifen->setText(text(q.asCurrency(QStringLiteral("积分"))));
            // A customer without a discount gets an empty box and not a zero: FlatEdit4Exit leaves
            // prices alone on an empty text but would take 0 as a discount. Setting the text here
            // reprices the lines through textChanged.
            FlatEdit4->setText(q.isNull(QStringLiteral("会员折扣")) ? QString()
                                                                    : text(q.asCurrency(QStringLiteral("会员折扣"))));
        }
        q.Close();
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    RefreshTotals();
}

void TSalesTable::FlatEdit1ButtonClick() {
    auto* picker = Forms::get<TSelectKeHuForm>();
    picker->ForPos = 1;
    picker->CallerForm = this;
    picker->open();
}

void TSalesTable::setCustomer(const QString& code, const QString& name, const QString& address, const QString& contact,
                              const QString& points, const QString& discount) {
    FlatEdit1->setText(code);
    FlatEdit1->setToolTip(name);
    KehuDizhi = address;
    KehuLianxi = contact;
    LabelJifen->setText(points);
    FlatEdit4->setText(discount);
    // Called outright because setText emits nothing when the new customer has the same discount.
    // RefreshTotals follows on its own account, as FlatEdit4Exit returns early on an empty
    // discount.
    FlatEdit4Exit();
    RefreshTotals();
}

void TSalesTable::FlatEdit4Exit() {
    // Writing the minimum into the box below can fire textChanged and lead back here; the flag
    // drops that inner call.
    if (m_discounting)
        return;
    // An empty or unreadable discount keeps every price as it is.
    std::optional<Currency> discount = Currency::parse(FlatEdit4->text());
    if (!discount)
        return;
    m_discounting = true;
    // An unreadable minimum in the settings means no lower limit. With a minimum of 0.80 a typed
    // 0.50 becomes 0.80, in the box as well as in the prices.
    const std::optional<Currency> floor = Currency::parse(main().MinDiscount);
    if (floor && *discount < *floor) {
        FlatEdit4->setText(main().MinDiscount);
        discount = floor;
    }
    LineTable& t = *MemTableEh1;
    try {
        // Works from the list price, so applying a discount twice does not compound it: 50.00 at
        // 0.80 is 40.00 each time. An actual price entered by hand is overwritten, but lines
        // marked as special price are left out.
        for (int row = 0; row < t.rowCount(); ++row)
            if (t.get(row, LineFields::tejia).toLongLong() == 0)
                t.set(row, LineFields::shijia, QVariant::fromValue(num(t, row, LineFields::danjia) * *discount));
    } catch (const CurrencyOverflow&) {
        // The lines from here on keep their prices.
        m_discounting = false;
        showOverflow();
        return;
    }
    m_discounting = false;
    // The prices were written with set() and not posted, so the totals are renewed by hand, after
    // the guard is released.
    RefreshTotals();
}

// Prices each line by its own discount when the settings allow discounts per line. A line without
// a readable discount is skipped, and one below the minimum is raised to it, in the discount cell
// too.
void TSalesTable::applyItemDiscounts() {
    const LoginState& f = main();
    if (!f.ItemZhekou)
        return;
    const std::optional<Currency> floor = Currency::parse(f.MinDiscount);
    LineTable& t = *MemTableEh1;
    bool repriced = false;
    for (int row = 0; row < t.rowCount(); ++row) {
        std::optional<Currency> discount = t.number(row, LineFields::zhekou);
        if (!discount)
            continue;
        if (floor && *discount < *floor) {
            discount = floor;
            t.set(row, LineFields::zhekou, QVariant::fromValue(*floor));
        }
        // A line without a positive list price keeps its actual price; multiplying would put zero
        // or less in place of a price entered by hand.
        if (num(t, row, LineFields::danjia) > Currency()) {
            try {
                t.set(row, LineFields::shijia, QVariant::fromValue(num(t, row, LineFields::danjia) * *discount));
            } catch (const CurrencyOverflow&) {
                showOverflow(); // the line keeps its price
                continue;
            }
            repriced = true;
        }
    }
    // One refresh after the loop stands in for posting each line, and none is needed when no price
    // was touched.
    if (repriced)
        RefreshTotals();
}

// --- Lookup mode, clock ---

void TSalesTable::RzComboBox1Exit() {
    // Stored on leaving the box; showDocument reads it back through storedLookupMode.
    storeLookupMode(RzComboBox1->currentText());
}

void TSalesTable::Timer1Timer() {
    LabelClock->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// --- Confirm and clear ---

void TSalesTable::SpeedButton1Click() {
    // The base class does the saving; the checks, the question, the posting and the receipt are
    // the overrides that follow.
    saveDocument();
}

bool TSalesTable::checkDocument() {
    Prompt& p = Prompt::current();
    if (MemTableEh1->rowCount() == 0) {
        p.message(QStringLiteral("商品列表不能为空，请添加商品"));
        return false;
    }
    // A sale without a number of its own gets one from the save once these checks pass; a
    // number box emptied under a number held is refused.
    if (holdsNumber() && RzEdit1->text().trimmed().isEmpty()) {
        p.message(QStringLiteral("单号不能为空!"));
        return false;
    }
    // This Sale carries the lines for the checks and is then dropped; postDocument builds its own
    // from the fields.
    SalePosting::Sale sale;
    sale.lines = SalePosting::linesFrom(*MemTableEh1);
    if (!SalePosting::runLineChecks(sale.lines))
        return false;
    // Every amount fits and both boxes hold one number each before anything is asked
    // or written.
    try {
        // Called for its exception alone; the amounts it works out are not kept.
        SalePosting::amountsOf(sale.lines);
    } catch (const CurrencyOverflow&) {
        showOverflow();
        return false;
    }
    // Asked before parsing, so that a number that is too large gets the overflow message and not
    // the one for text that is no number.
    if (Currency::isOutOfRange(FlatEdit25->text()) || Currency::isOutOfRange(RzNumericEdit1->text())) {
        showOverflow();
        return false;
    }
    const std::optional<Currency> total = Currency::parse(FlatEdit25->text());
    if (!total || !Currency::parse(RzNumericEdit1->text())) {
        p.message(QStringLiteral("金额必须是数字!"));
        return false;
    }
    try {
        // Looks again if showing the window found no account, so one created since then is picked
        // up without opening the register anew.
        if (PosZhanghu.isEmpty())
            PosZhanghu = SalePosting::firstAccount(*main().TEMPADO).value_or(QString());
    } catch (const db::Error& e) {
        showError(e);
        return false;
    }
    if (PosZhanghu.isEmpty()) {
        p.message(SalePosting::noAccountMessage());
        return false;
    }
    return true;
}

QString TSalesTable::postingQuestion() const {
    return QStringLiteral("实收金额：") + FlatEdit25->text() + QStringLiteral("\n确认无误吗？");
}

// Turns the fields into a Sale and posts it. Warehouse and operator come from the settings and the
// login, not from the window. No exception is caught here, so a failed posting reaches the caller.
void TSalesTable::postDocument() {
    const LoginState& f = main();
    SalePosting::Sale sale;
    sale.lines = SalePosting::linesFrom(*MemTableEh1);
    sale.number = RzEdit1->text();
    // The day of the number's reservation: today, unless midnight passed while the question
    // was open.
    sale.date = Clock::canonical(RzDateTimeEdit1->date());
    sale.customerName = customerName();
    sale.customerCode = FlatEdit1->text();
    sale.customerAddress = KehuDizhi;
    sale.customerContact = KehuLianxi;
    sale.salesperson = FlatEdit3->currentText();
    sale.warehouse = f.PosCangku;
    sale.account = PosZhanghu;
    // The received amount is posted, not the payment, which includes the change. checkDocument has
    // already refused an unreadable text, so the zero is just a fallback.
    sale.received = Currency::parse(FlatEdit25->text()).value_or(Currency());
    sale.summary = QStringLiteral("收银台销售");
    SalePosting::Context context;
    context.operatorName = f.LoginName;
    SalePosting::post(*f.TEMPADO, sale, context);
}

// The receipt instead of a completion message; the drawer opens only after a printed one.
void TSalesTable::afterPosting() {
    LoginState& f = main();
    // This setting drops the drawer along with the receipt.
    if (f.PosNoPrint)
        return;
    Prompt& p = Prompt::current();
    // Any setting other than "否" prints without asking; with "否" the operator is asked, and a no
    // leaves the drawer shut as well.
    const bool print =
        f.AutoPrintTicket != QStringLiteral("否") ||
        p.question(QStringLiteral("操作完毕，是否打印小票吗？"), QStringLiteral("提示"), Prompt::Icon::Question);
    if (print && printReceipt() && f.AutoOpenQianxiang) {
        const QString error = ReceiptPrinting::openDrawer(f.TicketPort);
        if (!error.isEmpty())
            p.message(error, {}, Prompt::Icon::Error);
    }
}

bool TSalesTable::printReceipt() {
    LoginState& f = main();
    // Sends the receipt to the port, or prints it through the template PosFile when the setting
    // says so. The result tells afterPosting whether the drawer may open. Number, amounts and
    // lines are read from the window, which must still hold the posted sale.
    if (!f.PlainTicketPrint) {
        ReceiptPrinting::Receipt r = ReceiptPrinting::receiptFromSettings(f);
        r.number = RzEdit1->text();
        r.payment = RzNumericEdit1->text();
        r.change = FlatEdit27->text();
        r.lines = ReceiptPrinting::linesFrom(*MemTableEh1);
        const QString error = ReceiptPrinting::PrintPiao(r, f.TicketPort);
        if (!error.isEmpty())
            Prompt::current().message(error, {}, Prompt::Icon::Error);
        return error.isEmpty();
    }
    return ReceiptPrinting::PrintPiao22(templateReceipt(), *MemTableEh1, f.PosFile);
}

ReceiptPrinting::TemplateReceipt TSalesTable::templateReceipt() const {
    const LoginState& f = main();
    ReceiptPrinting::TemplateReceipt r = ReceiptPrinting::templateReceiptFromSettings(f);
    r.number = RzEdit1->text();
    r.date = RzDateTimeEdit1->text();
    r.warehouse = f.PosCangku;
    // For a total of 87.50 paid with 100 the receipt carries payment 100, change 12.50 and, below,
    // received 87.50.
    r.payment = RzNumericEdit1->text();
    r.change = FlatEdit27->text();
    r.discount = FlatEdit4->text();
    r.customerName = customerName();
    r.customerAddress = KehuDizhi;
    r.customerContact = KehuLianxi;
    // The amount posted as 实收总额, not the amount handed over (which holds the change).
    r.received = Currency::parse(FlatEdit25->text()).value_or(Currency());
    return r;
}

void TSalesTable::FlatButton1Click() {
    // The button, Escape and closing the window all come through here.
    clearForNextDocument();
}

void TSalesTable::resetDocumentFields() {
    RzButtonEdit2->clear(); // a code typed but not entered goes with the cleared sale
    FlatEdit1->setText(QStringLiteral("0"));
    FlatEdit1->setToolTip(walkInName);
    KehuDizhi.clear();
    KehuLianxi.clear();
    LabelJifen->setText(QStringLiteral("0"));
    // A changed discount text can run FlatEdit4Exit and through it RefreshTotals, which writes the
    // amount boxes. The amounts are therefore set to zero after it.
    FlatEdit4->setText(QStringLiteral("1.00"));
    RzNumericEdit1->setText(QStringLiteral("0"));
    FlatEdit25->setText(QStringLiteral("0"));
    LabelTotal->setText(QStringLiteral("共：0元"));
    LabelCount->setText(QStringLiteral("商品件数：0 件"));
    FlatEdit27->setText(QStringLiteral("0"));
}

// --- Keys of the window ---

bool TSalesTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FlatEdit25 || watched == RzNumericEdit1) {
        auto* box = static_cast<QLineEdit*>(watched);
        // However the focus arrives in an amount box, the amount it proposes is selected, so
        // that the first digit typed replaces it (backspace is not taken there). A click
        // that brings the focus selects once the click has placed the cursor, unless the
        // click dragged over a part of it.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason)
                box->selectAll();
            // Set for focus gained by a click and cleared otherwise, so a later click in a box
            // that already has the focus just moves the cursor.
            m_selectOnRelease = reason == Qt::MouseFocusReason ? box : nullptr;
        } else if (event->type() == QEvent::MouseButtonRelease && m_selectOnRelease == box) {
            m_selectOnRelease = nullptr;
            if (!box->hasSelectedText())
                box->selectAll();
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving a control is moving the focus inside this window: not a message box or
        // another window taking it, nor the control's own popup or cell editor.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // During FocusOut this is already the widget that receives the focus. A cell editor is a
        // child of the view, so opening one does not count as leaving the grid.
        const QWidget* next = QApplication::focusWidget();
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (left && watched == DBGridEh1->view() && !(next && DBGridEh1->view()->isAncestorOf(next)))
            DBGridEh1Exit();
        else if (left && watched == RzComboBox1)
            RzComboBox1Exit();
        return TForm::eventFilter(watched, event);
    }
    // On release the box already holds the new digit; on KeyPress the filter would still see the
    // old text.
    if (event->type() == QEvent::KeyRelease && watched == RzNumericEdit1) {
        RzNumericEdit1KeyUp();
        return TForm::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before the branches for single controls, so it clears the sale wherever the focus is.
    if (key->key() == Qt::Key_Escape) {
        FlatButton1Click();
        return true;
    }
    // Returning here keeps the grid's own Down away from the general rule at the end.
    if (watched == DBGridEh1->view())
        return DBGridEh1KeyDown(key->key(), key->modifiers()) || TForm::eventFilter(watched, event);
    if (watched == FlatEdit25 || watched == RzNumericEdit1) {
        // Enter in either amount box confirms the sale, just as the button does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
        // Only digits and the point are typed; every other character is dropped.
        const QString typed = key->text();
        if (key->key() == Qt::Key_Backspace)
            return true;
        // Keys without printable text, such as Tab and the arrows, go on to the box. A second
        // point is let through here; checkDocument refuses a text that is no number.
        const bool allowed = typed.size() == 1 && ((typed[0] >= u'0' && typed[0] <= u'9') || typed[0] == u'.');
        if (!typed.isEmpty() && typed.at(0).isPrint() && !allowed)
            return true;
    }
    if (key->key() == Qt::Key_Down && qobject_cast<QAbstractButton*>(watched))
        return true;
    // Down works like Tab, also in the combo boxes, where it would otherwise change the choice.
    // From the code box it goes straight to the lines. The window itself is excluded, so a Down
    // passed up to it does not move the focus.
    if (key->key() == Qt::Key_Down && watched != this) {
        if (watched == RzButtonEdit2)
            DBGridEh1->view()->setFocus();
        else
            focusNextChild();
        return true;
    }
    return TForm::eventFilter(watched, event);
}
