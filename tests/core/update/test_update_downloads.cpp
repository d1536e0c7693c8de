// The main program's downloads against a server on 127.0.0.1: the update package
// check, download, signature check and unpack behind the status button, and the
// template and update-program download of TUpdateReport.
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/TUpdateReport.h"
#include "core/update/UpdateDownloads.h"
#include "core/update/UpdateFiles.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramFixture.h"
#include "support/SigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

// GoogleTest finds PrintTo through the namespace of its argument, and QString lives in the global
// one, so this function must stay outside the unnamed namespace below. It makes failure messages
// show readable text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {
const QString kPackagePath = QStringLiteral("/soft/qimbarro/qimbarro_new.rar");
const QByteArray kTemplate = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"4.7\">"
                             "<TfrxReportPage Name=\"Page1\"/></TfrxReport>";

// A missing or unreadable file gives the same empty array as an empty file. Tests that need to
// know whether a file is there ask QFileInfo::exists() instead.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Creates the parent folder when needed and replaces existing contents. A failed assertion leaves
// only this helper and not the calling test, which carries on. The file is closed on return, so
// its contents can be read straight away.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Bytes that do not compress, so that a package is larger than the server's minimum.
QByteArray noise(int size) {
    // Leaving the array uninitialized is fine because the loop overwrites each byte. The upper
    // bound is exclusive, so the values run from 0 to 255.
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}
} // namespace

// Points the program at a local server and at the public half of a test key, so that a test
// decides what is served and whether its signature fits. The results are read from the status
// button, the report's memo and the files in the program folder.
class UpdateDownloadsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The server address and the key are written to the settings file before the main form is
        // opened, so that the program already finds them there.
        LocalSettings s = LocalSettings::load();
        s.updateServer = server.base();
        s.updatePublicKey = key.publicKey();
        ASSERT_TRUE(s.save());
        f = &openAsLoggedIn();
        report = Forms::get<TUpdateReport>();
        // A fixed date makes the text of the flag file predictable: 2024-05-06.
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    }
    QString file(const QString& name) const { return folder() + u'/' + name; }
    QString status() const { return f->SpeedButton3->text(); }
    // A property that was never set reads as 0. With 0 a click checks the server; a finished
    // download sets 1, and so does a failed one, so tests reset it before trying again.
    int tag() const { return f->SpeedButton3->property("tag").toInt(); }
    QString memo() const { return report->Memo1->toPlainText(); }
    // A signed package holding the executable; returns the package bytes.
    QByteArray servePackage(const QByteArray& executable, bool goodSignature = true) {
        // The archive is built inside the program folder and removed at once, otherwise it would
        // show up in programFiles().
        const QByteArray bytes = TestArchive::package(file(QStringLiteral("served.zip")), executable);
        QFile::remove(file(QStringLiteral("served.zip")));
        server.set(kPackagePath, bytes);
        // The bad variant is a well-formed signature made with the right key over other bytes, so
        // only the comparison with the package can reject it.
        server.set(kPackagePath + QStringLiteral(".sig"), key.sign(goodSignature ? bytes : bytes + "x"));
        return bytes;
    }
    // Every file of the program folder but the database and its settings, with contents.
    QMap<QString, QByteArray> programFiles() const {
        // Keys are names relative to the program folder, such as data/x. Subfolders of update and
        // data appear as the marker <dir> without their contents. Comparing two of these maps
        // reveals files that were added, removed or changed.
        QMap<QString, QByteArray> out;
        QDir dir(folder());
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out.insert(info.fileName(), readAll(info.filePath()));
        for (const QString& sub : {QStringLiteral("update"), QStringLiteral("data")})
            for (const QFileInfo& info :
                 QDir(file(sub)).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (info.fileName() != QLatin1String("data.mdb") && info.fileName() != QLatin1String("setup.ini"))
                    out.insert(sub + u'/' + info.fileName(),
                               info.isDir() ? QByteArray("<dir>") : readAll(info.filePath()));
        return out;
    }

    LocalHttpServer server;
    SigningKey key;
    TForm1* f = nullptr;
    TUpdateReport* report = nullptr;
};

TEST_F(UpdateDownloadsTest, NoServerOrSamePackageDownloadsNothing) {
    // The package already on disk has 90000 bytes, the size that the last case announces.
    writeAll(file(QStringLiteral("最新小店进销存.rar")), noise(90000));
    // The third value of a response is the length it announces, independent of its short body. An
    // answer of 404, a length of 77776 and a missing length are all reported as no connection;
    // only a length equal to the local file means up to date.
    const struct {
        const char* what;
        LocalHttpServer::Response head;
        QString caption;
    } cases[] = {
        {"404", {404, "missing"}, QStringLiteral("没有连接上服务器")},
        {"too small", {200, noise(100), 77776}, QStringLiteral("没有连接上服务器")},
        {"no length", {200, noise(100), -1}, QStringLiteral("没有连接上服务器")},
        {"same size", {200, noise(100), 90000}, QStringLiteral("已是最新版本....")},
    };
    for (const auto& c : cases) {
        server.set(kPackagePath, c.head);
        const auto before = programFiles();
        f->SpeedButton3->click(); // with tag 0 the button checks the server
        // Exactly one HEAD and no GET: the decision is made from the headers alone. The list is
        // cleared afterwards so that the next case starts from zero.
        EXPECT_EQ(server.requests(), QStringList{QStringLiteral("HEAD ") + kPackagePath}) << c.what;
        server.clearRequests();
        EXPECT_EQ(status(), c.caption) << c.what;
        // The tag has to stay 0, or the click of the next case would not check the server again.
        EXPECT_EQ(tag(), 0) << c.what;
        EXPECT_EQ(programFiles(), before) << c.what;
    }
}

// Follows a good package from the first request to the unpacked program, repeats this with a newer
// package, and then imitates a restart.
TEST_F(UpdateDownloadsTest, SignedPackageIsUnpackedAndFlagged) {
    const QByteArray exe = "#!/bin/sh\nexit 0\n" + noise(100000);
    const QByteArray bytes = servePackage(exe);
    QStringList captions;
    // The handler notes the button's text at the moment of each request, which shows that the
    // caption changes before the transfer and not after it. Requests for the signature have
    // another path and are left out.
    server.onRequest([&](const QString& method, const QString& path) {
        if (path == kPackagePath)
            captions << method + u' ' + status();
    });
    report->FlatButton4Click();

    EXPECT_EQ(captions, QStringList({QStringLiteral("HEAD 检查最新版本.."), QStringLiteral("GET 正在下载更新....")}));
    EXPECT_EQ(status(), QStringLiteral("成功,点这里完成更新"));
    EXPECT_EQ(tag(), 1);
    EXPECT_EQ(readAll(file(QStringLiteral("data/DownLoadOK.ini"))),
              QStringLiteral("更新时间：2024-05-06\r\n").toUtf8());
    EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), bytes);
    // Signs the same bytes again and compares, which works only because the key gives the same
    // signature for the same input.
    EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar.sig"))), key.sign(bytes));
    EXPECT_EQ(readAll(file(QStringLiteral("update/qimbarro"))), exe);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("update/qimbarro"))).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("最新小店进销存.part"))));

    // A later update on another day leaves the flag file as it was written.
    Clock::set(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    // The noise is longer than the first time so that the package differs in size from the one
    // kept on disk. A package of equal size would count as the latest version and not be fetched.
    const QByteArray exe2 = "#!/bin/sh\nexit 1\n" + noise(110000);
    servePackage(exe2);
    report->FlatButton4Click();
    EXPECT_EQ(status(), QStringLiteral("成功,点这里完成更新"));
    EXPECT_EQ(readAll(file(QStringLiteral("update/qimbarro"))), exe2);
    EXPECT_EQ(readAll(file(QStringLiteral("data/DownLoadOK.ini"))),
              QStringLiteral("更新时间：2024-05-06\r\n").toUtf8());

    // At the next start the flag file shows on the button.
    f->SpeedButton3->setText(QStringLiteral("没有启动自动更新"));
    // Caption and tag are put back by hand, so the values checked below can only come from the
    // steps run at the start.
    f->SpeedButton3->setProperty("tag", 0);
    f->AutoUpdate = false;
    UpdateDownloads::Timer1UpdateSteps(*f);
    EXPECT_EQ(status(), QStringLiteral("更新已下载,点这里完成"));
    EXPECT_EQ(tag(), 1);
}

// A complete package with a wrong signature and a broken transfer with a right one must both leave
// the files in the program folder as they were.
TEST_F(UpdateDownloadsTest, BadSignatureOrCutTransferChangesNothing) {
    const QByteArray old = noise(80000);
    writeAll(file(QStringLiteral("最新小店进销存.rar")), old);
    const QString url = server.base() + kPackagePath;
    // The loop variable also serves as goodSignature, so each round has a single fault: first the
    // signature, then the transfer.
    for (const bool cut : {false, true}) {
        const QByteArray bytes = servePackage("#!/bin/sh\n" + noise(100000), /*goodSignature=*/cut);
        // Replaces only the package entry; the matching signature set by servePackage() stays on
        // the server.
        if (cut)
            server.set(kPackagePath, LocalHttpServer::Response{200, bytes, -2, true});
        // The first round leaves the tag at 1, and the memo still holds its message. Both are
        // reset so that the second round is judged on its own.
        f->SpeedButton3->setProperty("tag", 0);
        report->Memo1->clear();
        const auto before = programFiles();
        report->FlatButton4Click();
        EXPECT_EQ(status(), QStringLiteral("更新失败.")) << cut;
        EXPECT_EQ(tag(), 1) << cut;
        EXPECT_EQ(programFiles(), before) << cut;
        // The earlier package survives, so a failed download must not write over it.
        EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), old);
        EXPECT_TRUE(memo().contains(
            (cut ? QStringLiteral("下载出错了，") : QStringLiteral("文件签名校验失败，已删除：")) + url))
            << memo().toStdString();
    }
}

// Each archive is correctly signed, so a refusal can come only from its entries and not from the
// signature check.
TEST_F(UpdateDownloadsTest, UnsafeArchivesAreRefused) {
    const QByteArray exe = "#!/bin/sh\n" + noise(100000);
    // An entry consists of a name, its contents and a link target. Every archive carries the
    // 100000 bytes of noise, in the link case through the entry pad, because a package that is too
    // small would be turned away before its entries are looked at.
    const struct {
        const char* what;
        std::vector<TestArchive::Entry> entries;
    } cases[] = {
        {"parent folder", {{QStringLiteral("qimbarro"), exe, {}}, {QStringLiteral("../evil"), "x", {}}}},
        {"parent of the executable", {{QStringLiteral("../qimbarro"), exe, {}}}},
        {"absolute path", {{QStringLiteral("qimbarro"), exe, {}}, {file(QStringLiteral("evil")), "x", {}}}},
        {"link",
         {{QStringLiteral("qimbarro"), {}, file(QStringLiteral("data/data.mdb"))}, {QStringLiteral("pad"), exe, {}}}},
        {"extra file", {{QStringLiteral("qimbarro"), exe, {}}, {QStringLiteral("readme.txt"), "x", {}}}},
        {"no executable", {{QStringLiteral("other"), exe, {}}}},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = TestArchive::make(file(QStringLiteral("served.zip")), c.entries);
        QFile::remove(file(QStringLiteral("served.zip")));
        server.set(kPackagePath, bytes);
        server.set(kPackagePath + QStringLiteral(".sig"), key.sign(bytes));
        f->SpeedButton3->setProperty("tag", 0);
        report->FlatButton4Click();
        EXPECT_EQ(status(), QStringLiteral("更新失败.")) << c.what;
        // In the first case even the valid executable must be missing: one bad entry refuses the
        // whole archive. The name evil is looked for both beside the update folder and inside it,
        // in case the path was shortened and not rejected.
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("update/qimbarro")))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("evil")))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("update/evil")))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/DownLoadOK.ini")))) << c.what;
        // The refused package is not kept, so the next check fetches it again.
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("最新小店进销存.rar")))) << c.what;
        // Hidden entries count as well, so partly unpacked leftovers would be found.
        EXPECT_TRUE(QDir(file(QStringLiteral("update")))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << c.what;
    }
}

// One run meets three outcomes: 调拨单 is served properly, 条码模板 is missing on the server, and 收支单 is
// served with contents that are no template.
TEST_F(UpdateDownloadsTest, TemplatesKeepTheOldFileOnFailure) {
    writeAll(dataFile(QStringLiteral("条码模板.fr3")), "old barcode template");
    writeAll(dataFile(QStringLiteral("收支单.fr3")), "old voucher template");
    server.set(QStringLiteral("/soft/qimbarro/diaobo.free"), kTemplate);
    server.set(QStringLiteral("/soft/qimbarro/shouzhi.free"), QByteArray("not a template"));
    // The current update program: not fetched again.
    writeAll(file(QStringLiteral("fenlock")), "updater");
    LocalSettings s = LocalSettings::load();
    // The recorded hash matches the file on disk, and this match is what makes the program count
    // as current.
    s.updaterSha256 = UpdateFiles::sha256Hex(file(QStringLiteral("fenlock")));
    s.save();

    report->FlatButton1Click();
    EXPECT_EQ(readAll(dataFile(QStringLiteral("调拨单.fr3"))), kTemplate);
    EXPECT_EQ(readAll(dataFile(QStringLiteral("条码模板.fr3"))), QByteArray("old barcode template"));
    EXPECT_EQ(readAll(dataFile(QStringLiteral("收支单.fr3"))), QByteArray("old voucher template"));
    // The whole list is requested although most of it is not served: a failed file does not stop
    // the ones after it.
    EXPECT_EQ(server.gets().size(), 21);
    EXPECT_FALSE(server.gets().contains(QStringLiteral("/soft/qimbarro/update.free")));
    const QStringList lines = memo().split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("准备开始下载更新"));
    // tiaoma.free was never set on the server, so it fails as a download. shouzhi.free arrives but
    // fails the content check and is deleted, which gives a different message.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("下载出错了，") + server.base() + QStringLiteral("/soft/qimbarro/tiaoma.free")));
    EXPECT_TRUE(lines.contains(QStringLiteral("文件校验失败，已删除：") + server.base() +
                               QStringLiteral("/soft/qimbarro/shouzhi.free")));
    EXPECT_EQ(lines.count(QStringLiteral("文件改名成功!")), 2); // 调拨单 twice
    EXPECT_EQ(lines.last(), QStringLiteral("所有单据报表格式文件下载更新完毕，已可以使用。"));
    // Unfinished downloads must not remain beside the templates.
    EXPECT_TRUE(QDir(folder() + QStringLiteral("/data")).entryList({QStringLiteral("*.part")}).isEmpty());
}

// Three runs in a row: a wrong signature keeps the old program, a right one replaces it, and a
// third run fetches nothing. No hash is recorded by the test beforehand, so the old file does not
// count as current.
TEST_F(UpdateDownloadsTest, UpdateProgramIsFetchedWhenNotTheCurrentOne) {
    writeAll(file(QStringLiteral("fenlock")), "old updater");
    const QByteArray updater = "#!/bin/sh\necho new updater\n";
    server.set(QStringLiteral("/soft/qimbarro/update.free"), updater);
    server.set(QStringLiteral("/soft/qimbarro/update.free.sig"), key.sign(updater + "tampered"));
    report->FlatButton1Click();
    EXPECT_EQ(readAll(file(QStringLiteral("fenlock"))), QByteArray("old updater"));
    EXPECT_TRUE(memo().contains(QStringLiteral("文件签名校验失败，已删除：")));

    server.set(QStringLiteral("/soft/qimbarro/update.free.sig"), key.sign(updater));
    report->FlatButton1Click();
    EXPECT_EQ(readAll(file(QStringLiteral("fenlock"))), updater);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("fenlock"))).isExecutable());
    // Read from the settings file again, which proves that the new hash was saved and not just
    // held in memory. The third run relies on it.
    EXPECT_EQ(LocalSettings::load().updaterSha256, UpdateFiles::sha256Hex(file(QStringLiteral("fenlock"))));

    // Now current: the next run leaves it alone.
    const int before = int(server.gets().count(QStringLiteral("/soft/qimbarro/update.free")));
    report->FlatButton1Click();
    // The request list is not cleared between the runs, so the count is compared with its earlier
    // value and not with zero.
    EXPECT_EQ(server.gets().count(QStringLiteral("/soft/qimbarro/update.free")), before);
}

// With an update waiting, the click has to remove the flag file, start the program fenlock, hide
// the main window and ask for the exit.
TEST_F(UpdateDownloadsTest, ReadyUpdateIsHandedToTheUpdateProgram) {
    // A stand-in update program that records its start.
    const QString marker = file(QStringLiteral("updater-started"));
    writeAll(file(QStringLiteral("fenlock")), QStringLiteral("#!/bin/sh\necho run > '%1'\n").arg(marker).toUtf8());
    // writeAll() does not make a file executable, so the script needs this permission before it
    // can be started.
    QFile::setPermissions(file(QStringLiteral("fenlock")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeAll(file(QStringLiteral("data/DownLoadOK.ini")), "更新时间：2024-05-01\r\n");
    // The tag 1 makes the click hand over the waiting update; with 0 it would check the server,
    // which the last expectation rules out.
    f->SpeedButton3->setProperty("tag", 1);
    // The window has to be visible first, or the later check that it is hidden would prove
    // nothing.
    f->show();

    UpdateDownloads::SpeedButton3Click(*f);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/DownLoadOK.ini"))));
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(AppExit::requested());
    // The script runs in its own process, so its result is awaited for up to 500 times 20 ms,
    // about ten seconds. The shell creates the marker before echo writes to it, so the loop waits
    // for the line end and not just for the file.
    for (int i = 0; i < 500 && !readAll(marker).endsWith('\n'); ++i)
        QThread::msleep(20);
    EXPECT_EQ(readAll(marker), QByteArray("run\n"));
    EXPECT_TRUE(server.requests().isEmpty());
}
