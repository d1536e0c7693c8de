#pragma once
// A progressive JPEG (SOF2) of one grey component, every pixel the same: a DC scan of zero
// differences, then the same AC scan (coefficients 1 to 63) of end-of-band runs over every
// block, written scans times. Each AC scan is a few dozen bytes, yet a decoder visits every
// block of the picture in each: a file of 850 KB holds 20,000 scans of 25 million pixels.
#include <QByteArray>

#include <initializer_list>

namespace progressive_jpeg {

// Entropy-coded bits, each 0xFF byte followed by a stuffed 0x00, the last byte padded with ones.
class Bits {
public:
    void put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((value >> i) & 1);
            if (++m_used == 8)
                flushByte();
        }
    }
    QByteArray finish() {
        while (m_used != 0)
            put(1, 1);
        return m_out;
    }

private:
    void flushByte() {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_used = 0;
    }
    QByteArray m_out;
    unsigned m_byte = 0;
    int m_used = 0;
};

inline void segment(QByteArray& out, unsigned char marker, std::initializer_list<int> body) {
    const int length = int(body.size()) + 2;
    out.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    for (const int b : body)
        out.append(char(b));
}

// The header: SOI, a quantization table, the frame and the two Huffman tables (DC: the one
// symbol 0 as the code 0; AC: the end-of-band runs EOB0 to EOB14 as the four-bit codes 0 to 14).
inline QByteArray header(int width, int height) {
    QByteArray out("\xFF\xD8", 2);
    out.append("\xFF\xDB\x00\x43\x00", 5).append(QByteArray(64, 1));
    segment(out, 0xC2, {8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0});
    // The DC table: one code of one bit; the AC table: fifteen codes of four bits.
    QByteArray dc("\xFF\xC4\x00\x14\x00", 5);
    dc.append(char(1)).append(QByteArray(15, 0)).append(char(0x00));
    QByteArray ac("\xFF\xC4\x00\x22\x10", 5);
    ac.append(QByteArray(3, 0)).append(char(15)).append(QByteArray(12, 0));
    for (int r = 0; r <= 14; ++r)
        ac.append(char(r << 4));
    out += dc + ac;
    return out;
}

inline int blocks(int width, int height) {
    return ((width + 7) / 8) * ((height + 7) / 8);
}

// The DC scan: each block's difference of category 0 (the one-bit code 0).
inline QByteArray dcScan(int width, int height) {
    QByteArray out;
    segment(out, 0xDA, {1, 1, 0x00, 0, 0, 0x00});
    Bits bits;
    for (int b = blocks(width, height); b > 0; b -= 16) {
        const int n = b < 16 ? b : 16;
        bits.put(0, n);
    }
    return out + bits.finish();
}

// One AC scan of coefficients 1 to 63: runs of end-of-band of up to 32,767 blocks each.
inline QByteArray acScan(int width, int height) {
    QByteArray out;
    segment(out, 0xDA, {1, 1, 0x00, 1, 63, 0x00});
    Bits bits;
    for (int left = blocks(width, height); left > 0;) {
        const int run = left < 32767 ? left : 32767;
        int r = 0;
        while ((2 << r) <= run)
            ++r;
        bits.put(unsigned(r), 4); // the code of EOBr
        bits.put(unsigned(run - (1 << r)), r);
        left -= run;
    }
    return out + bits.finish();
}

inline QByteArray jpeg(int width, int height, int scans) {
    QByteArray out = header(width, height) + dcScan(width, height);
    const QByteArray ac = acScan(width, height);
    out.reserve(out.size() + qsizetype(scans) * ac.size() + 2);
    for (int i = 0; i < scans; ++i)
        out += ac;
    return out.append("\xFF\xD9", 2);
}

} // namespace progressive_jpeg
