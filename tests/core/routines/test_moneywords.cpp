// Capital money words.
#include "core/routines/MoneyWords.h"
#include "core/routines/TextChecks.h"

#include <gtest/gtest.h>

#include <limits>

using Routines::MaxtoMin;

TEST(MoneyWords, Amounts) {
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "零元整"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {1, "壹元整"},
        {10.05, "壹拾元零伍分"},
        {100, "壹佰元整"},
        {1001, "壹仟零壹元整"},
        {2345.67, "贰仟叁佰肆拾伍元陆角柒分"},
        {20000.07, "贰万元零柒分"},
        {105000, "壹拾万伍仟元整"},
        {100005000, "壹亿零伍仟元整"},
        {-3.2, "负叁元贰角整"},
        // A zero 万 group in amounts of one 亿 and more.
        {100000000, "壹亿元整"},
        {100000001, "壹亿零壹元整"},
        {100000000.5, "壹亿元伍角整"},
        {1000000000, "壹拾亿元整"},
        {100010000, "壹亿零壹万元整"},
        {110000000, "壹亿壹仟万元整"},
        {1000000000000, "壹万亿元整"},
        {1200000000000, "壹万贰仟亿元整"},
        // To whole fen: a half fen away from zero; what rounds to zero has no sign.
        {0.005, "壹分"},
        {0.0049, "零元整"},
        {-0.004, "零元整"},
        {-0.005, "负壹分"},
        {12.3456, "壹拾贰元叁角伍分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxtoMin(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(MoneyWords, CurrencyAndOutOfRange) {
    EXPECT_EQ(MaxtoMin(Currency::fromRaw(123450)), QStringLiteral("壹拾贰元叁角伍分")); // 12.345
    EXPECT_EQ(MaxtoMin(Currency::fromRaw(-50)), QStringLiteral("负壹分"));
    EXPECT_EQ(MaxtoMin(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(MaxtoMin(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(MaxtoMin(1e16), QString());
}

namespace {
// The digit-by-digit form with a chain of replacements, an independent way to the
// words; right wherever the 万 group of an amount of one 亿 or more is not zero.
QString replacementChain(qint64 fen) {
    const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    const QString n = QString::number(fen);
    QString s;
    for (int i = 0; i < n.size(); ++i) {
        const int k = int(n.size()) - i;
        s += digits.at(n.at(i).digitValue());
        if (k <= units.size())
            s += units.at(k - 1);
    }
    const char* steps[][2] = {{"零仟", "零"}, {"零佰", "零"}, {"零拾", "零"}, {"零角", "零"}, {"零分", "整"},
                              {"零零", "零"}, {"零零", "零"}, {"零亿", "亿"}, {"零万", "万"}, {"零元", "元"}};
    for (const auto& step : steps)
        s = Routines::ReplaceAll(s, QString::fromUtf8(step[0]), QString::fromUtf8(step[1]));
    if (s == QStringLiteral("整"))
        return QStringLiteral("零元整");
    s = Routines::ReplaceAll(s, QStringLiteral("亿万"), QStringLiteral("亿零"));
    return Routines::ReplaceAll(s, QStringLiteral("零整"), QStringLiteral("整"));
}
} // namespace

// Every pattern of zero and non-zero digits up to fourteen places of fen.
TEST(MoneyWords, AgreesWithReplacementChain) {
    for (int places = 1; places <= 14; ++places) {
        for (int mask = 0; mask < (1 << (places - 1)); ++mask) {
            qint64 fen = 7;
            for (int p = 0; p < places - 1; ++p)
                fen = fen * 10 + ((mask >> p) & 1 ? 7 : 0);
            const qint64 yuan = fen / 100;
            if (yuan >= 100000000 && yuan / 10000 % 10000 == 0)
                continue; // the chain's wrong case, checked above
            ASSERT_EQ(MaxtoMin(Currency::fromRaw(fen * 100)), replacementChain(fen)) << fen;
        }
    }
}

TEST(MoneyWords, ReplaceAll) {
    EXPECT_EQ(Routines::ReplaceAll("零零零", "零零", "零"), "零零"); // replaced text is not scanned again
    EXPECT_EQ(Routines::ReplaceAll("aAa", "a", "b"), "bAb");         // case-sensitive
    EXPECT_EQ(Routines::ReplaceAll("abc", "", "x"), "abc");
}
