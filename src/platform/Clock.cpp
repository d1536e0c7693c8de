/*
 * Supplies the current time, real or fixed, and converts between times and their texts. now and
 * set both cut to whole seconds, and today derives from now, so a fixed clock governs both. parse
 * takes a few exact formats, while parseTyped and canonicalText share the looser readTyped.
 */
#include "platform/Clock.h"

#include <QRegularExpression>
#include <optional>

namespace {
std::optional<QDateTime> g_fixed;

// Every time of the program is whole seconds: what is written as text reads back equal.
QDateTime wholeSeconds(const QDateTime& t) {
    if (!t.isValid() || t.time().msec() == 0)
        return t;
    // Cuts rather than rounds: 10:00:00.750 becomes 10:00:00, never a later second.
    return t.addMSecs(-t.time().msec());
}

// A date and time of the forms parseTyped takes, read field by field (no time zone
// stands between the text and its canonical text).
struct Typed {
    QDate date;
    QTime time;
};

std::optional<Typed> readTyped(const QString& text) {
    // The \2 demands the same separator twice, so "2024-3/5" is refused.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.0+)?)?)?")));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // Groups that did not take part convert to 0, so a date alone gets midnight and "7:05" gets
    // zero seconds.
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    // The pattern checks just the shape; "2024-2-30" or an hour of 25 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Typed{date, time};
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
    // Cut before the midnight test, so 00:00:00.400 still gives a date without a time.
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
    // Ten characters can only be a plain date here, since the shortest format with a time has
    // sixteen.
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
    const std::optional<Typed> t = readTyped(text);
    return t ? QDateTime(t->date, t->time) : QDateTime();
}

// Works from the separate date and time without building a QDateTime, so an hour skipped by a
// clock change keeps its text. "2024/3/5 7:05" gives "2024-03-05 07:05:00".
QString canonicalText(const QString& text) {
    const std::optional<Typed> t = readTyped(text);
    if (!t)
        return {};
    const QString date = canonical(t->date);
    return t->time == QTime(0, 0) ? date : date + u' ' + t->time.toString(QStringLiteral("HH:mm:ss"));
}
} // namespace Clock
