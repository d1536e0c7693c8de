/*
 * Downloads a program package, checks its signature, unpacks it to a staged executable, swaps that
 * in for the main program and starts it. FormShow first completes what an earlier run left: a
 * staged executable is swapped in, with Timer2 retrying, and a missing main executable is rebuilt
 * from the local package. Button1Click runs the whole path and ends in Button2Click, which starts
 * the program and closes the window. A signature check comes before each unpack. m_finished is
 * shared by these steps: the window can be closed during a wait or a transfer, so the code after
 * one tests it before going on.
 */
#include "updater/Tform1.h"

#include "core/LocalSettings.h"
#include "core/update/HttpTransfer.h"
#include "core/update/Unpacker.h"
#include "core/update/UpdateFiles.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/Signature.h"
#include "platform/WindowCloser.h"
#include "updater/ExecutableSwap.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so a missing signature
// file reaches the verification as empty bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the configured name inside the program folder: "qimbarro" passes, while "../qimbarro",
// "a\b" and an empty name do not. "." and ".." hold no separator but name folders, so they are
// refused separately.
bool bareName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

const QString kRenameFailed = QStringLiteral("请在软件目录手动修改[update/qimbarro]的文件名");
const QString kMainInUse = QStringLiteral("主程序在使用中，请尝试重启电脑，再进行更新。");

// What a swap that did not succeed says: a main program of the folder still running is not
// a rename that failed, and renaming by hand would put the file under that program.
QString swapFailure(ExecutableSwap::Result r, const QString& renameText) {
    // Results other than Locked, NothingStaged included, get the caller's text followed by the
    // advice to rename by hand.
    return r == ExecutableSwap::Result::Locked ? kMainInUse : renameText + kRenameFailed;
}
} // namespace

Tform1::Tform1() {
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral("fenlock - 提示：更新时，请关闭进销存系统。"));
    // The executable name, close titles, key and unpacker are read once here; FormShow loads the
    // settings again for the address list.
    const LocalSettings settings = LocalSettings::load();
    m_mainExe = ProgramFolder::file(bareName(settings.mainExeName) ? settings.mainExeName : QStringLiteral("qimbarro"));
    m_closeTitles = settings.closeTitles;
    m_publicKey = settings.updatePublicKey;
    m_unpacker = settings.unpacker;

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("下载地址："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    row->addWidget(ComboBox1, 1);
    layout->addLayout(row);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1, 1);
    // Adds to the layout at once, so the order of the calls is the order on screen.
    auto label = [this, layout](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("文件大小："));
    Label2 = label("Label2", QStringLiteral("已下载："));
    Label3 = label("Label3", QStringLiteral("Tips：更新不会丢失数据。"));
    Label4 = label("Label4", QStringLiteral("需安装bsdtar软件(libarchive-tools)"));
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption, void (Tform1::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("开始更新"), &Tform1::Button1Click);
    Button2 = button("Button2", QStringLiteral("启动软件"), &Tform1::Button2Click);
    Button3 = button("Button3", QStringLiteral("关    闭"), &Tform1::Button3Click);
    layout->addLayout(buttons);
    setFixedSize(520, 380);

    // Stands outside the layout, so its geometry is set by hand to cover the whole window while
    // Timer2 retries the swap.
    Panel1 = new QLabel(QStringLiteral("更新调整中....请稍候..."), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(rect());
    Panel1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The 15 seconds that the message in FormShow tells the user to wait. Timer1Timer stops the
    // timer on its first tick, so it fires once per start.
    Timer1->setInterval(15000);
    connect(Timer1, &QTimer::timeout, this, &Tform1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &Tform1::Timer2Timer);

    m_closeRequests = new WindowCloseRequests(this);

    IdHTTP1 = new HttpTransfer(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    connect(IdHTTP1, &HttpTransfer::transferStarted, this, [this](qint64 total) {
        // An unknown size gives the range 0 to 0, which Qt draws as a busy bar. The bar counts in
        // int, so a total of 3000000000 is capped at 2147483647.
        ProgressBar1->setRange(0, total > 0 ? int(qMin<qint64>(total, INT_MAX)) : 0);
        ProgressBar1->setValue(0);
    });
    connect(IdHTTP1, &HttpTransfer::progress, this, [this](qint64 received, qint64) {
        // Held to the maximum because QProgressBar ignores values outside its range. With an
        // unknown size the maximum is 0, and only the label shows how much has arrived.
        ProgressBar1->setValue(int(qMin<qint64>(received, ProgressBar1->maximum())));
        Label2->setText(QStringLiteral("已下载：") + QString::number(received));
    });
    connect(IdHTTP1, &HttpTransfer::transferEnded, this, [this] {
        // A busy bar has no full state, so it first gets the range 0 to 1 and then the value 1.
        if (ProgressBar1->maximum() == 0)
            ProgressBar1->setRange(0, 1);
        ProgressBar1->setValue(ProgressBar1->maximum());
    });
    connect(IdHTTP1, &HttpTransfer::status, this, &Tform1::addLine);
}

Tform1::~Tform1() = default;

void Tform1::addLine(const QString& text) {
    ListBox1->addItem(text);
    // Moving the current row to the end keeps the newest line in view.
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

// FormShow runs before the window is visible and may already have started the main program or been
// asked to close. False then means that the window was not shown.
bool Tform1::start() {
    FormShow();
    if (m_finished)
        return false;
    fitIntoScreen(); // centred on the desktop, as the program's other windows open
    show();
    return true;
}

// The abort and m_finished work together: a Button1Click still inside a transfer gets a failed
// result, sees the flag and returns without a prompt.
void Tform1::finish() {
    Timer1->stop();
    Timer2->stop();
    IdHTTP1->abort();
    m_finished = true;
    close();
}

void Tform1::FormClose() {
    // Closing always drops the connection first; the window's close ends the program.
    IdHTTP1->abort();
    Timer2->stop();
    m_finished = true;
}

qint64 Tform1::GetServerFileSize(const QUrl& url) {
    return IdHTTP1->headSize(url);
}

// A relative name is looked up in the program folder, not in the working directory. A missing file
// gives -1, which cannot equal the server size in Button1Click, as that is above 0 by then.
qint64 Tform1::GetFileSizeEX(const QString& fileName) {
    const QFileInfo info(QFileInfo(fileName).isRelative() ? ProgramFolder::file(fileName) : fileName);
    return info.exists() ? info.size() : -1;
}

// Does not check the signature itself; a caller must have verified the archive before.
bool Tform1::Jieya(const QString& archive) {
    QString error;
    const bool ok = Unpacker::extractExecutable(archive, UpdateFiles::stagingFolder(), UpdateFiles::stagedName(),
                                                m_unpacker, &error);
    if (!ok)
        addLine(error);
    return ok;
}

// The presence of this file is what FormShow tests at the next start to hold back the update
// button.
void Tform1::WriteUpdateOK() {
    UpdateFiles::writeFlagOnce(UpdateFiles::updateOkFile(), Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

// Only sends. FormShow waits for the answers afterwards, while Timer2Timer returns and leaves them
// to arrive before a later tick.
void Tform1::sendCloseRequests() {
    for (const QString& title : m_closeTitles)
        m_closeRequests->send(title);
}

// A missing package returns false without a line in the list; only a failed signature is reported.
bool Tform1::verifyLocalPackage() {
    const QString package = UpdateFiles::localPackage();
    if (!QFileInfo::exists(package))
        return false;
    if (Signature::verify(readFile(package), readFile(UpdateFiles::signatureOf(package)), m_publicKey))
        return true;
    addLine(QStringLiteral("本地更新文件签名校验失败，不能解压缩。"));
    return false;
}

bool Tform1::unpackLocalPackage() {
    // The order matters: && stops before the unpack when the check fails.
    return verifyLocalPackage() && Jieya(UpdateFiles::localPackage());
}

void Tform1::FormShow() {
    ComboBox1->clear();
    ComboBox1->addItems(LocalSettings::load().packageUrlList());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);

    sendCloseRequests();
    m_closeRequests->wait(kShowWaitMs);
    if (m_finished) // asked to close meanwhile
        return;

    // This branch does not return: a staged executable or a missing main program is still dealt
    // with below, with the update button disabled.
    if (QFileInfo::exists(UpdateFiles::updateOkFile())) {
        Prompt::current().message(
            QStringLiteral("上次的更新操作未完成，建议先启动软件，等候15秒钟才可以点击[开始更新]."));
        Button1->setEnabled(false);
        Timer1->start();
    }

    if (QFileInfo::exists(UpdateFiles::stagedExecutable())) {
        // Every result except Swapped goes to the retry, and Timer2Timer keeps the last one for
        // its final message.
        if (ExecutableSwap::swap(m_mainExe) != ExecutableSwap::Result::Swapped) {
            // The main program is still running or its file is held: retry every 500 ms.
            Timer2->start();
            Panel1->setGeometry(rect());
            Panel1->show();
            Panel1->raise();
            return;
        }
        WriteUpdateOK();
        // The main executable exists after a swap, so this goes on to start it and close the
        // window.
        Button2Click();
        return;
    }

    // The usual start ends here, and the window waits for a button.
    if (QFileInfo::exists(m_mainExe))
        return;

    // No main executable: repair the folder from the local package.
    unpackLocalPackage();
    // The outcome of the unpack need not be tested: without a staged file the swap returns
    // NothingStaged and changes nothing. What decides is whether the main executable exists
    // afterwards.
    ExecutableSwap::swap(m_mainExe);
    if (QFileInfo::exists(m_mainExe)) {
        WriteUpdateOK();
        Prompt::current().message(QStringLiteral("软件修复成功,点确定马上启动软件。"));
        ExecutableSwap::startMain(m_mainExe);
        finish();
    } else {
        Prompt::current().message(QStringLiteral("软件修复失败，请手动解压缩[最新小店进销存.rar]文件"));
    }
}

void Tform1::Timer1Timer() {
    Timer1->stop();
    Button1->setEnabled(true);
}

void Tform1::Timer2Timer() {
    // The requests go out and the tick returns: the answers arrive between ticks.
    sendCloseRequests();
    // Counted before the test, so ticks 1 to kMaxTries each try a swap and the tick after them
    // gives up.
    ++m_tries;
    if (m_tries <= kMaxTries) {
        m_lastSwap = ExecutableSwap::swap(m_mainExe);
        if (m_lastSwap == ExecutableSwap::Result::Swapped) {
            // Stopped before the program is started, so no later tick swaps or starts it again.
            Timer2->stop();
            WriteUpdateOK();
            Button2Click();
        }
        return;
    }
    // Stopped before the message, so no tick makes another attempt while it is open.
    Timer2->stop();
    Prompt::current().message(swapFailure(m_lastSwap, QStringLiteral("更新文件改名失败，")));
    finish();
}

void Tform1::Button1Click() {
    // The window still takes clicks during a transfer, so a second click must not begin another on
    // the same connection.
    if (IdHTTP1->busy())
        return;
    const QUrl url(ComboBox1->currentText().trimmed());
    const qint64 size = GetServerFileSize(url);
    // A window closed during a transfer ended it as a failed one: nothing more is said.
    if (m_finished)
        return;
    // A negative size means that the request failed; lastError then holds the reason.
    if (size < 0) {
        Prompt::current().message(IdHTTP1->lastError(), {}, Prompt::Icon::Warning);
        return;
    }
    m_serverSize = size;
    // The server's answer for a missing package has 22 bytes; an empty file is no package either.
    if (size == kMissingSize || size == 0) {
        Prompt::current().message(QStringLiteral("没有找到更新文件，请稍候再执行更新。"));
        return;
    }
    Label1->setText(QStringLiteral("服务器文件大小：") + QString::number(size));
    const QString package = UpdateFiles::localPackage();
    // Equal size is the only sign used for "already up to date". With no local package the left
    // side is -1, so && skips the question and the download begins.
    if (GetFileSizeEX(package) == size &&
        !Prompt::current().question(QStringLiteral("您使用的是最新版本，无需更新，是否强制更新？"),
                                    QStringLiteral("提示"), Prompt::Icon::Information))
        return;

    addLine(QStringLiteral("开始下载！"));
    // Downloading beside the local package leaves the old package and its signature usable until
    // the new one has passed its checks.
    const QString part = package + QStringLiteral(".part");
    if (!IdHTTP1->getToFile(url, part)) {
        addLine(QStringLiteral("下载出错:") + IdHTTP1->lastError());
        return;
    }
    const QByteArray signature = IdHTTP1->getSmall(QUrl(url.toString() + QStringLiteral(".sig")));
    // The package is already complete on disk here, so a window closed while the signature was
    // fetched must also remove the .part file.
    if (m_finished) {
        QFile::remove(part);
        return;
    }
    if (!Signature::verify(readFile(part), signature, m_publicKey)) {
        QFile::remove(part);
        addLine(QStringLiteral("更新文件签名校验失败，已删除下载的文件。"));
        Prompt::current().message(QStringLiteral("更新文件签名校验失败，已删除下载的文件。"), {},
                                  Prompt::Icon::Warning);
        return;
    }
    // The probe takes the lock and drops it at once, so a main program can still start before the
    // swap below, which takes the lock itself and can answer Locked.
    if (ExecutableSwap::mainProgramRunning()) {
        QFile::remove(part);
        Prompt::current().message(kMainInUse);
        return;
    }
    // The signature first, then the package over the local one.
    const QString sigFile = UpdateFiles::signatureOf(package);
    QFile sf(sigFile + QStringLiteral(".part"));
    // A short write counts as a failure: all bytes must be written and flushed before the file may
    // replace the old signature.
    const bool sigWritten =
        sf.open(QIODevice::WriteOnly | QIODevice::Truncate) && sf.write(signature) == signature.size() && sf.flush();
    sf.close();
    // || stops at the first failure, so the package is moved only once its signature is in place.
    if (!sigWritten || !UpdateFiles::replaceFile(sf.fileName(), sigFile) || !UpdateFiles::replaceFile(part, package)) {
        QFile::remove(sf.fileName());
        QFile::remove(part);
        addLine(QStringLiteral("下载出错:") + QStringLiteral("无法写入") + package);
        return;
    }
    addLine(QStringLiteral("下载完成！"));

    // Success needs both a good report from the unpacker and the staged file on disk. On failure
    // the window stays open, and the flag makes Button2Click unpack again.
    m_unpackFailed = !Jieya(package) || !QFileInfo::exists(UpdateFiles::stagedExecutable());
    if (m_unpackFailed) {
        addLine(QStringLiteral("解压缩失败，请点击启动软件，软件将尝试重新解压。"));
        return;
    }
    addLine(QStringLiteral("解压缩完毕！"));
    Button1->setEnabled(false);
    addLine(QStringLiteral("请点击启动软件！"));
    // Whatever the result, Button2Click follows. After Locked the staged file is untouched, so
    // FormShow tries the swap again at the next start.
    const ExecutableSwap::Result swapped = ExecutableSwap::swap(m_mainExe);
    if (swapped == ExecutableSwap::Result::Swapped)
        WriteUpdateOK();
    else
        Prompt::current().message(swapFailure(swapped, QStringLiteral("文件改名失败，")));
    Button2Click();
}

void Tform1::Button2Click() {
    // A missing main executable is repaired from the local package. After a downloaded package
    // failed to unpack, the old executable is still in place (it is replaced only by the swap):
    // the package is unpacked again and only a fresh unpack replaces it; when that fails too,
    // the old program starts.
    const bool missing = !QFileInfo::exists(m_mainExe);
    if (missing || m_unpackFailed) {
        const bool unpacked = unpackLocalPackage();
        m_unpackFailed = false;
        // With the main executable missing, the swap is tried even after a failed unpack, since an
        // earlier staged file may still be there. With the old one in place, a failed unpack skips
        // the swap and the old program starts.
        if ((unpacked || missing) && ExecutableSwap::swap(m_mainExe) == ExecutableSwap::Result::Swapped &&
            QFileInfo::exists(m_mainExe))
            WriteUpdateOK();
    }
    ExecutableSwap::startMain(m_mainExe);
    finish();
}

void Tform1::Button3Click() {
    finish();
}
