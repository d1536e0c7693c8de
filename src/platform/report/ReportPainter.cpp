#include "platform/report/ReportPainter.h"

#include "platform/PartialFile.h"
#include "platform/report/ReportWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

QFont ReportPainter::font(const ReportFont& f) {
    QFont q;
    q.setFamilies({f.family, QStringLiteral("WenQuanYi Zen Hei")});
    q.setPointSizeF(qMax(1.0, f.pointSize));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    // Unhinted glyphs keep text widths in proportion on screen, paper and the
    // 96 dpi device the layout measures on.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

namespace {

QRectF scaled(const QRectF& r, double s) {
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

QPen framePen(const ReportFrame& f, double s) {
    QPen pen(f.color.isValid() ? f.color : QColor(Qt::black));
    pen.setWidthF(qMax(0.5, f.width * s));
    pen.setStyle(f.style);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

int textFlags(const ReportItem& i) {
    int flags = int(i.alignment);
    if (i.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

bool sameFont(const ReportFont& a, const ReportFont& b) {
    return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut;
}

// The painter's font, pen and brush as this page last set them, so that each goes to the
// device only when it changes: a preview records every page in memory, every change of
// state with it, and a page of thousands of cells sets the same few again and again.
class PageState {
public:
    explicit PageState(QPainter& p) : m_p(p) {}

    void setPen(const QPen& pen) {
        if (!m_pen || *m_pen != pen) {
            m_p.setPen(pen);
            m_pen = pen;
        }
    }
    void setBrush(const QBrush& brush) {
        if (!m_brush || *m_brush != brush) {
            m_p.setBrush(brush);
            m_brush = brush;
        }
    }
    // The font and the pen a text is drawn with: text takes only its pen's colour, so a
    // frame's pen of that colour serves for it as well.
    void setTextFont(const ReportFont& f) {
        if (!m_font || !sameFont(*m_font, f)) {
            m_p.setFont(ReportPainter::font(f));
            m_font = f;
        }
        if (!m_pen || m_pen->style() == Qt::NoPen || m_pen->color() != f.color)
            setPen(QPen(f.color));
    }
    void fill(const QRectF& r, const QColor& c) {
        setPen(Qt::NoPen);
        setBrush(c);
        m_p.drawRect(r);
    }
    void paintFrame(const ReportFrame& f, const QRectF& r, double s) {
        if (f.sides == 0)
            return;
        setPen(framePen(f, s));
        QLineF sides[4];
        int n = 0;
        if (f.sides & ReportFrame::Left)
            sides[n++] = QLineF(r.topLeft(), r.bottomLeft());
        if (f.sides & ReportFrame::Right)
            sides[n++] = QLineF(r.topRight(), r.bottomRight());
        if (f.sides & ReportFrame::Top)
            sides[n++] = QLineF(r.topLeft(), r.topRight());
        if (f.sides & ReportFrame::Bottom)
            sides[n++] = QLineF(r.bottomLeft(), r.bottomRight());
        m_p.drawLines(sides, n);
    }
    // Sets a font that is not kept for the texts that follow.
    void setOtherFont(const ReportFont& f) {
        m_p.setFont(ReportPainter::font(f));
        m_font.reset();
    }

private:
    QPainter& m_p;
    std::optional<QPen> m_pen;
    std::optional<QBrush> m_brush;
    std::optional<ReportFont> m_font;
};

void paintText(QPainter& p, PageState& state, const ReportItem& i, const QRectF& r, double s) {
    if (i.fill.isValid())
        state.fill(r, i.fill);
    if (!i.text.isEmpty()) {
        state.setTextFont(i.font);
        // A text that runs out of its place is cut there by QPainter itself, which sets a
        // clip only for such a text: a recording keeps every clip set, with its state.
        p.drawText(r.adjusted(i.gapX * s, i.gapY * s, -i.gapX * s, -i.gapY * s), textFlags(i), i.text);
    }
    state.paintFrame(i.frame, r, s);
}

void paintBarcode(QPainter& p, PageState& state, const ReportItem& i, const QRectF& r, double s, bool wholePixels) {
    static const ReportBarcode none;
    const ReportBarcode& code = i.barcode ? *i.barcode : none;
    if (!i.barcode || !code.error.isEmpty()) {
        // A clear mark instead of bars: a red box crossed out, with the data.
        QPen pen(QColor(200, 0, 0));
        pen.setWidthF(qMax(1.0, s));
        state.setPen(pen);
        state.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        state.setOtherFont(i.font);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码错误\n") + i.text);
        return;
    }
    // On a device whose pixels are the dots it prints (a printer, an image), modules
    // of whole pixels keep every bar and space its width: the symbol narrows to them
    // within its area, its zones only growing. Elsewhere (a PDF) the modules are as
    // wide as the area gives.
    const QPointF at = i.rect.topLeft();
    const QRectF area = scaled(code.symbol.translated(at), s);
    const double module = code.module * s;
    const double k = wholePixels && module >= 1 ? std::floor(module + 1e-6) / module : 1;
    // Where the narrowed symbol starts between from and to: centred, on a pixel
    // boundary where that stays inside.
    auto place = [k](double from, double to) {
        const double start = from + (to - from) * (1 - k) / 2, end = (to - from) * k;
        for (const double whole : {std::ceil(start - 1e-6), std::floor(start + 1e-6)})
            if (whole >= from - 1e-6 && whole + end <= to + 1e-6)
                return whole;
        return start;
    };
    const double x0 = place(area.left(), area.right());
    const double y0 = code.twoDimensional ? place(area.top(), area.bottom()) : area.top();
    const double ky = code.twoDimensional ? k : 1;
    // One call for all bars: a preview records each call, and a symbol has thousands.
    std::vector<QRectF> bars;
    bars.reserve(code.bars.size());
    for (const QRectF& b : code.bars) {
        const QRectF br = scaled(b.translated(at), s);
        bars.emplace_back(x0 + (br.left() - area.left()) * k, y0 + (br.top() - area.top()) * ky, br.width() * k,
                          br.height() * ky);
    }
    state.setPen(Qt::NoPen);
    state.setBrush(Qt::black);
    p.drawRects(bars.data(), int(bars.size()));
    const QRectF inner = scaled(i.frame.inside(i.rect), s);
    if (!code.humanText.isEmpty() && area.bottom() < inner.bottom() - 1) {
        p.save();
        p.setClipRect(inner, Qt::IntersectClip);
        p.setFont(ReportPainter::font(i.font));
        p.setPen(i.font.color);
        p.drawText(QRectF(inner.left(), area.bottom(), inner.width(), inner.bottom() - area.bottom()),
                   Qt::AlignHCenter | Qt::AlignTop, code.humanText);
        p.restore();
    }
}

} // namespace

bool ReportPainter::paintPage(QPainter& p, const ReportPage& page, double s, bool wholePixels, ReportWatch* watch) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    PageState state(p);
    bool whole = true;
    for (const ReportItem& i : page.items) {
        if (watch && !watch->step()) {
            whole = false;
            break;
        }
        const QRectF r = scaled(i.rect, s);
        switch (i.kind) {
        case ReportItem::Kind::Text:
            paintText(p, state, i, r, s);
            break;
        case ReportItem::Kind::Line:
            state.setPen(framePen(i.frame, s));
            p.drawLine(QLineF(i.line.p1() * s, i.line.p2() * s));
            break;
        case ReportItem::Kind::Rect:
        case ReportItem::Kind::Ellipse:
            state.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            state.setPen(i.frame.sides != 0 ? framePen(i.frame, s) : QPen(Qt::NoPen));
            if (i.kind == ReportItem::Kind::Rect)
                p.drawRect(r);
            else
                p.drawEllipse(r);
            break;
        case ReportItem::Kind::Image: {
            if (i.picture && !i.picture->size().isEmpty()) {
                QRectF target = r;
                if (i.keepAspect) {
                    QSizeF sz = i.picture->size();
                    sz.scale(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(QPointF(r.center().x() - sz.width() / 2, r.center().y() - sz.height() / 2), sz);
                }
                // The one pixmap of the picture: a device keeps it by reference.
                const QPixmap& pixmap = i.picture->pixmap();
                p.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
            }
            state.paintFrame(i.frame, r, s);
            break;
        }
        case ReportItem::Kind::Barcode:
            paintBarcode(p, state, i, r, s, wholePixels);
            state.paintFrame(i.frame, r, s);
            break;
        }
    }
    p.restore();
    return whole;
}

void ReportPainter::setupPrinter(QPrinter& printer, const ReportPage& page) {
    const double w = page.size.width() / UnitsPerMm, h = page.size.height() / UnitsPerMm;
    const bool landscape = w > h;
    const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool ReportPainter::print(const ReportDocument& doc, QPrinter& printer) {
    ReportWatch untilStopped(ReportWatch::Bound::UntilStopped);
    return print(doc, printer, untilStopped) > 0 && !untilStopped.stopped();
}

int ReportPainter::print(const ReportDocument& doc, QPrinter& printer, ReportWatch& watch) {
    if (doc.pages.empty())
        return -1;
    setupPrinter(printer, doc.pages.front());
    // A PDF is printed later at a resolution we do not know: aligned to one
    // printer's dots, its modules would narrow for the others (to 150 dpi pixels, a
    // 0.32 mm module halves, to 1.35 dots of a 203 dpi label printer), so they keep
    // the width their box gives.
    const bool wholePixels = printer.outputFormat() != QPrinter::PdfFormat;
    QPainter p;
    if (!p.begin(&printer))
        return -1;
    int begun = 0;
    for (size_t n = 0; n < doc.pages.size(); ++n) {
        if (n > 0) {
            setupPrinter(printer, doc.pages[n]);
            if (!printer.newPage())
                break;
        }
        ++begun;
        if (!paintPage(p, doc.pages[n], printer.resolution() / 96.0, wholePixels, &watch))
            break;
    }
    // A print stopped is withdrawn where the printer can (a PDF file is removed by its caller;
    // the pages a preview records are dropped with it, and its engine takes no abort).
    if (watch.stopped() && p.paintEngine()->type() != QPaintEngine::Picture)
        printer.abort();
    return p.end() ? begun : -1;
}

QImage ReportPainter::renderPage(const ReportPage& page, double dpi) {
    const double s = dpi / 96.0;
    QImage img(qMax(1, int(std::ceil(page.size.width() * s))), qMax(1, int(std::ceil(page.size.height() * s))),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, s);
    p.end();
    return img;
}

namespace {

// Reads size bytes at offset of fd; empty when the file holds fewer.
QByteArray readAt(int fd, qint64 offset, qint64 size) {
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        done += n;
    }
    return out;
}

// Whether fd holds the whole PDF that Qt's engine wrote into it. The engine counts the offsets of
// its objects and of its cross-reference table by the bytes it handed its file, not by those that
// reached it, and says nothing of a write that failed (a full disk, a file too large): such a write
// leaves out bytes, which moves every object after them from the offset the table gives, or cuts
// the file short of its end. So the file is whole when the trailer at its very end names the table
// where it stands, the table lists its objects in lines of 20 bytes up to the trailer, and each
// object listed stands at its offset.
bool wholePdf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const qint64 size = st.st_size;
    // The end: "startxref", the table's offset, "%%EOF".
    const QByteArray end = readAt(fd, qMax<qint64>(0, size - 64), qMin<qint64>(size, 64));
    const qsizetype at = end.lastIndexOf("\nstartxref\n");
    if (at < 0 || !end.endsWith("\n%%EOF\n"))
        return false;
    bool ok = false;
    const qint64 table = end.mid(at + 11, end.size() - 7 - (at + 11)).trimmed().toLongLong(&ok);
    if (!ok || table <= 0 || table >= size)
        return false;
    // The table: "xref", "0 N", N lines of 20 bytes; then the trailer's dictionary up to that end.
    const QByteArray tail = readAt(fd, table, size - table);
    const qsizetype counted = tail.indexOf('\n', 7);
    if (!tail.startsWith("xref\n0 ") || counted < 0)
        return false;
    const qint64 objects = tail.mid(7, counted - 7).trimmed().toLongLong(&ok);
    if (!ok || objects < 1 || objects > tail.size() / 20)
        return false;
    const qint64 trailer = counted + 1 + objects * 20;
    const qsizetype last = tail.lastIndexOf("\nstartxref\n");
    if (trailer + 11 > last || tail.mid(trailer, 11) != "trailer\n<<\n")
        return false;
    const QByteArray dictionary = tail.mid(trailer + 11, last + 1 - (trailer + 11));
    const QByteArray count = "/Size " + QByteArray::number(objects);
    if (!dictionary.endsWith(">>\n") || !(dictionary.contains(count + ' ') || dictionary.contains(count + '\n')))
        return false;
    for (qint64 k = 1; k < objects; ++k) {
        const QByteArray line = tail.mid(counted + 1 + k * 20, 20);
        if (line.at(17) == 'f' && line.endsWith(" \n"))
            continue;
        const qint64 offset = line.left(10).toLongLong(&ok);
        const QByteArray header = QByteArray::number(k) + " 0 obj\n";
        if (!ok || line.mid(10) != " 00000 n \n" || offset <= 0 || offset >= table ||
            readAt(fd, offset, header.size()) != header)
            return false;
    }
    return true;
}

// The hidden file ".<name>.part" beside path that an export writes until its PDF is whole.
QString partName(const QString& path) {
    const QFileInfo target(path);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
}

// Removes from folder what exports killed midway left: hidden ".<name>.part" files that no
// running export holds and that begin as a PDF does (or hold nothing yet).
void removeLeftoverParts(const QString& folder) {
    const QDir dir(folder);
    const QStringList parts =
        dir.entryList({QStringLiteral(".?*.part")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : parts)
        PartialFile::removeIfLeftover(dir.filePath(name), [](int fd) {
            const QByteArray start = readAt(fd, 0, 5);
            struct stat st {};
            return start == "%PDF-" || (::fstat(fd, &st) == 0 && st.st_size == 0);
        });
}

} // namespace

bool ReportPainter::writePdf(const ReportDocument& doc, const QString& path, ReportWatch* watch) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return writePdf(doc, printer, path, watch);
}

bool ReportPainter::writePdf(const ReportDocument& doc, QPrinter& printer, const QString& path, ReportWatch* watch) {
    if (doc.pages.empty())
        return false;
    removeLeftoverParts(QFileInfo(path).absolutePath());
    PartialFile part(partName(path));
    if (!part.held())
        return false;
    ReportWatch untilStopped(ReportWatch::Bound::UntilStopped);
    ReportWatch& w = watch ? *watch : untilStopped;
    const QString named = printer.outputFileName();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part.path());
    const bool printed = print(doc, printer, w) > 0 && w.outcome() == ReportWatch::Outcome::Running;
    printer.setOutputFileName(named);
    return printed && wholePdf(part.fd()) && ::fsync(part.fd()) == 0 && part.publish(path, true);
}

} // namespace report
