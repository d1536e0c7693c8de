// Test main: a headless QApplication in the programs' locale, then every test.
#include "platform/ChineseLocale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The headless screen is the smallest a shop's computer has, 1024x768, so that the tests see
// windows as the program lays them out there. Returns the screen's file, read at the start.
QString smallScreen() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        return {};
    const QString path =
        QDir::temp().filePath(QStringLiteral("qimbarro-offscreen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(path).toUtf8());
    return path;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString screenFile = smallScreen();
    ChineseLocale::setUp();
    QApplication app(argc, argv);
    if (!screenFile.isEmpty())
        QFile::remove(screenFile);
    QApplication::setApplicationName(QStringLiteral("小店进销存系统"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
