/*
 * Layers three sources of one yes-or-no answer. isConnected() returns the forced value when one is
 * set and otherwise calls systemConnected(), which asks Qt's backend and falls through to a scan
 * of the interfaces. parseForced() only translates text; its result takes effect once it is passed
 * to setForced().
 */
#include "platform/Reachability.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace Reachability {

namespace {
std::optional<bool> g_forced;

// Loads Qt's backend once; false when none can report reachability.
bool backendLoaded() {
    // The static keeps the first outcome, so a failed load is not tried again while the program
    // runs.
    static const bool loaded = [] {
        if (QNetworkInformation::instance())
            return true;
        return QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) ||
               QNetworkInformation::loadDefaultBackend();
    }();
    // The default backend may load without reachability support, so a successful load alone is not
    // enough.
    return loaded && QNetworkInformation::instance() &&
           QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability);
}

bool interfaceConnected() {
    const QNetworkInterface::InterfaceFlags needed = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        // Both flags must be set: an interface that is up but not running is skipped.
        if ((i.flags() & needed) != needed || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (!a.isNull() && !a.isLoopback() && !a.isLinkLocal())
                return true;
        }
    }
    return false;
}
} // namespace

void setForced(std::optional<bool> forced) {
    g_forced = forced;
}

std::optional<bool> forced() {
    return g_forced;
}

bool systemConnected() {
    if (backendLoaded()) {
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site: // a shop network behind its own gateway
            return true;
        case QNetworkInformation::Reachability::Disconnected:
        case QNetworkInformation::Reachability::Local:
            return false;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return interfaceConnected();
}

bool isConnected() {
    // Tests whether a value is present, not the value itself: a forced false returns false without
    // asking the system.
    return g_forced ? *g_forced : systemConnected();
}

std::optional<bool> parseForced(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("是") || t == QLatin1String("1") || t == QLatin1String("true") ||
        t == QLatin1String("on") || t == QLatin1String("yes"))
        return true;
    if (t == QStringLiteral("否") || t == QLatin1String("0") || t == QLatin1String("false") ||
        t == QLatin1String("off") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

} // namespace Reachability
