// Staff records and the rights window.
#include "core/RightsTree.h"
#include "core/TForm1.h"
#include "core/THumanManger.h"
#include "core/TQuanXianForm.h"
#include "core/routines/Md5.h"
#include "platform/Forms.h"
#include "platform/Rights.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

// Drives the staff grid and the rights window against a database that starts with three staff
// rows: the reserved first user, ID 1, and two rows that share the name 王五. Edits go into the
// grid's row source and reach the table only when a button saves them, so the tests set cells,
// click and then read the table back. Rights are a string of one hundred characters, one for each
// leaf of the tree: position 1 is character 0, and 1 means granted. Answers and expected messages
// are queued before the click that triggers them.
class Staff : public ProgramFixture {
protected:
    // The base SetUp runs first, as logging in and inserting rows build on it. ID 1 is already
    // taken by the first user, so the added rows get fixed IDs 2 and 3 that the tests can name. A
    // 可登录 of -1 is ticked and 0 is not.
    void SetUp() override {
        ProgramFixture::SetUp();
        TForm1& f = openAsLoggedIn();
        // Becomes the caption of the root node in the rights window's staff tree.
        f.CompanyName = QStringLiteral("我的小店");
        // Two rows share a name: each shows its own rights, a save gives them to both.
        execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 工号, 姓名, 可登录, 权限, 密码) VALUES "
                               "(2, 'E02', '王五', -1, '1111', 'x'), (3, 'E03', '王五', 0, '', 'y')"));
    }
    // Opening loads the rows from the table, so rows inserted directly have to be there before
    // this call.
    THumanManger& staff() {
        auto* w = Forms::get<THumanManger>();
        w->open();
        return *w;
    }
    // The grid row (source index) of a staff ID.
    int rowOf(THumanManger& w, qint64 id) {
        // Column 0 holds the ID. Deleting or reloading can shift rows, so the tests look an index
        // up again instead of keeping it.
        for (int r = 0; r < w.Rows->rowCount(); ++r)
            if (w.Rows->value(r, 0).toLongLong() == id)
                return r;
        return -1;
    }
    // Changes only the row source, as typing into the grid would; the table stays as it was until
    // a button saves.
    void setCell(THumanManger& w, int row, const char* field, const QVariant& v) {
        w.Rows->setValue(row, w.Rows->fieldIndex(QString::fromUtf8(field)), v);
    }
    // The delete and password buttons act on the current row, so this decides whom they affect.
    void select(THumanManger& w, int row) { w.Rows->setCurrentRow(row); }
};

TEST_F(Staff, RightsTreeHasFiveGroupsOfOneHundredNamedPositions) {
    auto* q = Forms::get<TQuanXianForm>();
    ASSERT_EQ(q->RzCheckTree1->topLevelItemCount(), 5);
    EXPECT_EQ(q->leaves().size(), 100);
    // Positions without an action keep a leaf with an empty name, such as 17--. Leaving them out
    // would shift every later position and with it the meaning of stored rights.
    const struct {
        int pos;
        const char* caption;
    } cases[] = {{1, "1--进货单录入"}, {16, "16--采购退货单管理员"}, {17, "17--"},
                 {38, "38--综合查询"}, {51, "51--商品明细账明细"},   {67, "67--商品拆装管理员"},
                 {87, "87--营业分析"}, {98, "98--人员资料管理"},     {100, "100--"}};
    for (const auto& c : cases)
        EXPECT_EQ(q->leaves().at(c.pos - 1)->text(0), QString::fromUtf8(c.caption));
    EXPECT_EQ(q->RzCheckTree1->topLevelItem(1)->text(0), QStringLiteral("销售管理"));
    // The sales group holds the thirty positions 21 to 50, unnamed ones included.
    EXPECT_EQ(q->RzCheckTree1->topLevelItem(1)->childCount(), 30);
}

// The positions without an action ("17--") are drawn as high as the named ones, their
// check boxes as far apart.
TEST_F(Staff, EveryRowOfTheRightsTreeIsAsHighAsANamedOne) {
    auto* q = Forms::get<TQuanXianForm>();
    q->open();
    // Rows inside a collapsed group have no visible rectangle to measure, so the tree is expanded
    // and its pending layout events are processed first.
    q->RzCheckTree1->expandAll();
    QApplication::processEvents();
    const QList<QTreeWidgetItem*> all = q->leaves();
    const int named = q->RzCheckTree1->visualItemRect(all.at(0)).height();
    // Without this, two hidden rows of height 0 would compare as equal and the test would prove
    // nothing.
    ASSERT_GT(named, 0);
    for (int pos : {17, 100})
        EXPECT_EQ(q->RzCheckTree1->visualItemRect(all.at(pos - 1)).height(), named) << pos;
    q->close();
}

TEST_F(Staff, EachRightsConstantIsThePositionOfItsActionInTheTree) {
    auto* q = Forms::get<TQuanXianForm>();
    // Written from the tree's captions, not from the table the constants come from.
    const struct {
        // Holds the value of the constant, counted from 1. CashRegisterEntry is 22, so it is
        // compared with leaf 21, captioned 22--收银台录入. A constant off by one would check a
        // neighbouring right.
        int position;
        const char* caption;
    } cases[] = {{RightsTree::PurchaseEntry, "1--进货单录入"},
                 {RightsTree::PurchaseDetails, "2--进货单明细"},
                 {RightsTree::PurchaseAdmin, "3--进货单管理员"},
                 {RightsTree::ProductSummary, "4--商品汇总"},
                 {RightsTree::SupplierEntry, "5--供应商录入"},
                 {RightsTree::SupplierDetails, "6--供应商明细"},
                 {RightsTree::SupplierAdmin, "7--供应商管理员"},
                 {RightsTree::ScanEntry, "8--扫描件录入"},
                 {RightsTree::ScanDetails, "9--扫描件明细"},
                 {RightsTree::ScanAdmin, "10--扫描件管理员"},
                 {RightsTree::ProductManagement, "11--商品管理"},
                 {RightsTree::PurchaseMonthlyReport, "12--进货月报"},
                 {RightsTree::PurchaseSummary, "13--进货汇总"},
                 {RightsTree::PurchaseReturnEntry, "14--采购退货单录入"},
                 {RightsTree::PurchaseReturnDetails, "15--采购退货单明细"},
                 {RightsTree::PurchaseReturnAdmin, "16--采购退货单管理员"},
                 {RightsTree::CashSaleEntry, "21--全款销售录入"},
                 {RightsTree::CashRegisterEntry, "22--收银台录入"},
                 {RightsTree::CreditSaleEntry, "23--欠款销售录入"},
                 {RightsTree::OrderDetails, "24--订单明细"},
                 {RightsTree::OrderAdmin, "25--订单管理员"},
                 {RightsTree::SalesReturnEntry, "26--退货录入"},
                 {RightsTree::SalesReturnDetails, "27--退货明细"},
                 {RightsTree::SalesReturnAdmin, "28--退货管理员"},
                 {RightsTree::CustomerEntry, "29--客户录入"},
                 {RightsTree::CustomerDetails, "30--客户明细"},
                 {RightsTree::CustomerAdmin, "31--客户管理员"},
                 {RightsTree::MemberCardIssue, "32--会员卡发行"},
                 {RightsTree::MemberPoints, "33--会员积分操作"},
                 {RightsTree::MemberAdmin, "34--会员管理员"},
                 {RightsTree::SalesDailyReport, "35--销售日报"},
                 {RightsTree::CreditReceiptDetails, "36--回款明细"},
                 {RightsTree::SalesVolumeQuery, "37--销量查询"},
                 {RightsTree::CombinedQuery, "38--综合查询"},
                 {RightsTree::SalesUnnamed39, "39--"},
                 {RightsTree::SalesUnnamed50, "50--"},
                 {RightsTree::StockLedgerDetails, "51--商品明细账明细"},
                 {RightsTree::StockLedgerAdmin, "52--商品明细账管理员"},
                 {RightsTree::StockProductNew, "53--库存商品新建"},
                 {RightsTree::StockInfoDetails, "54--库存信息明细"},
                 {RightsTree::StockInfoAdmin, "55--库存信息管理员"},
                 {RightsTree::StocktakingNew, "56--盘点单新建"},
                 {RightsTree::StocktakingDetails, "57--盘点单明细"},
                 {RightsTree::StocktakingAdmin, "58--盘点单管理员"},
                 {RightsTree::StockSummary, "59--库存汇总"},
                 {RightsTree::TransferAdmin, "60--调拨管理员"},
                 {RightsTree::SnapshotNew, "61--结存新建"},
                 {RightsTree::SnapshotDetails, "62--结存明细"},
                 {RightsTree::SnapshotAdmin, "63--结存管理员"},
                 {RightsTree::ProductTracing, "64--商品跟踪查询"},
                 {RightsTree::AssemblyNew, "65--商品拆装新建"},
                 {RightsTree::AssemblyRecords, "66--商品拆装记录"},
                 {RightsTree::AssemblyAdmin, "67--商品拆装管理员"},
                 {RightsTree::IncomeExpenseEntry, "71--其它收支录入"},
                 {RightsTree::IncomeExpenseDetails, "72--其它收支明细"},
                 {RightsTree::IncomeExpenseAdmin, "73--其它收支管理员"},
                 {RightsTree::MoneyLedger, "74--钱流明细账"},
                 {RightsTree::MoneyLedgerAdmin, "75--钱流明细账管理员"},
                 {RightsTree::FinancialOverview, "76--财务概况"},
                 {RightsTree::CashAndBank, "77--现金银行"},
                 {RightsTree::CashAndBankAdmin, "78--现金银行管理员"},
                 {RightsTree::ReportCentre, "79--报表中心"},
                 {RightsTree::FixedAssetEntry, "80--固定资产录入"},
                 {RightsTree::FixedAssetDetails, "81--固定资产明细"},
                 {RightsTree::FixedAssetAdmin, "82--固定资产管理员"},
                 {RightsTree::CostBudgetEntry, "83--成本预算录入"},
                 {RightsTree::CostBudgetDetails, "84--成本预算明细"},
                 {RightsTree::CostBudgetAdmin, "85--成本预算管理员"},
                 {RightsTree::IncomeExpenseSummary, "86--收支汇总"},
                 {RightsTree::BusinessAnalysis, "87--营业分析"},
                 {RightsTree::BasicSettings, "91--基础设置"},
                 {RightsTree::RightsSettings, "92--权限设置"},
                 {RightsTree::AutoReminders, "93--自动提醒"},
                 {RightsTree::OperationLog, "94--操作日志"},
                 {RightsTree::DocumentTemplateSetup, "95--设定报表单据"},
                 {RightsTree::OpeningBalancesAdmin, "96--期初建账管理员"},
                 {RightsTree::OptionListsAdmin, "97--自定义选项管理员"},
                 {RightsTree::StaffManagement, "98--人员资料管理"}};
    for (const auto& c : cases) {
        // Both bounds are asserted before the leaf is fetched, since at() must not be called with
        // an index outside the list.
        ASSERT_GE(c.position, 1);
        ASSERT_LE(c.position, int(q->leaves().size()));
        EXPECT_EQ(q->leaves().at(c.position - 1)->text(0), QString::fromUtf8(c.caption)) << c.position;
    }
}

TEST_F(Staff, RightsAreSavedAsOneHundredCharactersToEveryRowOfTheName) {
    auto* q = Forms::get<TQuanXianForm>();
    q->open();
    QTreeWidgetItem* root = q->TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("我的小店"));
    // The staff follow the order of their IDs, so child 0 is the first user and children 1 and 2
    // are the two rows named 王五.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("王五"));

    // The first 王五 shows "1111": four ticks, nothing beyond.
    q->TreeView1->setCurrentItem(root->child(1));
    // Called directly, because setting the current item in code is not a click.
    q->TreeView1Click();
    // A stored string shorter than the tree counts as not granted from its end on: 4 ones and 96
    // zeros.
    EXPECT_EQ(q->ticked(), QStringLiteral("1111") + QString(96, u'0'));
    // The second 王五 has an empty string: the tree is cleared, not left with the first's ticks.
    // Chosen from the keyboard (the arrow, then Enter) as by a click.
    QTest::keyClick(q->TreeView1, Qt::Key_Down);
    EXPECT_EQ(q->TreeView1->currentItem(), root->child(2));
    QTest::keyClick(q->TreeView1, Qt::Key_Return);
    EXPECT_EQ(q->ticked(), QString(100, u'0'));
    // Index 4 is position 5, and index 99 is the last position. Ticking the last one shows that
    // the saved string really reaches its full length.
    q->leaves().at(4)->setCheckState(0, Qt::Checked);
    q->leaves().at(99)->setCheckState(0, Qt::Checked);
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    q->FlatButton6Click();
    // Both rows named 王五 hold what was saved from the second one; the first user keeps its own.
    const QString saved = QStringLiteral("00001") + QString(94, u'0') + u'1';
    // The save goes by name, so ID 2 loses its 1111 as well, though only ID 3 was chosen. ID 1
    // keeps its hundred ones.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || '|' || 权限, ';') FROM "
                                    "(SELECT ID, 权限 FROM 员工资料表 ORDER BY ID)")),
              QStringLiteral("1|") + QString(100, u'1') + QStringLiteral(";2|") + saved + QStringLiteral(";3|") +
                  saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("修改用户权限"));

    // A group's tick reaches all its leaves.
    q->RzCheckTree1->topLevelItem(4)->setCheckState(0, Qt::Checked);
    // The fifth group is the last ten positions, 91 to 100.
    EXPECT_EQ(q->ticked().right(10), QString(10, u'1'));

    // The reserved first user and the root cannot be saved.
    for (QTreeWidgetItem* node : {root->child(0), root}) {
        q->TreeView1->setCurrentItem(node);
        // The root stands for the company and not for a user, yet it gets the same refusal as the
        // first user.
        prompt.expectMessage(QStringLiteral("抱歉，第一个是系统保留用户，权限不能被修改。"));
        q->FlatButton6Click();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT 权限 FROM 员工资料表 WHERE ID = 1")), QString(100, u'1'));

    // A later row that bears the first user's name takes what is saved for it; the first
    // user's own rights stay.
    execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 工号, 姓名, 可登录, 权限, 密码) "
                           "SELECT 4, 'E04', 姓名, 0, '', 'z' FROM 员工资料表 WHERE ID = 1"));
    // The staff tree is filled on opening, so the window must be reopened to show the new row, and
    // the root is fetched again.
    q->close();
    q->open();
    root = q->TreeView1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 4);
    // The fourth child is ID 4, which shares its name with the first user. Its empty rights differ
    // from the hundred ones of ID 1, so a save that went by name alone would show in ID 1.
    q->TreeView1->setCurrentItem(root->child(3));
    q->TreeView1Click();
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    q->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 权限 FROM 员工资料表 WHERE ID = 1")), QString(100, u'1'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 权限 FROM 员工资料表 WHERE ID = 4")), q->ticked());
}

TEST_F(Staff, FirstUserCannotBeDeletedNorLoseItsLogin) {
    THumanManger& w = staff();
    EXPECT_EQ(w.Rows->rowCount(), 3);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("记录总数：3"));
    const QString first = firstUser();
    select(w, rowOf(w, 1));
    // The question comes before the refusal, so it has to be answered Yes for the refusal to
    // appear at all.
    prompt.answerQuestion(true, QStringLiteral("确认要删除[") + first + QStringLiteral("]吗？"));
    prompt.expectMessage(QStringLiteral("抱歉，第一个是系统保留用户，不能删除！"));
    w.ToolButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 员工资料表 WHERE ID = 1")), QStringLiteral("1"));

    // Unticking 可登录 of the first user is put back; the other edits are written.
    const int row = rowOf(w, 1);
    setCell(w, row, "可登录", qlonglong(0));
    setCell(w, row, "姓名", QStringLiteral("  店主  "));
    prompt.expectMessage(QStringLiteral("管理员的[可登录]状态不能更改。"));
    w.ToolButton4Click();
    // One save shows three things: the name loses its outer blanks, 可登录 is back at -1 and the
    // rights are untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 || '|' || 可登录 || '|' || 权限 FROM 员工资料表 WHERE ID = 1")),
              QStringLiteral("店主|-1|") + QString(100, u'1'));

    // Another row is deleted and logged.
    select(w, rowOf(w, 3));
    prompt.answerQuestion(true, QStringLiteral("确认要删除[王五]吗？"));
    w.ToolButton6Click();
    // The other 王五, ID 2, is still there, so deleting goes by row and not by name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM 员工资料表")), QStringLiteral("1,2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("删除员工资料，姓名：王五"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("记录总数：2"));
}

TEST_F(Staff, PasswordResetWritesTheDigestOfTheDefaultPasswordByRow) {
    THumanManger& w = staff();
    select(w, rowOf(w, 3));
    prompt.answerQuestion(true,
                          QStringLiteral("确认将[王五]的密码重置为[") + defaultPassword() + QStringLiteral("]吗？"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w.ToolButton7Click();
    // The table holds the MD5 digest of the default password, not its plain text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 密码 FROM 员工资料表 WHERE ID = 3")), Md5Hex(defaultPassword()));
    // The row with the same name keeps its password, unlike rights, which are saved to every row
    // of a name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 密码 FROM 员工资料表 WHERE ID = 2")), QStringLiteral("x"));
    // The log gives the staff number, which tells apart two people who share a name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("重置员工密码，工号：E03"));
    // Answered No: nothing changes.
    select(w, rowOf(w, 2));
    prompt.answerQuestion(false);
    w.ToolButton7Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 密码 FROM 员工资料表 WHERE ID = 2")), QStringLiteral("x"));
}

TEST_F(Staff, NewRowStartsWithoutRightsAndABadSalaryIsRefused) {
    THumanManger& w = staff();
    w.ToolButton3->setFocus(); // as the click on it does
    w.ToolButton3Click();
    // A new row is appended, so it is the last one in the row source.
    const int row = w.Rows->rowCount() - 1;
    // Typing goes into the new row: the grid has the focus there, not the button.
    EXPECT_EQ(w.focusWidget(), w.DBGridEh1->view());
    // The view's row number is translated to the row source before comparing, as the two need not
    // count alike.
    EXPECT_EQ(w.DBGridEh1->sourceRow(w.DBGridEh1->view()->currentIndex().row()), row);
    setCell(w, row, "工号", QStringLiteral("E04"));
    setCell(w, row, "姓名", QStringLiteral(" 赵六 "));
    setCell(w, row, "工资", QStringLiteral("3500.5"));
    w.ToolButton4Click();
    // The name is trimmed, the salary typed as text comes back as 3500.5, and 可登录 is 0 although it
    // was never set.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 || '|' || 工资 || '|' || 可登录 FROM 员工资料表 WHERE 工号 = 'E04'")),
              QStringLiteral("赵六|3500.5|0"));
    const QString rights = scalar(QStringLiteral("SELECT 权限 FROM 员工资料表 WHERE 工号 = 'E04'"));
    EXPECT_EQ(rights, RightsTree::noRights());
    // Samples from the first position to the last, so that a string with a stray right or one read
    // out of step is noticed.
    for (int pos : {1, 22, 59, 92, 100})
        EXPECT_FALSE(Rights::allows(rights, pos)) << pos;
    EXPECT_EQ(w.Rows->rowCount(), 4);

    const int e2 = rowOf(w, 2);
    // Queued before the cell is set, so it is in place whichever of the next two steps reports the
    // bad value.
    prompt.expectMessage(QStringLiteral("字段[工资]的值[很多]不是数字。"));
    setCell(w, e2, "工资", QStringLiteral("很多"));
    w.ToolButton4Click();
    // The salary of ID 2 was never filled in, so NULL shows that the refused text was neither
    // stored nor turned into 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 工资 IS NULL FROM 员工资料表 WHERE ID = 2")), QStringLiteral("1"));
}

TEST_F(Staff, ARowWithoutANameIsNotWrittenAndSaysWhy) {
    THumanManger& w = staff();
    // Looks only at IDs up to 3, so the new row saved further down does not disturb the comparison
    // with the names read at the start.
    const auto names = [this] {
        return scalar(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT ID || '|' || 姓名 AS r FROM 员工资料表 "
                                     "WHERE ID <= 3 ORDER BY ID)"));
    };
    const QString before = names();

    // A new row nothing was typed into, then one with only a blank name and a number.
    w.ToolButton3Click();
    const int row = w.Rows->rowCount() - 1;
    prompt.expectMessage(QStringLiteral("姓名不能为空!"));
    w.ToolButton4Click();
    setCell(w, row, "工号", QStringLiteral("E09"));
    setCell(w, row, "姓名", QStringLiteral("   "));
    prompt.expectMessage(QStringLiteral("姓名不能为空!"));
    w.ToolButton4Click();
    // The refused row lives only in the grid: the table has three rows while the row source has
    // four.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 员工资料表")), QStringLiteral("3"));
    // 新增 on the refused row says so again and adds no second row.
    prompt.expectMessage(QStringLiteral("姓名不能为空!"));
    // Adding a row first saves the pending one, and when that is refused no further row is
    // appended.
    w.ToolButton3Click();
    EXPECT_EQ(w.Rows->rowCount(), 4);

    // The row stays as typed: naming it saves it, without rights.
    EXPECT_EQ(w.Rows->value(row, w.Rows->fieldIndex(QStringLiteral("工号"))).toString(), QStringLiteral("E09"));
    setCell(w, row, "姓名", QStringLiteral("钱七"));
    // No message is queued here, as the save is now expected to go through.
    w.ToolButton4Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 工号 || '|' || 权限 FROM 员工资料表 WHERE 姓名 = '钱七'")),
              QStringLiteral("E09|") + RightsTree::noRights());

    // An existing row whose name is cleared keeps its stored name.
    setCell(w, rowOf(w, 2), "姓名", QString());
    prompt.expectMessage(QStringLiteral("姓名不能为空!"));
    w.ToolButton4Click();
    // The cleared name stays in the grid only; the table still has the three names read before.
    EXPECT_EQ(names(), before);
    // 刷新 says so once more and shows the stored row again.
    prompt.expectMessage(QStringLiteral("姓名不能为空!"));
    // Refreshing tries to save first, hence the third message, and then reloads, which discards
    // the cleared cell.
    w.ToolButton5Click();
    EXPECT_EQ(w.Rows->value(rowOf(w, 2), w.Rows->fieldIndex(QStringLiteral("姓名"))).toString(),
              QStringLiteral("王五"));
}

TEST_F(Staff, RightsButtonRunsTheMainWindowsRightsCommand) {
    THumanManger& w = staff();
    TForm1* f = Forms::get<TForm1>();
    // The string is 92 characters long, with its only 0 at position 92, the right to the rights
    // settings. Every position before it is granted, so the refusal can come only from that one.
    f->LoginQuanxian = QString(91, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w.ToolButton8Click();
    EXPECT_FALSE(Forms::get<TQuanXianForm>()->isVisible());
    f->LoginQuanxian.clear();
    w.ToolButton8Click();
    EXPECT_TRUE(Forms::get<TQuanXianForm>()->isVisible());
}
