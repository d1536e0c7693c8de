/*
 * Enters a new stocktaking: the user chooses a warehouse, picks its lots, corrects the counts and
 * saves. Picked lots become lines of MemTableEh1, whose signals make DBGridEh1Exit() recompute the
 * four totals. The first picking locks the warehouse box, and the box's enabled state then tells
 * showDocument() and firstField() that lines may have been kept; clearing or discarding unlocks
 * it. For saving, checkDocument() tests the entry and postDocument() passes count() to
 * StocktakingPosting. Totals, check and posting all read the lines through
 * StocktakingPosting::linesFrom().
 */
#include "inventory/Tpandian_add.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kWord = QStringLiteral("盘点单");

// A cell without a number counts as 0, so the calculated columns below have a result even for a
// line that is only partly filled.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

DocumentWindow::Design design() {
    using K = LineTable::Kind;
    DocumentWindow::Design d;
    d.headerTable = QStringLiteral("盘点记录表");
    d.gridSection = QStringLiteral("pandian2");
    // Book quantity, counted quantity and remark are fields this document adds to its lines. The
    // two differences are not listed here because the constructor adds them as calculated fields.
    d.extraFields = {{QStringLiteral("zhangmianshu"), K::Number, 0},
                     {QStringLiteral("pandianshu"), K::Number, 0},
                     {QStringLiteral("pdbeizhu"), K::Text, 50}};
    d.reserveOn = DocumentWindow::OnShow | DocumentWindow::OnDateLeft;
    return d;
}

} // namespace

Tpandian_add::Tpandian_add() : DocumentWindow(design()) {
    setObjectName(QStringLiteral("pandian_add"));
    setWindowTitle(QStringLiteral("盘点单"));
    resize(900, 600);
    // 数量差 and 进价差 follow the count and the cost of their line.
    MemTableEh1->addCalculated(QStringLiteral("shuliangcha"), [](const LineTable& t, int row) {
        // Counted minus booked, so a loss is negative: 8 counted against 10 booked gives -2.
        return QVariant::fromValue(num(t, row, "pandianshu") - num(t, row, "zhangmianshu"));
    });
    MemTableEh1->addCalculated(QStringLiteral("jinjiacha"), [](const LineTable& t, int row) {
        // The same difference valued at the line's cost: -2 at a cost of 5 gives -10. It is worked
        // out from the two quantities and does not read shuliangcha, so it does not depend on that
        // field being calculated first.
        return QVariant::fromValue((num(t, row, "pandianshu") - num(t, row, "zhangmianshu")) *
                                   num(t, row, LineFields::jinjia));
    });
    MemTableEh1->setNotANumberMessage(QStringLiteral("pandianshu"), QStringLiteral("数量必须为数字。"));
    // A count is a number of at least 0: an emptied count cell keeps its count.
    MemTableEh1->setNonNegative(QStringLiteral("pandianshu"), StocktakingPosting::belowZeroMessage());
    MemTableEh1->setNotANumberMessage(LineFields::jinjia, QStringLiteral("进价必须为数字。"));

    // Returns the widget with its own type, so that creating, naming and assigning it fit in one
    // statement.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [&](const char* name, bool editable) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(editable);
        // Text typed into an editable box is used for this document but not added to its drop-down
        // list.
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    auto total = [&](const char* name, int decimals) {
        auto* b = named(new NumberBox(this, decimals), name);
        // The totals are written by DBGridEh1Exit() alone; without typing and without spin buttons
        // the user cannot make them differ from the lines.
        b->setReadOnly(true);
        b->setButtonSymbols(QAbstractSpinBox::NoButtons);
        b->setValue(Currency());
        return b;
    };
    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = combo("FlatComboBox1", false);
    FlatComboBox2 = combo("FlatComboBox2", true);
    FlatComboBox3 = combo("FlatComboBox3", true);
    FlatComboBox4 = combo("FlatComboBox4", true);
    FlatComboBox5 = combo("FlatComboBox5", true);
    DBNumberEditEh1 = total("DBNumberEditEh1", 2);
    DBNumberEditEh2 = total("DBNumberEditEh2", 0);
    DBNumberEditEh3 = total("DBNumberEditEh3", 0);
    DBNumberEditEh4 = total("DBNumberEditEh4", 2);
    Label13 = named(new QLabel(this), "Label13");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("自动调整账面库存"), this), "RzCheckBox1");
    // Ticked and disabled: the user sees the setting but cannot switch it off.
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");

    auto* toolbar = new QToolBar(this);
    ToolButton9 = addToolButton(toolbar, "ToolButton9", "选择商品", [this] { ToolButton9Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "删除所选", [this] { ToolButton8Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "导  出", [this] { ToolButton1Click(); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setToolTip(QStringLiteral("蓝色的列表示可以直接编辑，请点上面的[选择商品]按钮来添加盘点商品。"));
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    // Only the count and the cost are typed.
    std::vector<GridColumn> columns = countColumns();
    // countColumns() delivers its columns read-only; this loop opens the two that are typed and
    // leaves the others shut, the remark pdbeizhu among them.
    for (GridColumn& c : columns)
        c.readOnly = c.fieldName != QStringLiteral("pandianshu") && c.fieldName != LineFields::jinjia;
    // Follows the loop above so that the colouring meets the final readOnly flags. The hidden
    // columns added afterwards are read-only in any case.
    GridColumn::colourEditable(columns);
    // Position 2 puts the barcode behind 商品编号 and 品名. Those two have to stay at 0 and 1, because
    // the edit buttons are set by index below.
    columns.insert(columns.begin() + 2, hiddenColumn(LineFields::tiaoma, "条码", 90));
    columns.push_back(hiddenColumn(LineFields::pinpai, "品牌", 70));
    columns.push_back(hiddenColumn(LineFields::beizhu, "备注", 100));
    columns[0].editButton = columns[1].editButton = true; // 商品编号 and 品名 open the picker
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the picker

    auto* header = new QGridLayout;
    FieldGrid::put(header,
                   {{label("单    号："), RzEdit1},
                    {label("盘点日期："), RzDateTimeEdit1},
                    {label("盘点仓库："), FlatComboBox1},
                    {label("盘点人员："), FlatComboBox2},
                    {label("盘点范围："), FlatComboBox3},
                    {label("盘点方法："), FlatComboBox4},
                    {label("损失总额："), DBNumberEditEh1},
                    {label("损失总量："), DBNumberEditEh2},
                    {label("盘点概况："), FlatComboBox5},
                    {label("盘盈总量："), DBNumberEditEh3},
                    {label("盘盈总额："), DBNumberEditEh4},
                    {label("操作员："), Label13}},
                   4, true);
    layOutEntry(toolbar, header, nullptr, {RzCheckBox1}, {SpeedButton1, FlatButton1});

    // Double click and edit button take the same way as the toolbar button, so the warehouse is
    // checked and locked before the picker opens.
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton9Click(); });
    connect(DBGridEh1, &DBGridEh::editButtonClicked, this, [this] { ToolButton9Click(); });
    // The totals follow every stored, added and removed line.
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { DBGridEh1Exit(); });
    connect(MemTableEh1, &LineTable::linesChanged, this, [this] { DBGridEh1Exit(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
}

// Builds the visible columns in display order. The constructor relies on that order and on the
// read-only state, so moving one of the first two columns also means changing the indexes there.
std::vector<GridColumn> Tpandian_add::countColumns() {
    using F = GridColumn::Footer;
    auto col = [](const char* field, const char* title, int width, F footer = F::None) {
        GridColumn c = GridColumn::make(QString::fromUtf8(field), width, QString::fromUtf8(title));
        c.footer = footer;
        c.readOnly = true;
        return c;
    };
    std::vector<GridColumn> columns = {
        col("商品编号", "商品编号", 90, F::Text),  col(LineFields::pinming, "品名", 120),
        col(LineFields::guige, "规格", 70),        col(LineFields::danwei, "单位", 50),
        col("zhangmianshu", "帐面数", 70, F::Sum), col("pandianshu", "盘点数", 70, F::Sum),
        col("shuliangcha", "数量差", 70, F::Sum),  col("pdbeizhu", "盘点备注", 100),
        col(LineFields::jinjia, "进价", 70),       col("jinjiacha", "进价差", 70),
    };
    // The first column has a text footer instead of a sum and labels the sums to its right.
    columns[0].footerText = QStringLiteral("合计：");
    return columns;
}

// The column is part of the grid but starts out invisible, and it cannot be typed into.
GridColumn Tpandian_add::hiddenColumn(const char* field, const char* title, int width) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width, QString::fromUtf8(title));
    c.visible = false;
    c.readOnly = true;
    return c;
}

// Fills the header for an opening: operator, today's date, then the option lists from the
// database. The lines are left alone, so those from before a plain close are still there. Returns
// false after showing the message when a read fails; boxes filled before that keep their new
// lists.
bool Tpandian_add::showDocument() {
    LoginState& f = main();
    restoreGridLayout();
    Label13->setText(f.LoginName);
    RzDateTimeEdit1->setDate(Clock::today());
    try {
        // One shared query serves all the lists in turn, so each has to be read out before the
        // next statement is opened on it.
        db::Query& q = *f.TEMPADO;
        // Lines kept from before the window was closed stay counted in the warehouse they
        // were picked for (the box is still locked); otherwise the first one is offered.
        const bool locked = !FlatComboBox1->isEnabled();
        // Taken before clear(), which empties the box and would lose the choice.
        const QString kept = FlatComboBox1->currentText();
        FlatComboBox1->clear();
        FlatComboBox1->addItems(ProductBoxes::optionList(q, QStringLiteral("仓库")));
        // findText() gives -1 when the kept warehouse is no longer among the options. The box is
        // then blank, as it is with no options at all, and checkDocument() refuses the document
        // until a warehouse is chosen.
        if (locked)
            FlatComboBox1->setCurrentIndex(FlatComboBox1->findText(kept));
        else
            FlatComboBox1->setCurrentIndex(FlatComboBox1->count() > 0 ? 0 : -1);

        q.Open(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), {});
        const QStringList staff = ProductBoxes::readColumn(q, QStringLiteral("姓名"));
        q.Close();
        FlatComboBox2->clear();
        FlatComboBox2->addItems(staff);
        // The box is editable, so the login name is shown even if it is not among the staff just
        // read.
        FlatComboBox2->setCurrentText(f.LoginName);

        const QStringList scopes = ProductBoxes::optionList(q, QStringLiteral("盘点范围"));
        FlatComboBox3->clear();
        FlatComboBox3->addItems(scopes);
        // value(0) gives an empty text when there are no scopes, where plain indexing would read
        // past the end of the list.
        FlatComboBox3->setCurrentText(scopes.value(0));
        ProductBoxes::fillBox(FlatComboBox4, ProductBoxes::optionList(q, QStringLiteral("盘点方法")), QString());
        FlatComboBox4->setCurrentText(FlatComboBox4->itemText(0));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

QWidget* Tpandian_add::firstField() const {
    // The warehouse to count comes first; once it is locked to the lines kept, who counts.
    return FlatComboBox1->isEnabled() ? FlatComboBox1 : FlatComboBox2;
}

// Turns one stock lot into one line. 数量 is copied twice, as book and as counted quantity, so an
// untouched line shows no difference and only deviations need typing: a lot with 10 starts as 10
// and 10, and typing 8 makes the difference -2. It works on the table and query passed in, so the
// picker can hand over either the lot read afresh or its listed row.
void Tpandian_add::appendLot(LineTable& lines, const db::Query& lot) {
    const int row = lines.append();
    const std::pair<const char*, const char*> copy[] = {{"ID", "ID"},
                                                        {"商品编号", "商品编号"},
                                                        {LineFields::pinming, "品名"},
                                                        {LineFields::guige, "规格"},
                                                        {LineFields::danwei, "单位"},
                                                        {LineFields::tiaoma, "条码"},
                                                        {"zhangmianshu", "数量"},
                                                        {"pandianshu", "数量"},
                                                        {LineFields::danjia, "单价"},
                                                        {LineFields::jinjia, "进价"},
                                                        {LineFields::zjma, "助记码"},
                                                        {LineFields::leibie, "商品类别"},
                                                        {LineFields::cangku, "仓库"},
                                                        {LineFields::pinpai, "品牌"},
                                                        {LineFields::beizhu, "备注"}};
    for (const auto& [field, column] : copy)
        lines.set(row, QString::fromUtf8(field), lot.value(QString::fromUtf8(column)));
    // Posted only after all fields are set, so that the totals are taken from a complete line.
    lines.post(row);
}

void Tpandian_add::ToolButton9Click() {
    // The picker can narrow its list to this warehouse, so one has to be chosen before it opens.
    if (FlatComboBox1->currentText().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("请选择盘点仓库！"));
        FlatComboBox1->setFocus();
        return;
    }
    // The lines belong to this warehouse until the next clearing.
    FlatComboBox1->setEnabled(false);
    if (auto* picker = Forms::get<TSelectProduct2Pandian>())
        picker->open();
}

void Tpandian_add::ToolButton8Click() {
    deleteCurrentLine();
}

void Tpandian_add::ToolButton2Click() {
    clearForNextDocument();
}

// Once the lines are gone, the totals have to be taken again as well, or the boxes would go on
// showing those of the previous document.
void Tpandian_add::resetDocumentFields() {
    FlatComboBox1->setEnabled(true);
    DBGridEh1Exit();
}

void Tpandian_add::FlatButton1Click() {
    // Closing alone would keep the lines for the next opening, so discarding has to empty the
    // table first.
    MemTableEh1->clear();
    // With no line left the warehouse is free again.
    FlatComboBox1->setEnabled(true);
    close();
}

// Recomputes the four totals from all lines. The line signals, the reset and checkDocument() call
// it, so it has to cope with an empty table as well as a full one.
void Tpandian_add::DBGridEh1Exit() {
    StocktakingPosting::Totals t;
    try {
        // Kept in a local until the whole sum has succeeded: on an overflow the method leaves with
        // a message and the boxes keep their former values, with no mix of old and new.
        t = StocktakingPosting::totalsOf(StocktakingPosting::linesFrom(*MemTableEh1));
    } catch (const CurrencyOverflow&) {
        Prompt::current().message(CurrencyOverflow::message());
        return;
    }
    DBNumberEditEh1->setValue(t.lostValue);
    DBNumberEditEh2->setValue(t.lostQuantity);
    DBNumberEditEh3->setValue(t.gainedQuantity);
    DBNumberEditEh4->setValue(t.gainedValue);
}

// Gathers the header boxes and the lines into one value for the posting. The boxes' numbers do not
// follow the order of the fields, so check each pair here before moving a box: method comes from
// FlatComboBox4, scope from FlatComboBox3.
StocktakingPosting::Count Tpandian_add::count() const {
    StocktakingPosting::Count c;
    c.number = documentNumber();
    c.date = documentDate();
    c.counter = FlatComboBox2->currentText();
    c.warehouse = FlatComboBox1->currentText();
    c.method = FlatComboBox4->currentText();
    c.scope = FlatComboBox3->currentText();
    c.outcome = FlatComboBox5->currentText();
    c.lines = StocktakingPosting::linesFrom(*MemTableEh1);
    return c;
}

bool Tpandian_add::checkDocument() {
    Prompt& p = Prompt::current();
    // Needed besides the test in ToolButton9Click(), because a document without lines can be saved
    // without the picker ever having been opened.
    if (FlatComboBox1->currentText().trimmed().isEmpty()) {
        p.message(QStringLiteral("盘点仓库不能为空!"));
        return false;
    }
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        p.message(QStringLiteral("盘点人员不能为空!"));
        return false;
    }
    // The question comes up only for an empty list; agreeing to it lets a header without lines go
    // on to the posting.
    if (MemTableEh1->rowCount() == 0 &&
        !p.question(QStringLiteral("盘点列表为空,是否忽略?"), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    // A count still being typed goes into its line before the totals are taken; one the
    // line refuses stops the save.
    if (!commitLineEditor())
        return false;
    // Taken again after the commit, so the totals on screen include the count that was just typed.
    DBGridEh1Exit();
    // A line that came without a count, or with one below 0 (a lot booked below 0 and
    // added as listed), is shown and stops the save before the question.
    if (const auto r = StocktakingPosting::refusal(StocktakingPosting::linesFrom(*MemTableEh1))) {
        // The line number from refusal() is used directly as a table row, so linesFrom() has to
        // yield one entry per row, in row order.
        MemTableEh1->setCurrentRow(int(r->line));
        p.message(r->message);
        return false;
    }
    return true;
}

QString Tpandian_add::postingQuestion() const {
    return QStringLiteral("确认无误吗?");
}

// count() reads the boxes and lines at this moment, so nothing may change them between
// checkDocument() and here. An exception from the posting is not caught and goes on to the caller.
void Tpandian_add::postDocument() {
    const LoginState& f = main();
    StocktakingPosting::post(*f.TEMPADO, count(), f.LoginName);
}

std::optional<QString> Tpandian_add::reportVariable(const QString& name) const {
    // Pairs each name a print template may ask for with the box that shows it, so a printout
    // carries what is on screen, including text typed into the editable boxes.
    const std::pair<const char*, QWidget*> fields[] = {
        {"盘点人员", FlatComboBox2},   {"盘点仓库", FlatComboBox1},   {"盘点方法", FlatComboBox4},
        {"盘点范围", FlatComboBox3},   {"盘点概况", FlatComboBox5},   {"损失总量", DBNumberEditEh2},
        {"损失总额", DBNumberEditEh1}, {"盘盈总量", DBNumberEditEh3}, {"盘盈总额", DBNumberEditEh4}};
    for (const auto& [field, w] : fields) {
        if (name != QString::fromUtf8(field))
            continue;
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->currentText();
        // What is not a combo box is cast to NumberBox without a test, so a new entry in the table
        // above must be one of these two kinds.
        return static_cast<NumberBox*>(w)->text();
    }
    // Names not in the table, such as 单号, are left to the base class.
    return DocumentWindow::reportVariable(name);
}

// Print, preview and export share one template and differ only in the mode, so a change to the
// template or its variables shows in all three.
void Tpandian_add::ToolButton3Click() {
    printTemplate(main().PandianFile, PrintMode::Print, kWord);
}

void Tpandian_add::ToolButton5Click() {
    printTemplate(main().PandianFile, PrintMode::Preview, kWord);
}

void Tpandian_add::ToolButton1Click() {
    printTemplate(main().PandianFile, PrintMode::Export, kWord);
}
