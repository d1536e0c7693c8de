/*
 * Builds the common sale window and runs its behaviour from entering lines to handing over the
 * finished sale. Lines reach MemTableEh1 through the stock-lot picker or the code box; the
 * discount handlers then reprice them, and RefreshTotals turns them into the total box and
 * m_listTotal. Much of this hangs on focus changes, which eventFilter passes to registered
 * handlers. Quick entry and the line discounts share ADOQuery1, so each closes it after use.
 * Before saving, checkAmounts and checkAccount test the input, and sale() and context() collect
 * what is posted.
 */
#include "sales/SaleDocumentWindow.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/CodeBoxButton.h"
#include "core/frames/CodeLookup.h"
#include "core/frames/LineFields.h"
#include "core/frames/LotLineMapping.h"
#include "core/routines/MoneyWords.h"
#include "platform/Clock.h"
#include "platform/DropDownBox.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSales_SelectPro.h"
#include "purchasing/TSelectoneForm.h"
#include "sales/SalesForms.h"
#include "sales/TSelectKeHuForm.h"

#include <QAction>
#include <QApplication>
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
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty cell counts as zero, so a half-filled line can still be multiplied.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

void showOverflow() {
    Prompt::current().message(CurrencyOverflow::message());
}

// The editable columns are tinted, as the grid's hint tells the user.

} // namespace

// Builds the widgets first, then the layout, then the connections, because each stage uses
// pointers set by the one before. SaleDesign supplies what differs between the sale windows, while
// the line table gets scdanjia as an additional number field.
SaleDocumentWindow::SaleDocumentWindow(const SaleDesign& d)
    : DocumentWindow(
          {QStringLiteral("销售记录表"), d.gridSection, {{QStringLiteral("scdanjia"), LineTable::Kind::Number, 0}}}),
      m_windowName(d.windowName), m_mode(d.mode) {
    setWindowTitle(d.caption);
    resize(980, 640);
    // The line total is worked out from quantity and actual price, not from the list price: 3
    // pieces at a shijia of 2.5 give 7.5, whatever danjia says.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::shijia));
    });

    // The query starts without a connection. Both methods here that run statements on it set the
    // current connection first.
    ADOQuery1 = new db::Query(nullptr, this);

    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    Label5 = new QLabel(QStringLiteral("下单日期："), this);
    RzButtonEdit1 = new DropDownBox(this);
    // This has to come before setCustomerCode and the button action below: a combo box has a line
    // edit only while it is editable, and both work on that line edit.
    RzButtonEdit1->setEditable(true);
    RzButtonEdit1->setInsertPolicy(QComboBox::NoInsert);
    RzButtonEdit1->setMinimumWidth(140);
    // The code "0" stands for no chosen customer; RzNumericEdit1Enter tests for it before it
    // writes a last price.
    setCustomerCode(QStringLiteral("0"));
    QAction* customerButton = RzButtonEdit1->lineEdit()->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    customerButton->setToolTip(QStringLiteral("选择客户"));
    customerButton->setText(QStringLiteral("选择客户"));
    FlatComboBox2 = new QComboBox(this);
    FlatComboBox5 = new QComboBox(this);
    FlatComboBox5->setEditable(true);
    FlatComboBox6 = new QComboBox(this);
    RzNumericEdit1 = new NumberBox(this);
    RzNumericEdit1->setValue(Currency());
    FlatEdit4 = new QLineEdit(QStringLiteral("1.0"), this);
    DBNumberEditEh2 = new NumberBox(this);
    DBNumberEditEh2->setValue(Currency());
    DBNumberEditEh2->setToolTip(QStringLiteral("算入成本"));
    edit1 = new QComboBox(this);
    edit1->setEditable(true);
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->addItems(CodeLookup::columns());
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码。"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("直接过账"), this);
    RzCheckBox1->setChecked(true);
    SpeedButton1 = new QPushButton(QStringLiteral("确定添加"), this);
    FlatButton1 = new QPushButton(QStringLiteral("废弃退出"), this);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget*, const char*>>{{RzEdit1, "RzEdit1"},
                                                                               {RzDateTimeEdit1, "RzDateTimeEdit1"},
                                                                               {Label5, "Label5"},
                                                                               {RzButtonEdit1, "RzButtonEdit1"},
                                                                               {FlatComboBox2, "FlatComboBox2"},
                                                                               {FlatComboBox5, "FlatComboBox5"},
                                                                               {FlatComboBox6, "FlatComboBox6"},
                                                                               {RzNumericEdit1, "RzNumericEdit1"},
                                                                               {FlatEdit4, "FlatEdit4"},
                                                                               {DBNumberEditEh2, "DBNumberEditEh2"},
                                                                               {edit1, "edit1"},
                                                                               {FlatComboBox4, "FlatComboBox4"},
                                                                               {RzComboBox1, "RzComboBox1"},
                                                                               {RzButtonEdit2, "RzButtonEdit2"},
                                                                               {RzCheckBox1, "RzCheckBox1"},
                                                                               {SpeedButton1, "SpeedButton1"},
                                                                               {FlatButton1, "FlatButton1"}})
        w->setObjectName(QString::fromLatin1(n));

    m_toolbar = new QToolBar(this);
    // Creates one text button and appends it to the toolbar, so the order of the calls below is
    // the order on screen.
    auto tool = [this](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_toolbar->addWidget(b);
        return b;
    };
    ToolButton2 = tool("ToolButton2", "清空列表");
    ToolButton6 = tool("ToolButton6", "选择商品");
    ToolButton8 = tool("ToolButton8", "删除所选");
    ToolButton3 = tool("ToolButton3", "打  印");
    ToolButton5 = tool("ToolButton5", "预  览");
    ToolButton1 = tool("ToolButton1", "导  出");
    ToolButton7 = tool("ToolButton7", "销售提示");

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(d.gridHint);
    // Hands the number box, the date box and the grid to the base class, so all three must have
    // been created by now.
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {
        GridColumn::line("商品编号", "商品编号", true, true, F::Text),
        GridColumn::line(LineFields::pinming, "品名", true),
        GridColumn::line(LineFields::guige, "规格", true),
        GridColumn::line(LineFields::danwei, "单位", true),
        GridColumn::line("scdanjia", "上次单价", true),
        GridColumn::line(LineFields::danjia, "单价", true, d.listPriceShown),
        GridColumn::line(LineFields::shijia, "实收单价", false),
        GridColumn::line(LineFields::shuliang, "数量", false, true, F::Sum),
        GridColumn::line(LineFields::zhekou, "折扣", false),
        GridColumn::line("xiaoji", "小计", true, true, F::Sum),
        GridColumn::line(LineFields::pinpai, "品牌", true, false),
        GridColumn::line(LineFields::beizhu, "备注", true, false),
        GridColumn::line(LineFields::cangku, "仓库", true, false),
    };
    // The tint, the footer caption and the edit buttons are set in the vector, so these steps must
    // stay ahead of setColumns.
    GridColumn::colourEditable(columns);
    columns[0].footerText = QStringLiteral("合计：");
    columns[0].editButton = columns[1].editButton = true; // 商品编号 and 品名 open the stock-lot picker
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the stock-lot picker

    // Layout: the windows fill the free places of the header and the rows below the grid.
    m_header = new QGridLayout;
    put(0, 0, QStringLiteral("单    号："), RzEdit1);
    // Label5 is placed directly in grid columns 2 and 3, because put would create a new caption
    // label. This one also carries the chosen customer's address, contact and debt.
    m_header->addWidget(Label5, 0, 2);
    m_header->addWidget(RzDateTimeEdit1, 0, 3);
    put(0, 2, QStringLiteral("客户名称："), RzButtonEdit1);
    put(1, 0, QStringLiteral("发货仓库："), FlatComboBox2);
    put(1, 1, QStringLiteral("业 务 员："), FlatComboBox5);
    put(1, 2, QStringLiteral("收款账户："), FlatComboBox6);
    put(2, 1, d.totalCaption, RzNumericEdit1);
    put(2, 2, QStringLiteral("折扣："), FlatEdit4);
    put(2, 3, QStringLiteral("运费："), DBNumberEditEh2);
    m_header->addWidget(new QLabel(QStringLiteral("快速录入："), this), 3, 0);
    auto* entry = new QHBoxLayout;
    entry->addWidget(RzComboBox1);
    entry->addWidget(RzButtonEdit2, 1);
    m_header->addLayout(entry, 3, 1, 1, 3);
    m_footer = new QHBoxLayout;
    m_footer->addWidget(new QLabel(QStringLiteral("摘要："), this));
    m_footer->addWidget(edit1, 1);
    m_footer->addWidget(new QLabel(QStringLiteral("附加说明："), this));
    m_footer->addWidget(FlatComboBox4, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(RzCheckBox1);
    m_buttons->addStretch();
    m_buttons->addWidget(SpeedButton1);
    m_buttons->addWidget(FlatButton1);
    // The header, footer and button layouts are created without a parent. Adding them here gives
    // them to the window's own layout, so nothing has to delete them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addLayout(m_header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(m_footer);
    layout->addLayout(m_buttons);
    setTabOrder(RzButtonEdit2, DBGridEh1->view()); // from the code box straight into the lines

    // Events.
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { ToolButton7Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // Double click, cell button and toolbar button all end in ToolButton6Click, so the warehouse
    // test there covers each way to the picker.
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton6Click(); });
    connect(DBGridEh1, &DBGridEh::editButtonClicked, this, [this] { ToolButton6Click(); });
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2ButtonClick(); });
    CodeBoxButton::add(RzButtonEdit2, [this] { RzButtonEdit2ButtonClick(); });
    connect(customerButton, &QAction::triggered, this, [this] { RzButtonEdit1ButtonClick(); });
    connect(RzButtonEdit1, &DropDownBox::droppedDown, this, [this] { RzButtonEdit1DropDown(); });
    // A discount written by code, for example through the customer picker, is applied at once
    // because the box lacks the focus. While the user types, nothing happens until Enter or
    // leaving the box; otherwise typing 0.95 would first reprice the lines with 0.
    connect(FlatEdit4, &QLineEdit::textChanged, this, [this] {
        if (!FlatEdit4->hasFocus())
            FlatEdit4Exit();
    });
    connect(FlatEdit4, &QLineEdit::returnPressed, this, [this] { FlatEdit4Exit(); });
    // Posting a line brings the totals up to date. The discount methods post row by row, so they
    // need no refresh of their own.
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { RefreshTotals(); });
    onLeave(FlatEdit4, [this] { FlatEdit4Exit(); });
    onLeave(RzComboBox1, [this] { RzComboBox1Exit(); });
    onLeave(FlatComboBox2, [this] { FlatComboBox2Exit(); });
    onLeave(RzButtonEdit1, [this] { RzButtonEdit1Exit(); });
    onLeave(DBNumberEditEh2, [this] { DBNumberEditEh2Exit(); });
    onLeave(DBGridEh1->view(), [this] { DBGridEh1Exit(); });
    onEnter(RzNumericEdit1, [this] { RzNumericEdit1Enter(); });
}

// Turns a header place into a pair of grid columns, caption first: place 2 uses columns 4 and 5.
// The places left free by the constructor are 3 in rows 0 and 1, and 0 in row 2.
void SaleDocumentWindow::put(int row, int column, const QString& caption, QWidget* box) {
    m_header->addWidget(new QLabel(caption, this), row, column * 2);
    m_header->addWidget(box, row, column * 2 + 1);
}

// Registers a handler for losing the focus. A widget may be registered more than once; its
// handlers then run in the order they were added.
void SaleDocumentWindow::onLeave(QWidget* w, std::function<void()> handler) {
    w->installEventFilter(this);
    m_leave.emplace_back(w, std::move(handler));
}

void SaleDocumentWindow::onEnter(QWidget* w, std::function<void()> handler) {
    w->installEventFilter(this);
    m_enter.emplace_back(w, std::move(handler));
}

// Runs the enter or leave handlers before the widget itself receives the event. The event is then
// passed on to the base class, whose answer decides whether it is consumed.
bool SaleDocumentWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool in = event->type() == QEvent::FocusIn;
    if (in || event->type() == QEvent::FocusOut) {
        // Moving the focus inside this window: not a message box or another window taking
        // it or giving it back, nor the control's own list or cell editor.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // When a FocusOut arrives, Qt already reports the widget that gains the focus. If that is
        // a child of the watched one, such as the cell editor inside the grid view, the user has
        // not really left and no handler runs. No new focus widget at all counts as leaving.
        const QWidget* next = QApplication::focusWidget();
        auto* w = static_cast<QWidget*>(watched);
        if (moved && (in || !(next && next != w && w->isAncestorOf(next))))
            for (const auto& [target, handler] : in ? m_enter : m_leave)
                if (target == watched)
                    handler();
    }
    return DocumentWindow::eventFilter(watched, event);
}

// --- The customer ---

QString SaleDocumentWindow::customerName() const {
    return RzButtonEdit1->currentText();
}

// The customer's details are kept on widgets instead of in members: code and points on the box's
// line edit, address, contact and debt on Label5. Replacing either widget would therefore lose
// data, and changing a tooltip changes the sale.
QString SaleDocumentWindow::customerCode() const {
    return RzButtonEdit1->lineEdit()->toolTip();
}

void SaleDocumentWindow::setCustomerCode(const QString& code) {
    RzButtonEdit1->lineEdit()->setToolTip(code);
}

// A property that was never set reads as 0, so a sale without a chosen customer has no points.
qint64 SaleDocumentWindow::customerPoints() const {
    return RzButtonEdit1->lineEdit()->property(TSelectKeHuForm::tagProperty()).toLongLong();
}

QString SaleDocumentWindow::customerAddress() const {
    return Label5->toolTip();
}

QString SaleDocumentWindow::customerContact() const {
    return Label5->property(TSelectKeHuForm::helpKeywordProperty()).toString();
}

qint64 SaleDocumentWindow::customerDebt() const {
    return Label5->property(TSelectKeHuForm::tagProperty()).toLongLong();
}

// The picker is told which widgets belong to this window before it opens. FlatEdit4 is among them,
// so a discount written there reprices the lines through its textChanged connection.
void SaleDocumentWindow::RzButtonEdit1ButtonClick() {
    auto* picker = Forms::get<TSelectKeHuForm>();
    picker->TargetEdit = RzButtonEdit1->lineEdit();
    picker->CallerForm = this;
    picker->InfoLabel = Label5;
    picker->ZhekouEdit = FlatEdit4;
    picker->open();
}

// --- Show ---

QWidget* SaleDocumentWindow::firstField() const {
    // A scanned or typed code goes into the code box from the first key.
    return RzButtonEdit2;
}

void SaleDocumentWindow::showCommon() {
    const LoginState& f = main();
    closeOtherSaleWindows(m_windowName);
    // Each showing starts from the current date, whatever date the box held before.
    RzDateTimeEdit1->setDate(Clock::today());
    restoreGridLayout();
    // After the layout, so that a layout saved without the column does not hide it.
    DBGridEh1->setColumnVisible(DBGridEh1->columnByField(LineFields::zhekou), f.ItemZhekou);
}

// Reads the values of one kind in the order of their 编号, so the first entry can serve callers as
// the default. The query is closed before returning, which lets the caller go on with the same
// one.
QStringList SaleDocumentWindow::optionList(db::Query& q, const QString& kind) {
    QStringList out;
    q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"), {{"kind", kind}});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(QStringLiteral("下拉值"));
    q.Close();
    return out;
}

// Fills the header lists one after another through a single query, so each result is read to its
// end and closed before the next statement opens. Database errors are not caught here and reach
// the caller.
void SaleDocumentWindow::fillHeaderLists(db::Query& q) {
    const LoginState& f = main();
    const QStringList warehouses = optionList(q, QStringLiteral("仓库"));
    FlatComboBox2->clear();
    FlatComboBox2->addItems(warehouses);
    FlatComboBox2->setCurrentIndex(warehouses.isEmpty() ? -1 : 0);

    // A stored mode that is not in the list leaves the selection alone. Selecting index -1 instead
    // would empty the column name, and quick entry would then find nothing.
    const int mode = RzComboBox1->findText(storedLookupMode(q));
    if (mode >= 0)
        RzComboBox1->setCurrentIndex(mode);

    q.Open(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号"), {});
    FlatComboBox6->clear();
    for (q.First(); !q.Eof(); q.Next())
        FlatComboBox6->addItem(q.asString(QStringLiteral("帐号名称")));
    // Without any account the box stays unselected, and checkAccount later refuses its empty text.
    FlatComboBox6->setCurrentIndex(FlatComboBox6->count() > 0 ? 0 : -1);
    q.Close();

    q.Open(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY 姓名"), {});
    FlatComboBox5->clear();
    for (q.First(); !q.Eof(); q.Next())
        FlatComboBox5->addItem(q.asString(QStringLiteral("姓名")));
    q.Close();
    // The box is editable, so the login name appears even when the staff list does not contain it.
    FlatComboBox5->setCurrentText(f.LoginName);

    for (auto [box, kind] :
         {std::pair{edit1, QStringLiteral("订单摘要")}, std::pair{FlatComboBox4, QStringLiteral("订单附加说明")}}) {
        const QStringList values = optionList(q, kind);
        box->clear();
        box->addItems(values);
        // For an empty list value(0) gives an empty string, so the box is simply left blank.
        box->setCurrentText(values.value(0));
    }
}

// --- Clearing ---

void SaleDocumentWindow::ToolButton2Click() {
    clearForNextDocument();
}

// Clears the document before closing, so that nothing of the abandoned sale stays in the window.
void SaleDocumentWindow::FlatButton1Click() {
    ToolButton2Click();
    close();
}

// Resets the total box and m_listTotal together, as they describe the same lines, and makes the
// warehouse selectable again.
void SaleDocumentWindow::resetDocumentFields() {
    FlatComboBox2->setEnabled(true);
    m_listTotal = Currency();
    RzNumericEdit1->setValue(Currency());
}

// --- Lines ---

void SaleDocumentWindow::ToolButton6Click() {
    // The picker works on one warehouse, so a blank choice is refused and the focus is put where
    // it can be corrected.
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("请选择发货仓库！"));
        FlatComboBox2->setFocus();
        return;
    }
    auto* picker = Forms::get<TSales_SelectPro>();
    picker->TargetList = MemTableEh1;
    picker->Mode = m_mode;
    picker->CallerForm = this;
    picker->Cangku = FlatComboBox2->currentText();
    picker->open();
}

// Passes a changed warehouse on to the picker, which would otherwise keep the one it was given
// when last opened.
void SaleDocumentWindow::FlatComboBox2Exit() {
    Forms::get<TSales_SelectPro>()->Cangku = FlatComboBox2->currentText();
}

void SaleDocumentWindow::ToolButton8Click() {
    if (deleteCurrentLine())
        RefreshTotals();
}

// The order matters: the lookup reads the code, the box is then emptied for the next scan, and
// last the header discount is applied so that the new line gets it too. The box is emptied even
// when the code was not found.
void SaleDocumentWindow::RzButtonEdit2ButtonClick() {
    runQuickEntry(RzButtonEdit2->text().trimmed());
    RzButtonEdit2->clear();
    FlatEdit4Exit();
}

// Does by call what a scan does by hand. A column that is not in the list selects index -1, which
// leaves an empty column name that runQuickEntry turns away.
void SaleDocumentWindow::quickEntry(const QString& column, const QString& code) {
    RzComboBox1->setCurrentIndex(RzComboBox1->findText(column));
    RzButtonEdit2->setText(code);
    RzButtonEdit2ButtonClick();
}

// Looks the code up in the chosen warehouse and either appends the first row found or lets the
// user choose among several. An empty code, an invalid column and a search without result all end
// silently.
void SaleDocumentWindow::runQuickEntry(const QString& code) {
    const QString column = RzComboBox1->currentText();
    // Only a column of the list reaches the statement text.
    const CodeLookup lookup{column, code, FlatComboBox2->currentText(), false, false};
    if (code.isEmpty() || !lookup.valid())
        return;
    const LoginState& f = main();
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        lookup.prepare(q);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            return;
        }
        // Several rows for one 商品编号 are lots of the same product and need no question. With
        // another column the rows can be different products, so the setting lets the user choose.
        // The chooser receives the lookup rather than the rows, which is why the query can be
        // closed first.
        if (f.SameCodePrompt && q.RecordCount() > 1 && column != QStringLiteral("商品编号")) {
            q.Close();
            RzButtonEdit2->clear();
            auto* chooser = Forms::get<TSelectoneForm>();
            chooser->Lookup = lookup;
            chooser->TargetList = MemTableEh1;
            chooser->Mode = m_mode;
            chooser->CallerForm = this;
            chooser->open();
            return;
        }
        // The oldest lot, always as a line of its own, and without its special-price flag.
        LotLineMapping::appendLine(*MemTableEh1, q, m_mode, LotLineMapping::Settings::fromLoginState(f),
                                   LotLineMapping::SpecialPrice::NotCopied);
        q.Close();
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    } catch (const CurrencyOverflow&) {
        q.Close();
        showOverflow();
    }
}

// Saves the chosen column, which fillHeaderLists reads back as the preselected one.
void SaleDocumentWindow::RzComboBox1Exit() {
    storeLookupMode(RzComboBox1->currentText());
}

// --- Discounts ---

void SaleDocumentWindow::FlatEdit4Exit() {
    // Setting the box text below raises textChanged, which can call this method again. The flag
    // turns that nested call away, so the lines are repriced once.
    if (m_discounting)
        return;
    // An empty or unreadable discount keeps every price as it is.
    std::optional<Currency> discount = Currency::parse(FlatEdit4->text());
    if (!discount)
        return;
    m_discounting = true;
    const QString minDiscount = main().MinDiscount;
    const std::optional<Currency> floor = Currency::parse(minDiscount);
    // A discount under the minimum is raised to it, in the box as well as in the calculation: with
    // a minimum of 0.8, an entry of 0.5 becomes 0.8. An empty or unreadable minimum sets no limit.
    if (floor && *discount < *floor) {
        FlatEdit4->setText(minDiscount);
        discount = floor;
    }
    LineTable& t = *MemTableEh1;
    try {
        for (int row = 0; row < t.rowCount(); ++row) {
            // Lines with a special price are left out of the header discount.
            if (t.get(row, LineFields::tejia).toLongLong() != 0)
                continue;
            // The price starts from danjia and not from the current shijia, so repeated runs do
            // not add up: 10 at a discount of 0.9 stays 9 and does not sink to 8.1.
            t.set(row, LineFields::shijia, QVariant::fromValue(num(t, row, LineFields::danjia) * *discount));
            t.post(row);
        }
    } catch (const CurrencyOverflow&) {
        showOverflow(); // the lines from here on keep their prices
    }
    m_discounting = false;
}

// With line discounts switched on, entering the total box prepares every line for the final
// amount: it fills in the customer's last price and works out shijia from the line's own discount.
// Posting each row then refreshes the total the user is about to see.
void SaleDocumentWindow::RzNumericEdit1Enter() {
    const LoginState& f = main();
    if (!f.ItemZhekou)
        return;
    const std::optional<Currency> floor = Currency::parse(f.MinDiscount);
    const QString code = customerCode();
    LineTable& t = *MemTableEh1;
    db::Query& q = *ADOQuery1;
    q.setConnection(&main().connection());
    try {
        for (int row = 0; row < t.rowCount(); ++row) {
            // The highest 编号 is the customer's newest sale of this product. No earlier sale gives
            // an empty value, which also clears an older entry in the column.
            q.Open(QStringLiteral("SELECT 单价 FROM 销售记录明细表 WHERE 客户编号 = :c AND 商品编号 = :p "
                                  "ORDER BY 编号 DESC LIMIT 1"),
                   {{"c", code}, {"p", t.text(row, LineFields::code)}});
            const QVariant last = q.IsEmpty() ? QVariant() : q.value(QStringLiteral("单价"));
            q.Close();
            if (code != QLatin1String("0"))
                t.set(row, QStringLiteral("scdanjia"), last);
            // An empty discount stays empty: the confirmation says so.
            std::optional<Currency> discount = t.number(row, LineFields::zhekou);
            // The raised discount is written back to the cell, so the grid shows the factor that
            // was really used.
            if (discount && floor && *discount < *floor) {
                discount = floor;
                t.set(row, LineFields::zhekou, QVariant::fromValue(*floor));
            }
            // A line without a list price keeps the shijia it has: with danjia 0 and shijia 12,
            // multiplying would turn 12 into 0.
            if (discount && num(t, row, LineFields::danjia) > Currency())
                t.set(row, LineFields::shijia, QVariant::fromValue(num(t, row, LineFields::danjia) * *discount));
            t.post(row);
        }
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    } catch (const CurrencyOverflow&) {
        showOverflow(); // the lines from here on keep their prices
    }
}

// --- Totals ---

void SaleDocumentWindow::DBGridEh1Exit() {
    RefreshTotals();
}

void SaleDocumentWindow::DBNumberEditEh2Exit() {
    RefreshTotals();
}

// Works out the amount as the sale total of the lines minus the freight, cut to whole units if the
// settings say so: 120.50 less 20.75 gives 99.75, or 99 when cut. The flag stops a nested call
// while the boxes are being written.
void SaleDocumentWindow::RefreshTotals() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Both results are taken over only after all the arithmetic has succeeded. On overflow total
    // stays empty and the list total zero, so no partial sum is shown.
    std::optional<Currency> total;
    Currency list;
    try {
        const SalePosting::Amounts a = SalePosting::amountsOf(SalePosting::linesFrom(*MemTableEh1));
        Currency t = a.sale - DBNumberEditEh2->number().value_or(Currency());
        // Toward zero, on the exact amount: 99.9 gives 99, -3.7 gives -3.
        if (main().TruncSaleTotal)
            t = Currency::fromInt(t.raw() / Currency::Scale);
        total = t;
        list = a.list;
    } catch (const CurrencyOverflow&) {
    }
    // A total out of range leaves the box empty; the confirmation refuses the lines.
    if (total)
        RzNumericEdit1->setValue(*total);
    else
        RzNumericEdit1->setText(QString());
    // The list total is stored before totalsShown, so that code called there finds both amounts of
    // the same state.
    m_listTotal = list;
    totalsShown();
    m_refreshing = false;
    // The message comes last because a message box runs its own event loop. By then the boxes are
    // consistent and the flag is released, so events handled meanwhile can refresh again.
    if (!total)
        showOverflow();
}

// The purchase cost is shown only to users with the order-details right, and it is added up from
// the current lines at each click.
void SaleDocumentWindow::ToolButton7Click() {
    if (!Rights::check(main().LoginQuanxian, RightsTree::OrderDetails))
        return;
    try {
        const SalePosting::Amounts a = SalePosting::amountsOf(SalePosting::linesFrom(*MemTableEh1));
        Prompt::current().message(QStringLiteral("进价总额为：") + a.cost.toString() + QStringLiteral(" 元"));
    } catch (const CurrencyOverflow&) {
        showOverflow();
    }
}

// --- Printing ---

QString SaleDocumentWindow::printFile() const {
    return main().SalesFile;
}

void SaleDocumentWindow::ToolButton3Click() {
    // Clicking a tool button does not take the focus, so a freight just typed has not yet gone
    // through its leave handler. Refreshing here brings the total up to date before reportVariable
    // reads it.
    RefreshTotals();
    printTemplate(printFile(), PrintMode::Print, QStringLiteral("销售单"));
}

void SaleDocumentWindow::ToolButton5Click() {
    RefreshTotals();
    printTemplate(printFile(), PrintMode::Preview, QStringLiteral("销售单"));
}

void SaleDocumentWindow::ToolButton1Click() {
    printTemplate(main().SalesFile, PrintMode::Export, QStringLiteral("销售单"));
}

// Answers from the widgets at the moment the template asks, so the print shows what the window
// shows. Names not handled here go to the base class.
std::optional<QString> SaleDocumentWindow::reportVariable(const QString& name) const {
    if (name == u"发货仓库")
        return FlatComboBox2->currentText();
    if (name == u"业务员")
        return FlatComboBox5->currentText();
    if (name == u"收款账户")
        return FlatComboBox6->currentText();
    if (name == u"购买单位")
        return customerName();
    if (name == u"客户地址")
        return customerAddress();
    if (name == u"联系方式")
        return customerContact();
    if (name == u"本次总额" || name == u"实收总额")
        return RzNumericEdit1->text();
    // An empty total, as left by an overflow, is worded as zero, while 本次总额 shows the empty text
    // itself.
    if (name == u"大写金额")
        return Routines::MaxtoMin(RzNumericEdit1->number().value_or(Currency()));
    if (name == u"找零")
        return QStringLiteral("0");
    if (name == u"折扣")
        return FlatEdit4->text();
    if (name == u"客户积分")
        return QString::number(customerPoints());
    if (name == u"附加说明")
        return FlatComboBox4->currentText();
    if (name == u"摘要")
        return edit1->currentText();
    return DocumentWindow::reportVariable(name);
}

// --- Confirmation ---

void SaleDocumentWindow::SpeedButton1Click() {
    saveDocument();
}

// Tests the lines first and then the given boxes, and stops at the first problem, so the user gets
// a single message.
bool SaleDocumentWindow::checkAmounts(std::initializer_list<const NumberBox*> boxes) const {
    Prompt& p = Prompt::current();
    try {
        // The sums are thrown away; the call is made for the exception it raises when the lines
        // exceed the currency range.
        SalePosting::amountsOf(SalePosting::linesFrom(*MemTableEh1));
    } catch (const CurrencyOverflow&) {
        p.message(CurrencyOverflow::message());
        return false;
    }
    // Range is tested for all boxes before the number test begins. An amount that is too large is
    // thus reported as an overflow, even if an earlier box holds no number.
    for (const NumberBox* box : boxes)
        if (box->isOutOfRange()) {
            p.message(CurrencyOverflow::message());
            return false;
        }
    for (const NumberBox* box : boxes)
        if (!box->number()) {
            p.message(QStringLiteral("金额必须是数字!"));
            return false;
        }
    return true;
}

// An account name made only of blanks counts as missing.
bool SaleDocumentWindow::checkAccount() const {
    if (!FlatComboBox6->currentText().trimmed().isEmpty())
        return true;
    Prompt::current().message(SalePosting::noAccountMessage());
    return false;
}

// Copies the window into a plain record for posting. Missing received or freight amounts become
// zero here without a message, so checkAmounts has to pass beforehand.
SalePosting::Sale SaleDocumentWindow::sale() const {
    SalePosting::Sale s;
    s.lines = SalePosting::linesFrom(*MemTableEh1);
    s.number = documentNumber();
    s.customerName = customerName();
    s.customerCode = customerCode();
    s.customerAddress = customerAddress();
    s.customerContact = customerContact();
    s.salesperson = FlatComboBox5->currentText();
    s.warehouse = FlatComboBox2->currentText();
    s.account = FlatComboBox6->currentText();
    s.received = RzNumericEdit1->number().value_or(Currency());
    s.summary = edit1->currentText();
    s.date = documentDate();
    s.note = FlatComboBox4->currentText();
    s.freight = DBNumberEditEh2->number().value_or(Currency());
    return s;
}

// States how this window's sales are posted: the switches set to true are fixed, while the
// operator and the handling of zero prices come from the login settings. Fields not set here keep
// the defaults of Context.
SalePosting::Context SaleDocumentWindow::context() const {
    const LoginState& f = main();
    SalePosting::Context c;
    c.operatorName = f.LoginName;
    c.departmentOfSalesperson = true;
    c.lineWarehouse = true;
    c.lineSalesperson = true;
    c.datedBySale = true;
    c.pointsWholePartForAll = true;
    c.zeroPriceZengsong = f.ZeroPriceZengsong;
    return c;
}
