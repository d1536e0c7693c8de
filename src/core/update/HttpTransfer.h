#pragma once
// HTTP transfers of the update routines (Qt Network): HEAD for a file's size, GET
// into a file or into memory. Each call waits in an event loop of its own, so the
// windows keep answering during a transfer; abort() (a close button) ends it as a
// failed one. No proxy is used; a redirect never goes from https to http.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // The Content-Length of a HEAD answer (0 for an empty file); -1, with lastError()
    // set, when the request fails, the status is not 2xx or the answer has no length.
    qint64 headSize(const QUrl& url);
    // GETs url into path (created anew). False on any failure (the file is then
    // removed): not creatable, unreachable, an error status, a transfer cut short.
    bool getToFile(const QUrl& url, const QString& path);
    // GETs a small file into memory; a null array on failure or when the answer
    // exceeds maxBytes.
    QByteArray getSmall(const QUrl& url, qint64 maxBytes = 4096);
    // Ends the running transfer as a failed one.
    void abort();
    bool busy() const { return !m_reply.isNull(); }
    // The error text of the last failed call.
    const QString& lastError() const { return m_error; }

    // Idle time after which a transfer that receives nothing fails.
    static constexpr int kIdleTimeoutMs = 60000;

Q_SIGNALS:
    void transferStarted(qint64 total);
    void progress(qint64 received, qint64 total);
    void transferEnded();
    void status(const QString& text);

private:
    QNetworkRequest request(const QUrl& url) const;
    // Waits for the reply; true when it finished without error with a 2xx status.
    bool wait(QNetworkReply* reply);
    QNetworkAccessManager* m_nam;
    QPointer<QNetworkReply> m_reply;
    QString m_error;
};
