/*
 * Enters one income and expense voucher: header fields above and below a grid of lines, each with
 * an income and an expense amount. The lines live in MemTableEh1, which the grid edits; the header
 * lives in the widgets until header() collects it, and voucher() joins the two. The save button
 * hands over to the base window's saveDocument, which works through the document steps defined
 * here. postingQuestion and postDocument unwrap voucher() without testing it, so checkDocument has
 * to succeed before either runs. Printing needs only the header and the base window's template
 * functions.
 */
#include "money/TAdd_shouzhi.h"

#include "core/LoginState.h"
#include "core/TTypeForm.h"
#include "core/frames/LineFields.h"
#include "core/ledgers/MoneyMovement.h"
#include "money/MoneyOptions.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// The voucher's lines: item name, income, expense, comment (the report's pinming, danjia,
// jinjia, beizhu).
const QString kName = LineFields::pinming;
const QString kIn = LineFields::danjia;
const QString kOut = LineFields::jinjia;
const QString kRemark = LineFields::beizhu;
const QString kNotANumber = QStringLiteral("金额必须是数字!");

// A double click on a box's edit line.
class DoubleClick : public QObject {
public:
    DoubleClick(QObject* parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}
    // Returning false passes the event on, so the edit line still handles the double click itself.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick)
            m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

TAdd_shouzhi::TAdd_shouzhi()
    : DocumentWindow(
          {QStringLiteral("临时收支表"), QString(), {{kRemark, LineTable::Kind::Text, 50}}, OnShow | OnDateLeft}) {
    setObjectName(QStringLiteral("Add_shouzhi"));
    setWindowTitle(QStringLiteral("新的收支单"));
    resize(760, 520);

    // Takes and returns the widget under its own type, so that creating, naming and assigning it
    // fit in one expression.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [&](const char* name, bool editable = true) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(editable);
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };
    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = combo("FlatComboBox1");
    FlatComboBox2 = combo("FlatComboBox2");
    FlatComboBox3 = combo("FlatComboBox3");
    // The only box that is not editable: the account has to be one of those loaded at show, while
    // the other boxes accept free text.
    FlatComboBox4 = combo("FlatComboBox4", false);
    edit1 = combo("edit1");
    FlatComboBox5 = combo("FlatComboBox5");
    Label9 = named(new QLabel(this), "Label9");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("有效收支单"), this), "RzCheckBox1");
    RzCheckBox1->setChecked(true);
    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");

    auto* toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "增加一行", [this] { ToolButton1Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "删除所选", [this] { ToolButton8Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预   览", [this] { ToolButton5Click(); });
    ToolButton9 = addToolButton(toolbar, "ToolButton9", "导  出", [this] { ToolButton9Click(); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    auto col = [](const QString& field, const char* title, GridColumn::Footer footer = GridColumn::Footer::None) {
        GridColumn c;
        c.fieldName = field;
        c.title = QString::fromUtf8(title);
        c.footer = footer;
        return c;
    };
    using F = GridColumn::Footer;
    std::vector<GridColumn> columns = {col(kName, "费用名称", F::Text), col(kIn, "收入金额", F::Sum),
                                       col(kOut, "支出金额", F::Sum), col(kRemark, "费用备注")};
    // The sum footer marks the two amount columns: they get 100 pixels, the name and comment
    // columns 180. A further summed column would get the narrow width too.
    for (GridColumn& c : columns)
        c.width = c.footer == F::Sum ? 100 : 180;
    // From here the columns are addressed by position: 0 name, 1 income, 2 expense, 3 comment.
    // Reordering the list above means changing these indices as well.
    columns[0].footerText = QStringLiteral("合计：");
    // The item name and the comment offer their option lists (read at show) and take any text;
    // the amounts are spin cells.
    columns[0].editor = columns[3].editor = GridColumn::Editor::pickList();
    columns[1].editor = columns[2].editor = GridColumn::Editor::spin();
    DBGridEh1->setColumns(columns);
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    // The voucher number may be typed over; the save fills only this operator's placeholder.
    RzEdit1->setReadOnly(false);
    DBGridEh1->setReadOnly(false);
    // An amount cell refuses a text that is no number, says so and keeps its amount.
    for (const QString& amount : {kIn, kOut})
        MemTableEh1->setNotANumberMessage(amount, kNotANumber);
    // Mouse events on the text of an editable box go to its inner line edit and not to the box, so
    // the filter is installed there. edit1 must stay editable, as lineEdit() is null otherwise.
    // The window owns the filter as its parent.
    edit1->lineEdit()->installEventFilter(new DoubleClick(this, [this] { edit1DblClick(); }));

    auto* header = new QGridLayout;
    FieldGrid::put(header,
                   {{label("单    号："), RzEdit1},
                    {label("日    期："), RzDateTimeEdit1},
                    {label("收支类别："), FlatComboBox1},
                    {label("收支单位："), FlatComboBox2},
                    {label("使 用 人："), FlatComboBox3},
                    {label("操作账户："), FlatComboBox4}},
                   3, true);
    auto* footer = new QGridLayout;
    FieldGrid::put(footer, {{label("摘    要："), edit1}, {label("附加说明："), FlatComboBox5}}, 2, false);
    layOutEntry(toolbar, header, footer, {label("操作员："), Label9, RzCheckBox1}, {SpeedButton1, FlatButton1});

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
}

QWidget* TAdd_shouzhi::firstField() const {
    // The voucher starts at its class, what a user fills in first.
    return FlatComboBox1;
}

// Fills the header and the option lists. Date and operator are set before the first read; then all
// reads share the one query q, one after the other. The first database error is shown and ends the
// step with false, leaving the lists after it unread.
bool TAdd_shouzhi::showDocument() {
    LoginState& f = main();
    db::Query& q = *f.TEMPADO;
    RzDateTimeEdit1->setDate(Clock::today());
    Label9->setText(f.LoginName);
    try {
        MoneyOptions::loadSummaries(q, FlatComboBox1, QStringLiteral("收支类别"));
        MoneyOptions::loadSummaries(q, FlatComboBox2, QStringLiteral("收支单位"));
        MoneyOptions::loadSummaries(q, edit1, QStringLiteral("收支摘要"));
        MoneyOptions::loadSummaries(q, FlatComboBox5, QStringLiteral("收支附加说明"));
        // The column is looked up by field here, so this does not depend on the column order.
        DBGridEh1->setPickList(DBGridEh1->columnByField(kName), MoneyOptions::values(q, QStringLiteral("费用名称")));
        DBGridEh1->setPickList(DBGridEh1->columnByField(kRemark), MoneyOptions::values(q, QStringLiteral("费用备注")));
        // Emptied first, so showing the window again does not list the staff twice.
        FlatComboBox3->clear();
        q.Open(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), {});
        for (q.First(); !q.Eof(); q.Next())
            FlatComboBox3->addItem(q.asString(QStringLiteral("姓名")));
        q.Close();
        // The box is editable, so the operator's name is preset even when the staff table does not
        // contain it.
        FlatComboBox3->setEditText(f.LoginName);
        FlatComboBox4->clear();
        FlatComboBox4->addItems(Money::accountNames(q));
        // Without accounts the index is -1 and the box's text empty, which checkDocument refuses.
        FlatComboBox4->setCurrentIndex(FlatComboBox4->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

void TAdd_shouzhi::ToolButton1Click() {
    LineTable& t = *MemTableEh1;
    const int row = t.append();
    // Both amounts start as zero and not as empty cells. voucher() needs a number in each, so a
    // line where only one side is filled in still counts as complete.
    t.set(row, kIn, QVariant::fromValue(Currency()));
    t.set(row, kOut, QVariant::fromValue(Currency()));
    t.post(row);
    // Straight on to typing the item's name.
    QTableView* view = DBGridEh1->view();
    // The appended line is taken to be the view's last row; column 0 is the item name.
    const QModelIndex cell = view->model()->index(view->model()->rowCount() - 1, 0);
    view->setCurrentIndex(cell);
    view->setFocus();
    view->edit(cell);
}

void TAdd_shouzhi::ToolButton8Click() {
    deleteCurrentLine();
}

void TAdd_shouzhi::ToolButton2Click() {
    clearForNextDocument();
}

void TAdd_shouzhi::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

void TAdd_shouzhi::FormClose() {
    // Vouchers keep no grid layout: only the placeholder is released.
    releaseNumber();
}

void TAdd_shouzhi::edit1DblClick() {
    // Without a registered TTypeForm a double click does nothing.
    if (!Forms::isRegistered(QStringLiteral("TTypeForm")))
        return;
    auto* t = Forms::get<TTypeForm>();
    // The same key showDocument uses to load edit1, so the dialog works on the list this box
    // offers. The two texts have to stay equal.
    t->Leibie = QStringLiteral("收支摘要");
    t->Panel2->setText(QStringLiteral("收支摘要"));
    t->open();
}

// Collects the header as it stands on the screen, with no checks and with lines left empty. Kept
// apart from voucher() so that it also works while the lines are incomplete. The date is passed on
// as the text the date box displays.
Vouchers::Voucher TAdd_shouzhi::header() const {
    Vouchers::Voucher v;
    v.number = RzEdit1->text();
    v.date = RzDateTimeEdit1->text();
    v.kind = FlatComboBox1->currentText();
    v.unit = FlatComboBox2->currentText();
    v.user = FlatComboBox3->currentText();
    v.account = FlatComboBox4->currentText();
    v.summary = edit1->currentText();
    v.note = FlatComboBox5->currentText();
    v.valid = RzCheckBox1->isChecked();
    return v;
}

// The header plus one entry per grid line, in grid order; a single line lacking an amount makes
// the whole result nullopt. A line with income 0 and expense 1200 becomes {name, 0, 1200,
// comment}.
std::optional<Vouchers::Voucher> TAdd_shouzhi::voucher() const {
    Vouchers::Voucher v = header();
    const LineTable& t = *MemTableEh1;
    for (int row = 0; row < t.rowCount(); ++row) {
        // A line without an amount is refused by the save (checkDocument): the grid itself
        // takes neither a text that is no number nor an empty cell (an emptied one holds 0).
        const auto amount = [&](const QString& field) { return t.number(row, field); };
        const auto in = amount(kIn), out = amount(kOut);
        if (!in || !out)
            return std::nullopt;
        v.lines.push_back({t.text(row, kName), *in, *out, t.text(row, kRemark)});
    }
    return v;
}

// Checks run in a fixed order and stop at the first failure, with a message. Storing the open cell
// comes first, because the row count and the amounts are read from the table and would otherwise
// miss what was just typed.
bool TAdd_shouzhi::checkDocument() {
    Prompt& p = Prompt::current();
    const auto fail = [&p](const QString& text) {
        p.message(text);
        return false;
    };
    // A line still being edited is stored first; an amount it refuses stops the save.
    if (!commitLineEditor())
        return false;
    if (MemTableEh1->rowCount() == 0)
        return fail(QStringLiteral("数据列表不能为空，请添加"));
    // Trimming serves only this test, so that a class of blanks counts as empty; header() passes
    // the text on as typed.
    if (FlatComboBox1->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("科目类别不能为空!"));
    if (FlatComboBox4->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("操作账户不能为空!"));
    // The line and column of an amount that is no number.
    const LineTable& t = *MemTableEh1;
    // Rows are counted from 0 but shown from 1: a missing expense in row index 1 is reported as
    // "第2行[支出金额]：" followed by the number message. Passing this loop also guarantees that
    // voucher() below holds a value.
    for (int row = 0; row < t.rowCount(); ++row)
        for (const auto& [field, title] : {std::pair{kIn, "收入金额"}, std::pair{kOut, "支出金额"}})
            if (!t.number(row, field))
                return fail(QStringLiteral("第%1行[%2]：").arg(row + 1).arg(QString::fromUtf8(title)) + kNotANumber);
    try {
        // The sums are discarded; the call is made for its overflow exception. postingQuestion
        // adds up the same lines with no handler of its own, so an overflow has to be caught here.
        Vouchers::totals(voucher().value().lines);
    } catch (const CurrencyOverflow&) {
        return fail(CurrencyOverflow::message());
    }
    return true;
}

QString TAdd_shouzhi::postingQuestion() const {
    // Lines with income 100 and 50 and one with expense 30 give totals of 150 and 30. The
    // conversion to double is for display only; the voucher keeps its Currency amounts.
    const auto [in, out] = Vouchers::totals(voucher().value().lines);
    return QStringLiteral("收入总额为：") + formatNumber(in.toDouble()) + QStringLiteral("，支出总额为：") +
           formatNumber(out.toDouble()) + QStringLiteral("，确定吗?");
}

void TAdd_shouzhi::postDocument() {
    LoginState& f = main();
    db::Query& q = *f.TEMPADO;
    // Read from the widgets once, before the transaction, so a repeated run of the writes saves
    // the same voucher.
    const Vouchers::Voucher v = voucher().value();
    db::Transaction::run(q.connection(), [&] {
        Vouchers::save(q, v, f.LoginName);
        // Comes after the save inside the same run, so a save that throws logs nothing.
        f.AddLog(QStringLiteral("收支单，单号：") + v.number);
    });
}

void TAdd_shouzhi::SpeedButton1Click() {
    saveDocument();
}

std::optional<QString> TAdd_shouzhi::reportVariable(const QString& name) const {
    // Uses header() and not voucher(), so the template's variables can be answered while a line
    // still lacks an amount. The values are those on the screen, whether saved or not.
    return Vouchers::reportVariable(header(), main().LoginName, name);
}

void TAdd_shouzhi::ToolButton3Click() {
    // Print, preview and export differ only in the mode; they share the template set in
    // ShouzhiFile and the title, so a new template affects all three.
    printTemplate(main().ShouzhiFile, PrintMode::Print, QStringLiteral("收支单"));
}

void TAdd_shouzhi::ToolButton5Click() {
    printTemplate(main().ShouzhiFile, PrintMode::Preview, QStringLiteral("收支单"));
}

void TAdd_shouzhi::ToolButton9Click() {
    printTemplate(main().ShouzhiFile, PrintMode::Export, QStringLiteral("收支单"));
}
