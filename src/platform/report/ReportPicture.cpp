#include "platform/report/ReportPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSysInfo>
#include <cstring>
#include <limits>

#include <csetjmp>
#include <fcntl.h>
#include <png.h>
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

// Whether the device holds a PNG of 16 bits a channel (its header's bit depth).
bool isDeepPng(QIODevice& d) {
    const QByteArray h = d.peek(26);
    return h.size() == 26 && h.startsWith("\x89PNG\r\n\x1a\n") && h.mid(12, 4) == "IHDR" && h[24] == 16;
}

extern "C" {
void readPngFromDevice(png_structp png, png_bytep data, size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    while (length > 0) {
        const qint64 n = device->read(reinterpret_cast<char*>(data), qint64(length));
        if (n <= 0)
            png_error(png, "the file ends");
        data += n;
        length -= size_t(n);
    }
}
void stopOnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignorePngWarning(png_structp, png_const_charp) {}
}

// Reads a PNG of 16 bits a channel into *image at 8, each channel rounded to the nearest
// level (Qt's own conversion of 16 bits to 8 gives one level more at 128 of the 65,536):
// Qt's reader keeps the 16 bits (eight bytes a pixel, twice what the picture takes once
// shown, and beyond its allocation limit for a large one). Gray stays gray; an image with
// alpha or a transparent colour gets an alpha channel. Only plain locals here: libpng leaves
// this function by longjmp on a damaged file.
bool readDeepPng(QIODevice* device, qint64 maxPixels, QImage* image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnPngError, ignorePngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, device, readPngFromDevice);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (depth != 16 || qint64(width) * height > maxPixels)
        png_error(png, "not within what was declared");
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || transparent;
    png_set_scale_16(png);
    QImage::Format format = QImage::Format_Grayscale8;
    if ((colour & PNG_COLOR_MASK_COLOR) || alpha) {
        if (transparent)
            png_set_tRNS_to_alpha(png);
        png_set_gray_to_rgb(png);
        const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        if (!alpha)
            png_set_filler(png, 0xff, little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
        else if (!little)
            png_set_swap_alpha(png);
        if (little)
            png_set_bgr(png); // ARGB32 holds B, G, R, A in memory
        format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *image = QImage(int(width), int(height), format);
    if (image->isNull() || png_get_rowbytes(png, info) > size_t(image->bytesPerLine()))
        png_error(png, "no room for the image");
    uchar* const bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, bits + y * bytesPerLine, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The bytes of a device read from where it stands, a block at a time.
class ByteReader {
public:
    explicit ByteReader(QIODevice& device) : m_device(device), m_block(64 << 10, Qt::Uninitialized) {}

    // The next byte; -1 at the end.
    int get() { return m_at < m_end || fill() ? int(uchar(m_block[m_at++])) : -1; }
    // Passes over n bytes; false at the end.
    bool skip(qint64 n) {
        const qint64 held = qMin<qint64>(n, m_end - m_at);
        m_at += qsizetype(held);
        n -= held;
        return n == 0 || m_device.skip(n) == n;
    }
    // Passes over bytes up to the next 0xFF (which it reads); false at the end.
    bool toNextFF() {
        for (;;) {
            if (const void* ff = std::memchr(m_block.constData() + m_at, 0xFF, size_t(m_end - m_at))) {
                m_at = static_cast<const char*>(ff) - m_block.constData() + 1;
                return true;
            }
            m_at = m_end;
            if (!fill())
                return false;
        }
    }

private:
    bool fill() {
        const qint64 n = m_device.read(m_block.data(), m_block.size());
        m_at = 0;
        m_end = qsizetype(qMax<qint64>(0, n));
        return m_end > 0;
    }
    QIODevice& m_device;
    QByteArray m_block;
    qsizetype m_at = 0, m_end = 0;
};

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
    if (ReportPicture::jpegScans(device) > ReportPicture::MaxJpegScans || !device.seek(0))
        return {};
    QImage image;
    if (isDeepPng(device)) {
        if (!readDeepPng(&device, maxPixels, &image))
            return {};
    } else {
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
        image = reader.read();
        QImageReader::setAllocationLimit(before);
    }
    if (pixelsOf(image.size()) > maxPixels) {
        if (beyond)
            *beyond = true;
        return {};
    }
    return image;
}

} // namespace

int ReportPicture::jpegScans(QIODevice& device) {
    if (!device.seek(0) || device.peek(2) != QByteArrayLiteral("\xFF\xD8"))
        return -1;
    ByteReader in(device);
    in.skip(2);
    // Each marker after the first: a segment of a length of its own, or a scan's header, whose
    // coded data runs up to the next marker (0xFF then a byte that is neither 0, a stuffed 0xFF,
    // nor a restart marker). Bytes between them are passed over, as the decoder passes them.
    int scans = 0;
    while (scans <= MaxJpegScans && in.toNextFF()) {
        int marker = in.get();
        while (marker == 0xFF) // fill bytes
            marker = in.get();
        if (marker < 0 || marker == 0xD9) // the end of the file or of the image
            break;
        if (marker == 0 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // coded data, or a marker without a length
        const int high = in.get(), low = in.get();
        const int length = high << 8 | low;
        if (high < 0 || low < 0 || length < 2 || !in.skip(length - 2))
            break;
        if (marker == 0xDA)
            ++scans;
    }
    return scans;
}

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
