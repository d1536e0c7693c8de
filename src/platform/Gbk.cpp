#include "platform/Gbk.h"

#include <QDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {
// One iconv conversion, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (!valid())
            qWarning() << "iconv cannot convert" << from << "to" << to;
    }
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != iconv_t(-1); }

    // Converts in whole. A sequence the conversion refuses is replaced by bad and
    // skipped (skip(p, left) tells how many input bytes it spans); a truncated one at
    // the end too.
    template <class Skip> QByteArray run(const QByteArray& in, const QByteArray& bad, Skip skip) {
        QByteArray out;
        out.resize(in.size() + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        size_t written = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + written;
            size_t dstLeft = size_t(out.size()) - written;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            written = size_t(out.size()) - dstLeft;
            if (r != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: replace the sequence and go on after it.
            if (size_t(out.size()) - written < size_t(bad.size()))
                out.resize(out.size() * 2 + bad.size());
            memcpy(out.data() + written, bad.constData(), size_t(bad.size()));
            written += size_t(bad.size());
            const size_t n = std::min(srcLeft, std::max<size_t>(1, skip(src, srcLeft)));
            src += n;
            srcLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        }
        out.resize(qsizetype(written));
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts at p.
size_t utf8Length(const char* p, size_t left) {
    const auto lead = static_cast<unsigned char>(*p);
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, left);
}
} // namespace

namespace Gbk {
QByteArray encode(const QString& text) {
    if (text.isEmpty())
        return {};
    Converter c("GBK", "UTF-8");
    if (!c.valid())
        return text.toLatin1();
    return c.run(text.toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

QString decode(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    Converter c("UTF-8", "GBK");
    if (!c.valid())
        return QString::fromLatin1(bytes);
    // An invalid byte becomes U+FFFD; the decoding goes on at the next byte.
    return QString::fromUtf8(
        c.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), [](const char*, size_t) { return size_t(1); }));
}
} // namespace Gbk
