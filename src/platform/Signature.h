#pragma once
// Detached Ed25519 signatures of downloaded files (OpenSSL). A public key is its 32
// raw bytes, written as base64 or hex text; a signature is its 64 raw bytes, or that
// as base64 text.
#include <QByteArray>
#include <QString>

namespace Signature {
// True when signature is a valid Ed25519 signature of data by publicKey. False for
// an empty or malformed key or signature.
bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey);
// The 32 raw key bytes of a key text; empty when it is none.
QByteArray decodePublicKey(const QString& publicKey);
} // namespace Signature
