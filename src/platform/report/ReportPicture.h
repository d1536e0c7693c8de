#pragma once
// A picture of a report: a graphic decoded once, within a bound of pixels, and shared by
// every item that shows it, on every page, in every preview, print and export.
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace report {

class ReportPicture {
public:
    // The size a graphic may decode to, read from its header without decoding it; invalid
    // when it is no graphic we read. A GIF decodes to its logical screen, which may be larger
    // than its first image (the size its reader gives), so the larger of the two counts.
    static QSize declaredSize(const QByteArray& data);
    static QSize declaredSize(QIODevice& device);

    // Decodes a graphic into an image of at most maxPixels pixels as the decoder produces
    // them, whatever its header says: the decoder may allocate no more than they take, and
    // what it gives is counted. A PNG of 16 bits a channel is decoded to 8, as every other
    // graphic is. Null when the graphic does not decode within them; *beyond then tells
    // whether it declared or decoded to more.
    static QImage decode(const QByteArray& data, qint64 maxPixels, bool* beyond = nullptr);

    // The same for a file, looked at before it is read: only a regular file is opened (never
    // a FIFO or a device, and never so that the opening waits), and only one that may hold a
    // picture of maxPixels: no more bytes than they take raw at the widest format
    // (MaxRawBytesPerPixel) and MaxHeaderBytes more. Its header is read straight from it, the
    // rest only when the graphic it declares may be as large as the file, and the decoder
    // reads the file itself, never a copy of it whole. Null, as for a missing file, when it
    // is none of that.
    static QImage decodeFile(const QString& path, qint64 maxPixels, bool* beyond = nullptr);
    static constexpr qint64 MaxRawBytesPerPixel = 8;
    static constexpr qint64 MaxHeaderBytes = 16 << 20;

    // The scans a JPEG may hold. Its decoder visits every block of a scan's components in each
    // scan, and a scan may be a few bytes: the work of a progressive JPEG is its pixels times its
    // scans (a grey one of 25 million pixels, some 3 ms a scan: 20,000 scans in 1 MB took 50 to 80 s).
    // Encoders write up to some ten (a progressive colour picture of libjpeg's, six grey); a JPEG
    // of more decodes as a damaged graphic does, to nothing, before its decoder is called.
    static constexpr int MaxJpegScans = 100;
    // The scans of the JPEG at the start of device, counted from its markers and up to
    // MaxJpegScans + 1 (the markers after one more are not read); -1 when it is no JPEG.
    static int jpegScans(QIODevice& device);

    explicit ReportPicture(QImage image) : m_image(std::move(image)) {}

    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    qint64 pixels() const { return qint64(m_image.width()) * m_image.height(); }

    // The picture as a device draws it, converted on first use and shared after: a preview
    // converts every image drawn into a pixmap of its own and keeps it with its page, while
    // a pixmap drawn is kept by reference, and a PDF writes each pixmap once.
    const QPixmap& pixmap() const;

private:
    mutable QImage m_image;
    mutable QPixmap m_pixmap;
};

} // namespace report
