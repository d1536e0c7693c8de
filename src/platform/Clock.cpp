#include "platform/Clock.h"

#include <optional>

namespace {
std::optional<QDateTime> g_fixed;

// Every time of the program is whole seconds: what is written as text reads back equal.
QDateTime wholeSeconds(const QDateTime& t) {
    if (!t.isValid() || t.time().msec() == 0)
        return t;
    return t.addMSecs(-t.time().msec());
}
} // namespace

namespace Clock {
QDateTime now() {
    return g_fixed ? *g_fixed : wholeSeconds(QDateTime::currentDateTime());
}

QDate today() {
    return now().date();
}

void set(const QDateTime& t) {
    g_fixed = wholeSeconds(t);
}

void reset() {
    g_fixed.reset();
}

QString canonical(const QDateTime& t) {
    if (!t.isValid())
        return {};
    const QDateTime s = wholeSeconds(t);
    if (s.time() == QTime(0, 0))
        return s.date().toString(QStringLiteral("yyyy-MM-dd"));
    return s.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString canonical(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDateTime parse(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    static const QString formats[] = {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm")};
    for (const QString& f : formats) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime parseTyped(const QString& text) {
    static const char* const forms[] = {"yyyy-M-d",         "yyyy/M/d",      "yyyy.M.d",     "yyyy-M-d H:mm:ss",
                                        "yyyy/M/d H:mm:ss", "yyyy-M-d H:mm", "yyyy/M/d H:mm"};
    for (const char* f : forms) {
        const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(f));
        if (t.isValid())
            return t;
        const QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid())
            return d.startOfDay();
    }
    return {};
}
} // namespace Clock
