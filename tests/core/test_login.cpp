// Program start and login: the login window's show step, the login button, the
// failure paths and the hand-over of the schema upgrade.
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/TLoginForm.h"
#include "core/database/SchemaUpgrade.h"
#include "core/routines/Md5.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/IniFile.h"
#include "support/FullDisk.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {
// The same words for an unknown name, a wrong password and a staff row that may not log in, so the
// message does not tell which it was.
const QString kWrongLogin = QStringLiteral("密码或用户名错误！");

// Keeps the box's order and its duplicates, both of which the tests check.
QStringList items(QComboBox* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}
} // namespace

// Runs the program's start through the login window's own widgets. showLogin() opens the window,
// which reads the settings, connects to the database and lists the staff; tryLogin() then fills in
// a name and a password and presses the button. Results are read from the main form's login
// fields, the database and the files in the data folder. An exit is only recorded by AppExit, so a
// test carries on after it and can inspect the window.
class Login : public ProgramFixture {
protected:
    TLoginForm& showLogin() {
        TLoginForm* login = Forms::get<TLoginForm>();
        login->open();
        return *login;
    }
    // Stores the MD5 digest, not the password. Names are not checked for duplicates, which one
    // test uses to add the same name twice.
    void addUser(const QString& name, const QString& password, bool mayLogIn = true) {
        execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 密码, 权限, 部门, 职位, 可登录) "
                               "VALUES (:p1, :p2, :p3, '前台', '收银员', :p4)"),
                {name, Md5Hex(password), QStringLiteral("0101"), mayLogIn});
    }
    // The result is the main window's visibility, so after one success it stays true until a test
    // hides that window again.
    bool tryLogin(TLoginForm& login, const QString& name, const QString& password) {
        login.ComboBox1->setCurrentText(name);
        login.Edit2->setText(password);
        login.FlatButton1Click();
        return Forms::get<TForm1>()->isVisible();
    }
    void TearDown() override {
        // The steps and the disk switches are static and would reach into the next test; a step
        // left behind would also hold a reference to a local variable of a finished test.
        SchemaUpgrade::steps().clear();
        FullDisk::setFull(false);
        FullDisk::setReadOnly(false);
        ProgramFixture::TearDown();
    }
};

TEST_F(Login, ShowListsStaffWhoMayLogInAndReadsFourSettings) {
    addUser(QStringLiteral("张三"), QStringLiteral("1"), false);
    addUser(QStringLiteral("李四"), QStringLiteral("1"));
    // The blanks around 0.9 are there to be trimmed: the form is expected to hold "0.9".
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = ' 0.9 ' WHERE 类别 = '会员打折'"));
    TLoginForm& login = showLogin();
    EXPECT_EQ(items(login.ComboBox1), (QStringList{firstUser(), QStringLiteral("李四")}));
    EXPECT_EQ(login.ComboBox1->currentText(), firstUser());
    EXPECT_EQ(login.Edit2->text(), defaultPassword());
    EXPECT_EQ(login.RzButtonEdit1->text(), QStringLiteral("data\\data.mdb"));
    TForm1* f = Forms::get<TForm1>();
    EXPECT_EQ(f->DbFile, QStringLiteral("data\\data.mdb"));
    EXPECT_EQ(f->KucunMaxDefault, 20);
    EXPECT_EQ(f->KucunMinDefault, 1);
    EXPECT_EQ(f->MemberDiscount, QStringLiteral("0.9"));
    EXPECT_EQ(f->MinDiscount, QStringLiteral("0.8"));
    EXPECT_FALSE(AppExit::requested());
    // The staff row that may not log in is not accepted either.
    prompt.expectMessage(kWrongLogin);
    // The password is right, so the refusal comes from the 可登录 flag alone.
    EXPECT_FALSE(tryLogin(login, QStringLiteral("张三"), QStringLiteral("1")));
}

TEST_F(Login, TheConnectionTakesThePageCacheOfTheSettingsFile) {
    EXPECT_EQ(LocalSettings::load().pageCacheMB, 64) << "the delivered default";
    showLogin();
    // The setting counts MB and the connection KiB: 64 MB become 65536.
    EXPECT_EQ(Forms::get<TForm1>()->connection().cacheSize(), 64 * 1024);
    LocalSettings s = LocalSettings::load();
    s.pageCacheMB = 24;
    ASSERT_TRUE(s.save());
    // The setting takes effect when the window opens, so it is closed and shown again.
    Forms::get<TLoginForm>()->close();
    showLogin();
    EXPECT_EQ(Forms::get<TForm1>()->connection().cacheSize(), 24 * 1024);

    // A value too large to count in KiB is read as 1 TiB; one that is no positive int as the default.
    const struct {
        const char* text;
        // The expected MB after reading. The cap is 1048576 MB, which makes 1073741824 KiB and
        // still fits an int; 2097152 MB would make 2147483648, one more than an int can hold.
        // 99999999999 is no int at all and so gives the default, not the cap.
        int mb;
    } cases[] = {{"2097152", 1024 * 1024},
                 {"2147483647", 1024 * 1024},
                 {"1048576", 1024 * 1024},
                 {"99999999999", 64},
                 {"-5", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Written as raw text, because not all of these values could pass through an int field.
        IniFile ini(LocalSettings::filePath());
        ini.setValue(QStringLiteral("Database"), QStringLiteral("CacheMB"), QString::fromLatin1(c.text));
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(LocalSettings::load().pageCacheMB, c.mb);
        Forms::get<TLoginForm>()->close();
        showLogin();
        EXPECT_EQ(Forms::get<TForm1>()->connection().cacheSize(), c.mb * 1024);
    }
}

TEST_F(Login, RightPasswordFillsTheLoginStateAndStampsTheLoginTime) {
    // An earlier stamp is planted so that the time shown as last login can be told from the one
    // this login writes.
    execute(QStringLiteral("UPDATE 员工资料表 SET 上线时间 = '2026-12-01 08:30:00' WHERE ID = 1"));
    TLoginForm& login = showLogin();
    // Set after the window is open: the stamp must come from the moment of the login, and 09:05:07
    // shows that its parts are padded to two digits.
    Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    ASSERT_TRUE(tryLogin(login, firstUser(), defaultPassword()));
    TForm1* f = Forms::get<TForm1>();
    EXPECT_EQ(f->LoginName, firstUser());
    EXPECT_EQ(f->LoginQuanxian, QString(100, QLatin1Char('1')));
    EXPECT_EQ(f->LoginBumen, QStringLiteral("管理部"));
    EXPECT_EQ(f->LoginZhiwei, QStringLiteral("店长"));
    EXPECT_EQ(f->LoginPwdMd5, Md5Hex(defaultPassword()));
    // The old stamp has to be read before the row is overwritten with the new one, checked next.
    EXPECT_EQ(f->LastLoginTime, QStringLiteral("2026-12-01 08:30:00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 上线时间 FROM 员工资料表 WHERE ID = 1")),
              QStringLiteral("2026-12-15 09:05:07"));
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(login.FlatButton1->isEnabled());
    EXPECT_EQ(f->windowTitle().right(8), QStringLiteral("data.mdb"));
    // The main window's show loaded the other settings.
    EXPECT_EQ(f->PosCangku, QStringLiteral("本仓库"));
    // The login writes this file: a heading line, then the database path on the second line, both
    // ending in CR LF.
    QFile ini(dataFile(QStringLiteral("DataPath.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QStringLiteral("[数据库地址]\r\ndata\\data.mdb\r\n").toUtf8());
    // The only log row is the main window's "登录系统".
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(操作) FROM 日志表")), QStringLiteral("登录系统"));
}

TEST_F(Login, WrongPasswordIsLoggedWithoutThePassword) {
    TLoginForm& login = showLogin();
    Clock::set(QDateTime(QDate(2009, 3, 3), QTime(9, 5, 7)));
    prompt.expectMessage(kWrongLogin);
    // The typed password is a distinctive word, so the LIKE search below can find it if any log
    // text contains it.
    EXPECT_FALSE(tryLogin(login, firstUser(), QStringLiteral("secret-typo")));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("姓名或密码错误！"));
    EXPECT_TRUE(login.FlatButton1->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 || '|' || 时间 FROM 日志表")),
              firstUser() + QStringLiteral("|姓名或密码错误,姓名：") + firstUser() +
                  QStringLiteral("|2009-03-03 09:05:07"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 LIKE '%secret%'")), QStringLiteral("0"));
    EXPECT_TRUE(Forms::get<TForm1>()->LoginName.isEmpty());
    // Another attempt with the right password still works.
    EXPECT_TRUE(tryLogin(login, firstUser(), defaultPassword()));
}

// A data folder that cannot be written (a read-only mount, a full disk): the login says what
// and where, nobody is logged in, the file keeps what it had and the window is ready for
// another try, which goes through once the folder takes writes again (a file opened on the
// read-only mount is opened anew).
TEST_F(Login, ADataFolderThatCannotBeWrittenLeavesTheWindowReadyForAnotherTry) {
    FullDisk::install();
    // Must be written while the folder still takes writes; the failed logins have to leave this
    // stamp as it is.
    execute(QStringLiteral("UPDATE 员工资料表 SET 上线时间 = '2026-12-01 08:30:00' WHERE ID = 1"));
    const QString folder = QDir::toNativeSeparators(QFileInfo(dataFile(QStringLiteral("data.mdb"))).absolutePath());
    const QString ini = dataFile(QStringLiteral("DataPath.INI"));
    // The later checks that no file was written mean something only if there was none to begin
    // with.
    ASSERT_FALSE(QFile::exists(ini));
    // The program starts on the read-only mount.
    FullDisk::setReadOnly(true);
    // Opening the window only needs to read, so no message is expected here; the write comes with
    // the login.
    TLoginForm& login = showLogin();
    TForm1* f = Forms::get<TForm1>();
    struct Case {
        const char* what;
        // Switches the fault on with true and off with false.
        std::function<void(bool)> cause;
        QString message;
    };
    const Case cases[] = {
        {"read-only", [](bool on) { FullDisk::setReadOnly(on); },
         QStringLiteral("数据文件无法写入（只读）：") + folder +
             QStringLiteral(" [attempt to write a readonly database]")},
        {"full", [](bool on) { FullDisk::setFull(on); },
         QStringLiteral("数据文件无法写入（磁盘已满）：") + folder + QStringLiteral(" [database or disk is full]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cause(true);
        // The second case expects the disk-full text although the program began on a read-only
        // mount, so the file must have been reopened for writing by then.
        prompt.expectMessage(c.message);
        const bool in = tryLogin(login, firstUser(), defaultPassword());
        // Switched off before the checks, so that they run on a working folder and the next case
        // meets its own fault only.
        c.cause(false);
        EXPECT_FALSE(in);
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.windowTitle(), QStringLiteral("欢迎登陆>>"));
        EXPECT_TRUE(login.FlatButton1->isEnabled());
        EXPECT_TRUE(f->LoginName.isEmpty());
        EXPECT_TRUE(f->LoginQuanxian.isEmpty());
        // Stamp, settings file and log are checked together: a failed login must not leave half of
        // its writes behind.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 上线时间 FROM 员工资料表 WHERE ID = 1")),
                  QStringLiteral("2026-12-01 08:30:00"));
        EXPECT_FALSE(QFile::exists(ini));
        EXPECT_EQ(count(QStringLiteral("日志表")), 0);
    }
    EXPECT_TRUE(tryLogin(login, firstUser(), defaultPassword()));
    EXPECT_EQ(f->LoginName, firstUser());
    // Still the planted stamp, so neither failed try counts as a login.
    EXPECT_EQ(f->LastLoginTime, QStringLiteral("2026-12-01 08:30:00"));
    EXPECT_TRUE(QFile::exists(ini));
}

TEST_F(Login, EnterInTheNameOrThePasswordBoxLogsInOnce) {
    TLoginForm& login = showLogin();
    EXPECT_TRUE(login.FlatButton1->isDefault());
    // Enter in either box: one attempt each (one message, one log row).
    for (QWidget* box : {static_cast<QWidget*>(login.ComboBox1), static_cast<QWidget*>(login.Edit2)}) {
        login.Edit2->setText(QStringLiteral("wrong"));
        // One message is announced per key press. If the box and the default button both reacted,
        // there would be a second message and more than two log rows in the end.
        prompt.expectMessage(kWrongLogin);
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_EQ(count(QStringLiteral("日志表")), 2);
    login.Edit2->setText(defaultPassword());
    // Key_Enter is the key of the number pad, Key_Return above the main one; both must log in.
    QTest::keyClick(login.ComboBox1, Qt::Key_Enter);
    EXPECT_TRUE(Forms::get<TForm1>()->isVisible());
    EXPECT_FALSE(login.isVisible());
}

TEST_F(Login, NamesMustMatchExactlyAndOnlyTheFirstOfTwoRowsCounts) {
    addUser(QStringLiteral("Admin"), QStringLiteral("pw1"));
    addUser(QStringLiteral("王五"), QStringLiteral("first"));
    addUser(QStringLiteral("王五"), QStringLiteral("second"));
    TLoginForm& login = showLogin();
    EXPECT_EQ(items(login.ComboBox1).count(QStringLiteral("王五")), 2);
    // Three refusals follow: other letter case, a trailing blank, and the password of the second
    // 王五 row. The row added first decides, though the list shows the name twice.
    prompt.expectMessage(kWrongLogin).expectMessage(kWrongLogin).expectMessage(kWrongLogin);
    EXPECT_FALSE(tryLogin(login, QStringLiteral("admin"), QStringLiteral("pw1")));
    EXPECT_FALSE(tryLogin(login, QStringLiteral("Admin "), QStringLiteral("pw1")));
    EXPECT_FALSE(tryLogin(login, QStringLiteral("王五"), QStringLiteral("second")));
    EXPECT_TRUE(tryLogin(login, QStringLiteral("王五"), QStringLiteral("first")));
}

TEST_F(Login, EmptyAndChinesePasswordsAreDigestedLikeAnyOther) {
    addUser(QStringLiteral("空"), QString());
    addUser(QStringLiteral("中"), QStringLiteral("密码123"));
    TLoginForm& login = showLogin();
    prompt.expectMessage(kWrongLogin);
    // An empty password is no wildcard: it fails for a user who has one and works below for the
    // user stored with the digest of an empty text.
    EXPECT_FALSE(tryLogin(login, QStringLiteral("中"), QString()));
    EXPECT_TRUE(tryLogin(login, QStringLiteral("空"), QString()));
    // Undoes the first success: the visible main window would make the next result true by itself,
    // and a successful login leaves the button disabled.
    Forms::get<TForm1>()->hide();
    login.FlatButton1->setEnabled(true);
    EXPECT_TRUE(tryLogin(login, QStringLiteral("中"), QStringLiteral("密码123")));
}

TEST_F(Login, MissingDatabaseEndsTheProgram) {
    // Removed before the window opens, since opening is what looks for the file.
    QFile::remove(dataFile(QStringLiteral("data.mdb")));
    prompt.expectMessage(QStringLiteral("数据库文件不存在！请检查[DataPath.INI]文件的第二行。"));
    TLoginForm& login = showLogin();
    EXPECT_TRUE(AppExit::requested());
    EXPECT_EQ(login.ComboBox1->count(), 0);
}

TEST_F(Login, UnopenableDatabaseEndsTheProgram) {
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0) {
            // The key on record is not the file's key.
            LocalSettings s = LocalSettings::load();
            // The database file itself stays intact here; only the recorded key is wrong.
            s.dbPasswordKey = QStringLiteral("not-the-key");
            ASSERT_TRUE(s.save());
        } else {
            QFile f(dataFile(QStringLiteral("data.mdb")));
            // WriteOnly truncates, so the filler bytes replace the whole database.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\x5a'));
        }
        // The second round needs a new window and a cleared exit request; otherwise the title and
        // the request of the first could satisfy the checks.
        Forms::destroyAll();
        AppExit::reset();
        prompt.expectMessage(QStringLiteral("连接数据库失败。"));
        TLoginForm& login = showLogin();
        EXPECT_EQ(login.windowTitle(), QStringLiteral("连接数据库出错")) << variant;
        EXPECT_TRUE(AppExit::requested()) << variant;
        EXPECT_EQ(login.ComboBox1->count(), 0);
    }
}

TEST_F(Login, UpdateMarkerAndDoitRunTheSchemaUpgrade) {
    int runs = 0;
    // A counter takes the place of the upgrade's steps, so runs tells how often the upgrade was
    // started.
    SchemaUpgrade::steps() = {[&](LoginState&) { ++runs; }};
    {
        // The block ends the marker's life, which flushes and closes the file before the login
        // looks for it.
        QFile marker(dataFile(QStringLiteral("UpdateOK.ini")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("更新时间：2026-12-15 09:00:00\r\n");
    }
    TLoginForm& login = showLogin();
    EXPECT_EQ(runs, 1);
    // The marker is used up by the run, so the next start does not upgrade again.
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("UpdateOK.ini"))));
    // The first argument stands for the program. Only a second one spelled exactly "doit" starts
    // the upgrade: capitals or no second argument leave the count at 1.
    login.doit({QStringLiteral("qimbarro"), QStringLiteral("DOIT")});
    EXPECT_EQ(runs, 1);
    login.doit({QStringLiteral("qimbarro")});
    EXPECT_EQ(runs, 1);
    login.doit({QStringLiteral("qimbarro"), QStringLiteral("doit")});
    EXPECT_EQ(runs, 2);
}

TEST_F(Login, ClosingTheLoginWindowEndsTheProgram) {
    TLoginForm& login = showLogin();
    // Nobody has logged in at this point, so there is no main window to carry on with.
    login.close();
    EXPECT_TRUE(AppExit::requested());
}
