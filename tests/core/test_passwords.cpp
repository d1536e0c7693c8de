// The password digest and the cipher of the database password.
#include "core/TLoginForm.h"
#include "core/database/Cipher.h"
#include "core/routines/Md5.h"

#include <gtest/gtest.h>

TEST(Md5Hex, Rfc1321VectorsAndCodePage936) {
    const std::pair<QString, const char*> cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("a"), "0cc175b9c0f1b6a831c399e269772661"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Chinese characters are digested over their two-byte GBK form.
        {QStringLiteral("中文"), "bcce109775e8e1972e9f5fcda3e12895"},
        {QStringLiteral("密码123"), "023b1f07f0a78fc82f15fc1cebe93524"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Md5Hex(text), QLatin1String(digest)) << text.toStdString();
}

TEST(Getstr, DeciphersAHandWorkedValue) {
    // Seed 0x10, key "A": 'a' = (0x30 ^ 0x41) - 0x10; then 0xF0 wraps: (0x60 ^ 0x41) - 0x30 + 255.
    EXPECT_EQ(TLoginForm::getstr(QStringLiteral("103060"), QStringLiteral("A"), QStringLiteral("zzz")),
              QStringLiteral("a") + QChar(0xF0));
    // An empty key text takes the default key text.
    EXPECT_EQ(TLoginForm::getstr(QStringLiteral("103060"), QString(), QStringLiteral("A")),
              QStringLiteral("a") + QChar(0xF0));
    // An odd trailing digit is no pair and gives no character.
    EXPECT_EQ(TLoginForm::getstr(QStringLiteral("1030604"), QStringLiteral("A"), QString()),
              QStringLiteral("a") + QChar(0xF0));
}

TEST(Getstr, DeciphersWhatOurCipherEnciphered) {
    const struct {
        const char* plain;
        const char* key;
        int seed;
    } cases[] = {
        {"Xk3pQ9mW2z", "Kq8RtY2mWp4Z", 0}, {"Xk3pQ9mW2z", "Kq8RtY2mWp4Z", 255},
        {"password12345678", "ab", 128},   {"~~~~", "k", 17},
        {"\x01\xfe\x7f", "Key", 200},
    };
    for (const auto& c : cases) {
        const QString plain = QString::fromLatin1(c.plain);
        const QString hex = Cipher::encipher(plain, QString::fromLatin1(c.key), c.seed);
        EXPECT_EQ(hex.size(), 2 + 2 * plain.size());
        EXPECT_EQ(TLoginForm::getstr(hex, QString::fromLatin1(c.key), QString()), plain) << c.plain;
        // Another key gives another text.
        EXPECT_NE(TLoginForm::getstr(hex, QStringLiteral("other"), QString()), plain) << c.plain;
    }
}
