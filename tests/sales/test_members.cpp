// Member cards and points: issuing (numbers compared among members only), the points page's
// lookup, raising, lowering and clearing with their history rows, refused amounts, a failure
// midway changing neither table, and the rights of the pages.
#include "CashRegisterFixture.h"

#include "platform/grid/DBGridEh.h"
#include "sales/TMemberForm.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// Two rows of 客户表 are seeded, the shop C01 of type 批发 and the card V1 of type 会员 with 150 points,
// so that each test can tell whether the window looks at the type as well as the code. The tests
// fill the window's boxes and call its click handlers directly, then read 客户表, 积分兑换明细表 and 日志表 by
// SQL instead of trusting what the page shows. Messages and questions have to be queued on prompt
// before the click that raises them.
class MembersTest : public CashRegisterFixture {
protected:
    // The rows go in before open(), so the member list and the remark choices already find them
    // when the window loads.
    void SetUp() override {
        CashRegisterFixture::SetUp();
        addCustomer("C01", "甲店", "批发", "1", "7");
        addCustomer("V1", "张三", "会员", "0.9", "150");
        // Tests that never touch ComboBox3 still expect 兑换礼品 as the remark in the history, so this
        // row has to supply it.
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('积分备注设定', '兑换礼品')"));
        w = Forms::get<TMemberForm>();
        w->open();
    }
    // Setting the text alone looks nothing up; the Enter handler fills in the member.
    // RefusedInputWritesNothing relies on this difference when it types a code without calling
    // this helper.
    void lookUp(const char* code) {
        w->Edit9->setText(QString::fromUtf8(code));
        w->Edit9KeyPressEnter();
    }
    // The type belongs in the condition because a code may stand twice in 客户表, once as a customer
    // and once as a card.
    QString points(const char* code) {
        return scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = :p1 AND 客户类型 = '会员'"),
                      {QString::fromUtf8(code)});
    }
    // One string per history row, its values joined by "|" and the oldest row first. 减少积分 holds
    // the signed change, so taking 100 points away reads -100.
    QStringList history() {
        return rows(QStringLiteral("SELECT 客户编号, 会员名称, 当前积分, 兑换物品, 减少积分, 联系人, 剩余积分, 操作员 "
                                   "FROM 积分兑换明细表 ORDER BY 编号"));
    }
    TMemberForm* w = nullptr;
};

} // namespace

TEST_F(MembersTest, PointsAreChangedAndClearedWithTheirHistory) {
    EXPECT_EQ(w->currentPage(), TMemberForm::Members);
    EXPECT_EQ(w->ADOQuery1->RecordCount(), 1); // members only
    w->DBGridEh1DblClick();
    EXPECT_EQ(w->currentPage(), TMemberForm::Points);
    EXPECT_EQ(w->Edit10->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->Edit11->text(), QStringLiteral("150"));

    // The points stored at the moment count, not the ones the page shows.
    execute(QStringLiteral("UPDATE 客户表 SET 积分 = 150 WHERE 客户编号 = 'V1'"));
    // The amount is a signed change: 150 with -100 leaves 50, and a positive amount would raise
    // the points.
    w->ComboBox4->setCurrentText(QStringLiteral("-100"));
    prompt.expectMessage(QStringLiteral("操作成功!"));
    w->FlatButton8Click();
    EXPECT_EQ(points("V1"), QStringLiteral("50"));
    EXPECT_EQ(w->Edit9->text(), QString()); // the page is cleared

    lookUp("V1");
    // The page was filled while V1 had 50 points. Clearing has to record the 80 stored now, so the
    // history row reads 80, -80, 0; a figure taken from the page would give -50.
    execute(QStringLiteral("UPDATE 客户表 SET 积分 = 80 WHERE 客户编号 = 'V1'"));
    prompt.answerQuestion(true, QStringLiteral("真的要把该客户的积分清零吗？"))
        .expectMessage(QStringLiteral("操作成功!"));
    w->FlatButton9Click();
    EXPECT_EQ(points("V1"), QStringLiteral("0"));
    EXPECT_EQ(history(), (QStringList{"V1|张三|150|兑换礼品|-100|王|50|管理员", "V1|张三|80|清零|-80|王|0|管理员"}));
    // The exact text finds the entry of the change, the pattern below finds that of the clearing
    // as well, hence 1 and then 2.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '积分兑换，客户编号:V1备注说明:兑换礼品'")), 1);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '积分兑换，客户编号:V1备注说明:%'")), 2);

    // The history holds two rows by now, 兑换礼品 and 清零, and the search by 兑换物品 has to leave the
    // second.
    w->ComboBox5->setCurrentText(QStringLiteral("兑换物品"));
    w->Edit13->setText(QStringLiteral("清零"));
    w->FlatButton11Click();
    EXPECT_EQ(w->ADOQuery2->RecordCount(), 1);
}

TEST_F(MembersTest, RefusedInputWritesNothing) {
    struct Case {
        const char* code;
        const char* remark;
        const char* amount;
        const char* message;
    };
    // An amount that is no number has two messages: "abc" gets the one naming 减少积分, while "1a2"
    // and "+-5" get the other. The cases keep the two apart, so merging the checks in the window
    // would show here.
    const Case cases[] = {
        {"", "兑换礼品", "10", "客户编号不能为空"},      {"V1", "", "10", "备注说明不能为空"},
        {"V1", "兑换礼品", "abc", "减少积分必须为数字"}, {"V1", "兑换礼品", "1a2", "积分必须是数字。"},
        {"V1", "兑换礼品", "+-5", "积分必须是数字。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        w->FlatButton10Click();
        // The case without a code skips the lookup, so that the one message queued below is left
        // for FlatButton8Click.
        if (*c.code)
            lookUp(c.code);
        w->ComboBox3->setCurrentText(QString::fromUtf8(c.remark));
        w->ComboBox4->setCurrentText(QString::fromUtf8(c.amount));
        prompt.expectMessage(QString::fromUtf8(c.message));
        w->FlatButton8Click();
    }
    // A customer's code is no card; a typed code without a lookup has no member.
    prompt.expectMessage(QStringLiteral("没有该客户编号！"));
    lookUp("C01");
    EXPECT_EQ(w->Edit10->text(), QString());
    // The failed lookup left the name empty, and typing V1 without Enter does not fill it. The
    // code alone would pass, so it is the missing name that stops the click.
    w->Edit9->setText(QStringLiteral("V1"));
    w->ComboBox3->setCurrentText(QStringLiteral("兑换礼品"));
    w->ComboBox4->setCurrentText(QStringLiteral("10"));
    prompt.expectMessage(QStringLiteral("会员名称不能为空"));
    w->FlatButton8Click();
    // One look at the end covers the five cases and the two refusals after them, since a write by
    // one of them would have changed the points or left a history row.
    EXPECT_EQ(points("V1"), QStringLiteral("150"));
    EXPECT_EQ(count(QStringLiteral("积分兑换明细表")), 0);
}

TEST_F(MembersTest, AFailureMidwayChangesNeitherTable) {
    // In SQLite, RAISE(ABORT) undoes the failing statement but keeps earlier changes of the same
    // transaction. Points already lowered would therefore stay lowered unless the window rolls
    // them back, and this test catches that.
    execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON 积分兑换明细表 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    lookUp("V1");
    w->ComboBox4->setCurrentText(QStringLiteral("10"));
    prompt.expectMessage();
    w->FlatButton8Click();
    // Clearing writes the same two tables by its own handler, so it is put through the same
    // failure after its question is answered with yes.
    prompt.answerQuestion(true).expectMessage();
    w->FlatButton9Click();
    EXPECT_EQ(points("V1"), QStringLiteral("150"));
    // The log must not tell of a change that did not take place.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '积分兑换%'")), 0);
}

TEST_F(MembersTest, CardsAreComparedAmongMembersOnly) {
    w->showPage(TMemberForm::NewCard);
    ASSERT_EQ(w->currentPage(), TMemberForm::NewCard);
    EXPECT_EQ(w->Edit8->text(), f->MemberDiscount);
    w->Edit8->setText(QStringLiteral("0.8"));
    // The boxes are filled one at a time to pin the order of the checks: an empty number, then an
    // empty name, then a number taken by another member. V1 is already typed when the name is
    // still missing, yet the name is reported first.
    prompt.expectMessage(QStringLiteral("卡号不能为空！"));
    w->FlatButton5Click();
    w->Edit2->setText(QStringLiteral("V1"));
    prompt.expectMessage(QStringLiteral("客户名称不能为空！!"));
    w->FlatButton5Click();
    w->Edit3->setText(QStringLiteral("李四"));
    prompt.expectMessage(QStringLiteral("该客户编号已存在!"));
    w->FlatButton5Click();
    // A customer's code may become a card.
    w->Edit2->setText(QStringLiteral("C01"));
    prompt.expectMessage(QStringLiteral("操作成功!"));
    w->FlatButton5Click();
    // The older row keeps its type, name and discount; the card is a second row with the same
    // code. Ordering by ID puts the customer first.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 客户类型, 客户名称, 会员折扣 FROM 客户表 WHERE 客户编号 = 'C01' ORDER BY ID")),
        (QStringList{"批发|甲店|1", "会员|李四|0.8"}));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '发行会员卡，客户编号：C01'")), 1);
}

TEST_F(MembersTest, PagesAndDeletionFollowTheirRights) {
    // Rights are counted from 1, so the 32 ones cover the rights 1 to 32 and the two zeros stand
    // at the string's indexes 32 and 33.
    f->LoginQuanxian = QString(32, u'1') + u'0' + u'0'; // 33 and 34 refused
    // Two messages for two refusals: the double click that would open the points page and the
    // direct call for the history page.
    prompt.expectMessage(QStringLiteral("您没有权限!")).expectMessage(QStringLiteral("您没有权限!"));
    w->DBGridEh1DblClick();
    w->showPage(TMemberForm::History);
    EXPECT_EQ(w->currentPage(), TMemberForm::Members);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->FlatButton2Click();
    EXPECT_EQ(count(QStringLiteral("客户表"), QStringLiteral("客户编号 = 'V1'")), 1);

    f->LoginQuanxian.clear();
    // Deleting a card leaves its history behind, so a row is put there first to be counted after
    // the deletion.
    execute(QStringLiteral("INSERT INTO 积分兑换明细表 (客户编号, 会员名称) VALUES ('V1', '张三')"));
    prompt.answerQuestion(true, QStringLiteral("真的要把卡号[V1]删除吗？"));
    w->FlatButton2Click();
    EXPECT_EQ(count(QStringLiteral("客户表"), QStringLiteral("客户编号 = 'V1'")), 0);
    EXPECT_EQ(count(QStringLiteral("积分兑换明细表")), 1);
    EXPECT_EQ(w->ADOQuery1->RecordCount(), 0);
}

// The member list shows every column of 客户表 in the table's order, and "导出下表" writes
// them all.
TEST_F(MembersTest, TheListShowsAndExportsEveryColumnOfTheCustomers) {
    execute(QStringLiteral("UPDATE 客户表 SET 客户传真 = '0571-1', 客户邮箱 = 'z@s.cn', 余额 = 12.5, 金额 = 30, "
                           "上次交易时间 = '2024-03-01 09:30:00' WHERE 客户编号 = 'V1'"));
    // The window was opened in SetUp, before the update above, and has to load the row again to
    // show the new values.
    w->FlatButton1Click();
    QStringList table;
    for (const QString& r : rows(QStringLiteral("PRAGMA table_info(客户表)")))
        table << r.section(u'|', 1, 1);
    // Without a lower bound, an empty schema answer would equal an empty grid and the comparison
    // below would pass for nothing.
    ASSERT_GE(table.size(), 18);
    QStringList shown;
    for (int c = 0; c < w->DBGridEh1->columnCount(); ++c)
        if (w->DBGridEh1->isColumnVisible(c))
            shown << w->DBGridEh1->column(c).caption();
    EXPECT_EQ(shown, table);
    const auto cell = [this](const char* field) {
        return w->DBGridEh1->cellText(0, w->DBGridEh1->columnByField(QString::fromUtf8(field)));
    };
    const std::pair<const char*, QString> values[] = {
        {"ID", scalar(QStringLiteral("SELECT ID FROM 客户表 WHERE 客户编号 = 'V1'"))},
        {"客户编号", QStringLiteral("V1")},
        {"客户传真", QStringLiteral("0571-1")},
        {"客户邮箱", QStringLiteral("z@s.cn")},
        {"余额", QStringLiteral("12.5")},
        {"金额", QStringLiteral("30")},
        {"上次交易时间", QStringLiteral("2024-03-01 09:30:00")}};
    for (const auto& [field, value] : values)
        EXPECT_EQ(cell(field), value) << field;

    const QString file = folder() + QStringLiteral("/会员表.csv");
    prompt.answerSaveFileAs(file, 3).expectMessage(QStringLiteral("导出操作完毕"));
    w->FlatButton3Click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The byte order mark has to go before the split, or it would stick to the first column name
    // and spoil the comparison. Splitting at plain commas works because none of the values here
    // contains one.
    QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].split(u','), table);
    QStringList member;
    for (const QString& field : table)
        member << w->DBGridEh1->cellText(0, w->DBGridEh1->columnByField(field));
    EXPECT_EQ(lines[1].split(u','), member);
    // Checks the file against the literal values too, since the comparison with the grid would
    // also pass if both were wrong alike.
    for (const auto& [field, value] : values)
        EXPECT_EQ(lines[1].split(u',').value(int(table.indexOf(QString::fromUtf8(field)))), value) << field;
}
