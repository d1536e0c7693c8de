#include "core/database/Cipher.h"

namespace {
int hexPair(const QString& s, int pos) {
    bool ok = false;
    const int v = s.mid(pos, 2).toInt(&ok, 16);
    return ok ? v : 0;
}
} // namespace

namespace Cipher {

QString decipher(const QString& hex, const QString& key, const QString& defaultKey) {
    const QString k = key.isEmpty() ? defaultKey : key;
    const int len = int(k.size());
    if (hex.size() < 2 || len == 0)
        return {};
    int seed = hexPair(hex, 0);
    int kpos = 0;
    QString out;
    // Pairs after the seed; 0-based start i corresponds to the 1-based start i + 1,
    // taken while that start lies before the text's end.
    for (int i = 2; i + 1 < hex.size(); i += 2) {
        const int a = hexPair(hex, i);
        kpos = kpos < len ? kpos + 1 : 1;
        const int b = a ^ (k.at(kpos - 1).unicode() & 0xFF);
        out.append(QChar(b > seed ? b - seed : b - seed + 255));
        seed = a;
    }
    return out;
}

QString encipher(const QString& plain, const QString& key, int seed) {
    const int len = int(key.size());
    if (len == 0)
        return {};
    auto hex2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    QString out = hex2(seed & 0xFF);
    int prev = seed & 0xFF;
    int kpos = 0;
    for (QChar ch : plain) {
        const int c = ch.unicode();
        kpos = kpos < len ? kpos + 1 : 1;
        // decipher gives b - prev when b > prev, else b - prev + 255.
        const int b = prev + c <= 255 ? prev + c : prev + c - 255;
        const int a = b ^ (key.at(kpos - 1).unicode() & 0xFF);
        out += hex2(a);
        prev = a;
    }
    return out;
}

} // namespace Cipher
