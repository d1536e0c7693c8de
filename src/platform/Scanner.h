#pragma once
// Document scanning through SANE: the devices present, and one image read from a device
// at a resolution, in a mode and over an area. Each call starts SANE and ends it again, so
// devices are looked for afresh (a scanner plugged in later is found) and no device stays
// open between scans.
#include <QImage>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

class Scanner {
public:
    struct Device {
        QString name; // what scan() opens ("test:0")
        QString vendor, model, type;
    };
    // Line art is black and white, one bit per pixel (grey at a depth of one bit on a
    // device without a line-art mode).
    enum class Mode { Lineart, Gray, Color };
    // The area to scan in pixels at the scan's resolution, from the device's top left
    // corner; the layer converts it to the device's unit and keeps it inside the device's
    // range.
    struct Area {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Settings {
        int resolution = 100; // dots per inch, across and down
        Mode mode = Mode::Gray;
        std::optional<Area> area; // none: the device's own area
    };
    // A failure reported by SANE (its status and text) or by the layer (status 0).
    class Error : public std::runtime_error {
    public:
        Error(int status, const QString& text);
        int status() const { return m_status; }
        QString text() const { return QString::fromUtf8(what()); }

    private:
        int m_status;
    };

    // The devices SANE finds, in its order. Throws Error when SANE cannot start.
    static std::vector<Device> devices();
    // One image from the device named device. A mode or setting the device does not
    // offer is left at the device's own. Throws Error when the device cannot be opened,
    // a setting is refused, or reading fails; nothing is returned then.
    static QImage scan(const QString& device, const Settings& settings);
};
