#include "platform/report/ReportPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <limits>

namespace report {

namespace {

qint64 pixelsOf(const QSize& s) {
    return qint64(s.width()) * s.height();
}

// The canvas Qt's GIF decoder makes: the logical screen, grown to hold the first image
// (it takes the image's extent in place of a screen it does not believe). Invalid when
// the bytes are not a GIF.
QSize gifCanvas(const QByteArray& d) {
    auto byte = [&](qsizetype i) { return i < d.size() ? int(uchar(d[i])) : 0; };
    auto word = [&](qsizetype i) { return byte(i) | byte(i + 1) << 8; };
    if (d.size() < 13 || !d.startsWith("GIF"))
        return {};
    const QSize screen(word(6), word(8));
    qsizetype i = 13;
    if (byte(10) & 0x80) // the global colour table
        i += 3 * (2 << (byte(10) & 7));
    while (i < d.size()) {
        if (byte(i) == 0x2C) { // the first image
            const int left = word(i + 1), top = word(i + 3), width = word(i + 5), height = word(i + 7);
            return screen.expandedTo(QSize(left + width, top + height));
        }
        if (byte(i) != 0x21) // neither an image nor an extension: no image follows
            break;
        i += 2; // an extension's introducer and label, then blocks up to an empty one
        while (i < d.size() && byte(i) != 0)
            i += 1 + byte(i);
        ++i;
    }
    return screen;
}

} // namespace

QSize ReportPicture::declaredSize(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return {};
    if (reader.format() == "gif")
        return size.expandedTo(gifCanvas(data));
    return size;
}

QImage ReportPicture::decode(const QByteArray& data, qint64 maxPixels, bool* beyond) {
    if (beyond)
        *beyond = false;
    const QSize declared = declaredSize(data);
    if (!declared.isValid())
        return {};
    if (pixelsOf(declared) > maxPixels) {
        if (beyond)
            *beyond = true;
        return {};
    }
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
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

QImage ReportPicture::decodeFile(const QString& path, qint64 maxPixels, bool* beyond) {
    if (beyond)
        *beyond = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll(), maxPixels, beyond);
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
