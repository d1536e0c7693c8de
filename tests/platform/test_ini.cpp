// The INI reader and writer of the grid layouts and the local settings.
#include "platform/IniFile.h"
#include "support/IniContents.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Opens without QIODevice::Text, so the line ends reach the disk exactly as the test spells them.
// A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test runs
// on. The file is closed when f goes out of scope, so the bytes are there for the IniFile opened
// next.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Binary as well, so comparisons see the real line ends. A file that cannot be opened gives the
// same empty array as an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Settings files beside this test (data/ini).
QString fixture(const char* name) {
    // The path comes from __FILE__, so the source tree must still be in place when the test runs;
    // a relative __FILE__ is resolved against the working directory.
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/ini/") +
           QString::fromLatin1(name);
}
} // namespace

// Damaged and odd files read as the table says, and what was read is what is written: saved and
// read again, each gives back the same sections, keys and values.
TEST(IniFile, OddFilesReadAsTheyStandAndSaveAsTheyWereRead) {
    // Each held list is the flat form iniContents gives: a section in brackets, then its key=value
    // lines in order. "[]" stands for the section with an empty name.
    const struct {
        const char* file;
        QStringList held;
    } cases[] = {
        {"cr_before_crlf.ini", {"[TJinHuoDan]", "DBGridEh1.商品编号=0,80,0,1,0,7,0", "备注=a"}},
        {"lone_cr_line_ends.ini", {"[]", "a=1", "b=2", "[S]", "k=3"}},
        {"empty_section_first.ini", {"[]", "[A]", "k=1"}},
        {"empty_section_after_others.ini", {"[A]", "k=1", "[]", "x=2", "y=3"}},
        {"stray_byte_order_marks.ini", {"[]", "top=1", "[S]", "k=2"}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const IniFile read(fixture(c.file));
        EXPECT_EQ(iniContents(read), c.held);
        // Saved under the temporary folder, so the fixture itself is never rewritten and each run
        // starts from the same bytes.
        const QString copy = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(read.save(copy));
        EXPECT_EQ(iniContents(IniFile(copy)), c.held);
    }
}

TEST(IniFile, ReadsSectionsKeysAndValuesOfAHandWrittenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbgirdset.ini"));
    writeFile(path, QStringLiteral("\uFEFF; grid layouts\r\n"
                                   "\r\n"
                                   "[TJinHuoDan]\r\n"
                                   "商品编号=80\r\n"
                                   "  商品名称  =120\r\n"
                                   "公式=a=b\n"
                                   "备注= 两端空格 \r\n"
                                   "没有等号的行\r\n"
                                   "商品编号=999\r\n"
                                   "[ Main ]\n"
                                   "Title=小店\n")
                        .toUtf8());

    IniFile ini(path);
    EXPECT_EQ(ini.path(), path);
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("TJinHuoDan"), QStringLiteral("Main")}));
    // The repeated key is listed once, at its first place, and the line without an equals sign
    // adds nothing.
    EXPECT_EQ(ini.keys(QStringLiteral("TJinHuoDan")),
              QStringList({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("公式"),
                           QStringLiteral("备注")}));
    EXPECT_EQ(ini.value(QStringLiteral("TJinHuoDan"), QStringLiteral("商品编号")), QStringLiteral("80"));
    EXPECT_EQ(ini.value(QStringLiteral("TJinHuoDan"), QStringLiteral("商品名称")), QStringLiteral("120"));
    // Only the first equals sign divides key from value, so "公式=a=b" gives "a=b".
    EXPECT_EQ(ini.value(QStringLiteral("TJinHuoDan"), QStringLiteral("公式")), QStringLiteral("a=b"));
    // Blanks are trimmed around keys and section names but kept in values.
    EXPECT_EQ(ini.value(QStringLiteral("TJinHuoDan"), QStringLiteral("备注")), QStringLiteral(" 两端空格 "));
    EXPECT_EQ(ini.value(QStringLiteral("Main"), QStringLiteral("Title")), QStringLiteral("小店"));
    EXPECT_EQ(ini.value(QStringLiteral("Main"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.contains(QStringLiteral("TJinHuoDan"), QStringLiteral("没有等号的行")));
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndKeepTheirFirstSpelling) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeFile(path, "[tsalestable]\nWidth=10\n");

    IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("TSalesTable"), QStringLiteral("WIDTH")), QStringLiteral("10"));
    EXPECT_TRUE(ini.contains(QStringLiteral("TSALESTABLE"), QStringLiteral("width")));
    // Another spelling finds the existing entry: Width goes from 10 to 20 in place, while Height,
    // a new key, is added after it in the same section.
    ini.setValue(QStringLiteral("TSalesTable"), QStringLiteral("width"), QStringLiteral("20"));
    ini.setValue(QStringLiteral("TSALESTABLE"), QStringLiteral("Height"), QStringLiteral("5"));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("tsalestable")});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path), QByteArray("[tsalestable]\nWidth=20\nHeight=5\n"));
}

TEST(IniFile, RoundTripWithChineseNames) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.ini"));
    // No path is given here, so save must be told one.
    IniFile ini;
    ini.setValue(QStringLiteral("TKuCunForm"), QStringLiteral("商品编号"), QStringLiteral("80,1"));
    ini.setValue(QStringLiteral("TKuCunForm"), QStringLiteral("数量"), QStringLiteral("60,2"));
    ini.setValue(QStringLiteral("进货单"), QStringLiteral("单号"), QStringLiteral("号=码"));
    // Set again after another section was begun, the key keeps its place: 90,1 is still written
    // ahead of 数量.
    ini.setValue(QStringLiteral("TKuCunForm"), QStringLiteral("商品编号"), QStringLiteral("90,1"));
    ASSERT_TRUE(ini.save(path));

    const QByteArray bytes = readFile(path);
    // Sections are divided by one blank line, with none after the last. The value's own equals
    // sign is written unescaped, which reads back because the first one divides.
    EXPECT_EQ(QString::fromUtf8(bytes),
              QStringLiteral("[TKuCunForm]\n商品编号=90,1\n数量=60,2\n\n[进货单]\n单号=号=码\n"));

    IniFile back(path);
    EXPECT_EQ(back.sections(), ini.sections());
    EXPECT_EQ(back.keys(QStringLiteral("tkucunform")), ini.keys(QStringLiteral("TKuCunForm")));
    EXPECT_EQ(back.value(QStringLiteral("TKuCunForm"), QStringLiteral("商品编号")), QStringLiteral("90,1"));
    EXPECT_EQ(back.value(QStringLiteral("进货单"), QStringLiteral("单号")), QStringLiteral("号=码"));
}

TEST(IniFile, RemovesKeysAndSections) {
    IniFile ini;
    ini.setValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
    ini.setValue(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
    ini.setValue(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3"));
    // Removal ignores case too: "a" and "X" take out x of section A and leave y.
    ini.removeKey(QStringLiteral("a"), QStringLiteral("X"));
    EXPECT_EQ(ini.keys(QStringLiteral("A")), QStringList{QStringLiteral("y")});
    ini.removeSection(QStringLiteral("b"));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(ini.contains(QStringLiteral("B"), QStringLiteral("z")));
}

TEST(IniFile, AMissingFileReadsEmptyAndIsWrittenOnSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.ini"));
    IniFile ini(path);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.value(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("缺省")), QStringLiteral("缺省"));
    // The constructor accepts a missing file silently; load is what reports it, by returning
    // false.
    EXPECT_FALSE(IniFile().load(path));

    ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    // The path given to the constructor is remembered even though nothing was there to read, so
    // save needs no argument.
    ASSERT_TRUE(ini.save());
    // A fresh object is used so that the value comes from the disk, not from ini's memory.
    EXPECT_EQ(IniFile(path).value(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("v"));

    // A folder that does not exist cannot take the file; nothing is left behind.
    EXPECT_FALSE(ini.save(dir.filePath(QStringLiteral("none/setup.ini"))));
    // An object that never had a path has nowhere to write, so save returns false.
    EXPECT_FALSE(IniFile().save());
}

TEST(IniFile, KeysBeforeTheFirstSectionStayThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeFile(path, "top=1\n[S]\nk=2\n");
    IniFile ini(path);
    // An empty section name reaches the keys that stand above the first header.
    EXPECT_EQ(ini.value(QString(), QStringLiteral("top")), QStringLiteral("1"));
    ASSERT_TRUE(ini.save());
    // Those keys are written back first without a "[]" line; the only change to the file is the
    // blank line before [S].
    EXPECT_EQ(readFile(path), QByteArray("top=1\n\n[S]\nk=2\n"));
}
