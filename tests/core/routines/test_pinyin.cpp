// Pinyin initials: checked against pinyin from ICU's Han-Latin transliteration
// (uconv -x 'Han-Latin; Latin-ASCII'), a source independent of the row tables.
#include "core/routines/Pinyin.h"

#include <gtest/gtest.h>

using Routines::get_pym;
using Routines::get_pymBytes;

namespace {

struct Reading {
    const char* character;
    const char* pinyin;
};

// GB2312 first level: 啊 and 座 (its first and last characters), then for every
// initial its last character and the next initial's first one (澳|芭, 怖|擦 ...).
const Reading kFirstLevel[] = {
    {"啊", "a"},   {"澳", "ao"},  {"芭", "ba"}, {"怖", "bu"},  {"擦", "ca"}, {"错", "cuo"}, {"搭", "da"}, {"堕", "duo"},
    {"蛾", "e"},   {"贰", "er"},  {"发", "fa"}, {"咐", "fu"},  {"噶", "ga"}, {"过", "guo"}, {"哈", "ha"}, {"祸", "huo"},
    {"击", "ji"},  {"骏", "jun"}, {"喀", "ka"}, {"阔", "kuo"}, {"垃", "la"}, {"络", "luo"}, {"妈", "ma"}, {"穆", "mu"},
    {"拿", "na"},  {"诺", "nuo"}, {"哦", "o"},  {"沤", "ou"},  {"啪", "pa"}, {"瀑", "pu"},  {"期", "qi"}, {"群", "qun"},
    {"然", "ran"}, {"弱", "ruo"}, {"撒", "sa"}, {"所", "suo"}, {"塌", "ta"}, {"唾", "tuo"}, {"挖", "wa"}, {"误", "wu"},
    {"昔", "xi"},  {"迅", "xun"}, {"压", "ya"}, {"孕", "yun"}, {"匝", "za"}, {"座", "zuo"},
};

// GB2312 second level: up to three characters of each row 0xD8..0xF7 (the first
// after the row's first gap, one from the second half, the row's last with a
// letter), and 氐 鼐 胤.
const Reading kSecondLevel[] = {
    {"卮", "zhi"},  {"匦", "gui"},  {"佝", "gou"},  {"氐", "di"},   {"鼐", "nai"},   {"胤", "yin"},  {"佾", "yi"},
    {"傩", "nuo"},  {"冼", "xian"}, {"冥", "ming"}, {"谛", "di"},   {"邺", "ye"},    {"郐", "kuai"}, {"坌", "ben"},
    {"埝", "nian"}, {"馨", "xin"},  {"苄", "bian"}, {"荥", "xing"}, {"莰", "kan"},   {"菪", "dang"}, {"蔺", "lin"},
    {"扪", "men"},  {"撖", "han"},  {"撷", "xie"},  {"咝", "si"},   {"啐", "cui"},   {"喋", "die"},  {"嘈", "cao"},
    {"帼", "guo"},  {"幞", "fu"},   {"嵝", "lou"},  {"狺", "yin"},  {"猝", "cu"},    {"庑", "wu"},   {"恂", "xun"},
    {"惘", "wang"}, {"阈", "yu"},   {"泾", "jing"}, {"洇", "yin"},  {"湫", "jiao"},  {"濑", "lai"},  {"濂", "lian"},
    {"逍", "xiao"}, {"妣", "bi"},   {"妾", "qie"},  {"嫘", "lei"},  {"纩", "kuang"}, {"绀", "gan"},  {"缧", "lei"},
    {"琬", "wan"},  {"琚", "ju"},   {"栊", "long"}, {"椠", "qian"}, {"椋", "liang"}, {"樾", "yue"},  {"辋", "wang"},
    {"辎", "zi"},   {"晷", "gui"},  {"掰", "bai"},  {"氇", "lu"},   {"胙", "zuo"},   {"臊", "sao"},  {"歆", "xin"},
    {"煨", "wei"},  {"忐", "tan"},  {"怼", "dui"},  {"硇", "nao"},  {"睨", "ni"},    {"瞰", "kan"},  {"钚", "bu"},
    {"铪", "ha"},   {"铫", "diao"}, {"镄", "fei"},  {"稔", "ren"},  {"稷", "ji"},    {"鹦", "ying"}, {"瘙", "sao"},
    {"瘼", "mo"},   {"裥", "jian"}, {"颃", "hang"}, {"颞", "nie"},  {"蛐", "qu"},    {"蟒", "mang"}, {"螗", "tang"},
    {"笮", "ze"},   {"簋", "gui"},  {"臾", "yu"},   {"粜", "tiao"}, {"酏", "yi"},    {"酽", "yan"},  {"跣", "xian"},
    {"觜", "zi"},   {"訾", "zi"},   {"鲂", "fang"}, {"鳋", "sao"},  {"鳟", "zun"},   {"餍", "yan"},  {"鼾", "han"},
};

void expectInitials(const Reading* begin, const Reading* end) {
    QString text, expected;
    for (const Reading* r = begin; r != end; ++r) {
        const QString ch = QString::fromUtf8(r->character);
        const QString initial = QString(QChar(r->pinyin[0])).toUpper();
        EXPECT_EQ(get_pym(ch), initial) << r->character << " " << r->pinyin;
        text += ch;
        expected += initial;
    }
    // The same characters as one text: one letter each, in order.
    EXPECT_EQ(get_pym(text), expected);
}

} // namespace

TEST(Pinyin, FirstLevelLetterBoundaries) {
    expectInitials(std::begin(kFirstLevel), std::end(kFirstLevel));
}

TEST(Pinyin, SecondLevelRows) {
    expectInitials(std::begin(kSecondLevel), std::end(kSecondLevel));
}

TEST(Pinyin, OtherCharactersAndTexts) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ABC 牛奶", "ABC NN"}, // Latin letters, digits and inner blanks stay
        {"abc123", "abc123"},
        {"  \t牛奶 \r\n", "NN"}, // trimmed of blanks and control characters
        {"", ""},
        {"   ", ""},
        {"Ａ１，。", "AAAA"}, // full-width letters, digits and punctuation (lead byte below 0xB0)
        {"丂", "A"},          // GBK extension character, lead byte 0x81
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_pym(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Pinyin, GbkBytes) {
    const struct {
        QByteArray gbk, expected;
    } cases[] = {
        {"\xC5\xA3\xC4\xCC", "NN"}, // 牛奶
        {"\xD8\xB3", " "},          // second level, the row table has a blank there
        {"\xC5\xA3\xD8\xB3\xC4\xCC", "N N"},
        {"\xF8\xA1", "   "}, // lead byte 0xF8 and above: three blanks
        {"\xFE\x50", "   "},
        {"\xD7\xFA", "   "},  // past the last first-level character
        {"AB\xC5", "AB\xC5"}, // a lone lead byte at the end stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_pymBytes(c.gbk), c.expected) << c.gbk.toHex().constData();
}
