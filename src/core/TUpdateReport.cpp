/*
 * Fetches report templates and signed program files into the program folder and reports progress
 * in a memo or on the main window's button. DownloadMyFile is the shared path for both download
 * buttons: fetch to a .part file, check it, then rename it over the target, so a rejected download
 * leaves the old file in place. The requests share one transfer object, IdHTTP1, and m_busy keeps
 * the two long click handlers from overlapping on it. FlatButton4Click goes on to Jieya, which
 * unpacks the package just fetched.
 */
#include "core/TUpdateReport.h"

#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/update/HttpTransfer.h"
#include "core/update/Unpacker.h"
#include "core/update/UpdateDownloads.h"
#include "core/update/UpdateFiles.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Signature.h"
#include "platform/WindowCloser.h"
#include "platform/report/ReportTemplate.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Server file and local template of the automatic download, in order.
const char* const kTemplates[][2] = {
    {"diaobo.free", "调拨单"},
    {"jinhuoyuebao.free", "进货月报表"},
    {"kehujiaoyi.free", "客户交易表"},
    {"salesreport.free", "销售日报表"},
    {"gongyingreport.free", "供应商交易表"},
    {"sales-easy.free", "销售单-简单"},
    {"jinhuo-easy.free", "进货单-简单"},
    {"jinhuo-full.free", "进货单-详细"},
    {"sales-full.free", "销售单-详细"},
    {"sales-tui.free", "退货单"},
    {"tiaoma.free", "条码模板"},
    {"shouzhi.free", "收支单"},
    {"pandian.free", "盘点单"},
    {"baojia.free", "报价单"},
    {"diaobo.free", "调拨单"},
    {"dinghuo.free", "订货单"},
    {"biaoqian.free", "商品标签"},
    {"jinhuo-tui.free", "采购退货单"},
    {"caizhuang.free", "拆装单"},
    {"money-small.free", "收银小票-小"},
    {"money-big.free", "收银小票-大"},
};

// An unreadable file and an empty one give the same result, an empty array, so callers can't tell
// them apart.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parses the whole file and keeps just the verdict; the parsed template and the error text are
// dropped.
bool isTemplate(const QString& path) {
    report::ReportTemplate t;
    QString error;
    return report::ReportTemplate::parse(readFile(path), t, &error);
}

// Writes bytes to path through a temporary file and a rename.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    // QFile buffers its writes, so a full disk may show up only at the flush; without that test a
    // cut-off file could be renamed into place.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        f.close();
        QFile::remove(part);
        return false;
    }
    f.close();
    if (!UpdateFiles::replaceFile(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}
} // namespace

TUpdateReport::TUpdateReport() {
    setObjectName(QStringLiteral("UpdateReport"));
    setWindowTitle(QStringLiteral("更新报表单据文件"));
    resize(520, 400);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral(" 请点击开始自动下载更新所有单据报表格式文件。"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("准备开始下载更新..."));
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    // Buttons stand in the row in the order of these calls, which is why FlatButton4 is made
    // before FlatButton3.
    auto button = [this, buttons](const char* name, const QString& caption, void (TUpdateReport::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    FlatButton1 = button("FlatButton1", QStringLiteral("开始自动下载"), &TUpdateReport::FlatButton1Click);
    FlatButton2 = button("FlatButton2", QStringLiteral("手动下载官方文件包"), &TUpdateReport::FlatButton2Click);
    FlatButton4 = button("FlatButton4", QStringLiteral("更新主程序"), &TUpdateReport::FlatButton4Click);
    FlatButton3 = button("FlatButton3", QStringLiteral("关  闭"), &TUpdateReport::FlatButton3Click);
    layout->addLayout(buttons);
    IdHTTP1 = new HttpTransfer(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
}

// Transfers serve the message loop on their own (HttpTransfer), also without a show.
void TUpdateReport::FormShow() {}

// Transfers serve the message loop, so the window can be closed in the middle of a download; the
// abort keeps that transfer from running on behind a closed window.
void TUpdateReport::FormClose() {
    IdHTTP1->abort();
}

void TUpdateReport::addLine(const QString& text) {
    Memo1->appendPlainText(text);
}

qint64 TUpdateReport::GetFileSize(const QUrl& url) {
    return IdHTTP1->headSize(url);
}

// -1 keeps a missing file apart from an empty one, and it can't equal a size that FlatButton4Click
// has accepted from the server.
qint64 TUpdateReport::GetFileSizeEX(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() ? info.size() : -1;
}

// Verifies the bytes of path against the detached signature found at url + ".sig". No answer for
// the signature counts as a failed check, and *signature is set only when the check succeeds.
bool TUpdateReport::checkSignature(const QUrl& url, const QString& path, QByteArray* signature) {
    const QByteArray sig = IdHTTP1->getSmall(QUrl(url.toString() + QStringLiteral(".sig")));
    if (sig.isEmpty())
        return false;
    if (!Signature::verify(readFile(path), sig, LocalSettings::load().updatePublicKey))
        return false;
    *signature = sig;
    return true;
}

bool TUpdateReport::DownloadMyFile(const QUrl& url, const QString& baseName, const QString& folder, const QString& ext,
                                   Check check) {
    // With folder "data", baseName "调拨单" and ext ".fr3", the bytes go to data/调拨单.part and end as
    // data/调拨单.fr3.
    const QString dir = folder.isEmpty() ? ProgramFolder::path() : ProgramFolder::file(folder);
    const QString part = dir + u'/' + baseName + QStringLiteral(".part");
    const QString target = dir + u'/' + baseName + ext;
    addLine(QStringLiteral("开始下载：") + url.toString());
    if (!IdHTTP1->getToFile(url, part)) {
        addLine(QStringLiteral("下载出错了，") + url.toString());
        return false;
    }
    addLine(QStringLiteral("该文件下载完毕"));

    QByteArray signature;
    // The check reads the .part file, before the target is touched.
    const bool valid = check == Check::Template ? isTemplate(part) : checkSignature(url, part, &signature);
    if (!valid) {
        QFile::remove(part);
        addLine((check == Check::Template ? QStringLiteral("文件校验失败，已删除：")
                                          : QStringLiteral("文件签名校验失败，已删除：")) +
                url.toString());
        return false;
    }
    // The run permission is set before the rename, so the file is executable from the moment it
    // has its final name. This applies to each signed download, the .rar package included.
    if (check == Check::Signature) {
        QFile::setPermissions(part, QFile::permissions(part) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        if (!writeWhole(UpdateFiles::signatureOf(target), signature)) {
            QFile::remove(part);
            addLine(QStringLiteral("下载出错了，") + url.toString());
            return false;
        }
    }
    if (!UpdateFiles::replaceFile(part, target)) {
        QFile::remove(part);
        return false;
    }
    addLine(QStringLiteral("文件改名成功!"));
    return true;
}

// Writes no memo lines; the result is the only report. The suffix is added to the full name here,
// so x.fr3 is fetched as x.fr3.part.
bool TUpdateReport::DownloadFile(const QUrl& url, const QString& localPath) {
    const QString part = localPath + QStringLiteral(".part");
    if (!IdHTTP1->getToFile(url, part))
        return false;
    if (!isTemplate(part) || !UpdateFiles::replaceFile(part, localPath)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// A click can arrive while a transfer serves the message loop. It is dropped without a message
// when this routine or FlatButton4Click is still running.
void TUpdateReport::FlatButton1Click() {
    if (m_busy)
        return;
    m_busy = true;
    Memo1->clear();
    addLine(QStringLiteral("准备开始下载更新"));
    LocalSettings settings = LocalSettings::load();
    // DownloadMyFile doesn't create its folder, so it has to exist before the first template is
    // fetched.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("data")));
    // Results are ignored on purpose of the loop: one failed template leaves its memo line and the
    // next is still tried.
    for (const auto& [server, local] : kTemplates)
        DownloadMyFile(UpdateFiles::serverFile(settings.updateServer, QString::fromUtf8(server)),
                       QString::fromUtf8(local), QStringLiteral("data"), QStringLiteral(".fr3"), Check::Template);

    // The update program, unless it is the current signed one.
    const QString updater = UpdateFiles::updaterExecutable();
    const QString hash = UpdateFiles::sha256Hex(updater);
    // The empty hash needs its own test: compared with a blank updaterSha256 it would count as
    // equal and the download would be skipped.
    if (hash.isEmpty() || hash.compare(settings.updaterSha256.trimmed(), Qt::CaseInsensitive) != 0) {
        // A running update program is asked to close before its file is replaced.
        WindowCloser::requestClose(UpdateFiles::updaterTitle());
        if (DownloadMyFile(UpdateFiles::serverFile(settings.updateServer, QStringLiteral("update.free")),
                           QFileInfo(updater).fileName(), QString(), QString(), Check::Signature)) {
            // Loaded again because the download may have taken long while the message loop ran;
            // saving the earlier copy would undo settings stored in the meantime.
            settings = LocalSettings::load();
            settings.updaterSha256 = UpdateFiles::sha256Hex(updater);
            settings.save();
        }
    }
    addLine(QStringLiteral("所有单据报表格式文件下载更新完毕，已可以使用。"));
    m_busy = false;
}

void TUpdateReport::FlatButton2Click() {
    QString site = LocalSettings::load().webSite.trimmed();
    // Trailing slashes are cut so the joined address has exactly one before the file name. A site
    // that is blank or made of slashes ends up empty, and then no browser is opened.
    while (site.endsWith(u'/'))
        site.chop(1);
    const QString address = site + QStringLiteral("/reportfiles.rar");
    addLine(FlatButton2->text());
    addLine(QStringLiteral("下载地址是：") + address);
    if (!site.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

void TUpdateReport::FlatButton3Click() {
    close();
}

// The unpacker's error text goes to the memo here, so the caller needs just the result.
bool TUpdateReport::Jieya(const QString& archive, const QString& target) {
    QString error;
    const bool ok =
        Unpacker::extractExecutable(archive, target, UpdateFiles::stagedName(), LocalSettings::load().unpacker, &error);
    if (!ok)
        addLine(error);
    return ok;
}

// Reports its stages on the main window's SpeedButton3, since it may run while this window isn't
// shown.
void TUpdateReport::FlatButton4Click() {
    if (m_busy)
        return;
    m_busy = true;
    // Clears m_busy on each return below; a path that left it set would block both download
    // buttons for as long as the window object lives.
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{m_busy};

    TForm1* f = Forms::get<TForm1>();
    QPushButton* status = f->SpeedButton3;
    const LocalSettings settings = LocalSettings::load();
    const QUrl url = UpdateFiles::serverFile(settings.updateServer, settings.updatePackage);
    status->setText(QStringLiteral("检查最新版本.."));
    const qint64 size = GetFileSize(url);
    // A failed request gives 0 and ends here too. A size of 77776 still counts as unreachable,
    // 77777 goes on.
    if (size <= kMinPackageSize) {
        status->setText(QStringLiteral("没有连接上服务器"));
        return;
    }
    const QString package = UpdateFiles::localPackage();
    // Sizes alone decide whether there is something new, so the package must stay on disk after a
    // successful unpack; without it the next check would download it again.
    if (size == GetFileSizeEX(package)) {
        status->setText(QStringLiteral("已是最新版本...."));
        return;
    }
    status->setText(QStringLiteral("正在下载更新...."));
    const QFileInfo local(package);
    // completeBaseName drops just the last suffix and DownloadMyFile puts ".rar" back: a.b.rar
    // becomes a.b, then a.b.rar again.
    const bool downloaded =
        DownloadMyFile(url, local.completeBaseName(), QString(), QStringLiteral(".rar"), Check::Signature);
    status->setText(QStringLiteral("下载完毕,开始解压缩..."));
    // The order matters: Jieya runs only on a package whose signature has just been verified.
    if (downloaded && Jieya(package, UpdateFiles::stagingFolder())) {
        status->setText(QStringLiteral("成功,点这里完成更新"));
        status->setProperty("tag", 1);
        UpdateDownloads::WriteDownLoadOK();
        return;
    }
    // If the package were kept, its size would equal the server's, and the next check would answer
    // that the version is current without unpacking anything.
    if (downloaded) {
        // A package that cannot be unpacked is not kept: the next check fetches it again.
        QFile::remove(package);
        QFile::remove(UpdateFiles::signatureOf(package));
    }
    status->setText(QStringLiteral("更新失败."));
    status->setProperty("tag", 1);
}
