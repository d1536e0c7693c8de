/*
 * Makes a throwaway Ed25519 key pair for signing test data, and builds ZIP archives by running
 * bsdtar. The key lives in OpenSSL's form from constructor to destructor, and both the public key
 * and the signatures are derived from it. The archive functions are independent of the key; they
 * return the finished file's bytes, which can then be passed to sign. Failures in key generation,
 * signing or bsdtar are thrown as std::runtime_error.
 */
#include "SigningKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <openssl/evp.h>
#include <stdexcept>

SigningKey::SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!m_key)
        throw std::runtime_error("Ed25519 key generation failed");
}

SigningKey::~SigningKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key));
}

QString SigningKey::publicKey() const {
    unsigned char raw[32];
    size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(m_key), raw, &len);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), int(len)).toBase64());
}

QByteArray SigningKey::sign(const QByteArray& data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char sig[64];
    size_t len = sizeof sig;
    // The digest stays null because Ed25519 does its own hashing; it also takes the whole message
    // in one call, with no update steps.
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key)) == 1 &&
                    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                                   size_t(data.size())) == 1;
    // Freed before the check, so the throw below does not leak the context.
    EVP_MD_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("signing failed");
    return QByteArray(reinterpret_cast<const char*>(sig), int(len));
}

namespace TestArchive {

QByteArray make(const QString& path, const std::vector<Entry>& entries) {
    QTemporaryDir dir;
    // -P makes bsdtar keep entry names such as "../x" or absolute paths as given.
    QStringList args{QStringLiteral("-c"),       QStringLiteral("-f"),  path,
                     QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-P")};
    QStringList names;
    int n = 0;
    for (const Entry& e : entries) {
        // Each entry is written under a plain name and renamed inside the archive.
        const QString local = QStringLiteral("e%1").arg(n++);
        if (!e.linkTo.isEmpty()) {
            QFile::link(e.linkTo, dir.filePath(local));
        } else {
            QFile f(dir.filePath(local));
            f.open(QIODevice::WriteOnly);
            f.write(e.content);
            f.close();
            // The ZIP entry takes over the file's mode, so the owner's execute bit is set here.
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // For the first entry named "../x" the rule is "|^e0$|../x|". The anchors keep e1 from
        // also matching e10; a name containing "|" would break the rule.
        args << QStringLiteral("-s") << QStringLiteral("|^%1$|%2|").arg(local, e.name);
        names << local;
    }
    args << QStringLiteral("-C") << dir.path() << names;
    QFile::remove(path);
    QProcess p;
    p.start(QStringLiteral("bsdtar"), args);
    // A bsdtar that cannot start, or runs longer than 30 seconds, also ends up here.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("bsdtar failed: " + p.readAllStandardError().toStdString());
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray package(const QString& path, const QByteArray& executable) {
    return make(path, {{QStringLiteral("qimbarro"), executable, {}}});
}

} // namespace TestArchive
