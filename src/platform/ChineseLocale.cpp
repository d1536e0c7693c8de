#include "platform/ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Qt's Chinese translation lacks these texts of its file chooser (the type column).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char*, const char*> texts[] = {
            {"Folder", "文件夹"},
            {"File Folder", "文件夹"},
            {"Drive", "驱动器"},
            {"Shortcut", "快捷方式"},
            {"Alias", "快捷方式"},
            {"Unknown", "未知"},
        };
        for (const auto& [source, chinese] : texts)
            if (qstrcmp(sourceText, source) == 0)
                return QString::fromUtf8(chinese);
        return {};
    }
    bool isEmpty() const override { return false; }
};
} // namespace

namespace ChineseLocale {

void setUp() {
    // Qt reads the system's locale from these variables once, at its first use: it reads
    // them now, as Chinese, and they are put back for the programs this one starts.
    static const char* const variables[] = {"LC_ALL",         "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES",
                                            "LC_MEASUREMENT", "LC_COLLATE", "LANG",    "LANGUAGE"};
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const char* v : variables)
        saved.emplace_back(v, qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANGUAGE", "zh_CN"); // else it would name the language of Qt's words
    (void)QLocale::system().name();
    for (const auto& [v, value] : saved) {
        if (value)
            qputenv(v, *value);
        else
            qunsetenv(v);
    }
    // Numbers that Qt formats read as the program's own: without group separators.
    QLocale chinese(QLocale::Chinese, QLocale::China);
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);
}

void installTranslations(QCoreApplication* app) {
    auto* qtTexts = new QTranslator(app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    // Installed last, asked first: it answers only what Qt's own translation lacks.
    QCoreApplication::installTranslator(new MissingQtTexts(app));
}

} // namespace ChineseLocale
