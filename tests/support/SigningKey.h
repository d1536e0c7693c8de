#pragma once
// An Ed25519 key pair made by the test (OpenSSL), to sign files as the maker would,
// and update packages built with bsdtar.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key as base64 of its 32 raw bytes (the form of the settings).
    QString publicKey() const;
    // The 64 raw bytes of the signature of data.
    QByteArray sign(const QByteArray& data) const;

private:
    void* m_key; // EVP_PKEY
};

namespace TestArchive {
struct Entry {
    QString name;       // the path inside the archive (may be "../x")
    QByteArray content; // file contents
    QString linkTo;     // when set, the entry is a symbolic link to this target
};
// Builds a ZIP archive at path with bsdtar; the bytes of the file.
QByteArray make(const QString& path, const std::vector<Entry>& entries);
// A package holding only the new main executable "qimbarro" with that content.
QByteArray package(const QString& path, const QByteArray& executable);
} // namespace TestArchive
