/*
 * Sends HEAD and GET requests and makes each look like a plain blocking call. A public call clears
 * the last error, refuses an invalid or relative address, sends the request and hands the reply to
 * wait(), which serves events until the reply finishes and then judges its status. While wait()
 * runs, m_reply names the current reply, which is how abort() and busy() reach it. The data
 * handlers run inside that loop and use the caller's local variables, so the reply must have
 * finished before the caller returns.
 */
#include "core/update/HttpTransfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)) {
    m_nam->setProxy(QNetworkProxy::NoProxy);
}

HttpTransfer::~HttpTransfer() {
    abort();
}

QNetworkRequest HttpTransfer::request(const QUrl& url) const {
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The limit counts from the last data received, not from the start: a download may take hours
    // as long as no gap reaches 60 seconds.
    r.setTransferTimeout(kIdleTimeoutMs);
    return r;
}

bool HttpTransfer::wait(QNetworkReply* reply) {
    m_reply = reply;
    Q_EMIT status(QStringLiteral("正在连接：") + reply->url().host());
    // The message loop is served until the reply ends (also after an exit request,
    // which makes a nested event loop return at once).
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // From here abort() finds nothing to end and busy() is false.
    m_reply.clear();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both tests are needed: Qt reports a 404 as a reply error, but a 304 arrives with NoError and
    // is refused only by the range, giving "HTTP 304" and the reason phrase.
    bool ok = reply->error() == QNetworkReply::NoError && code >= 200 && code < 300;
    if (reply->error() != QNetworkReply::NoError)
        m_error = reply->errorString();
    else if (!ok)
        m_error = QStringLiteral("HTTP %1 %2")
                      .arg(code)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    Q_EMIT status(QStringLiteral("已断开连接"));
    return ok;
}

qint64 HttpTransfer::headSize(const QUrl& url) {
    m_error.clear();
    if (!url.isValid() || url.isRelative()) {
        m_error = QStringLiteral("下载地址无效");
        return -1;
    }
    QNetworkReply* reply = m_nam->head(request(url));
    const bool ok = wait(reply);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();
    if (!ok)
        return -1;
    // A missing length must not pass as size 0, since 0 is a valid answer for an empty file.
    if (!length.isValid() || length.toLongLong() < 0) {
        m_error = QStringLiteral("服务器没有给出文件大小");
        return -1;
    }
    return length.toLongLong();
}

bool HttpTransfer::getToFile(const QUrl& url, const QString& path) {
    m_error.clear();
    if (!url.isValid() || url.isRelative()) {
        m_error = QStringLiteral("下载地址无效");
        return false;
    }
    QFile file(path);
    // Opened before the request, so a path that cannot be written costs no download.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = file.errorString();
        return false;
    }
    QNetworkReply* reply = m_nam->get(request(url));
    bool writeFailed = false;
    bool began = false;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size())
            writeFailed = true;
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 received, qint64 total) {
        // downloadProgress fires repeatedly; began lets transferStarted out once, with total -1
        // when the length is unknown.
        if (!began) {
            began = true;
            Q_EMIT transferStarted(total);
        }
        Q_EMIT progress(received, total);
    });
    bool ok = wait(reply);
    if (ok) {
        const QByteArray rest = reply->readAll();
        writeFailed = writeFailed || file.write(rest) != rest.size();
        // A transfer cut short: fewer bytes than the announced length.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && file.size() != length.toLongLong()) {
            ok = false;
            m_error = QStringLiteral("传输中断");
        }
    }
    reply->deleteLater();
    // Sent on failure too, even when no transferStarted came before it.
    Q_EMIT transferEnded();
    if (writeFailed) {
        ok = false;
        m_error = file.errorString();
    }
    ok = file.flush() && ok;
    file.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}

QByteArray HttpTransfer::getSmall(const QUrl& url, qint64 maxBytes) {
    m_error.clear();
    if (!url.isValid() || url.isRelative()) {
        m_error = QStringLiteral("下载地址无效");
        return {};
    }
    QNetworkReply* reply = m_nam->get(request(url));
    QByteArray data;
    bool tooLarge = false;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        data += reply->readAll();
        // With the default limit, 4096 bytes pass and 4097 end the transfer.
        if (data.size() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    const bool ok = wait(reply);
    if (reply->isOpen()) // an aborted reply is closed
        data += reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();
    if (!ok || tooLarge || data.size() > maxBytes || (length.isValid() && data.size() != length.toLongLong()))
        return {};
    // An empty answer becomes empty but not null, since a null array means failure.
    return data.isNull() ? QByteArray("") : data;
}

void HttpTransfer::abort() {
    if (m_reply)
        m_reply->abort();
}
