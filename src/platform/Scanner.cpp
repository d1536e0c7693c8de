#include "platform/Scanner.h"

#include <QByteArray>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

Scanner::Error saneError(SANE_Status status) {
    return Scanner::Error(int(status), QString::fromUtf8(sane_strstatus(status)));
}

void check(SANE_Status status) {
    if (status != SANE_STATUS_GOOD)
        throw saneError(status);
}

// SANE from sane_init to sane_exit.
class Session {
public:
    Session() { check(sane_init(nullptr, nullptr)); }
    ~Session() { sane_exit(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// An open device; a scan in progress is cancelled before the device is closed.
class Handle {
public:
    explicit Handle(const QString& name) {
        const QByteArray n = name.toUtf8();
        check(sane_open(n.constData(), &m_h));
    }
    ~Handle() {
        if (m_started) {
            // A backend whose reader thread is still ending its transfer when it is cancelled
            // can hang in sane_cancel (SANE's own reader threads are cancelled asynchronously);
            // after a failure the reader is given a moment to finish first.
            if (m_failed)
                QThread::msleep(100);
            sane_cancel(m_h);
        }
        sane_close(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SANE_Handle get() const { return m_h; }
    void start() {
        m_started = true;
        check(sane_start(m_h));
    }
    // The scan failed: the cancel waits for the reader.
    void fail() { m_failed = true; }

private:
    SANE_Handle m_h = nullptr;
    bool m_started = false;
    bool m_failed = false;
};

// The option named name when the device has it active and settable; -1 otherwise.
SANE_Int findOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                return -1;
            *out = d;
            return i;
        }
    }
}

// Sets a number option (integer or fixed point) to value, kept inside the option's range
// or moved to the nearest value of its list. False when the device lacks the option.
bool setNumber(SANE_Handle h, const char* name, double value) {
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int index = findOption(h, name, &d);
    if (index < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return false;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    const auto toWord = [fixed](double v) { return fixed ? SANE_FIX(v) : SANE_Word(std::lround(v)); };
    const auto toValue = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    SANE_Word word = toWord(value);
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range* r = d->constraint.range;
        word = std::clamp(word, r->min, r->max);
        if (r->quant > 0)
            word = std::min(r->max, r->min + (word - r->min + r->quant / 2) / r->quant * r->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
               d->constraint.word_list[0] > 0) {
        const SANE_Word* list = d->constraint.word_list;
        SANE_Word best = list[1];
        for (SANE_Int i = 1; i <= list[0]; ++i)
            if (std::abs(toValue(list[i]) - value) < std::abs(toValue(best) - value))
                best = list[i];
        word = best;
    }
    // An array option (one value per channel) gets the value in every element.
    std::vector<SANE_Word> words(std::max<size_t>(1, size_t(d->size) / sizeof(SANE_Word)), word);
    SANE_Int info = 0;
    check(sane_control_option(h, index, SANE_ACTION_SET_VALUE, words.data(), &info));
    return true;
}

// Sets a text option to the first of candidates its list offers (compared without regard
// to case). False when the device offers none of them.
bool setChoice(SANE_Handle h, const char* name, const std::vector<const char*>& candidates) {
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int index = findOption(h, name, &d);
    if (index < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    for (const char* want : candidates)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            if (QString::fromUtf8(*s).compare(QString::fromUtf8(want), Qt::CaseInsensitive) == 0) {
                QByteArray value(std::max<int>(d->size, int(std::strlen(*s)) + 1), '\0');
                std::memcpy(value.data(), *s, std::strlen(*s));
                SANE_Int info = 0;
                check(sane_control_option(h, index, SANE_ACTION_SET_VALUE, value.data(), &info));
                return true;
            }
    return false;
}

// The unit of the geometry option name: millimetres unless the device counts pixels.
bool inPixels(SANE_Handle h, const char* name) {
    const SANE_Option_Descriptor* d = nullptr;
    return findOption(h, name, &d) >= 0 && d->unit == SANE_UNIT_PIXEL;
}

std::vector<const char*> modeNames(Scanner::Mode mode) {
    switch (mode) {
    case Scanner::Mode::Lineart:
        return {SANE_VALUE_SCAN_MODE_LINEART, "Binary", "Black & White"};
    case Scanner::Mode::Gray:
        return {SANE_VALUE_SCAN_MODE_GRAY, "Grayscale", "Gray[Error Diffusion]"};
    case Scanner::Mode::Color:
        return {SANE_VALUE_SCAN_MODE_COLOR, "24bit Color", "RGB"};
    }
    return {};
}

void applySettings(SANE_Handle h, const Scanner::Settings& s) {
    // The mode first: it can change which other options there are and their ranges. A
    // device without a line-art mode scans grey at one bit per pixel where it can.
    if (!setChoice(h, SANE_NAME_SCAN_MODE, modeNames(s.mode)) && s.mode == Scanner::Mode::Lineart &&
        setChoice(h, SANE_NAME_SCAN_MODE, modeNames(Scanner::Mode::Gray)))
        setNumber(h, SANE_NAME_BIT_DEPTH, 1);
    if (!setNumber(h, SANE_NAME_SCAN_RESOLUTION, s.resolution)) {
        setNumber(h, SANE_NAME_SCAN_X_RESOLUTION, s.resolution);
        setNumber(h, SANE_NAME_SCAN_Y_RESOLUTION, s.resolution);
    }
    if (!s.area)
        return;
    const auto place = [&](const char* name, double pixels) {
        setNumber(h, name, inPixels(h, name) ? pixels : pixels * 25.4 / s.resolution);
    };
    place(SANE_NAME_SCAN_TL_X, s.area->left);
    place(SANE_NAME_SCAN_TL_Y, s.area->top);
    place(SANE_NAME_SCAN_BR_X, s.area->right);
    place(SANE_NAME_SCAN_BR_Y, s.area->bottom);
}

struct Frame {
    SANE_Parameters params;
    QByteArray data;
};

// Reads one frame to its end.
Frame readFrame(Handle& handle) {
    Frame f;
    check(sane_get_parameters(handle.get(), &f.params));
    if (f.params.bytes_per_line <= 0 || f.params.pixels_per_line <= 0)
        throw Scanner::Error(0, QStringLiteral("The device reports an empty image."));
    if (f.params.lines > 0)
        f.data.reserve(qsizetype(f.params.lines) * f.params.bytes_per_line);
    QByteArray buffer(64 * 1024, '\0');
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(handle.get(), reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        check(status);
        f.data.append(buffer.constData(), length);
    }
    // A device that does not know the height beforehand (lines -1) gives it by the data.
    const int lines = int(f.data.size() / f.params.bytes_per_line);
    if (lines <= 0)
        throw Scanner::Error(0, QStringLiteral("The device sent no image lines."));
    f.params.lines = lines;
    return f;
}

// The sample of channel c of pixel x in a line of one frame, scaled to 0..255.
int sample(const uchar* line, const SANE_Parameters& p, int x, int channels, int c) {
    const int i = x * channels + c;
    switch (p.depth) {
    case 1: // a set bit is black
        return (line[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;
    case 16: {
        quint16 v;
        std::memcpy(&v, line + 2 * i, 2); // the host's byte order
        return v >> 8;
    }
    default:
        return line[i];
    }
}

QImage toImage(const std::vector<Frame>& frames) {
    const SANE_Parameters& p = frames.front().params;
    const int width = p.pixels_per_line;
    const int height = p.lines;
    if (p.format == SANE_FRAME_GRAY) {
        QImage img(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const auto* line =
                reinterpret_cast<const uchar*>(frames.front().data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sample(line, p, x, 1, 0));
        }
        return img;
    }
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(Qt::black);
    for (const Frame& f : frames) {
        const SANE_Parameters& fp = f.params;
        const int channels = fp.format == SANE_FRAME_RGB ? 3 : 1;
        const int first = fp.format == SANE_FRAME_GREEN ? 1 : fp.format == SANE_FRAME_BLUE ? 2 : 0;
        const int rows = std::min(height, fp.lines);
        const int cols = std::min(width, fp.pixels_per_line);
        for (int y = 0; y < rows; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(f.data.constData()) + qsizetype(y) * fp.bytes_per_line;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < cols; ++x)
                for (int c = 0; c < channels; ++c)
                    out[3 * x + first + c] = uchar(sample(line, fp, x, channels, c));
        }
    }
    return img;
}

} // namespace

Scanner::Error::Error(int status, const QString& text) : std::runtime_error(text.toStdString()), m_status(status) {}

std::vector<Scanner::Device> Scanner::devices() {
    Session session;
    const SANE_Device** list = nullptr;
    check(sane_get_devices(&list, SANE_FALSE));
    std::vector<Device> out;
    for (const SANE_Device** d = list; d && *d; ++d)
        out.push_back({QString::fromUtf8((*d)->name), QString::fromUtf8((*d)->vendor), QString::fromUtf8((*d)->model),
                       QString::fromUtf8((*d)->type)});
    return out;
}

QImage Scanner::scan(const QString& device, const Settings& settings) {
    Session session;
    Handle handle(device);
    applySettings(handle.get(), settings);
    std::vector<Frame> frames;
    try {
        for (;;) {
            handle.start();
            frames.push_back(readFrame(handle));
            const SANE_Frame format = frames.back().params.format;
            if (frames.back().params.last_frame || format == SANE_FRAME_GRAY || format == SANE_FRAME_RGB ||
                frames.size() >= 3)
                break;
        }
    } catch (...) {
        handle.fail();
        throw;
    }
    return toImage(frames);
}
