// Qt's locale in a program started on a system whose locale is not Chinese: the programs
// set it up at their start, before their application object, as a program started here
// does (this test program again, with QIMBARRO_LOCALE_PROBE set, printing what Qt formats).
#include "platform/ChineseLocale.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

static void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" | ")).toStdString();
}

namespace {
int probe() {
    ChineseLocale::setUp();
    int argc = 1;
    char name[] = "locale-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ChineseLocale::installTranslations(&app);
    const QDateTime at(QDate(2026, 12, 16), QTime(15, 49));
    const QStringList lines = {
        // What Qt's file chooser shows: sizes and dates of the system locale, type names.
        QLocale::system().formattedDataSize(23),
        QLocale::system().formattedDataSize(6656),
        QLocale::system().toString(at, QLocale::ShortFormat),
        QMimeDatabase().mimeTypeForName(QStringLiteral("application/vnd.ms-excel")).comment(),
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
        QCoreApplication::translate("QPrintDialog", "Print"),
        // What Qt formats for the program's own widgets: numbers read as the program's.
        QLocale().toString(1234567.5, 'f', 2),
        QLocale().toString(at.date(), QLocale::ShortFormat),
        // The environment a started program sees.
        qEnvironmentVariable("LANG"),
        qEnvironmentVariableIsSet("LC_ALL") ? QStringLiteral("LC_ALL set") : QStringLiteral("LC_ALL unset"),
    };
    std::fputs(lines.join(u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    return 0;
}
const bool g_isProbe = [] {
    if (qEnvironmentVariableIsSet("QIMBARRO_LOCALE_PROBE"))
        _exit(probe());
    return false;
}();
} // namespace

TEST(ChineseLocale, QtFormatsChineseWhateverTheSystemLocale) {
    for (const char* lang : {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QIMBARRO_LOCALE_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* v : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(v));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        const QStringList expected = {
            QStringLiteral("23 字节"),
            QStringLiteral("6.50 KiB"),
            QStringLiteral("2026/12/16 15:49"),
            QStringLiteral("Excel 电子表格"),
            QStringLiteral("文件夹"),
            QStringLiteral("打印"),
            QStringLiteral("1234567.50"),
            QStringLiteral("2026/12/16"),
            QString::fromLatin1(lang),
            QStringLiteral("LC_ALL unset"),
        };
        EXPECT_EQ(lines, expected);
    }
}
