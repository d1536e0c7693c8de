#pragma once
// The cipher of the database password kept outside the database: a text of
// hexadecimal digit pairs, the first pair a seed, each further pair one character.
#include <QString>

namespace Cipher {
// Deciphers hex with key (or defaultKey when key is empty).
QString decipher(const QString& hex, const QString& key, const QString& defaultKey);
// The inverse: enciphers plain (characters of codes 1..254) with key and seed so
// that decipher() gives plain back.
QString encipher(const QString& plain, const QString& key, int seed);
} // namespace Cipher
