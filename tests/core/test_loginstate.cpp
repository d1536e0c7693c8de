// The login state's settings loader, the operation-log writer and the password change.
#include "core/TChangePWSForm.h"
#include "core/TForm1.h"
#include "core/TLoginForm.h"
#include "core/routines/Md5.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QLineEdit>

// Drives the main form through its settings, log and password code against the test database.
// LoadSettings turns rows of 缺省值设定表 into typed fields, AddLog adds rows to 日志表, and the password
// dialog changes both the digest held by the main form and the stored one. Results are read back
// by SQL as well as from the fields. Expected messages are queued before the click that shows
// them.
class LoginStateFields : public ProgramFixture {
protected:
    // Changes an existing row; a name without a row updates nothing and raises no complaint here.
    // The list fills :p1 and then :p2, so the name comes first although :p2 stands first in the
    // SQL.
    void setSetting(const QString& name, const QString& value) {
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :p2 WHERE 类别 = :p1"), {name, value});
    }
};

TEST_F(LoginStateFields, LoaderReadsFlagsTextsAndNumbersAsTheirKinds) {
    TForm1& f = openAsLoggedIn();
    // "1" is not a yes for a flag: PosDirectEdit must come out false, while "是" below gives true.
    setSetting(QStringLiteral("收银台实价数量直接改"), QStringLiteral("1"));
    setSetting(QStringLiteral("收银台显示条码"), QStringLiteral("是"));
    setSetting(QStringLiteral("商品编号基数"), QStringLiteral("12"));
    setSetting(QStringLiteral("默认单价公式"), QStringLiteral("1.5"));
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '新华书店' WHERE ID = 4"));
    execute(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别 = '显示利润'"));
    // Set to true beforehand, so the false expected below must come from the loader and not from a
    // value the field already had.
    f.ShowProfit = true;
    f.LoadSettings();
    EXPECT_FALSE(f.PosDirectEdit);
    EXPECT_TRUE(f.PosShowTiaoma);
    EXPECT_EQ(f.BianhaoBase, 12);
    EXPECT_DOUBLE_EQ(f.DanjiaRate, 1.5);
    // Nothing in this test sets this value or 本仓库 below; both come from the rows the database
    // starts with. The length stays text, unlike BianhaoBase.
    EXPECT_EQ(f.DanhaoLength, QStringLiteral("6"));
    EXPECT_EQ(f.CompanyName, QStringLiteral("新华书店"));
    EXPECT_EQ(f.PosCangku, QStringLiteral("本仓库"));
    EXPECT_FALSE(f.ShowProfit); // a missing flag row reads as false
    EXPECT_FALSE(f.JianzhangDone);
    EXPECT_FALSE(f.TEMPADO->Active());

    // 建账完成 only ever sets the flag; a later "否" does not clear it in this run.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '是' WHERE ID = 32"));
    f.LoadSettings();
    EXPECT_TRUE(f.JianzhangDone);
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '否' WHERE ID = 32"));
    f.LoadSettings();
    EXPECT_TRUE(f.JianzhangDone);
}

TEST_F(LoginStateFields, AddLogWritesOperatorTextAndTime) {
    TForm1& f = openAsLoggedIn(QStringLiteral("收银员甲"));
    Clock::set(QDateTime(QDate(2009, 3, 3), QTime(9, 5, 7)));
    // Blank and null texts write no row, yet the third text keeps its two leading spaces:
    // blankness is judged without changing what is stored.
    f.AddLog(QStringLiteral("   "));
    f.AddLog(QString());
    f.AddLog(QStringLiteral("  查看系统日志"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 || '|' || 时间 FROM 日志表")),
              QStringLiteral("收银员甲|  查看系统日志|2009-03-03 09:05:07"));
}

class PasswordChange : public ProgramFixture {
protected:
    // Fills the boxes after open(), so nothing done on opening can replace the test's input. The
    // caller does the clicking.
    TChangePWSForm& dialog(const QString& oldPw, const QString& new1, const QString& new2) {
        TChangePWSForm* d = Forms::get<TChangePWSForm>();
        d->open();
        d->Edit1->setText(oldPw);
        d->Edit2->setText(new1);
        d->Edit3->setText(new2);
        return *d;
    }
    QString storedDigest() { return scalar(QStringLiteral("SELECT 密码 FROM 员工资料表 WHERE ID = 1")); }
};

TEST_F(PasswordChange, RefusesAWrongOldPasswordOrDifferingNewOnes) {
    TForm1& f = openAsLoggedIn(firstUser());
    // Gives the main form's digest a known value, so the checks below can show that both refusals
    // leave it alone.
    f.LoginPwdMd5 = Md5Hex(defaultPassword());
    const QString before = storedDigest();

    prompt.expectMessage(QStringLiteral("原密码不对！，请重新输入。"));
    dialog(QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a")).FlatButton1Click();
    prompt.expectMessage(QStringLiteral("两个新密码不一样！，请重新输入。"));
    // "a" and "A" differ in case alone, so the two new passwords must be compared exactly.
    TChangePWSForm& d = dialog(defaultPassword(), QStringLiteral("a"), QStringLiteral("A"));
    d.FlatButton1Click();

    EXPECT_EQ(storedDigest(), before);
    EXPECT_EQ(f.LoginPwdMd5, Md5Hex(defaultPassword()));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("a")); // boxes kept for another try
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表")), QStringLiteral("0"));
}

TEST_F(PasswordChange, SavesTheDigestForEveryRowOfTheNameAndTheNextLoginUsesIt) {
    TForm1& f = openAsLoggedIn(firstUser());
    f.LoginPwdMd5 = Md5Hex(defaultPassword());
    // A second row of the same name that may not log in. The change goes by name, so its 'x' must
    // be replaced as well, giving the count of 2 below.
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 密码, 可登录) VALUES (:p1, 'x', 0)"), {firstUser()});

    prompt.expectMessage(QStringLiteral("密码修改成功!"));
    TChangePWSForm& d = dialog(defaultPassword(), QStringLiteral("新密码"), QStringLiteral("新密码"));
    d.FlatButton1Click();

    EXPECT_EQ(f.LoginPwdMd5, Md5Hex(QStringLiteral("新密码")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 员工资料表 WHERE 姓名 = :p1 AND 密码 = :p2"),
                     {firstUser(), Md5Hex(QStringLiteral("新密码"))}),
              QStringLiteral("2"));
    EXPECT_TRUE(d.Edit1->text().isEmpty() && d.Edit2->text().isEmpty() && d.Edit3->text().isEmpty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 FROM 日志表")),
              firstUser() + QStringLiteral("|修改密码"));

    // The new password logs in; the old one no longer does.
    TLoginForm* login = Forms::get<TLoginForm>();
    login->open();
    login->ComboBox1->setCurrentText(firstUser());
    // Tried first on purpose: the refusal leaves the login window usable, and the second click on
    // the same window then succeeds.
    login->Edit2->setText(defaultPassword());
    prompt.expectMessage(QStringLiteral("密码或用户名错误！"));
    login->FlatButton1Click();
    login->Edit2->setText(QStringLiteral("新密码"));
    login->FlatButton1Click();
    EXPECT_TRUE(f.isVisible());
}
