/*
 * Runs the member card window: a tree picks one of four stacked pages, for searching members,
 * issuing a card, changing points and reading the points history. Each of the two grids has its
 * own query, which gets its connection in FormShow, so no search may run before that. Changes to
 * cards and points go through MemberPoints on the main window's TEMPADO. On the points page a
 * lookup stores the member's id in m_member, the change and clear buttons work on that id, and
 * FlatButton10Click resets it to 0.
 */
#include "sales/TMemberForm.h"

#include "core/LoginState.h"
#include "core/RecordFields.h"
#include "core/RightsTree.h"
#include "core/TTypeForm.h"
#include "core/frames/GridRoutines.h"
#include "core/routines/TextChecks.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "sales/MemberPoints.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kDone = QStringLiteral("操作成功!");
// The order must match the Page enum and the order in which the constructor stacks the pages,
// because a caption's index in the tree is cast straight to Page.
const char* const kPages[] = {"会员查询", "发行新卡", "积分操作", "操作记录"};

// Needs a current LoginState, as the pointer is dereferenced without a test; call it from
// handlers, once the login state stands.
LoginState& mainWindow() {
    return *LoginState::current();
}

// The column a search box names, as the statement text may hold it.
QString searchColumn(const QComboBox* box, const QStringList& allowed, const QStringList& columns) {
    // A column name can't be bound as a parameter, so it is taken from a fixed list and the box's
    // own text never enters the statement. The two lists must run in parallel: 卡号 at index 0 of
    // the history labels gives 客户编号. A text not in the list has index -1 and falls back to the
    // first column.
    const int i = int(allowed.indexOf(box->currentText()));
    return i >= 0 ? columns[i] : columns[0];
}

} // namespace

// Creates the widgets and joins them to their handlers without touching the database; options,
// discount and the first search wait for FormShow.
TMemberForm::TMemberForm() {
    setObjectName(QStringLiteral("MemberForm"));
    setWindowTitle(QStringLiteral("会员卡管理"));
    resize(900, 560);
    // Both queries start without a connection; FormShow sets it before the first search.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery2 = new db::Query(nullptr, this);
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto edit = [&](const char* name) { return named(new QLineEdit(this), name); };
    auto combo = [&](const char* name, bool editable = true) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(editable);
        return b;
    };
    // The handler is a member function pointer, so several buttons may share one method. The
    // lambda drops the checked flag that clicked sends.
    auto button = [&](const char* name, const char* text, void (TMemberForm::*handler)()) {
        auto* b = named(new QPushButton(QString::fromUtf8(text), this), name);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };

    RzTreeView1 = named(new QTreeWidget(this), "RzTreeView1");
    RzTreeView1->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("会员卡管理")});
    RzTreeView1->addTopLevelItem(root);
    for (const char* p : kPages)
        root->addChild(new QTreeWidgetItem(QStringList{QString::fromUtf8(p)}));
    RzTreeView1->setMaximumWidth(160);
    // The root item is not its own child, so a click on it gives -1 and does nothing. 积分操作 is the
    // third child, index 2, and opens Page(2).
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this, root](QTreeWidgetItem* item) {
        const int i = root->indexOfChild(item);
        if (i >= 0)
            showPage(Page(i));
    });
    RzPageControl1 = named(new QStackedWidget(this), "RzPageControl1");
    StatusBar1 = named(new QLabel(QStringLiteral("提醒：数据更新后请稍候3-5秒钟数据才会更新"), this), "StatusBar1");

    // 会员查询
    ComboBox1 = combo("ComboBox1", false);
    // These captions are also the column names of 客户表, so FlatButton1Click can use one list for
    // both; a renamed caption would break the search.
    ComboBox1->addItems(
        {QStringLiteral("客户编号"), QStringLiteral("客户区域"), QStringLiteral("客户名称"), QStringLiteral("联系人")});
    Edit1 = edit("Edit1");
    Edit1->setToolTip(QStringLiteral("全部"));
    FlatButton1 = button("FlatButton1", "查询", &TMemberForm::FlatButton1Click);
    FlatButton2 = button("FlatButton2", "删除该卡", &TMemberForm::FlatButton2Click);
    FlatButton3 = button("FlatButton3", "导出下表", &TMemberForm::FlatButton3Click);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { FlatButton1Click(); });
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setQuery(ADOQuery1); // its columns are the list's fields (FlatButton1Click)
    DBGridEh1->setReadOnly(true);
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { DBGridEh1DblClick(); });
    auto* page0 = new QWidget(this);
    auto* bar0 = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, FlatButton1, FlatButton2, FlatButton3})
        bar0->addWidget(w);
    auto* l0 = new QVBoxLayout(page0);
    l0->addLayout(bar0);
    l0->addWidget(DBGridEh1, 1);

    // 发行新卡
    Edit2 = edit("Edit2");
    ComboBox2 = combo("ComboBox2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    // A starting value only: FormShow replaces it with the discount from the login state.
    Edit8->setText(QStringLiteral("1.0"));
    FlatButton4 = button("FlatButton4", "设定", &TMemberForm::FlatButton4Click);
    FlatButton5 = button("FlatButton5", "确定", &TMemberForm::FlatButton5Click);
    FlatButton6 = button("FlatButton6", "清空", &TMemberForm::FlatButton6Click);
    auto* page1 = new QWidget(this);
    auto* f1 = new QFormLayout;
    auto* region = new QHBoxLayout;
    region->addWidget(ComboBox2, 1);
    region->addWidget(FlatButton4);
    f1->addRow(QStringLiteral("客户编号(卡号)："), Edit2);
    f1->addRow(QStringLiteral("客户区域："), region);
    f1->addRow(QStringLiteral("客户名称："), Edit3);
    f1->addRow(QStringLiteral("联系人："), Edit4);
    f1->addRow(QStringLiteral("联系方式："), Edit5);
    f1->addRow(QStringLiteral("备注信息："), Edit6);
    f1->addRow(QStringLiteral("其它资料："), Edit7);
    f1->addRow(QStringLiteral("会员折扣："), Edit8);
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(FlatButton5);
    b1->addWidget(FlatButton6);
    auto* l1 = new QVBoxLayout(page1);
    l1->addLayout(f1);
    l1->addLayout(b1);
    l1->addStretch();

    // 积分操作
    Edit9 = edit("Edit9");
    Edit9->setToolTip(QStringLiteral("输完客户编号后请按回车"));
    // Enter starts the lookup that sets m_member. The points buttons act on that id, not on the
    // text typed here.
    connect(Edit9, &QLineEdit::returnPressed, this, [this] { Edit9KeyPressEnter(); });
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");
    Edit12 = edit("Edit12");
    // These show the member found by the lookup, so the user may read but not change them.
    for (QLineEdit* e : {Edit10, Edit11, Edit12})
        e->setReadOnly(true);
    ComboBox3 = combo("ComboBox3");
    ComboBox4 = combo("ComboBox4");
    QStringList amounts{"10", "-10", "100", "-100", "200", "-200", "300", "-300", "50", "-50"};
    // Sorts as text, not by value: -10, -100, -200, -300, -50, 10, 100, 200, 300, 50. The first
    // entry, -10, is therefore what the box shows at the start.
    amounts.sort();
    ComboBox4->addItems(amounts);
    ComboBox4->setToolTip(QStringLiteral("减少积分，请输入负数，增加积分请输入整数(不要带加号)"));
    FlatButton7 = button("FlatButton7", "设定", &TMemberForm::FlatButton7Click);
    FlatButton8 = button("FlatButton8", "确定", &TMemberForm::FlatButton8Click);
    FlatButton9 = button("FlatButton9", "该客户积分清零", &TMemberForm::FlatButton9Click);
    FlatButton10 = button("FlatButton10", "清空", &TMemberForm::FlatButton10Click);
    auto* page2 = new QWidget(this);
    auto* f2 = new QFormLayout;
    auto* remark = new QHBoxLayout;
    remark->addWidget(ComboBox3, 1);
    remark->addWidget(FlatButton7);
    f2->addRow(QStringLiteral("客户编号（输完客户编号后请按回车）："), Edit9);
    f2->addRow(QStringLiteral("会员名称："), Edit10);
    f2->addRow(QStringLiteral("当前积分："), Edit11);
    f2->addRow(QStringLiteral("联系人："), Edit12);
    f2->addRow(QStringLiteral("备注说明："), remark);
    f2->addRow(QStringLiteral("积分操作："), ComboBox4);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(FlatButton8);
    b2->addWidget(FlatButton9);
    b2->addWidget(FlatButton10);
    auto* l2 = new QVBoxLayout(page2);
    l2->addLayout(f2);
    l2->addLayout(b2);
    l2->addStretch();

    // 操作记录
    ComboBox5 = combo("ComboBox5", false);
    ComboBox5->addItems({QStringLiteral("卡号"), QStringLiteral("会员名称"), QStringLiteral("兑换物品")});
    Edit13 = edit("Edit13");
    Edit13->setToolTip(QStringLiteral("全部"));
    connect(Edit13, &QLineEdit::returnPressed, this, [this] { FlatButton11Click(); });
    FlatButton11 = button("FlatButton11", "查询", &TMemberForm::FlatButton11Click);
    FlatButton12 = button("FlatButton12", "删除该卡", &TMemberForm::FlatButton2Click);
    FlatButton13 = button("FlatButton13", "导出下表", &TMemberForm::FlatButton13Click);
    DBGridEh2 = named(new DBGridEh(this), "DBGridEh2");
    DBGridEh2->setQuery(ADOQuery2);
    GridColumn before = GridColumn::make(QStringLiteral("当前积分"), 80);
    before.footer = GridColumn::Footer::Sum;
    // Two fields appear under another heading: 减少积分 is shown as 操作积分 and 兑换物品 as 备注说明. The names
    // given first must stay those of the table.
    DBGridEh2->setColumns({GridColumn::make(QStringLiteral("会员名称"), 100), before,
                           GridColumn::make(QStringLiteral("减少积分"), 80, QStringLiteral("操作积分")),
                           GridColumn::make(QStringLiteral("剩余积分"), 80),
                           GridColumn::make(QStringLiteral("兑换物品"), 120, QStringLiteral("备注说明")),
                           GridColumn::make(QStringLiteral("操作员"), 70),
                           GridColumn::make(QStringLiteral("时间"), 130)});
    DBGridEh2->setReadOnly(true);
    auto* page3 = new QWidget(this);
    auto* bar3 = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox5, Edit13, FlatButton11, FlatButton12, FlatButton13})
        bar3->addWidget(w);
    auto* l3 = new QVBoxLayout(page3);
    l3->addLayout(bar3);
    l3->addWidget(DBGridEh2, 1);

    // showPage passes a Page value as the stack index, so the widgets have to be added in the
    // order of the enum.
    for (QWidget* p : {page0, page1, page2, page3})
        RzPageControl1->addWidget(p);
    auto* body = new QHBoxLayout;
    body->addWidget(RzTreeView1);
    body->addWidget(RzPageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
}

// Replaces the entries and shows the first one. For an empty list value(0) yields an empty text
// instead of reading past the end, so the box is left blank.
void TMemberForm::fillOptions(QComboBox* box, const QString& list) {
    const QStringList values = RecordFields::optionValues(list);
    box->clear();
    box->addItems(values);
    box->setCurrentText(values.value(0));
}

void TMemberForm::FormShow() {
    LoginState& f = mainWindow();
    // The connections come first, since the search at the end of this method already needs
    // ADOQuery1.
    ADOQuery1->setConnection(&f.connection());
    ADOQuery2->setConnection(&f.connection());
    // A database error here is shown but does not stop the method; the discount, the search and
    // the tree are still set up.
    try {
        f.AddLog(QStringLiteral("查看会员卡管理"));
        fillOptions(ComboBox2, QStringLiteral("客户区域"));
        fillOptions(ComboBox3, QStringLiteral("积分备注设定"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
    Edit8->setText(f.MemberDiscount);
    FlatButton1Click();
    RzTreeView1->expandAll();
    // Sets the page directly, as the member list needs no right in showPage either. The window
    // thus opens on this page whatever was shown last.
    RzPageControl1->setCurrentIndex(Members);
}

TMemberForm::Page TMemberForm::currentPage() const {
    // The cast holds because the stack index and the enum value are the same number.
    return Page(RzPageControl1->currentIndex());
}

void TMemberForm::showPage(Page page) {
    // 0 stands for a page that asks for no right, which is the member list. Points and history
    // share one right.
    const int right = page == NewCard                       ? RightsTree::MemberCardIssue
                      : (page == Points || page == History) ? RightsTree::MemberPoints
                                                            : 0;
    // Without the right the method returns before the switch, so the present page stays in view.
    if (right && !Rights::check(mainWindow().LoginQuanxian, right))
        return;
    RzPageControl1->setCurrentIndex(page);
}

// --- 会员查询 ---

void TMemberForm::FlatButton1Click() {
    LoginState& f = mainWindow();
    if (!Rights::check(f.LoginQuanxian, RightsTree::CreditSaleEntry))
        return;
    const QStringList columns{QStringLiteral("客户编号"), QStringLiteral("客户区域"), QStringLiteral("客户名称"),
                              QStringLiteral("联系人")};
    // The same list serves as captions and columns here, because the two are equal.
    const QString column = searchColumn(ComboBox1, columns, columns);
    try {
        // COALESCE turns a null field into an empty text; a null would match no LIKE pattern, and
        // such members would be missing even from a search for everything. The search text is
        // bound as p, and likeEscape has to follow the LIKE so that the marks set by
        // containsPattern are understood.
        GridRoutines::OpenData(
            ADOQuery1,
            QStringLiteral("SELECT * FROM 客户表 WHERE 客户类型 = :t AND COALESCE(%1, '') LIKE :p").arg(column) +
                GridRoutines::likeEscape() + QStringLiteral(" ORDER BY ID"),
            {{QStringLiteral("t"), QStringLiteral("会员")},
             {QStringLiteral("p"), GridRoutines::containsPattern(Edit1->text().trimmed())}});
        // The grid shows every column of 客户表 in the table's order; a search again keeps
        // the columns as the user arranged them.
        QStringList shown;
        for (int c = 0; c < DBGridEh1->columnCount(); ++c)
            shown << DBGridEh1->column(c).fieldName;
        if (shown != ADOQuery1->fieldNames())
            DBGridEh1->createColumnsFromSource();
        f.AddLog(QStringLiteral("查询会员信息"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

// Deletes the member in the current row of the member list, ADOQuery1. The right, an open query
// and a current row are tested before the user is asked.
void TMemberForm::FlatButton2Click() {
    if (!Rights::check(mainWindow().LoginQuanxian, RightsTree::MemberAdmin))
        return;
    db::Query& q = *ADOQuery1;
    if (!q.Active() || q.IsEmpty())
        return;
    // Number and id are read together before the question, so the card named in it is the card
    // that is removed.
    const QString code = q.asString(QStringLiteral("客户编号"));
    const qint64 id = q.asInteger(QStringLiteral("ID"));
    if (!Prompt::current().question(QStringLiteral("真的要把卡号[") + code + QStringLiteral("]删除吗？"), kCaption))
        return;
    try {
        MemberPoints::remove(*mainWindow().TEMPADO, id);
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    // Searches again so that the deleted row leaves the grid; after an error the method has
    // already returned and the list stays as it was.
    FlatButton1Click();
}

void TMemberForm::FlatButton3Click() {
    mainWindow().ExportGrid(*DBGridEh1, QStringLiteral("会员表"));
}

void TMemberForm::DBGridEh1DblClick() {
    db::Query& q = *ADOQuery1;
    if (!q.Active() || q.IsEmpty() || !Rights::check(mainWindow().LoginQuanxian, RightsTree::MemberPoints))
        return;
    // Goes through the same lookup as typing the number and pressing Enter, which reads the member
    // afresh and sets m_member. The right is tested above, so the page is switched without
    // showPage.
    Edit9->setText(q.asString(QStringLiteral("客户编号")));
    Edit9KeyPressEnter();
    RzPageControl1->setCurrentIndex(Points);
}

// --- 发行新卡 ---

void TMemberForm::editList(const QString& list) {
    auto* t = Forms::get<TTypeForm>();
    // The list name has to be set before open(), so that the window comes up for the list the
    // button stands for.
    t->Leibie = list;
    t->Panel2->setText(list);
    t->open();
}

void TMemberForm::FlatButton4Click() {
    editList(QStringLiteral("客户区域"));
}

// Checks the input before touching the database and stops at the first failure with the entries
// left in place. They also stay after a success, until 清空 is pressed.
void TMemberForm::FlatButton5Click() {
    Prompt& p = Prompt::current();
    if (Edit2->text().trimmed().isEmpty()) {
        p.message(QStringLiteral("卡号不能为空！"));
        return;
    }
    if (Edit3->text().trimmed().isEmpty()) {
        p.message(QStringLiteral("客户名称不能为空！!"));
        return;
    }
    // Parsed before the card is built, so text that is no number gives a message and nothing is
    // written; the preset 1.0 passes.
    const std::optional<Currency> discount = Currency::parse(Edit8->text());
    if (!discount) {
        p.message(QStringLiteral("会员折扣必须是数字。"));
        return;
    }
    // Filled by position, and all but the discount are texts, so a swapped pair would still
    // compile. The number is stored trimmed, the name as typed.
    const MemberPoints::Card card{Edit2->text().trimmed(), ComboBox2->currentText(),
                                  Edit3->text(),           Edit4->text(),
                                  Edit5->text(),           Edit6->text(),
                                  Edit7->text(),           *discount};
    try {
        // False means that the number is already taken, an ordinary answer and not a database
        // error, so it has its own message.
        if (!MemberPoints::issue(*mainWindow().TEMPADO, card, mainWindow().LoginName)) {
            p.message(QStringLiteral("该客户编号已存在!"));
            return;
        }
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    p.message(kDone);
}

void TMemberForm::FlatButton6Click() {
    // The remark, the other details and the discount keep their values for the next card.
    for (QLineEdit* e : {Edit2, Edit3, Edit4, Edit5})
        e->clear();
    ComboBox2->setCurrentText(QString());
}

// --- 积分操作 ---

void TMemberForm::Edit9KeyPressEnter() {
    // Declared outside the try so that the result outlives it. A database error returns before
    // anything is assigned, leaving the member loaded before.
    MemberPoints::Member m;
    try {
        m = MemberPoints::find(*mainWindow().TEMPADO, Edit9->text().trimmed());
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (!m.found) {
        Prompt::current().message(QStringLiteral("没有该客户编号！"));
        // Resets m_member as well as the boxes, so a failed lookup can't leave the previous member
        // as the target of a change.
        FlatButton10Click();
        return;
    }
    // The id is stored along with the texts shown, so the buttons act on the member the user sees.
    // The number typed is replaced by the one stored.
    m_member = m.id;
    Edit9->setText(m.code);
    Edit10->setText(m.name);
    Edit11->setText(m.points.toString());
    Edit12->setText(m.contact);
}

void TMemberForm::FlatButton7Click() {
    editList(QStringLiteral("积分备注设定"));
}

void TMemberForm::FlatButton8Click() {
    Prompt& p = Prompt::current();
    // Returns nothing, which lets the checks below show a text and leave the method in one
    // statement.
    auto fail = [&p](const char* text) {
        p.message(QString::fromUtf8(text));
        return;
    };
    if (Edit9->text().trimmed().isEmpty())
        return fail("客户编号不能为空");
    // An id of 0 means that no lookup has succeeded since the last reset, so a number that was
    // typed without Enter is refused here.
    if (Edit10->text().trimmed().isEmpty() || m_member == 0)
        return fail("会员名称不能为空");
    const QString remark = ComboBox3->currentText();
    if (remark.trimmed().isEmpty())
        return fail("备注说明不能为空");
    const QString amountText = ComboBox4->currentText().trimmed();
    if (!Routines::HasDigit(amountText))
        return fail("减少积分必须为数字");
    // Tested before parsing, so a number that is too large gets the overflow message and not the
    // one for text that is no number.
    if (Currency::isOutOfRange(amountText)) {
        p.message(CurrencyOverflow::message());
        return;
    }
    const std::optional<Currency> amount = Currency::parse(amountText);
    if (!amount)
        return fail("积分必须是数字。");
    MemberPoints::Change c;
    try {
        // The amount keeps its sign: -50 takes fifty points away and 50 adds them.
        c = MemberPoints::change(*mainWindow().TEMPADO, m_member, *amount, remark, mainWindow().LoginName);
    } catch (const db::Error& e) {
        db::showError(e);
        // An amount can be within range by itself and still overflow when it is added to the
        // points already held.
        return;
    } catch (const CurrencyOverflow&) {
        p.message(CurrencyOverflow::message());
        return;
    }
    // The member can be gone by now, for example deleted since the lookup; then the boxes stay
    // filled.
    if (!c.found)
        return fail("没有该客户编号！");
    p.message(kDone);
    // Ends the work on this member. A second click finds Edit9 empty and is refused, so the same
    // change isn't booked twice by accident.
    FlatButton10Click();
}

void TMemberForm::FlatButton9Click() {
    Prompt& p = Prompt::current();
    // The question comes before the checks, so a user who says yes may still be told that no
    // member is loaded.
    if (!p.question(QStringLiteral("真的要把该客户的积分清零吗？"), kCaption))
        return;
    if (Edit9->text().trimmed().isEmpty()) {
        p.message(QStringLiteral("客户编号不能为空"));
        return;
    }
    if (Edit10->text().trimmed().isEmpty() || m_member == 0) {
        p.message(QStringLiteral("会员名称不能为空"));
        return;
    }
    MemberPoints::Change c;
    try {
        // The remark is passed as it stands and may be empty, unlike in FlatButton8Click, where it
        // is required.
        c = MemberPoints::clear(*mainWindow().TEMPADO, m_member, ComboBox3->currentText(), mainWindow().LoginName);
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (!c.found) {
        p.message(QStringLiteral("没有该客户编号！"));
        return;
    }
    p.message(kDone);
    FlatButton10Click();
}

void TMemberForm::FlatButton10Click() {
    // With the id at 0 both points buttons refuse to work until the next lookup. The amount in
    // ComboBox4 is kept.
    m_member = 0;
    for (QLineEdit* e : {Edit9, Edit10, Edit11})
        e->clear();
    ComboBox3->setCurrentText(QString());
}

// --- 操作记录 ---

void TMemberForm::FlatButton11Click() {
    // Here captions and columns differ in one place: 卡号 searches 客户编号. The other two are the same
    // in both lists.
    const QString column =
        searchColumn(ComboBox5, {QStringLiteral("卡号"), QStringLiteral("会员名称"), QStringLiteral("兑换物品")},
                     {QStringLiteral("客户编号"), QStringLiteral("会员名称"), QStringLiteral("兑换物品")});
    LoginState& f = mainWindow();
    try {
        // No right is tested here, because showPage did so when the page was opened. An empty box
        // is meant to list everything, and COALESCE keeps rows with a null field in that list.
        GridRoutines::OpenData(
            ADOQuery2,
            QStringLiteral("SELECT * FROM 积分兑换明细表 WHERE COALESCE(%1, '') LIKE :p").arg(column) +
                GridRoutines::likeEscape() + QStringLiteral(" ORDER BY 编号"),
            {{QStringLiteral("p"), GridRoutines::containsPattern(Edit13->text().trimmed())}});
        f.AddLog(QStringLiteral("查询会员兑换记录"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void TMemberForm::FlatButton13Click() {
    mainWindow().ExportGrid(*DBGridEh2, QStringLiteral("操作记录"));
}
