/*
 * Turns the key and signature texts into raw bytes, with an empty array standing for a malformed
 * one, and asks OpenSSL only when both have their exact length.
 */
#include "platform/Signature.h"

#include <memory>
#include <openssl/evp.h>

namespace Signature {

namespace {
constexpr int kKeySize = 32;
constexpr int kSignatureSize = 64;

QByteArray decodeSignature(const QByteArray& signature) {
    // Tested before trimming, since raw bytes may look like whitespace; base64 of 64 bytes takes
    // 86 to 88 characters, so it isn't mistaken for raw.
    if (signature.size() == kSignatureSize)
        return signature;
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kSignatureSize ? *decoded : QByteArray();
}
} // namespace

QByteArray decodePublicKey(const QString& publicKey) {
    const QByteArray text = publicKey.trimmed().toLatin1();
    if (text.size() == 2 * kKeySize) {
        const QByteArray raw = QByteArray::fromHex(text);
        // fromHex skips invalid characters: 63 digits and a stray one still give 32 bytes, and
        // only converting back exposes that.
        if (raw.size() == kKeySize && raw.toHex().compare(text, Qt::CaseInsensitive) == 0)
            return raw;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kKeySize ? *decoded : QByteArray();
}

bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey) {
    const QByteArray key = decodePublicKey(publicKey);
    const QByteArray sig = decodeSignature(signature);
    if (key.isEmpty() || sig.isEmpty())
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest stays null because Ed25519 does its own hashing; it also needs the one-shot call
    // below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Errors can be negative, which would convert to true without the comparison.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
}

} // namespace Signature
