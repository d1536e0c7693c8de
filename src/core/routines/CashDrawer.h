#pragma once
// The receipt printer port and the cash-drawer pulse.
//
// A receipt port is named as the setting TicketPort names it ("LPT1", "COM1",
// "USB001"). The port map setting (kept with the local settings) maps each such
// name to the path of a character device or FIFO ("/dev/usb/lp0", "/dev/ttyS0");
// names compare without regard to case. A port name that is itself an absolute
// path is used as it stands. Only a character device or a FIFO is written: a
// regular file given as the port is refused and left as it was, and a missing path
// is never created.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <stdexcept>

namespace Routines {

using PortMap = QMap<QString, QString>; // port name -> device or FIFO path

// The port could not be found, opened or written; message() is the text to show.
// stage() tells where it failed: the name maps to no path, the path could not be
// opened (or is no device), or writing failed after the open; written() is how many
// bytes had gone out before a write failed.
class PortError : public std::runtime_error {
public:
    enum class Stage { Name, Open, Write };
    explicit PortError(const QString& message, Stage stage = Stage::Write, qsizetype written = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_stage(stage), m_written(written) {}
    const QString& message() const { return m_message; }
    Stage stage() const { return m_stage; }
    qsizetype written() const { return m_written; }

private:
    QString m_message;
    Stage m_stage;
    qsizetype m_written;
};

// The device path of a port name; empty when the map does not name it.
QString portPath(const QString& port, const PortMap& map);

// Writes bytes to the port, whole, then closes it. Throws PortError. A FIFO that
// nobody reads fails at once instead of waiting.
void writePort(const QString& port, const PortMap& map, const QByteArray& bytes);

// Opens the cash drawer of the receipt printer on port: two ESC/POS pulses on
// drawer pin 2 (ESC p 0 60 255 and ESC p 0 17 8, each ended by CR LF). Throws
// PortError.
void OpenQianxiang(const QString& port, const PortMap& map);

} // namespace Routines
