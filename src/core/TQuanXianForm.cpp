/*
 * Shows the staff in one tree and the rights as tick boxes in another, and stores a person's ticks
 * as a string of 0 and 1, one character per leaf. The constructor builds the rights tree once;
 * each show reloads the staff tree. Clicking a person reads the string from the database and ticks
 * the boxes; saving turns the boxes back into a string. Both directions go through leaves(), whose
 * order fixes what each character means, so a change in the order of the rights tree changes the
 * meaning of strings already stored.
 */
#include "core/TQuanXianForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
using db::showError;

// The staff ID of a staff-list node; 0 for the root.
qint64 staffId(const QTreeWidgetItem* node) {
    // A missing node also gives 0, so callers can treat "nothing selected" and "root selected"
    // alike.
    return node ? node->data(0, Qt::UserRole).toLongLong() : 0;
}
} // namespace

TQuanXianForm::TQuanXianForm() {
    setObjectName(QStringLiteral("QuanXianForm"));
    setWindowTitle(QStringLiteral("用户权限设定"));

    TitlePanel = new QLabel(QStringLiteral(" 请选择一个员工名字，然后在相应选项打上勾即赋予权限。"), this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    RzCheckTree1 = new QTreeWidget(this);
    RzCheckTree1->setObjectName(QStringLiteral("RzCheckTree1"));
    RzCheckTree1->setHeaderHidden(true);
    // Every row as high as a named one: the leaves without a caption keep their boxes apart.
    RzCheckTree1->setUniformRowHeights(true);
    for (const RightsTree::Group& g : RightsTree::groups()) {
        // Groups and leaves are added in the order RightsTree gives them, and that order becomes
        // the character order of the stored string.
        auto* group = new QTreeWidgetItem(RzCheckTree1, {QString::fromUtf8(g.caption)});
        // A group's box ticks or unticks all its leaves and shows their state.
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        group->setCheckState(0, Qt::Unchecked);
        // The last position is included: a group from 4 to 6 gets three leaves.
        for (int pos = g.first; pos <= g.last; ++pos) {
            auto* leaf = new QTreeWidgetItem(group, {RightsTree::caption(pos)});
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, Qt::Unchecked);
            leaf->setData(0, Qt::UserRole, pos);
        }
    }
    FlatButton6 = new QPushButton(QStringLiteral("保 存"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关 闭"), this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // Enter does the same as a click, so the staff list can be worked from the keyboard.
    onEnterKey(TreeView1, [this] { TreeView1Click(); });
    connect(FlatButton6, &QPushButton::clicked, this, [this] { FlatButton6Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    auto* trees = new QHBoxLayout;
    trees->addWidget(TreeView1, 1);
    trees->addWidget(RzCheckTree1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton6);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitlePanel);
    layout->addLayout(trees, 1);
    layout->addLayout(buttons);
    resize(620, 520);
}

// Walks the groups from top to bottom and collects their children. Index i in the result matches
// character i of the rights string. Group rows are left out, as they only summarise their leaves.
QList<QTreeWidgetItem*> TQuanXianForm::leaves() const {
    QList<QTreeWidgetItem*> out;
    for (int g = 0; g < RzCheckTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RzCheckTree1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            out << group->child(i);
    }
    return out;
}

// With three leaves of which the first and third are ticked, the result is "101". Its length
// equals the number of leaves, so a saved string covers every right.
QString TQuanXianForm::ticked() const {
    QString s;
    for (const QTreeWidgetItem* leaf : leaves())
        s += leaf->checkState(0) == Qt::Checked ? u'1' : u'0';
    return s;
}

void TQuanXianForm::showRights(const QString& rights) {
    const QList<QTreeWidgetItem*> all = leaves();
    for (int i = 0; i < all.size(); ++i)
        all[i]->setCheckState(0, i < rights.size() && rights.at(i) == u'1' ? Qt::Checked : Qt::Unchecked);
}

void TQuanXianForm::FormShow() {
    LoginState* f = LoginState::current();
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {f->CompanyName});
    // The company root carries ID 0, which the click and save handlers use to tell it from a
    // person.
    root->setData(0, Qt::UserRole, 0);
    try {
        // TEMPADO belongs to the login state and is shared, so its old statement is cleared before
        // use and the result is closed after the loop.
        f->TEMPADO->Close();
        f->TEMPADO->clearSql();
        f->TEMPADO->clearParams();
        f->TEMPADO->setSql(QStringLiteral("SELECT \"ID\", \"姓名\" FROM \"员工资料表\" ORDER BY \"ID\""));
        f->TEMPADO->Open();
        for (f->TEMPADO->First(); !f->TEMPADO->Eof(); f->TEMPADO->Next()) {
            auto* node = new QTreeWidgetItem(root, {f->TEMPADO->asString(QStringLiteral("姓名"))});
            node->setData(0, Qt::UserRole, f->TEMPADO->asInteger(QStringLiteral("ID")));
        }
        f->TEMPADO->Close();
    } catch (const db::Error& e) {
        showError(e);
    }
    TreeView1->expandAll();
}

// Reads the rights from the database on each click instead of keeping them in the tree, so that
// the boxes show what is stored now.
void TQuanXianForm::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    const qint64 id = staffId(node);
    if (id <= 0)
        return; // the root matches no staff row
    QString rights;
    try {
        db::Query q(&LoginState::current()->connection());
        q.setSql(QStringLiteral("SELECT \"权限\" FROM \"员工资料表\" WHERE \"ID\" = :str1"));
        q.setParam(QStringLiteral("str1"), id);
        q.Open();
        if (q.IsEmpty())
            return;
        rights = q.asString(QStringLiteral("权限"));
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    // Cleared first: positions beyond a short string show unticked, never the previous person's ticks.
    showRights(rights);
    RzCheckTree1->expandAll();
}

void TQuanXianForm::FlatButton6Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const qint64 id = staffId(node);
    // Catches the root (0) as well as the reserved first user (1), so both get the same message
    // and nothing is written.
    if (id <= 1) {
        Prompt::current().message(QStringLiteral("抱歉，第一个是系统保留用户，权限不能被修改。"));
        return;
    }
    LoginState* f = LoginState::current();
    try {
        // Staff are known by 姓名 (the login takes the first row of a name): every row of the
        // node's name gets the rights, so that what is saved is what that name logs in with;
        // the reserved first user's never, even where a later row bears its name.
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("UPDATE \"员工资料表\" SET \"权限\" = :str1 WHERE \"姓名\" = :str2 AND ID <> 1"));
        q.setParam(QStringLiteral("str1"), ticked());
        // The name comes from the node's text as loaded by FormShow, while the ID serves only for
        // the check above.
        q.setParam(QStringLiteral("str2"), node->text(0));
        q.ExecSQL();
        f->AddLog(QStringLiteral("修改用户权限"));
    } catch (const db::Error& e) {
        showError(e);
        // Leaves before the completion message, which therefore appears only after both the update
        // and the log entry went through.
        return;
    }
    Prompt::current().message(QStringLiteral("操作完毕!"));
}

void TQuanXianForm::FlatButton2Click() {
    close();
}
