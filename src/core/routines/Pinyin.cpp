#include "core/routines/Pinyin.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Routines {
namespace {

// First level of GB2312 (lead bytes 0xB0..0xD7) is sorted by pronunciation. A
// character's position is p = (lead - 0xB0) * 94 + (trail - 0xA0), so 0xB0A1 is 1;
// the first bound above p gives its letter. Each bound is the position where the
// next initial starts (B at 0xB0C5, C at 0xB2C1 ...); there is no I, U or V.
struct Bound {
    int below;
    char letter;
};
constexpr Bound kBounds[] = {
    {37, 'A'},   {221, 'B'},  {454, 'C'},  {638, 'D'},  {660, 'E'},  {785, 'F'},  {940, 'G'},  {1121, 'H'},
    {1416, 'J'}, {1516, 'K'}, {1764, 'L'}, {1915, 'M'}, {1996, 'N'}, {2004, 'O'}, {2126, 'P'}, {2283, 'Q'},
    {2342, 'R'}, {2628, 'S'}, {2784, 'T'}, {2904, 'W'}, {3127, 'X'}, {3433, 'Y'}, {3756, 'Z'},
};

constexpr int kRowLength = 94;
constexpr unsigned char kFirstRowLead = 0xD8;
constexpr unsigned char kLastRowLead = 0xF7;

// Second level of GB2312 (lead bytes 0xD8..0xF7) is sorted by radical, so each row
// carries a table of initials, one per character of the row, a blank where the
// table has none. Written compactly: a run of 2k+1 spaces stands for k blanks, so
// every row decodes to exactly 94 characters (checked at compile time below).
//
// Row 0xED was made from ICU's Han-Latin transliteration of the row's characters:
//   for t in $(seq 161 254); do printf "\\xed\\x$(printf %x $t)"; done | iconv -f GB2312 -t UTF-8 |
//   sed 's/./&\n/g' | uconv -x 'Han-Latin; Latin-ASCII' | cut -c1 | tr -d '\n' | tr a-z A-Z
// clang-format off
constexpr std::string_view kRowTexts[] = {
    "CJWGNSPGCGNENYPBTY   ZDXYKYGTDJNNJQ" "MBSGZ   CYJSYYQPGKBZGY   YWJKGKLJYWKPJQHY   W   D   LSGMRYPYWWCCKZNKYDG", // 0xD8
    "TTNGJEYKK   YT   JNM   YLQLYPYSFQRP     L   BTGKJFYXJWZLTBN   X   JJJ   XDTT   QZYCDXXHG   K   PHFFSS   YBGMXLPBYLL   HLX", // 0xD9
    "S     M   JH   OJNGHD   QYKLGJH   GQ   HXQGKEZ   WY     S   JXYEYXADZPMDS   M   JZQJY       J   WQJBDZBXG   NZ   PWHKXHQKMWFBPBY", // 0xDA
    "DTJ     KQHYLYGXFPTYJYY   P   ZLF   HMQ   HGMXXSXJ     D   SBBQBEF   JYHWWG   KPYLQBGLDL   DTNMAYDDK     NGYC   GXLY   AYBN", // 0xDB
    "PTSDKDYLHGYMYL   XPY   JNDQJWXQXFYYFJLEQB   RX   CQWQQ   BNKYMGPLBMJRQ   FLNYMYQMTQTRBCJTH   TQFRXQHXMJJ     LX", // 0xDC
    "QGJMSH   KB   WYEMYLTXFSYD   GL     JQ   SJNQB     TYHBFTDCYZDJWY   HQFRXW   KQKXE   PTLPXJ     RMEBWHJLBJ   LYYSMDXLCL", // 0xDD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMNYKLDYXZPYLGG   MT   FPAJJZYLJTYA   JGBJPLQGD   YQYAXBKY   E   J     NSLY   H", // 0xDE
    "   XLZCGHPX   H   NYTD   B   JKDL   AYFMYDLEBBGQYZKXGLDNDNYSKJ   HDLYXBCGHXYPKDJMM   NGMM   LGW   SZXZJFZNML     THC   ", // 0xDF
    "YDBDLL     DDNLKJYKJSY   JLKWHQASDKNH   SGANHDAASHT   PLCPQYBSDMPJLPZJOQLCDHJJYSPRCHNWJNLHLYYQYHW   PTDZG", // 0xE0
    "WWM   FFJQQQQYXACLBHKDJXDGMMYDJX   LLSYGXGKJRYWZWYCLZM   SJ   LDBYD   FCXYHL     HY   JQ     QAGMNYXPFRK   SBJLYXY", // 0xE1
    "SYGLN   CMH   WWMN   JJLXXH   HSY     TT   RY   YXBYH   SMXJS   NPWGPXXTAYBGAJ   XLY   DC   W   O   WK     SBNH   PDYZNF   YYTYCKX", // 0xE2
    "KYBSQKKYTQQXF   W   HCYKEL   QBSQYJQ     LMTH     WHMKTLKJLY     WHEQQHTQH   PQ   QS   FY   MDMGBWHWLG   LLYSDLMLXPTHMJ", // 0xE3
    "HWLJ   YH   JXHTX   LHXRSWLW   JCBXMH   QXSD   PMGFC   GL   XYMJSHXPJXWMYQK   MYPLRTHB   FTPMHYXLCHLHL   YLXG   S     T   L", // 0xE4
    "SLD   LRPBH   HXYYFHB   GDMY   NQQWL   HJJ   YWJZYEJJDHPBLQXTQKWHL   HQXAGTLXLJXMSLXHT   K   JEC   J   JNMFBY     F   WYB", // 0xE5
    "JZGNYSD     QYR   LJP   LPWXSDWEJBJ   B   NAYTWGMPAP   LYQP   L   X   BNM   GGFNZJJ   ZSFZYNDXHPLQK   C   WAL   BC   JX   Y   GWK", // 0xE6
    "YP   GXF   F   DKH   GXDLQF   GD   LQWZKXTMHSBG   MJ   RGLYJBPMLMSXLZ   QQH   YJ   ZYDJWBMJKLDDPMJEGXYHYL   HLQYQHKYCW", // 0xE7
    "   JMYYXNATJHYCCX   PCQLBZWWYTWBQ   MLPMYRJ     CXFP   N     LJPLXXY   T   LGDLT   KLYR     GQTGJHHGJLJAXFGFJZSL   FDQ   ", // 0xE8
    "L   LGJDJC   N   LLJPJQD     L   JXMY   FTSXGCG   BR   XJQQ   T   HGYQTJQQLZXJYLYLB   YAMC   TYLPDJBYRE   KL   Y   HLY     QL   NW", // 0xE9
    "   ZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYGHZMY   NQ   Y   YHBHGXKAMTXYXNB   KY   ZGJ   LQJDF   JXDYGJQJ   PMG   GJJJPKQSB", // 0xEA
    "GBMMCJS     LPQPDX   DYYKY     JDDYYGYWRHJRTG   NYQLDKLJ     ZG   Q   JGDYKSHP   MTLCPWNJYFYZDJCNMWE     YGLBT     GMS   ", // 0xEB
    "LLYXQ   XXBSJSBB   GGHFJLWPM   JNLYYWDQ   H   XTYYWHM   YHYWD   XBTLM   YYYFSXJC   TX   LHJHF   SX   QHFZM   C   TQ         RTT", // 0xEC
    "DJHNNYZQQMTQDMMGYYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCDJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // 0xED
    "SPRSKMKMP   KL   DBQTF     WTFGGLYPLLJZHGJ   GYP   LT     M   NBTJBQFKTHBY   GKPBBYMTD     XTBNPDKLEY   JNYDDYK   DDHQH", // 0xEE
    "   D   S   TARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSE   SHALQFMMGJNLYJBBTMLYZXDXJPLDLPCQDH   Y   B     C   BZM   LJFLKR", // 0xEF
    "   JSNFRGJHXPDHYJY       DLQ   SE   GXLBLGYXTWMAB   HECMWYJY   LLJJYHLGBDJL   LYGKD   P   XJYY   LWCX     FGWYYDLYHCLJS", // 0xF0
    "   MBJHBLY   LY   BLYDPDQYSXQ   BYTDKYXJY     NRJMPDJGKL   LJB   TBJDDB   LBL     QRPYXJCJLZ   SHLTOL   NMDDDLNGKAQHQH", // 0xF1
    "JHYKHE   NMSHRP   QQJ   HGMFPRXHJGDY   HGHLYR   QL   YQJN   SQTKQJYM     XWL   FQQQXYFGGYPTQWLM   RNFKKFSYYLQBMQAMM", // 0xF2
    "MYX   TP   HCPTXX       MPHP   HM   LMLDQFYQX     YJDJJ   ZHQPD   ZGLSTJB   KBXYQ   J   GP   XQ   Q   RQTBDKYX   KHHGFLB   SMDLDG", // 0xF3
    "DZDBL   YY     NN     YB   B   GL   ZX   WM   C   MQNJQ   BDQSJTXXMBLTXZCLZSHZCXRQ   GJYLX   FJPHYM   QQYDFQJQLZZN       DG   Y   ", // 0xF4
    "CTXM   Y     TLKPHTXHTLBJXJLX   CDQXCBBTJFQ   F   LTJBTKQBXXJJLJ   H     DB   JD     JDCPRNPQ   JPFC   L   L   X   DMXMPHJ     Z", // 0xF5
    "GS   ZQLYLWTJPF   YAXM   J   TZYY   WMYTCSJJLJ   QLWZMALBXYFBPNLSFHTGJWEJJXXGLLJETG   HJQLZFK   GNND   ZFD   QFHBS", // 0xF6
    "AQTGYLBXMMYG   ZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXW   XYTTYBKMRTJZXQJBHLMHMJQ   MQA   LD   YXYQDLQCAFYWYXQH   ", // 0xF7
};
// clang-format on
static_assert(std::size(kRowTexts) == kLastRowLead - kFirstRowLead + 1);

using Row = std::array<char, kRowLength>;

// Expands one compact row text; not a constant expression (a build error) when a
// run of spaces is even or the row does not come to 94 characters.
constexpr Row expandRow(std::string_view text) {
    Row row{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != ' ') {
            if (n == row.size())
                throw "row text too long";
            row[n++] = text[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && text[i] == ' ') {
            ++run;
            ++i;
        }
        if (run % 2 == 0 || n + run / 2 > row.size())
            throw "bad run of spaces";
        for (std::size_t k = 0; k < run / 2; ++k)
            row[n++] = ' ';
    }
    if (n != row.size())
        throw "row text too short";
    return row;
}

constexpr auto kRows = [] {
    std::array<Row, std::size(kRowTexts)> rows{};
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = expandRow(kRowTexts[r]);
    return rows;
}();

bool isTrimmed(unsigned char c) {
    return c <= 0x20;
}

} // namespace

QByteArray get_pymBytes(const QByteArray& gbk) {
    qsizetype begin = 0, end = gbk.size();
    while (begin < end && isTrimmed(static_cast<unsigned char>(gbk[begin])))
        ++begin;
    while (end > begin && isTrimmed(static_cast<unsigned char>(gbk[end - 1])))
        --end;

    QByteArray result;
    for (qsizetype i = begin; i < end;) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80 || i == end - 1) {
            result += char(lead);
            i += 1;
            continue;
        }
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        const int position = (lead - 0xB0) * kRowLength + (trail - 0xA0);

        QByteArray piece("   ");
        if (lead >= kFirstRowLead && lead <= kLastRowLead) {
            const int index = std::max(trail - 0xA0, 1); // 1-based
            piece = index > kRowLength ? QByteArray() : QByteArray(1, kRows[lead - kFirstRowLead][index - 1]);
        }
        // Lead bytes below 0xB0 have negative positions and so all take "A".
        for (const Bound& b : kBounds) {
            if (position < b.below) {
                piece = QByteArray(1, b.letter);
                break;
            }
        }
        result += piece;
        i += 2;
    }
    return result;
}

QString get_pym(const QString& text) {
    return Gbk::decode(get_pymBytes(Gbk::encode(text)));
}

} // namespace Routines
