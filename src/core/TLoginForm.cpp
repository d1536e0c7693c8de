/*
 * Opens the database when the window is shown, fills the name list with the staff who may log in,
 * loads the settings needed at login, and checks the name and password typed. The connection, the
 * paths and the facts about the logged-in user live in the main window object, which this form
 * fills in. FormShow has to succeed first: a missing or unopenable database marks the form as
 * failed and asks the program to end. A good login records its time, writes the path file, opens
 * the main window and hides this one; a refused or broken attempt leaves the form ready for
 * another try.
 */
#include "core/TLoginForm.h"

#include "core/LocalSettings.h"
#include "core/OperationLog.h"
#include "core/SettingsCatalogue.h"
#include "core/TForm1.h"
#include "core/database/Cipher.h"
#include "core/routines/Md5.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace {
// Relative to the program folder and written with a backslash. This form is what the path box
// shows and what a login writes to DataPath.INI; FormShow resolves it to a full path for opening.
const QString kDbPath = QStringLiteral("data\\data.mdb");
} // namespace

TLoginForm::TLoginForm() {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("欢迎登陆>>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    TitleLabel = new QLabel(QStringLiteral("小店进销存系统"), this);
    QFont big = TitleLabel->font();
    big.setPointSize(20);
    big.setBold(true);
    TitleLabel->setFont(big);
    TitleLabel->setAlignment(Qt::AlignCenter);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typing a name and pressing Enter does not add it to the list, which therefore holds just the
    // names read from the staff table.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    Edit2->setText(LocalSettings::load().defaultLoginPassword);
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Edit2KeyPress(Qt::Key_Return); });

    RzButtonEdit1 = new QLineEdit(this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    RzButtonEdit1->setReadOnly(true);
    RzButtonEdit1Button = new QToolButton(this);
    RzButtonEdit1Button->setText(QStringLiteral("…"));
    auto* dbRow = new QHBoxLayout;
    dbRow->setContentsMargins(0, 0, 0, 0);
    dbRow->addWidget(RzButtonEdit1);
    dbRow->addWidget(RzButtonEdit1Button);

    FlatButton1 = new QPushButton(QStringLiteral("登录"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // 登录 is the default button: Enter in the name box logs in, as in the password box.
    FlatButton1->setDefault(true);
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton1Click(); });

    VersionLabel = new QLabel(QStringLiteral("版本 V5.38"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("姓 名："), ComboBox1);
    form->addRow(QStringLiteral("密 码："), Edit2);
    form->addRow(QStringLiteral("套 账："), dbRow);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(VersionLabel);
    bottom->addStretch();
    bottom->addWidget(FlatButton1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel);
    layout->addLayout(form);
    layout->addLayout(bottom);
    setFixedSize(380, 240);

    // Has no connection until openDatabase supplies one, so it cannot be used before FormShow.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
}

QString TLoginForm::getstr(const QString& enciphered, const QString& key, const QString& defaultKey) {
    return Cipher::decipher(enciphered, key, defaultKey);
}

// Sets m_failed so that a later doit does not work on a database that never opened. An empty
// caption leaves the window title as it is. The message comes before the exit request, so the user
// learns the reason first.
void TLoginForm::fail(const QString& caption, const QString& message) {
    m_failed = true;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    Prompt::current().message(message);
    AppExit::request(1);
}

void TLoginForm::openDatabase(const QString& file) {
    TForm1* f = Forms::get<TForm1>();
    const LocalSettings settings = LocalSettings::load();
    const QString password =
        getstr(settings.dbPasswordEnciphered, settings.dbPasswordKey, settings.dbPasswordDefaultKey);
    db::Connection& conn = f->connection();
    // The one connection object is reused, so it is closed before opening. FlatButton1Click relies
    // on this when it reopens the same file to get write access.
    conn.close();
    conn.open(file, password);
    // The setting is in megabytes and is passed on times 1024: 8 becomes 8192.
    conn.setCacheSize(settings.pageCacheMB * 1024);
    // Reached only if open did not throw, so a connection that failed to open is not made the
    // shared one here.
    db::Connection::setShared(&conn);
    ADOQuery1->setConnection(&conn);
    f->TEMPADO->setConnection(&conn);
}

// Works in a fixed order: path, database, staff names, settings, then the update marker. Each
// later step uses the connection opened earlier, and both failure branches return before the steps
// that need it.
void TLoginForm::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    f->ConnStr = kDbPath;
    RzButtonEdit1->setText(kDbPath);
    // DbFile keeps the relative text from the box, while ConnStr is replaced below by the full
    // path.
    f->DbFile = RzButtonEdit1->text();
    // The default path is relative to the program folder.
    const QString file = ProgramFolder::file(f->ConnStr);
    f->ConnStr = file;

    if (!QFileInfo::exists(file)) {
        fail({}, QStringLiteral("数据库文件不存在！请检查[DataPath.INI]文件的第二行。"));
        return;
    }

    try {
        openDatabase(file);
        ADOQuery1->Close();
        ADOQuery1->clearSql();
        ADOQuery1->clearParams();
        // Staff whose login flag is 0 are left out. The order by ID also decides the preselected
        // name: the lowest ID among those allowed.
        ADOQuery1->setSql(QStringLiteral("SELECT * FROM \"员工资料表\" WHERE \"可登录\" <> 0 ORDER BY \"ID\""));
        ADOQuery1->Open();
    } catch (const db::Error&) {
        fail(QStringLiteral("连接数据库出错"), QStringLiteral("连接数据库失败。"));
        return;
    }

    ComboBox1->clear();
    for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
        ComboBox1->addItem(ADOQuery1->asString(QStringLiteral("姓名")));
    ADOQuery1->Close();
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);

    // Each setting is looked up by its category name. The present flag lets store tell a missing
    // row from a row whose value is empty, since both arrive with an empty string. The value is
    // read before Close, while the row is still there.
    for (const SettingRow& row : SettingsCatalogue::loginRows(*f)) {
        ADOQuery1->Close();
        ADOQuery1->clearSql();
        ADOQuery1->clearParams();
        ADOQuery1->setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"类别\" = :str1 ORDER BY \"ID\""));
        ADOQuery1->setParam(QStringLiteral("str1"), row.name);
        ADOQuery1->Open();
        const bool present = !ADOQuery1->IsEmpty();
        SettingsCatalogue::store(row, present, present ? ADOQuery1->asString(QStringLiteral("默认值")) : QString());
        ADOQuery1->Close();
    }

    const QString updateOk = ProgramFolder::file(QStringLiteral("data/UpdateOK.ini"));
    if (QFileInfo::exists(updateOk)) {
        // The marker is deleted before the call, so one marker leads to one run, and an
        // interrupted run is not repeated at the next start because of it.
        QFile::remove(updateOk);
        f->N41Click();
    }
}

void TLoginForm::doit() {
    doit(QCoreApplication::arguments());
}

void TLoginForm::doit(const QStringList& args) {
    if (m_failed)
        return;
    // Argument 0 is the program itself, so the word is looked for at index 1 and the size is
    // checked first. Started as "program doit" this runs; with no argument, or another first one,
    // nothing happens.
    if (args.size() > 1 && args.at(1) == QLatin1String("doit"))
        Forms::get<TForm1>()->N41Click();
}

void TLoginForm::Edit2KeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        FlatButton1Click();
}

// Handles one login attempt from start to end. The three outcomes are success, which returns from
// inside the try; a wrong name or password, which is logged and reported; and a database error,
// which undoes any login facts already set.
void TLoginForm::FlatButton1Click() {
    TForm1* f = Forms::get<TForm1>();
    setWindowTitle(QStringLiteral("验证中,请稍候"));
    const QString name = ComboBox1->currentText();
    try {
        // A file whose folder could not be written when it was opened stays read-only on
        // that connection: opened again, a folder made writable since is written to.
        db::Connection& conn = f->connection();
        // SQLite answers 1 for a read-only database, 0 for a writable one and -1 if the name is
        // unknown, so only a definite read-only answer leads to reopening.
        if (conn.isOpen() && sqlite3_db_readonly(conn.handle(), "main") == 1) {
            const QString file = conn.path(); // closing the connection forgets it
            openDatabase(file);
        }
        ADOQuery1->Close();
        ADOQuery1->clearSql();
        ADOQuery1->clearParams();
        ADOQuery1->setSql(
            QStringLiteral("SELECT * FROM \"员工资料表\" WHERE \"姓名\" = :str1 AND \"可登录\" <> 0 ORDER BY \"ID\""));
        ADOQuery1->setParam(QStringLiteral("str1"), name);
        ADOQuery1->Open();
        // The password is compared as its MD5 hex text. The comparison is exact, so the stored
        // text must use the same letter case as Md5Hex produces.
        f->LoginPwdMd5 = Md5Hex(Edit2->text());

        // The database ignores case; the name must match exactly, case and spaces too.
        const bool ok = !ADOQuery1->IsEmpty() && name == ADOQuery1->asString(QStringLiteral("姓名")) &&
                        f->LoginPwdMd5 == ADOQuery1->asString(QStringLiteral("密码"));
        if (ok) {
            // Besides blocking a second click, the disabled button serves as a flag: the catch
            // block below takes it to mean that the login facts were being filled in and must be
            // cleared.
            FlatButton1->setEnabled(false);
            f->LoginName = name;
            f->LoginQuanxian = ADOQuery1->asString(QStringLiteral("权限"));
            f->LoginBumen = ADOQuery1->asString(QStringLiteral("部门"));
            f->LoginZhiwei = ADOQuery1->asString(QStringLiteral("职位"));
            // Read before the UPDATE below overwrites the column, so it holds the time of the
            // previous login, not of this one. All the fields have to be copied before Close gives
            // up the row.
            f->LastLoginTime = ADOQuery1->asString(QStringLiteral("上线时间"));
            ADOQuery1->Close();
            setWindowTitle(QStringLiteral("验证通过，请稍候"));

            ADOQuery1->clearSql();
            ADOQuery1->clearParams();
            // Matches by name, so if several rows share it, all of them get the new time.
            ADOQuery1->setSql(QStringLiteral("UPDATE \"员工资料表\" SET \"上线时间\" = now() WHERE \"姓名\" = :str1"));
            ADOQuery1->setParam(QStringLiteral("str1"), f->LoginName);
            ADOQuery1->ExecSQL();

            // data/DataPath.INI: the database path as shown, two CRLF-ended lines.
            QSaveFile ini(ProgramFolder::file(QStringLiteral("data/DataPath.INI")));
            if (ini.open(QIODevice::WriteOnly)) {
                ini.write(QStringLiteral("[数据库地址]\r\n%1\r\n").arg(RzButtonEdit1->text()).toUtf8());
                ini.commit();
            }

            // Backslashes become slashes so that QFileInfo finds the last part on any platform:
            // "data\data.mdb" gives the title "data.mdb".
            f->setWindowTitle(
                QFileInfo(QString(RzButtonEdit1->text()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
            f->open();
            // Hidden rather than closed, because FormClose closes the main window that has just
            // been opened.
            hide();
            return;
        }
        ADOQuery1->Close();

        setWindowTitle(QStringLiteral("姓名或密码错误！"));
        // The attempt is logged under the name as typed, whether or not such a person exists. The
        // query is handed over for this, which is why it was closed just before.
        OperationLog::write(*ADOQuery1, name, QStringLiteral("姓名或密码错误,姓名：") + name);
        Prompt::current().message(QStringLiteral("密码或用户名错误！"));
    } catch (const db::Error& e) {
        // The database failed the attempt (a data folder that cannot be written, a busy
        // file): nobody is logged in, and the window is ready for another try.
        ADOQuery1->Close();
        // Still enabled means the error came before the password was accepted, so there is nothing
        // to undo.
        if (!FlatButton1->isEnabled()) {
            f->LoginName.clear();
            f->LoginQuanxian.clear();
            f->LoginBumen.clear();
            f->LoginZhiwei.clear();
            f->LastLoginTime.clear();
            FlatButton1->setEnabled(true);
        }
        setWindowTitle(QStringLiteral("欢迎登陆>>"));
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TLoginForm::FormClose() {
    // Closing the login window before a login ends the program.
    if (TForm1* f = Forms::get<TForm1>())
        f->close();
}
