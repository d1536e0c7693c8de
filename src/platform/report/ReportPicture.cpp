#include "platform/report/ReportPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

qint64 pixelsOf(const QSize& s) {
    return qint64(s.width()) * s.height();
}

// The canvas Qt's GIF decoder makes: the logical screen, grown to hold the first image
// (it takes the image's extent in place of a screen it does not believe). Invalid when
// the bytes are not a GIF. Read from the start of the device up to the first image.
QSize gifCanvas(QIODevice& d) {
    if (!d.seek(0))
        return {};
    const QByteArray head = d.read(13);
    auto word = [](const QByteArray& b, qsizetype i) {
        auto byte = [&](qsizetype at) { return at < b.size() ? int(uchar(b[at])) : 0; };
        return byte(i) | byte(i + 1) << 8;
    };
    if (head.size() < 13 || !head.startsWith("GIF"))
        return {};
    const QSize screen(word(head, 6), word(head, 8));
    if (uchar(head[10]) & 0x80) // the global colour table
        d.skip(3 * (2 << (uchar(head[10]) & 7)));
    char c = 0;
    while (d.getChar(&c)) {
        if (uchar(c) == 0x2C) { // the first image: its place and size, zero where the file ends
            const QByteArray r = d.read(8);
            const int left = word(r, 0), top = word(r, 2), width = word(r, 4), height = word(r, 6);
            return screen.expandedTo(QSize(left + width, top + height));
        }
        if (uchar(c) != 0x21) // neither an image nor an extension: no image follows
            break;
        d.skip(1); // an extension's label, then blocks up to an empty one
        while (d.getChar(&c) && c != 0)
            d.skip(uchar(c));
    }
    return screen;
}

// Decodes the graphic at the start of device, which declares the given size.
QImage decodeDevice(QIODevice& device, const QSize& declared, qint64 maxPixels, bool* beyond) {
    if (beyond)
        *beyond = false;
    if (!declared.isValid())
        return {};
    if (pixelsOf(declared) > maxPixels) {
        if (beyond)
            *beyond = true;
        return {};
    }
    if (!device.seek(0))
        return {};
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // The decoder's allocation limit (in whole megabytes, for the process) is what maxPixels
    // take at eight bytes a pixel, the widest format a graphic decodes to, within the limit
    // set before; then the image it gives is counted, whatever the header said.
    const int before = QImageReader::allocationLimit();
    qint64 limit = (maxPixels * 8 + (1 << 20) - 1) >> 20;
    if (before > 0)
        limit = qMin<qint64>(limit, before);
    QImageReader::setAllocationLimit(int(qMin<qint64>(qMax<qint64>(1, limit), std::numeric_limits<int>::max())));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(before);
    if (pixelsOf(image.size()) > maxPixels) {
        if (beyond)
            *beyond = true;
        return {};
    }
    return image;
}

} // namespace

QSize ReportPicture::declaredSize(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return declaredSize(buffer);
}

QSize ReportPicture::declaredSize(QIODevice& device) {
    if (!device.seek(0))
        return {};
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return {};
    if (reader.format() == "gif")
        return size.expandedTo(gifCanvas(device));
    return size;
}

QImage ReportPicture::decode(const QByteArray& data, qint64 maxPixels, bool* beyond) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decodeDevice(buffer, declaredSize(buffer), maxPixels, beyond);
}

QImage ReportPicture::decodeFile(const QString& path, qint64 maxPixels, bool* beyond) {
    if (beyond)
        *beyond = false;
    // Whether a file of these bytes may hold a picture of these pixels.
    auto plausible = [](qint64 bytes, qint64 pixels) {
        return (bytes - MaxHeaderBytes) / MaxRawBytesPerPixel <= pixels;
    };
    // The file's type and size first, so that no FIFO or device is opened; then opened without
    // waiting and looked at again, as what was opened may not be what was looked at.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !plausible(st.st_size, maxPixels))
        return {};
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !plausible(st.st_size, maxPixels) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    // Then its header, and the rest only for a graphic that may be as large as the file.
    const QSize declared = declaredSize(file);
    if (declared.isValid() && pixelsOf(declared) <= maxPixels && !plausible(st.st_size, pixelsOf(declared)))
        return {};
    return decodeDevice(file, declared, maxPixels, beyond);
}

const QPixmap& ReportPicture::pixmap() const {
    if (m_pixmap.isNull() && !m_image.isNull()) {
        // Converted in place where the image is not shared; the image then holds the
        // pixmap's pixels, so the picture is held once.
        m_pixmap = QPixmap::fromImage(std::move(m_image));
        m_image = m_pixmap.toImage();
    }
    return m_pixmap;
}

} // namespace report
