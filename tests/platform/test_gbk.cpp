// GBK conversion for the receipt printer.
#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripOfChineseAndAscii) {
    const QString text = QStringLiteral("中文ABC");
    const QByteArray bytes = Gbk::encode(text);
    EXPECT_EQ(bytes, QByteArray::fromHex("D6D0CEC4414243"));
    EXPECT_EQ(Gbk::decode(bytes), text);

    const QString receipt = QStringLiteral("小店进销存系统\r\n合计：12.50元\n");
    EXPECT_EQ(Gbk::decode(Gbk::encode(receipt)), receipt);
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks) {
    EXPECT_EQ(Gbk::encode(QStringLiteral("a😀b中")), QByteArray("a?b\xD6\xD0"));
    EXPECT_EQ(Gbk::encode(QStringLiteral("😀😀")), QByteArray("??"));
    EXPECT_EQ(Gbk::encode(QString()), QByteArray());
}

TEST(Gbk, InvalidBytesDecodeAsReplacementCharacters) {
    // 0xFF is never a GBK byte; a lead byte at the end has no trail byte.
    EXPECT_EQ(Gbk::decode(QByteArray("A\xFF"
                                     "B")),
              QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(Gbk::decode(QByteArray("A\xD6")), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xD6\xD0\xFF\xCE\xC4")), QStringLiteral("中\uFFFD文"));
}
