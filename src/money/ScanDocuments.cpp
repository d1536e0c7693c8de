/*
 * Takes a paper page from the scanner to a stored image and a table row in two steps that meet
 * only in the work file on disk. scanToWorkFile replaces that file with a new page; saveWorkFile
 * later copies it under a free name, inserts the row and deletes it. Paths of saved images go
 * through imagePath, which refuses names with a folder part.
 */
#include "money/ScanDocuments.h"

#include "core/LoginState.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>
#include <utility>

namespace ScanDocuments {

QString imagesFolder() {
    return ProgramFolder::file(QStringLiteral("images"));
}

QString workFile() {
    return imagesFolder() + QStringLiteral("/temp.jpg");
}

QString imagePath(const QString& name) {
    if (!ProgramFolder::isBareFileName(name))
        return {};
    return imagesFolder() + u'/' + name;
}

// For 7 March 2024 and n = 12 this gives "2024-3-7-12.jpg".
QString fileName(const QDate& day, qint64 n) {
    return QStringLiteral("%1-%2-%3-%4.jpg").arg(day.year()).arg(day.month()).arg(day.day()).arg(n);
}

QString freeFileName(db::Query& q, const QDate& day) {
    q.Open(QStringLiteral("SELECT count(*) FROM 单据扫描记录表"), {});
    qint64 n = q.value(0, 0).toLongLong();
    // The row count is only a starting guess. With 3 rows the first try ends in "-3"; if a row or
    // a file already holds that name, "-4" is tried next, and so on.
    for (;; ++n) {
        const QString name = fileName(day, n);
        q.Open(QStringLiteral("SELECT count(*) FROM 单据扫描记录表 WHERE 文件名 = :name"), {{"name", name}});
        if (q.value(0, 0).toLongLong() == 0 && !QFileInfo::exists(imagePath(name))) {
            q.Close();
            return name;
        }
    }
}

Scanner::Settings scanSettings() {
    Scanner::Settings s;
    s.resolution = 100;
    s.mode = Scanner::Mode::Lineart;
    s.area = Scanner::Area{0, 70, 450, 400};
    return s;
}

Outcome scanToWorkFile(const QString& preferred, QString* detail) {
    const auto fail = [detail](const QString& text) {
        if (detail)
            *detail = text;
        return Outcome::Failed;
    };
    QDir().mkpath(imagesFolder());
    QString device;
    try {
        // Listing and scanning have separate try blocks because the same exception means NoDevice
        // here and Failed below.
        const std::vector<Scanner::Device> devices = Scanner::devices();
        if (devices.empty())
            return Outcome::NoDevice;
        // The first device is the fallback, replaced only when the preferred name is in the list,
        // so a scanner that has since been unplugged does not stop the scan.
        device = devices.front().name;
        for (const Scanner::Device& d : devices)
            if (!preferred.isEmpty() && d.name == preferred)
                device = d.name;
    } catch (const Scanner::Error& e) {
        // SANE that cannot start finds no scanner either.
        if (detail)
            *detail = e.text();
        return Outcome::NoDevice;
    }
    const Scanner::Settings settings = scanSettings();
    QImage image;
    try {
        image = Scanner::scan(device, settings);
    } catch (const Scanner::Error& e) {
        return fail(e.text());
    }
    // One bit per sample, one sample per pixel: the page in black and white.
    QImage page = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    // Qt keeps the resolution in dots per metre: 100 / 0.0254 rounds to 3937.
    const int dotsPerMetre = qRound(settings.resolution / 0.0254);
    page.setDotsPerMeterX(dotsPerMetre);
    page.setDotsPerMeterY(dotsPerMetre);
    // Written beside the work file and put in its place only when complete.
    QSaveFile file(workFile());
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    if (!writer.write(page)) {
        file.cancelWriting();
        return fail(writer.errorString());
    }
    if (!file.commit())
        return fail(file.errorString());
    return Outcome::Scanned;
}

QString saveWorkFile(LoginState& f, const QString& danhao, const QString& leibie, const QString& beizhu) {
    const QFileInfo work(workFile());
    if (!work.isFile() || work.size() == 0)
        return {};
    db::Connection& conn = f.connection();
    QString name, copy;
    try {
        db::Transaction::run(&conn, [&] {
            // A run that did not commit (a busy file runs the writes again) leaves no copy.
            if (!copy.isEmpty())
                QFile::remove(std::exchange(copy, QString()));
            db::Query q(&conn);
            name = freeFileName(q, Clock::today());
            QFile source(work.filePath());
            // QFile::copy does not overwrite, so a file that took the name after the check makes
            // this fail instead of being replaced.
            if (!source.copy(imagePath(name)))
                throw std::runtime_error(source.errorString().toStdString());
            // Set only once the copy exists, so the clean-up can delete nothing but a file made by
            // this run.
            copy = imagePath(name);
            q.ExecSQL(QStringLiteral("INSERT INTO 单据扫描记录表 (单号, 类别, 备注, 文件名) "
                                     "VALUES (:danhao, :leibie, :beizhu, :name)"),
                      {{"danhao", danhao}, {"leibie", leibie}, {"beizhu", beizhu}, {"name", name}});
            f.AddLog(QStringLiteral("新的扫描"));
        });
    } catch (...) {
        if (!copy.isEmpty())
            QFile::remove(copy);
        throw;
    }
    // Reached only after the commit; a failed save keeps the work file for another try.
    QFile::remove(work.filePath());
    return name;
}

void deleteImage(const QString& name) {
    const QString path = imagePath(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace ScanDocuments
