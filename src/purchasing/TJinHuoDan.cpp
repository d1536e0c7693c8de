/*
 * Runs the entry window for one purchase document, from its header fields and product lines to the
 * save and the printed sheet. The constructor builds and wires the widgets without a database
 * connection, and showDocument later supplies one and fills the lists. A product enters through
 * the code box or a picker and ends as a posted line; posting triggers Timer1Timer, which may
 * raise selling prices, writes the total and then brings the paid amount and its tick into line.
 * The quick entry, the supplier change and the loading of the lists share ADOQuery1, so each
 * closes it before setting new SQL. A save goes through checkDocument, which refuses bad input,
 * and postDocument, which takes a fresh snapshot of the screen with document().
 */
#include "purchasing/TJinHuoDan.h"

#include "core/frames/CodeBoxButton.h"
#include "core/frames/CodeLookup.h"
#include "core/frames/LineChecks.h"
#include "core/frames/LineFields.h"

#include "core/LoginState.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/StockMovement.h"
#include "core/routines/MoneyWords.h"
#include "core/routines/TextChecks.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinhuo_SelectProduct.h"
#include "purchasing/TSelectoneForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Reads a cell as an amount, with a cell that holds no number counting as zero. The arithmetic
// therefore can't tell a blank from a real 0, and checkDocument has to refuse blanks separately.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

// Appends the option texts of one kind in 编号 order. The list passed in is not cleared, so a caller
// that reuses one must empty it first, as the loop at the end of showDocument does. A db::Error
// passes through to the caller.
void fillFromOptionList(db::Query& q, const QString& kind, QStringList& out) {
    q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"), {{"kind", kind}});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(QStringLiteral("下拉值"));
    q.Close();
}

} // namespace

// The three fields handed to the base come on top of its own line fields: the text ID, the last
// purchase price from this supplier (scjinjia) and the numeric product id. document() reads both
// ids, so renaming one here means changing it there too.
TJinHuoDan::TJinHuoDan()
    : DocumentWindow({QStringLiteral("采购明细表"),
                      QStringLiteral("jinhuo2"),
                      {{QStringLiteral("ID"), LineTable::Kind::Text, 20},
                       {QStringLiteral("scjinjia"), LineTable::Kind::Number, 0},
                       {productField(), LineTable::Kind::Integer, 0}}}) {
    setObjectName(QStringLiteral("JinHuoDan"));
    setWindowTitle(QStringLiteral("新的进货单"));
    resize(900, 600);
    // The line amount is quantity times actual purchase price: 3 at 12.50 gives 37.50. lineTotal
    // sums this field, and its callers catch CurrencyOverflow because such a product or the sum
    // may not fit.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::shijia));
    });

    // Created without a connection, because the main window's connection is set at show and again
    // at each quick entry. FlatComboBox1Change tests for this state before it queries.
    ADOQuery1 = new db::Query(nullptr, this);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    FlatComboBox1 = new SupplierBox(false, true, this);
    FlatComboBox1->setToolTip(QStringLiteral("供应商编号"));
    FlatComboBox3 = new QLineEdit(this);
    FlatComboBox3->setReadOnly(true);
    FlatComboBox2 = new QComboBox(this);
    FlatComboBox6 = new QComboBox(this);
    DBNumberEditEh1 = new NumberBox(this);
    RzNumericEdit1 = new NumberBox(this);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setEditable(true);
    // The box is editable, so its text need not be one of these columns; RzButtonEdit2ButtonClick
    // validates it before it is used.
    RzComboBox1->addItems(CodeLookup::columns());
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(
        QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码，相同条码或助记码的会弹出提示。"));
    DBNumberEditEh2 = new NumberBox(this, NumberBox::Shortest);
    DBNumberEditEh2->setToolTip(QStringLiteral("算入成本"));
    // The total, the paid amount and the freight start empty: the first recalculation sets
    // the total, "清空列表" sets all three to 0.
    FlatComboBox5 = new QComboBox(this);
    FlatComboBox5->setEditable(true);
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    edit1 = new QComboBox(this);
    edit1->setEditable(true);
    RzCheckBox1 = new QCheckBox(QStringLiteral("直接进账"), this);
    // Ticked before the signals are connected further down, so RzCheckBox1Click does not run while
    // the window is still being built.
    RzCheckBox1->setChecked(true);
    RzCheckBox2 = new QCheckBox(QStringLiteral("已清款"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("确定添加"), this);
    FlatButton1 = new QPushButton(QStringLiteral("废弃退出"), this);
    FlatButton2 = new QPushButton(QStringLiteral("生成订货单"), this);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget*, const char*>>{{RzEdit1, "RzEdit1"},
                                                                               {RzDateTimeEdit1, "RzDateTimeEdit1"},
                                                                               {FlatComboBox1, "FlatComboBox1"},
                                                                               {FlatComboBox3, "FlatComboBox3"},
                                                                               {FlatComboBox2, "FlatComboBox2"},
                                                                               {FlatComboBox6, "FlatComboBox6"},
                                                                               {DBNumberEditEh1, "DBNumberEditEh1"},
                                                                               {RzNumericEdit1, "RzNumericEdit1"},
                                                                               {RzComboBox1, "RzComboBox1"},
                                                                               {RzButtonEdit2, "RzButtonEdit2"},
                                                                               {DBNumberEditEh2, "DBNumberEditEh2"},
                                                                               {FlatComboBox5, "FlatComboBox5"},
                                                                               {FlatComboBox4, "FlatComboBox4"},
                                                                               {edit1, "edit1"},
                                                                               {RzCheckBox1, "RzCheckBox1"},
                                                                               {RzCheckBox2, "RzCheckBox2"},
                                                                               {SpeedButton1, "SpeedButton1"},
                                                                               {FlatButton1, "FlatButton1"},
                                                                               {FlatButton2, "FlatButton2"}})
        named(w, n);

    auto* toolbar = new QToolBar(this);
    auto tool = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(b);
        return b;
    };
    ToolButton6 = tool("ToolButton6", QStringLiteral("新建商品"));
    ToolButton6->setToolTip(QStringLiteral("点击这里创建一个新的商品。"));
    ToolButton2 = tool("ToolButton2", QStringLiteral("清空列表"));
    ToolButton9 = tool("ToolButton9", QStringLiteral("选择商品"));
    ToolButton8 = tool("ToolButton8", QStringLiteral("删除所选"));
    ToolButton3 = tool("ToolButton3", QStringLiteral("打  印"));
    ToolButton5 = tool("ToolButton5", QStringLiteral("预  览"));
    ToolButton1 = tool("ToolButton1", QStringLiteral("导  出"));

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(
        QStringLiteral("提示：这里是本次进货的商品列表，软件将按照这里的内容登记进货，蓝色的列表示可以"
                       "直接编辑，请点上面的[选择商品]按钮来添加进货内容。"));
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    using F = GridColumn::Footer;
    // The order matters beyond the display: the statements after the list pick out columns by
    // position.
    std::vector<GridColumn> columns = {
        GridColumn::line("商品编号", "商品编号", true, true, F::Text),
        GridColumn::line(LineFields::leibie, "商品类别", true, false),
        GridColumn::line(LineFields::pinming, "品名", true),
        GridColumn::line(LineFields::guige, "规格", true),
        GridColumn::line(LineFields::danwei, "单位", true),
        GridColumn::line(LineFields::tiaoma, "条码", true, false),
        GridColumn::line(LineFields::jinjia, "进价", true, false),
        GridColumn::line("scjinjia", "上次进价", true),
        GridColumn::line(LineFields::shijia, "进货实价", false),
        GridColumn::line(LineFields::shuliang, "数量", false, true, F::Sum),
        GridColumn::line(LineFields::danjia, "销售单价", false),
        GridColumn::line(LineFields::pifajia, "批发价", true, false),
        GridColumn::line("xiaoji", "进价小计", true, true, F::Sum),
        GridColumn::line(LineFields::pinpai, "品牌", true, false),
        GridColumn::line(LineFields::beizhu, "备注", false, false),
    };
    // The last column must stay 备注, index 0 商品编号 and index 2 品名. A column inserted before them or
    // added at the end shifts these settings onto the wrong field. They also have to be made
    // before setColumns, which is given this local vector.
    columns.back().editor = GridColumn::Editor::pickList(); // the option list 备注, read at show
    columns[0].footerText = QStringLiteral("合计：");
    columns[0].editButton = columns[2].editButton = true; // 商品编号 and 品名 open the product picker
    GridColumn::colourEditable(columns);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the product picker
    DBGridEh1->setRowKeys(true);           // lines appended and deleted in the grid itself
    // The colour is decided by a callback per row, so it follows the current prices of the line
    // and no colour has to be stored with it.
    DBGridEh1->setRowTextColor(
        [this](int row) { return isRedRow(row) ? std::optional<QColor>(Qt::red) : std::nullopt; });

    // Layout.
    auto* header = new QGridLayout;
    FieldGrid::put(header,
                   {{label("单    号："), RzEdit1},
                    {label("下单日期："), RzDateTimeEdit1},
                    {label("商    号："), FlatComboBox1},
                    {label("商    名："), FlatComboBox3},
                    {label("收货仓库："), FlatComboBox2},
                    {label("付款账户："), FlatComboBox6},
                    {label("已付金额："), DBNumberEditEh1},
                    {label("本次总额："), RzNumericEdit1},
                    {label("快速录入："), RzComboBox1},
                    {nullptr, RzButtonEdit2},
                    {label("运输费用："), DBNumberEditEh2},
                    {label("采 购 员："), FlatComboBox5}},
                   4, false);
    auto* footer = new QGridLayout;
    FieldGrid::put(footer, {{label("附加说明："), FlatComboBox4}, {label("摘    要："), edit1}}, 2, false);
    layOutEntry(toolbar, header, footer, {RzCheckBox1, RzCheckBox2}, {FlatButton2, SpeedButton1, FlatButton1});
    setTabOrder(RzButtonEdit2, DBGridEh1->view()); // from the code box straight into the lines

    // Events.
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
    // A double click, the button inside a cell and the toolbar button lead to the same picker, so
    // a change to ToolButton9Click affects the three of them.
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton9Click(); });
    connect(DBGridEh1, &DBGridEh::editButtonClicked, this, [this] { ToolButton9Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    // Down past the last line and Insert give an empty line for the user to fill (the next
    // product picked or entered goes into it); Ctrl+Delete deletes the current line.
    connect(DBGridEh1, &DBGridEh::appendRowRequested, this,
            [this] { MemTableEh1->openEmptyLine(MemTableEh1->rowCount()); });
    connect(DBGridEh1, &DBGridEh::insertRowRequested, this, [this](int row) { MemTableEh1->openEmptyLine(row); });
    connect(DBGridEh1, &DBGridEh::deleteRowRequested, this, [this](int row) {
        // ToolButton8Click deletes the current line, so the row named by the signal has to be made
        // current first; otherwise another line could go.
        MemTableEh1->setCurrentRow(row);
        ToolButton8Click();
    });
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2ButtonClick(); });
    CodeBoxButton::add(RzButtonEdit2, [this] { RzButtonEdit2ButtonClick(); });
    // QComboBox has no editingFinished of its own, so the signal is taken from its inner line
    // edit. That exists because the box was made editable above; without it lineEdit() would
    // return null.
    connect(RzComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] { RzComboBox1Exit(); });
    connect(FlatComboBox1, &QComboBox::currentTextChanged, this, [this] { FlatComboBox1Change(); });
    // Timer1Timer posts lines itself when it raises a price, so this connection calls back into
    // it; m_recalculating stops that second entry.
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { Timer1Timer(); });
    connect(DBNumberEditEh2, &NumberBox::editingFinished, this, [this] { Timer1Timer(); });
    connect(DBNumberEditEh1, &NumberBox::textChanged, this, [this] { DBNumberEditEh1Change(); });
    connect(DBNumberEditEh1, &NumberBox::editingFinished, this, [this] { DBNumberEditEh1Change(); });
    // Both amount boxes lead to the same comparison, so the 已清款 tick is judged anew whether the
    // paid amount or the total changes.
    connect(RzNumericEdit1, &NumberBox::textChanged, this, [this] { DBNumberEditEh1Change(); });
    connect(RzCheckBox1, &QCheckBox::toggled, this, [this] { RzCheckBox1Click(); });
    // toggled is also emitted when code calls setChecked, so DBNumberEditEh1Change reaches
    // RzCheckBox2Click through this connection. Qt emits it on a real change of state only, which
    // ends the chain between the amounts and the tick.
    connect(RzCheckBox2, &QCheckBox::toggled, this, [this] { RzCheckBox2Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
}

QWidget* TJinHuoDan::firstField() const {
    // A scanned or typed code goes into the code box from the first key.
    return RzButtonEdit2;
}

// Connects the query and then loads the lists, defaults and remarks, in one try block. On a
// database error it shows the message and returns false, with the lists loaded up to that point
// left as they are.
bool TJinHuoDan::showDocument() {
    LoginState& f = main();
    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        q.Close();
        FlatComboBox1->reload(q);
        // Called directly because currentTextChanged stays silent when the reload leaves the same
        // text in the box; the supplier name and the last prices would then not be refreshed.
        FlatComboBox1Change();
        restoreGridLayout();
        RzDateTimeEdit1->setDate(Clock::today());

        RzComboBox1->setCurrentText(storedLookupMode(q));
        QStringList remarks;
        fillFromOptionList(q, QStringLiteral("备注"), remarks);
        DBGridEh1->setPickList(DBGridEh1->columnByField(LineFields::beizhu), remarks);

        // An empty product table brings a hint, not a refusal: the loading goes on so that the
        // user can create the first product from this window.
        q.setSql(QStringLiteral("SELECT COUNT(ID) AS n FROM 商品表"));
        q.Open();
        const bool noProducts = q.asInteger(QStringLiteral("n")) == 0;
        q.Close();
        if (noProducts)
            Prompt::current().message(
                QStringLiteral("您的商品表中还没有商品，请先点击进货单左上角的<新建商品>按钮来创建一种商品进货。"));

        QStringList values;
        fillFromOptionList(q, QStringLiteral("仓库"), values);
        FlatComboBox2->clear();
        FlatComboBox2->addItems(values);
        // Without a warehouse the box has no selection and its text is empty, which checkDocument
        // later refuses.
        FlatComboBox2->setCurrentIndex(values.isEmpty() ? -1 : 0);

        FlatComboBox6->clear();
        FlatComboBox6->addItems(Money::accountNames(q));
        FlatComboBox6->setCurrentIndex(FlatComboBox6->count() > 0 ? 0 : -1);

        q.setSql(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY 姓名"));
        q.Open();
        FlatComboBox5->clear();
        for (q.First(); !q.Eof(); q.Next())
            FlatComboBox5->addItem(q.asString(QStringLiteral("姓名")));
        q.Close();
        // The box is editable, so the login name is shown even when it is not among the employees
        // just loaded.
        FlatComboBox5->setCurrentText(f.LoginName);

        // Both boxes start with the first stored option. value(0) gives an empty string for an
        // empty list, so a kind without options leaves its box blank instead of reading past the
        // end.
        for (auto [box, kind] : {std::pair{edit1, QStringLiteral("进货单摘要设定")},
                                 std::pair{FlatComboBox4, QStringLiteral("进货单附加说明设定")}}) {
            values.clear();
            fillFromOptionList(q, kind, values);
            box->clear();
            box->addItems(values);
            box->setCurrentText(values.value(0));
        }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

void TJinHuoDan::ToolButton2Click() {
    clearForNextDocument();
}

// The amounts are set to an explicit 0 because checkDocument refuses a blank freight, total or
// paid amount.
void TJinHuoDan::resetDocumentFields() {
    DBNumberEditEh2->setValue(Currency());
    RzCheckBox2->setChecked(false);
    RzNumericEdit1->setValue(Currency());
    DBNumberEditEh1->setValue(Currency());
}

void TJinHuoDan::FlatButton1Click() {
    ToolButton2Click();
    close();
}

// The window is found by its name, so this unit needs no include for it. Nothing happens when the
// lookup gives null.
void TJinHuoDan::ToolButton6Click() {
    if (TForm* w = Forms::byName(QStringLiteral("TAdd_product_Form")))
        w->open();
}

void TJinHuoDan::ToolButton9Click() {
    auto* picker = Forms::get<TJinhuo_SelectProduct>();
    if (!picker)
        return;
    // The picker's first list is the product list without a condition.
    picker->SqlText->Close();
    // The picker's query may still hold the parameters of an earlier search. They are dropped
    // before the unconditional SQL is set, since that text has no condition to bind them to.
    picker->SqlText->clearParams();
    picker->SqlText->setSql(TJinhuo_SelectProduct::productListSql());
    picker->open();
}

// A deleted line is not posted, so the linePosted connection can't be relied on for the new total;
// it is worked out here, and only when a line really went.
void TJinHuoDan::ToolButton8Click() {
    if (deleteCurrentLine())
        Timer1Timer();
}

// Enters a product as if the user had chosen the column and typed the code, so the same checks,
// prompts and clearing apply. Setting the text from code does not emit editingFinished, so this
// call by itself does not store the column as the user's lookup mode.
void TJinHuoDan::quickEntry(const QString& column, const QString& code) {
    RzComboBox1->setCurrentText(column);
    RzButtonEdit2->setText(code);
    RzButtonEdit2ButtonClick();
}

// Turns a typed or scanned code into a line in four steps: check the column, read the supplier's
// last price, look the product up, then append it or let the user choose among several. An unknown
// code adds nothing and clears the box.
void TJinHuoDan::RzButtonEdit2ButtonClick() {
    const QString column = RzComboBox1->currentText();
    const QString code = RzButtonEdit2->text();
    // Only a column of the list reaches the statement text.
    const CodeLookup lookup{column, code, {}, true, false};
    // This has to come before the SQL below is built: a column name can't be bound as a parameter
    // and goes into the text through arg, while the code and the supplier are bound.
    if (!lookup.valid()) {
        RzButtonEdit2->clear();
        return;
    }
    LoginState& f = main();
    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        q.Close();
        q.clearParams();
        q.setSql(
            QStringLiteral("SELECT 进价 FROM 采购明细记录表 WHERE 商号 = :s AND \"%1\" = :k ORDER BY 编号 DESC LIMIT 1")
                .arg(column));
        q.setParam(QStringLiteral("s"), FlatComboBox1->currentText());
        q.setParam(QStringLiteral("k"), code);
        q.Open();
        // The price is copied out before the query is reused for the product lookup. With no
        // earlier purchase from this supplier it is a null value, which leaves the last price of
        // the line blank instead of 0.
        const QVariant lastPrice = q.IsEmpty() ? QVariant() : q.value(QStringLiteral("进价"));
        q.Close();

        lookup.prepare(q);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            RzButtonEdit2->clear();
            return;
        }
        // More than one product can share a barcode or mnemonic. With the prompt switched on the
        // user chooses; with it off, or when the search is by 商品编号, the first row found is taken.
        if (f.SameCodePrompt && q.RecordCount() > 1 && column != QStringLiteral("商品编号")) {
            q.Close();
            RzButtonEdit2->clear();
            if (auto* w = Forms::get<TSelectoneForm>()) {
                // The chooser gets the lookup and the target table before it opens, since the
                // choice is made there and this method returns without adding a line.
                w->Lookup = lookup;
                w->TargetList = MemTableEh1;
                w->Mode = QStringLiteral("新进货单");
                w->CallerForm = this;
                w->open();
            }
            return;
        }
        // Copies from the current row of q, so it must run before the query is closed.
        appendProductLine(*MemTableEh1, q, lastPrice);
        q.Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    // Also reached after a database error, so the next scan starts in an empty box and is not
    // joined to the old code.
    RzButtonEdit2->clear();
}

// Stores the column that showDocument puts back through storedLookupMode.
void TJinHuoDan::RzComboBox1Exit() {
    storeLookupMode(RzComboBox1->currentText());
}

// Shows the name of the chosen supplier and looks up, line by line, what that supplier last
// charged for the product. It runs one query per line. On an error the lines already done keep
// their new value and the rest the old one.
void TJinHuoDan::FlatComboBox1Change() {
    FlatComboBox3->setText(FlatComboBox1->supplierName());
    // The name above needs no query and is updated regardless; the prices have to wait until
    // showDocument has set the connection.
    if (!ADOQuery1->connection())
        return;
    db::Query& q = *ADOQuery1;
    LineTable& t = *MemTableEh1;
    try {
        for (int row = 0; row < t.rowCount(); ++row) {
            q.Close();
            q.clearParams();
            q.setSql(QStringLiteral(
                "SELECT 进价 FROM 采购明细记录表 WHERE 商号 = :s AND 商品编号 = :code ORDER BY 编号 DESC LIMIT 1"));
            q.setParam(QStringLiteral("s"), FlatComboBox1->currentText());
            q.setParam(QStringLiteral("code"), t.text(row, LineFields::code));
            q.Open();
            // A product never bought from this supplier gets a null, which also removes the price
            // left by the supplier chosen before. The line is set but not posted, as this field
            // has no part in the total.
            t.set(row, QStringLiteral("scjinjia"), q.IsEmpty() ? QVariant() : q.value(QStringLiteral("进价")));
            q.Close();
        }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// A line is red when the actual purchase price times DanjiaRate exceeds its selling price. With a
// rate of 1.2 and a purchase price of 10, a selling price of 11 is red and one of 12 is not, as
// equality passes. An index outside the table counts as not red.
bool TJinHuoDan::isRedRow(int row) const {
    const LineTable& t = *MemTableEh1;
    if (row < 0 || row >= t.rowCount())
        return false;
    const double rate = main().DanjiaRate;
    try {
        return num(t, row, LineFields::shijia) * Currency::fromDouble(rate) > num(t, row, LineFields::danjia);
    } catch (const CurrencyOverflow&) {
        // Beyond any amount: above every selling price when positive.
        return (num(t, row, LineFields::shijia) > Currency()) == (rate > 0);
    }
}

// Sums the line amounts only; the freight is kept apart and reaches the posting as its own value.
// CurrencyOverflow is left to the caller.
Currency TJinHuoDan::lineTotal() const {
    const LineTable& t = *MemTableEh1;
    Currency total;
    for (int row = 0; row < t.rowCount(); ++row)
        total += num(t, row, "xiaoji");
    return total;
}

// Recalculates the document after a line or the freight changes. With AutoFixDanjia on it first
// raises selling prices that are too low, then sums the lines and updates the total, the tick and,
// if the sum does not fit, the user. The guard turns away the nested calls caused by its own
// posts.
void TJinHuoDan::Timer1Timer() {
    if (m_recalculating)
        return;
    m_recalculating = true;
    LineTable& t = *MemTableEh1;
    // Remembered and put back after the loop, so that posting other lines does not move the user
    // away from the line being worked on.
    const int current = t.currentRow();
    const LoginState& f = main();
    // Stays empty when an amount overflows, which tells "no total" apart from a total of 0 further
    // down.
    std::optional<Currency> total;
    try {
        const Currency rate = Currency::fromDouble(f.DanjiaRate);
        for (int row = 0; row < t.rowCount(); ++row) {
            if (f.AutoFixDanjia && num(t, row, LineFields::shuliang) > Currency()) {
                const Currency fixed = num(t, row, LineFields::shijia) * rate;
                // Prices go up here and never down. At a rate of 1.2 and an actual price of 10, a
                // selling price of 11 becomes 12, while 15 is kept. Lines with a zero or negative
                // quantity are left alone.
                if (fixed > num(t, row, LineFields::danjia)) {
                    t.set(row, LineFields::danjia, QVariant::fromValue(fixed));
                    t.post(row);
                }
            }
        }
        total = lineTotal();
    } catch (const CurrencyOverflow&) {
    }
    t.setCurrentRow(current);
    m_recalculating = false;
    // A total out of range leaves the box empty; the save refuses the lines.
    if (total)
        RzNumericEdit1->setValue(*total);
    else
        RzNumericEdit1->setText(QString());
    // Called directly because textChanged is not emitted when the box already held the same text.
    DBNumberEditEh1Change();
    // The message comes last, when the guard is released and the boxes agree with each other,
    // since events can be handled while it is open.
    if (!total)
        Prompt::current().message(CurrencyOverflow::message());
}

// The tick follows the amounts: 37.50 paid on a total of 37.50 counts as cleared. Both boxes must
// hold a number, so two empty boxes are not taken as equal.
void TJinHuoDan::DBNumberEditEh1Change() {
    const auto paid = DBNumberEditEh1->number();
    const auto total = RzNumericEdit1->number();
    RzCheckBox2->setChecked(paid && total && *paid == *total);
}

// Ticking fills in the whole total as paid, and unticking sets the paid amount to 0. A cleared
// document must also be posted to the account, so ticking turns 直接进账 on as well.
void TJinHuoDan::RzCheckBox2Click() {
    if (RzCheckBox2->isChecked()) {
        RzCheckBox1->setChecked(true);
        // When the total is no number its text is copied as it stands, so the paid box shows the
        // same state as the total and is not given a false 0.
        if (const auto total = RzNumericEdit1->number())
            DBNumberEditEh1->setValue(*total);
        else
            DBNumberEditEh1->setText(RzNumericEdit1->text());
    } else {
        DBNumberEditEh1->setValue(Currency());
    }
}

// The other half of the rule in RzCheckBox2Click: once 直接进账 is taken off, the document can't stay
// marked as cleared. Ticking the box changes nothing else.
void TJinHuoDan::RzCheckBox1Click() {
    if (!RzCheckBox1->isChecked()) {
        RzCheckBox2->setChecked(false);
        DBNumberEditEh1Change();
    }
}

// Takes a snapshot of the screen for the posting. Blank or unreadable amounts silently become 0
// here, so checkDocument has to come first.
PurchasePosting::Document TJinHuoDan::document() const {
    PurchasePosting::Document d;
    d.number = RzEdit1->text();
    d.date = RzDateTimeEdit1->text();
    d.supplier = FlatComboBox1->currentText();
    d.supplierName = FlatComboBox3->text();
    d.buyer = FlatComboBox5->currentText();
    d.warehouse = FlatComboBox2->currentText();
    d.account = FlatComboBox6->currentText();
    d.summary = edit1->currentText();
    d.note = FlatComboBox4->currentText();
    d.total = RzNumericEdit1->number().value_or(Currency());
    d.paid = DBNumberEditEh1->number().value_or(Currency());
    d.freight = DBNumberEditEh2->number().value_or(Currency());
    d.post = RzCheckBox1->isChecked();
    d.paidOff = RzCheckBox2->isChecked();
    const LineTable& t = *MemTableEh1;
    for (int row = 0; row < t.rowCount(); ++row) {
        auto n = [&](const char* field) { return num(t, row, field); };
        // The amounts are given by position and share one type, so two swapped values would still
        // compile. The order is quantity, 进价, actual price, selling price, wholesale price, member
        // price, discount and commission. The product id comes from productField(); when that is
        // null the text ID is converted instead, "57" giving 57 and text that is no number giving
        // 0.
        d.lines.push_back({LineFields::goodsAt(t, row), n(LineFields::shuliang), n(LineFields::jinjia),
                           n(LineFields::shijia), n(LineFields::danjia), n(LineFields::pifajia),
                           n(LineFields::huiyuanjia), n(LineFields::zhekou), n(LineFields::ticheng),
                           t.get(row, productField()).isNull() ? t.text(row, LineFields::id).toLongLong()
                                                               : t.get(row, productField()).toLongLong()});
    }
    return d;
}

// Goes through the rules in order and stops at the first one broken, with its message. It writes
// nothing, so after a refusal the user can correct the entry and save again.
bool TJinHuoDan::checkDocument() {
    Prompt& p = Prompt::current();
    auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    // An amount of the lines that does not fit is refused before anything else: the
    // total box is then empty.
    try {
        // The sum itself is not used; the call is made for the exception it throws when an amount
        // does not fit.
        lineTotal();
    } catch (const CurrencyOverflow&) {
        return fail(CurrencyOverflow::message());
    }
    if (FlatComboBox2->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("收货仓库不能为空!"));
    if (DBNumberEditEh2->text().trimmed().isEmpty())
        return fail(QStringLiteral("运输费用不能为空!"));
    if (FlatComboBox1->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("商号不能为空，请新增一个供应商。"));
    if (RzNumericEdit1->text().trimmed().isEmpty())
        return fail(QStringLiteral("总额不能为空，请改为0"));
    if (!Routines::IsDate(RzDateTimeEdit1->text()))
        return fail(QStringLiteral("下单日期时间格式不正确!"));
    // The amounts must be numbers before anything is written.
    if (DBNumberEditEh1->text().trimmed().isEmpty())
        return fail(QStringLiteral("已付金额不能为空!"));
    const NumberBox* amounts[] = {DBNumberEditEh1, RzNumericEdit1, DBNumberEditEh2};
    // Range is tested over the three boxes before the number test, so a value that is too large
    // gets the overflow message and not the one about needing a number.
    for (const NumberBox* box : amounts)
        if (box->isOutOfRange())
            return fail(CurrencyOverflow::message());
    for (const NumberBox* box : amounts)
        if (!box->number())
            return fail(QStringLiteral("金额必须是数字!"));
    const LineTable& t = *MemTableEh1;
    // A document without lines is allowed, but only after the user confirms it.
    if (t.rowCount() == 0 &&
        !p.question(QStringLiteral("商品列表为空,是否忽略?"), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    // These fields must be filled because num and document() would read a blank as 0, and a
    // forgotten price or quantity would be posted as zero.
    const LineChecks::Rules rules{LineFields::danjia,
                                  LineFields::jinjia,
                                  {{QStringLiteral("商品编号"), QStringLiteral("商品编号不能为空，请选择商品。")},
                                   {LineFields::shuliang, QStringLiteral("数量不能为空！")},
                                   {LineFields::zhekou, QStringLiteral("折扣不能为空！")},
                                   {LineFields::shijia, QStringLiteral("进货实价不能为空！")},
                                   {LineFields::danjia, QStringLiteral("销售单价不能为空！")},
                                   {LineFields::pifajia, QStringLiteral("批发价不能为空！")},
                                   {LineFields::huiyuanjia, QStringLiteral("会员价不能为空！")},
                                   {LineFields::jinjia, QStringLiteral("进价不能为空！")}}};
    if (!LineChecks::show(LineChecks::check(t, rules)))
        return false;
    // A negative line takes its quantity out of a lot of the receiving warehouse; one
    // that has none is refused here, before anything is written.
    try {
        // For example, a line of -2 is refused when findLot gives 0 for its product in the chosen
        // warehouse. Lines with a positive or zero quantity need no existing lot and are not
        // looked up.
        for (int row = 0; row < t.rowCount(); ++row) {
            const QString code = t.text(row, LineFields::code);
            if (num(t, row, LineFields::shuliang) < Currency() &&
                Stock::findLot(*main().TEMPADO, code, FlatComboBox2->currentText()) == 0)
                return fail(QStringLiteral("商品") + code + QStringLiteral("在收货仓库中没有库存，不能减少数量。"));
        }
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

QString TJinHuoDan::postingQuestion() const {
    return QStringLiteral("已付金额为：") + DBNumberEditEh1->text() + QStringLiteral("，确认无误吗?");
}

// The document is read from the screen at this moment, so the fields must not be cleared before
// this call. A db::Error is not caught here and goes to the caller.
void TJinHuoDan::postDocument() {
    const LoginState& f = main();
    PurchasePosting::save(*f.TEMPADO, document(), {f.LoginName, f.MergeStock, f.KucunMaxDefault, f.KucunMinDefault});
}

void TJinHuoDan::SpeedButton1Click() {
    saveDocument();
}

// Answers the names a print template asks for with what the window shows now, whether saved or
// not. Names not handled here go to the base class.
std::optional<QString> TJinHuoDan::reportVariable(const QString& name) const {
    const Currency total = RzNumericEdit1->number().value_or(Currency());
    const Currency paid = DBNumberEditEh1->number().value_or(Currency());
    if (name == QStringLiteral("商号"))
        return FlatComboBox1->currentText();
    if (name == QStringLiteral("商名"))
        return FlatComboBox3->text();
    if (name == QStringLiteral("收货仓库"))
        return FlatComboBox2->currentText();
    if (name == QStringLiteral("付款账户"))
        return FlatComboBox6->currentText();
    // The amount in words starts from the parsed total, so a blank total is worded as 0, while
    // 本次总额 below gives the text of the box and stays blank.
    if (name == QStringLiteral("大写金额"))
        return Routines::MaxtoMin(total);
    if (name == QStringLiteral("已付金额"))
        return DBNumberEditEh1->text();
    // Total minus paid with two decimals: 100 less 37.5 gives "62.50". If the difference does not
    // fit, the overflow message takes its place in the report, so the exception does not leave
    // this method.
    if (name == QStringLiteral("欠款余额")) {
        try {
            return QString::number((total - paid).toDouble(), 'f', 2);
        } catch (const CurrencyOverflow&) {
            return CurrencyOverflow::message();
        }
    }
    if (name == QStringLiteral("本次总额"))
        return RzNumericEdit1->text();
    if (name == QStringLiteral("采购员"))
        return FlatComboBox5->currentText();
    if (name == QStringLiteral("附加说明"))
        return FlatComboBox4->currentText();
    if (name == QStringLiteral("摘要"))
        return edit1->currentText();
    return DocumentWindow::reportVariable(name);
}

// Print, preview and export use the same template file and differ in the mode alone, so the three
// outputs show the same document.
void TJinHuoDan::ToolButton3Click() {
    printTemplate(main().JinhuoFile, PrintMode::Print, QStringLiteral("进货单"));
}

void TJinHuoDan::ToolButton5Click() {
    printTemplate(main().JinhuoFile, PrintMode::Preview, QStringLiteral("进货单"));
}

void TJinHuoDan::ToolButton1Click() {
    printTemplate(main().JinhuoFile, PrintMode::Export, QStringLiteral("进货单"));
}

// The order form is the current document shown through a different template. This handler opens a
// preview and stores no order.
void TJinHuoDan::FlatButton2Click() {
    printTemplate(main().DinghuoFile, PrintMode::Preview, QStringLiteral("订货单"));
}

// Called while the constructor is still preparing the base class arguments, so it must not touch
// the object's state. The constructor, document() and appendProductLine share the field name
// through it.
QString TJinHuoDan::productField() {
    return QStringLiteral("shangpinid");
}

// Adds one line from the product row that the query stands on. It works on the table it is given
// and leaves the query open, so closing it is up to the caller.
void TJinHuoDan::appendProductLine(LineTable& lines, const db::Query& product, const QVariant& lastPrice) {
    const int row = lines.append();
    // 进价 is copied twice: jinjia keeps the product's listed price, while shijia starts equal to it
    // and can then be edited to the price really paid.
    const std::pair<const char*, const char*> copy[] = {
        {"商品编号", "商品编号"},         {LineFields::pinming, "品名"},    {LineFields::guige, "规格"},
        {LineFields::tiaoma, "条码"},     {LineFields::danwei, "单位"},     {LineFields::danjia, "单价"},
        {LineFields::jinjia, "进价"},     {LineFields::shijia, "进价"},     {LineFields::gybianhao, "供应商编号"},
        {LineFields::zjma, "助记码"},     {LineFields::leibie, "商品类别"}, {LineFields::pinpai, "品牌"},
        {LineFields::beizhu, "备注"},     {LineFields::pifajia, "批发价"},  {LineFields::huiyuanjia, "会员价"},
        {LineFields::zhekou, "默认折扣"}, {LineFields::ticheng, "提成率"}};
    for (const auto& [field, column] : copy)
        lines.set(row, QString::fromUtf8(field), product.value(QString::fromUtf8(column)));
    lines.set(row, productField(), product.value(QStringLiteral("ID")));
    // A quantity of 1 makes the line count at once: a product with a 进价 of 12.50 adds 12.50 to the
    // total before the user types anything.
    lines.set(row, LineFields::shuliang, QVariant::fromValue(Currency::fromInt(1)));
    lines.set(row, QStringLiteral("scjinjia"), lastPrice);
    // Posting comes last because it sets off the recalculation in this window, which reads the
    // quantity and prices; an earlier post would work with a half-filled line.
    lines.post(row);
}
