#include "platform/report/ReportTemplate.h"

#include "platform/Gbk.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportWatch.h"

#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace report {

namespace {

// Text of the file: UTF-8 (or UTF-16 with a byte-order mark) as declared by most
// templates; older templates saved in the system code page are GBK.
QString decodeFile(const QByteArray& raw, bool& fromGbk) {
    fromGbk = false;
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(raw);
    if (bom && *bom != QStringConverter::Utf8) {
        QStringDecoder d(*bom);
        return d(raw);
    }
    QByteArray data = raw;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    fromGbk = true;
    return Gbk::decode(data);
}

// Memo.UTF8 of older templates holds the UTF-8 bytes of the text, one character per byte.
QString fromUtf8Attribute(const QString& v, bool fromGbk) {
    bool latin = true;
    for (QChar c : v)
        if (c.unicode() > 0xFF) {
            latin = false;
            break;
        }
    QByteArray bytes;
    if (latin)
        bytes = v.toLatin1();
    else if (fromGbk)
        bytes = Gbk::encode(v);
    else
        return v;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? v : text;
}

// Numbers of a layout are positions, sizes, margins, counts and font heights; none
// comes near a million, and bounding them there keeps every product of them (scaled
// to a printer's dots, summed down a page) finite and within what a painter draws.
constexpr double MaxAttribute = 1e6;

double toReal(QStringView s, double fallback = 0) {
    QString t = s.trimmed().toString();
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && !std::isnan(v) ? qBound(-MaxAttribute, v, MaxAttribute) : fallback;
}

// A whole-number attribute within [lo, hi], bounded while it is still a real number so
// that no value of the file (1e10, 1e50) meets an int conversion it does not fit.
int toBoundedInt(QStringView s, int fallback, int lo = std::numeric_limits<int>::min(),
                 int hi = std::numeric_limits<int>::max()) {
    const double v = toReal(s, std::numeric_limits<double>::quiet_NaN());
    return std::isnan(v) ? fallback : int(qBound(double(lo), v, double(hi)));
}

bool toBool(QStringView s, bool fallback) {
    if (s.isEmpty())
        return fallback;
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        return false;
    return fallback;
}

// A Delphi TColor: a number 0x00BBGGRR, a negative system colour, or a name.
// Invalid for none (clNone) and for what we do not know.
QColor toColor(QStringView s) {
    const QString t = s.trimmed().toString();
    if (t.isEmpty())
        return {};
    static const std::map<QString, QColor> names = {
        {QStringLiteral("clblack"), QColor(0, 0, 0)},         {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},       {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},        {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},      {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)},  {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},        {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},        {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},      {QStringLiteral("clwhite"), QColor(255, 255, 255)},
        {QStringLiteral("clwindow"), QColor(255, 255, 255)},  {QStringLiteral("clwindowtext"), QColor(0, 0, 0)},
        {QStringLiteral("clbtnface"), QColor(240, 240, 240)}, {QStringLiteral("clcream"), QColor(255, 251, 240)},
    };
    if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
        const auto it = names.find(t.toLower());
        return it == names.end() ? QColor() : it->second;
    }
    bool ok = false;
    qint64 n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok)
        return {};
    if (n == 0x1FFFFFFF || n == 0x20000000)
        return {};
    if (n < 0) {
        switch (n & 0xFF) {
        case 5: // window
            return QColor(255, 255, 255);
        case 8: // window text
            return QColor(0, 0, 0);
        case 15: // button face
            return QColor(240, 240, 240);
        default:
            return {};
        }
    }
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

int toFontStyle(QStringView s) {
    bool ok = false;
    const int n = s.toString().toInt(&ok);
    if (ok)
        return n;
    int mask = 0;
    if (s.contains(QLatin1String("fsBold"), Qt::CaseInsensitive))
        mask |= 1;
    if (s.contains(QLatin1String("fsItalic"), Qt::CaseInsensitive))
        mask |= 2;
    if (s.contains(QLatin1String("fsUnderline"), Qt::CaseInsensitive))
        mask |= 4;
    if (s.contains(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive))
        mask |= 8;
    return mask;
}

int toFrameSides(QStringView s) {
    bool ok = false;
    const int n = s.toString().toInt(&ok);
    if (ok)
        return n & ReportFrame::All;
    int mask = 0;
    if (s.contains(QLatin1String("ftLeft"), Qt::CaseInsensitive))
        mask |= ReportFrame::Left;
    if (s.contains(QLatin1String("ftRight"), Qt::CaseInsensitive))
        mask |= ReportFrame::Right;
    if (s.contains(QLatin1String("ftTop"), Qt::CaseInsensitive))
        mask |= ReportFrame::Top;
    if (s.contains(QLatin1String("ftBottom"), Qt::CaseInsensitive))
        mask |= ReportFrame::Bottom;
    return mask;
}

Qt::PenStyle toPenStyle(QStringView s) {
    if (s == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (s == QLatin1String("fsDot"))
        return Qt::DotLine;
    if (s == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (s == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

// Font attributes override what the parent's font gives.
void readFont(const QXmlStreamAttributes& a, ReportFont& f) {
    if (a.hasAttribute(QLatin1String("Font.Name")))
        f.family = a.value(QLatin1String("Font.Name")).toString();
    if (a.hasAttribute(QLatin1String("Font.Height"))) {
        const double h = toReal(a.value(QLatin1String("Font.Height")));
        if (h != 0)
            f.pointSize = std::abs(h) * 72.0 / 96.0;
    } else if (a.hasAttribute(QLatin1String("Font.Size"))) {
        const double pt = toReal(a.value(QLatin1String("Font.Size")));
        if (pt > 0)
            f.pointSize = pt;
    }
    if (a.hasAttribute(QLatin1String("Font.Style"))) {
        const int st = toFontStyle(a.value(QLatin1String("Font.Style")));
        f.bold = st & 1;
        f.italic = st & 2;
        f.underline = st & 4;
        f.strikeOut = st & 8;
    }
    if (a.hasAttribute(QLatin1String("Font.Color"))) {
        const QColor c = toColor(a.value(QLatin1String("Font.Color")));
        f.color = c.isValid() ? c : QColor(Qt::black);
    }
}

void readFrame(const QXmlStreamAttributes& a, ReportFrame& fr) {
    if (a.hasAttribute(QLatin1String("Frame.Typ")))
        fr.sides = toFrameSides(a.value(QLatin1String("Frame.Typ")));
    if (a.hasAttribute(QLatin1String("Frame.Width")))
        fr.width = qMax(0.0, toReal(a.value(QLatin1String("Frame.Width")), 1));
    if (a.hasAttribute(QLatin1String("Frame.Color"))) {
        const QColor c = toColor(a.value(QLatin1String("Frame.Color")));
        fr.color = c.isValid() ? c : QColor(Qt::black);
    }
    if (a.hasAttribute(QLatin1String("Frame.Style")))
        fr.style = toPenStyle(a.value(QLatin1String("Frame.Style")));
}

// A picture of the template: its graphic's bytes and the size its header declares it
// decodes to, read without decoding it.
struct Picture {
    QByteArray data;
    QSize size; // invalid: no graphic we can read
};

Picture readPicture(QStringView hex) {
    // A Delphi picture: class name as a short string, then the graphic's data,
    // which some classes prefix with its length.
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isEmpty())
        return {};
    const int nameLength = static_cast<unsigned char>(bytes[0]);
    const QByteArray data = bytes.mid(1 + nameLength);
    for (const QByteArray& graphic : {data, data.size() > 4 ? data.mid(4) : QByteArray()})
        if (const QSize size = ReportPicture::declaredSize(graphic); size.isValid())
            return {graphic, size};
    return {};
}

// Whether the text's elements are within what Qt's reader may be given (ReportTemplate::
// MaxAttributes, MaxAttributeChecks, no document type declaration), in one pass before it.
// Every '<' outside a comment, a CDATA section and a processing instruction starts a tag
// here, as the reader allows none inside an attribute's value, and a tag's attributes are its
// '=' outside quotes: each element the reader would check is counted with the attributes it
// has. What a comment, a CDATA section or an instruction holds is no attribute (the reader
// checks none there) and is passed over whole, up to its end.
// The reading ended at its watch: without an error when the user stopped it, past its time with one.
bool stoppedBy(const ReportWatch& watch, QString* error) {
    if (error)
        *error = watch.stopped() ? QString() : QStringLiteral("读取模板超过了时间");
    return false;
}

bool elementsWithinBounds(const QString& text, QString* error, ReportWatch* watch) {
    enum { Text, Tag, Quoted } state = Text;
    QChar quote;
    qsizetype attributes = 0;
    qint64 checks = 0;
    qsizetype line = 1;
    auto endTag = [&] {
        checks += qint64(attributes) * (attributes - 1) / 2;
        attributes = 0;
        return checks <= ReportTemplate::MaxAttributeChecks;
    };
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Markup whose content holds no attributes: how it opens and how it ends.
    static const std::pair<QLatin1String, QLatin1String> unchecked[] = {
        {QLatin1String("<!--"), QLatin1String("-->")},
        {QLatin1String("<![CDATA["), QLatin1String("]]>")},
        {QLatin1String("<?"), QLatin1String("?>")},
    };
    const QStringView all(text);
    const QString tooMany = QStringLiteral("元素的属性两两比较超过%1次").arg(ReportTemplate::MaxAttributeChecks);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'<') {
            if (watch && !watch->step())
                return stoppedBy(*watch, error);
            if (state != Text && !endTag())
                return fail(tooMany);
            state = Tag;
            if (all.mid(i, 9).compare(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("第%1行有文档类型声明").arg(line));
            for (const auto& [open, close] : unchecked) {
                if (!all.mid(i).startsWith(open))
                    continue;
                // Unended, it runs to the end of the text (the reader refuses it there).
                const qsizetype end = text.indexOf(close, i + open.size());
                const qsizetype next = end < 0 ? text.size() : end + close.size();
                line += all.mid(i, next - i).count(u'\n');
                i = next - 1;
                state = Text;
                break;
            }
        } else if (state == Tag) {
            if (c == u'"' || c == u'\'') {
                state = Quoted;
                quote = c;
            } else if (c == u'=' && ++attributes > ReportTemplate::MaxAttributes) {
                return fail(QStringLiteral("第%1行的元素属性超过%2个").arg(line).arg(ReportTemplate::MaxAttributes));
            } else if (c == u'>') {
                state = Text;
                if (!endTag())
                    return fail(tooMany);
            }
        } else if (state == Quoted && c == quote) {
            state = Tag;
        }
    }
    return endTag() || fail(tooMany);
}

class TemplateReader {
public:
    // Templates name no namespaces: without their processing Qt's reader looks no prefix up
    // among the declarations in scope (as many as the elements around declare).
    TemplateReader(const QString& text, bool fromGbk, ReportWatch* watch)
        : m_xml(text), m_fromGbk(fromGbk), m_watch(watch) {
        m_xml.setNamespaceProcessing(false);
    }

    bool read(ReportTemplate& out, QString* error) {
        if (!m_xml.readNextStartElement()) {
            return fail(error, m_xml.hasError() ? m_xml.errorString() : QStringLiteral("文件中没有内容"));
        }
        if (m_xml.name() != QLatin1String("TfrxReport"))
            return fail(error, QStringLiteral("不是报表模板（根元素为 %1）").arg(m_xml.name().toString()));
        const QXmlStreamAttributes ra = m_xml.attributes();
        const QString printer = ra.value(QLatin1String("PrintOptions.Printer")).toString().trimmed();
        if (printer.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0 &&
            printer.compare(QLatin1String("默认"), Qt::CaseInsensitive) != 0)
            out.printerName = printer;
        out.showPrintDialog = toBool(ra.value(QLatin1String("PrintOptions.ShowDialog")), true);
        out.copies = toBoundedInt(ra.value(QLatin1String("PrintOptions.Copies")), 1, 1, 99);

        while (m_xml.readNextStartElement() && stepped()) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("Datasets"))
                readDatasets(out);
            else if (name == QLatin1String("Variables"))
                readVariables(out);
            else if (name == QLatin1String("TfrxReportPage"))
                readPage(out);
            else
                m_xml.skipCurrentElement(); // dialog and data pages, styles, scripts
        }
        if (m_watch && m_watch->outcome() != ReportWatch::Outcome::Running)
            return stoppedBy(*m_watch, error);
        if (m_xml.hasError())
            return fail(error, QStringLiteral("第%1行：%2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        for (TemplatePage& p : out.pages)
            if (!linkChildren(p, error))
                return false;
        // The pictures are decoded only once their sizes together are known to be bounded,
        // and each within what the bound leaves, counted as it decodes.
        if (m_pixels > ReportTemplate::MaxPicturePixels)
            return fail(error,
                        QStringLiteral("图片共%1像素，超过%2像素").arg(m_pixels).arg(ReportTemplate::MaxPicturePixels));
        qint64 decoded = 0;
        auto decode = [&](TemplateObject& o) {
            if (o.pictureData.isEmpty())
                return true;
            if (m_watch && !m_watch->look())
                return false;
            bool beyond = false;
            QImage image = ReportPicture::decode(o.pictureData, ReportTemplate::MaxPicturePixels - decoded, &beyond);
            o.pictureData.clear();
            if (beyond)
                return false;
            decoded += qint64(image.width()) * image.height();
            if (!image.isNull())
                o.picture = std::make_shared<const ReportPicture>(std::move(image));
            return true;
        };
        for (TemplatePage& p : out.pages) {
            bool within = true;
            for (TemplateObject& o : p.objects)
                within = within && decode(o);
            for (TemplateBand& b : p.bands)
                for (TemplateObject& o : b.objects)
                    within = within && decode(o);
            if (m_watch && m_watch->outcome() != ReportWatch::Outcome::Running)
                return stoppedBy(*m_watch, error);
            if (!within)
                return fail(error, QStringLiteral("图片解码后超过%1像素").arg(ReportTemplate::MaxPicturePixels));
        }

        // Bands and objects may name a data set by its component.
        auto resolve = [&](QString& ds) {
            const auto it = out.dataSetAliases.find(ds.toLower());
            if (it != out.dataSetAliases.end())
                ds = it->second;
        };
        for (TemplatePage& p : out.pages)
            for (TemplateBand& b : p.bands) {
                resolve(b.dataSet);
                for (TemplateObject& o : b.objects)
                    resolve(o.dataSet);
            }
        return true;
    }

private:
    // Links each band that names a child to the child band of that name (a band of kind
    // Child on the same page). False, with *error set, when links come back to a band they
    // left (a band naming itself too): it would print itself, and its children, without end.
    bool linkChildren(TemplatePage& page, QString* error) {
        std::map<QString, int> children;
        for (int i = int(page.bands.size()) - 1; i >= 0; --i)
            if (page.bands[size_t(i)].kind == TemplateBand::Kind::Child)
                children[page.bands[size_t(i)].name.toLower()] = i; // the first of a name
        for (TemplateBand& b : page.bands)
            if (!b.child.isEmpty())
                if (const auto it = children.find(b.child.toLower()); it != children.end())
                    b.childBand = it->second;
        // Each band has at most one child: a walk along the links from each band in turn
        // meets either a band already walked from (no loop there), its end, or a band of
        // its own walk: a loop.
        enum { Unseen, OnWalk, Done };
        std::vector<int> state(page.bands.size(), Unseen);
        for (size_t start = 0; start < page.bands.size(); ++start) {
            std::vector<int> walk;
            int i = int(start);
            while (i >= 0 && state[size_t(i)] == Unseen) {
                state[size_t(i)] = OnWalk;
                walk.push_back(i);
                i = page.bands[size_t(i)].childBand;
            }
            if (i >= 0 && state[size_t(i)] == OnWalk) {
                QStringList names;
                for (auto at = std::find(walk.begin(), walk.end(), i); at != walk.end(); ++at)
                    names << page.bands[size_t(*at)].name;
                names << page.bands[size_t(i)].name;
                return fail(error, QStringLiteral("子带互相引用：%1").arg(names.join(QStringLiteral(" → "))));
            }
            for (const int w : walk)
                state[size_t(w)] = Done;
        }
        return true;
    }

    bool fail(QString* error, const QString& why) {
        if (error)
            *error = why;
        return false;
    }

    // A step of the reading (an element read); once the watch says stop the reader ends there,
    // at an error of its own.
    bool stepped() {
        if (!m_watch || m_watch->step())
            return true;
        m_xml.raiseError(QStringLiteral("stopped"));
        return false;
    }

    void readDatasets(ReportTemplate& out) {
        while (m_xml.readNextStartElement() && stepped()) {
            const QXmlStreamAttributes a = m_xml.attributes();
            const QString component = a.value(QLatin1String("DataSet")).toString();
            const QString name = a.value(QLatin1String("DataSetName")).toString();
            if (!component.isEmpty() && !name.isEmpty())
                out.dataSetAliases[component.toLower()] = name;
            m_xml.skipCurrentElement();
        }
    }

    void readVariables(ReportTemplate& out) {
        while (m_xml.readNextStartElement() && stepped()) {
            const QXmlStreamAttributes a = m_xml.attributes();
            const QString name = a.value(QLatin1String("Name")).toString();
            // Names starting with a blank are category headings.
            if (!name.isEmpty() && !name.startsWith(QLatin1Char(' ')) && a.hasAttribute(QLatin1String("Value")))
                out.variables.emplace_back(name, a.value(QLatin1String("Value")).toString());
            m_xml.skipCurrentElement();
        }
    }

    void readPage(ReportTemplate& out) {
        TemplatePage page;
        const QXmlStreamAttributes a = m_xml.attributes();
        page.name = a.value(QLatin1String("Name")).toString();
        const int paperSize = toBoundedInt(a.value(QLatin1String("PaperSize")), 9);
        if (paperSize == 11) { // A5
            page.paperWidth = 148;
            page.paperHeight = 210;
        } else if (paperSize == 13) { // B5
            page.paperWidth = 182;
            page.paperHeight = 257;
        } else if (paperSize == 1) { // Letter
            page.paperWidth = 215.9;
            page.paperHeight = 279.4;
        }
        page.paperWidth = toReal(a.value(QLatin1String("PaperWidth")), page.paperWidth);
        page.paperHeight = toReal(a.value(QLatin1String("PaperHeight")), page.paperHeight);
        page.leftMargin = toReal(a.value(QLatin1String("LeftMargin")), page.leftMargin);
        page.rightMargin = toReal(a.value(QLatin1String("RightMargin")), page.rightMargin);
        page.topMargin = toReal(a.value(QLatin1String("TopMargin")), page.topMargin);
        page.bottomMargin = toReal(a.value(QLatin1String("BottomMargin")), page.bottomMargin);
        page.landscape = a.value(QLatin1String("Orientation")) == QLatin1String("poLandscape");
        if (page.landscape && page.paperWidth < page.paperHeight)
            std::swap(page.paperWidth, page.paperHeight);
        page.paperWidth = qBound(10.0, page.paperWidth, TemplatePage::MaxPaperMm);
        page.paperHeight = qBound(10.0, page.paperHeight, TemplatePage::MaxPaperMm);
        page.endlessHeight = toBool(a.value(QLatin1String("EndlessHeight")), false);
        page.titleBeforeHeader = toBool(a.value(QLatin1String("TitleBeforeHeader")), true);
        page.font.family = QStringLiteral("Arial");
        page.font.pointSize = 10;
        readFont(a, page.font);

        int pageDrawn = 0;
        while (m_xml.readNextStartElement() && stepped()) {
            const QString name = m_xml.name().toString();
            TemplateBand::Kind kind;
            if (bandKind(name, kind))
                readBand(page, kind);
            else
                readObjectInto(name, page.font, page.objects, pageDrawn);
        }
        page.objects.shrink_to_fit();
        out.pages.push_back(std::move(page));
    }

    static bool bandKind(const QString& element, TemplateBand::Kind& kind) {
        using K = TemplateBand::Kind;
        static const std::map<QString, K> kinds = {
            {QStringLiteral("TfrxReportTitle"), K::ReportTitle},
            {QStringLiteral("TfrxReportSummary"), K::ReportSummary},
            {QStringLiteral("TfrxPageHeader"), K::PageHeader},
            {QStringLiteral("TfrxPageFooter"), K::PageFooter},
            {QStringLiteral("TfrxHeader"), K::Header},
            {QStringLiteral("TfrxFooter"), K::Footer},
            {QStringLiteral("TfrxMasterData"), K::MasterData},
            {QStringLiteral("TfrxDetailData"), K::DetailData},
            {QStringLiteral("TfrxSubdetailData"), K::DetailData},
            {QStringLiteral("TfrxGroupHeader"), K::GroupHeader},
            {QStringLiteral("TfrxGroupFooter"), K::GroupFooter},
            {QStringLiteral("TfrxColumnHeader"), K::ColumnHeader},
            {QStringLiteral("TfrxColumnFooter"), K::ColumnFooter},
            {QStringLiteral("TfrxChild"), K::Child},
            {QStringLiteral("TfrxOverlay"), K::Overlay},
        };
        const auto it = kinds.find(element);
        if (it == kinds.end())
            return false;
        kind = it->second;
        return true;
    }

    void readBand(TemplatePage& page, TemplateBand::Kind kind) {
        TemplateBand band;
        band.kind = kind;
        const QXmlStreamAttributes a = m_xml.attributes();
        band.name = a.value(QLatin1String("Name")).toString();
        band.top = toReal(a.value(QLatin1String("Top")));
        band.left = toReal(a.value(QLatin1String("Left")));
        band.width = toReal(a.value(QLatin1String("Width")));
        band.height = qMax(0.0, toReal(a.value(QLatin1String("Height"))));
        band.visible = toBool(a.value(QLatin1String("Visible")), true);
        band.stretched = toBool(a.value(QLatin1String("Stretched")), false);
        band.dataSet = a.value(QLatin1String("DataSetName")).toString();
        if (band.dataSet.isEmpty())
            band.dataSet = a.value(QLatin1String("DataSet")).toString();
        band.rowCount = toBoundedInt(a.value(QLatin1String("RowCount")), 0, 0, 100000);
        band.condition = a.value(QLatin1String("Condition")).toString();
        band.startNewPage = toBool(a.value(QLatin1String("StartNewPage")), false);
        band.printOnFirstPage = toBool(a.value(QLatin1String("PrintOnFirstPage")), true);
        band.printOnLastPage = toBool(a.value(QLatin1String("PrintOnLastPage")), true);
        band.reprintOnNewPage = toBool(a.value(QLatin1String("ReprintOnNewPage")), false);
        band.printIfDetailEmpty = toBool(a.value(QLatin1String("PrintIfDetailEmpty")), false);
        band.columns = toBoundedInt(a.value(QLatin1String("Columns")), 1, 1, 50);
        band.columnWidth = toReal(a.value(QLatin1String("ColumnWidth")));
        band.columnGap = toReal(a.value(QLatin1String("ColumnGap")));
        band.child = a.value(QLatin1String("Child")).toString();
        band.font = page.font;
        readFont(a, band.font);
        int drawn = 0;
        while (m_xml.readNextStartElement() && stepped())
            readObjectInto(m_xml.name().toString(), band.font, band.objects, drawn);
        // A band of thousands of objects would keep up to as much again unused.
        band.objects.shrink_to_fit();
        page.bands.push_back(std::move(band));
    }

    // Reads an object element into a band's or a page's objects, drawn counting those that
    // make an item. Past more drawn objects than a page may hold, the band or page can never
    // be drawn (the report is cut before it): the objects after are skipped unread, so that
    // such a template costs no more to read than what can be shown of it.
    void readObjectInto(const QString& element, const ReportFont& parentFont, std::vector<TemplateObject>& objects,
                        int& drawn) {
        TemplateObject o;
        if (drawn > ReportRenderer::MaxPageItems || !readObject(element, parentFont, o)) {
            m_xml.skipCurrentElement();
            return;
        }
        drawn += o.drawn() ? 1 : 0;
        objects.push_back(std::move(o));
    }

    // Reads an object element; false (element not consumed) for kinds we do not draw.
    bool readObject(const QString& element, const ReportFont& parentFont, TemplateObject& o) {
        using T = TemplateObject::Type;
        if (element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxSysMemoView") ||
            element == QLatin1String("TfrxDMPMemoView"))
            o.type = T::Memo;
        else if (element == QLatin1String("TfrxLineView"))
            o.type = T::Line;
        else if (element == QLatin1String("TfrxShapeView"))
            o.type = T::Shape;
        else if (element == QLatin1String("TfrxPictureView"))
            o.type = T::Picture;
        else if (element == QLatin1String("TfrxBarCodeView") || element == QLatin1String("TfrxBarcode2DView"))
            o.type = T::Barcode;
        else
            return false;

        const QXmlStreamAttributes a = m_xml.attributes();
        auto attr = [&](const char* n) { return a.value(QLatin1String(n)); };
        o.name = attr("Name").toString();
        o.geometry = QRectF(toReal(attr("Left")), toReal(attr("Top")), toReal(attr("Width")), toReal(attr("Height")));
        o.visible = toBool(attr("Visible"), true);
        o.font = parentFont;
        readFont(a, o.font);
        readFrame(a, o.frame);
        QStringView fill = attr("Fill.BackColor");
        if (fill.isEmpty())
            fill = attr("Color");
        o.fill = toColor(fill);
        o.dataSet = attr("DataSetName").toString();
        if (o.dataSet.isEmpty())
            o.dataSet = attr("DataSet").toString();
        o.dataField = attr("DataField").toString();

        if (a.hasAttribute(QLatin1String("Text")))
            o.text = attr("Text").toString();
        else if (a.hasAttribute(QLatin1String("Memo.UTF8W")))
            o.text = attr("Memo.UTF8W").toString();
        else if (a.hasAttribute(QLatin1String("Memo.UTF8")))
            o.text = fromUtf8Attribute(attr("Memo.UTF8").toString(), m_fromGbk);
        else if (a.hasAttribute(QLatin1String("Memo.Text")))
            o.text = attr("Memo.Text").toString();
        o.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        o.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        const QStringView ha = attr("HAlign"), va = attr("VAlign");
        if (ha == QLatin1String("haRight"))
            h = Qt::AlignRight;
        else if (ha == QLatin1String("haCenter"))
            h = Qt::AlignHCenter;
        else if (ha == QLatin1String("haBlock"))
            h = Qt::AlignJustify;
        if (va == QLatin1String("vaCenter"))
            v = Qt::AlignVCenter;
        else if (va == QLatin1String("vaBottom"))
            v = Qt::AlignBottom;
        o.alignment = h | v;
        o.wordWrap = toBool(attr("WordWrap"), true);
        const QStringView sm = attr("StretchMode");
        if (sm == QLatin1String("smActualHeight"))
            o.stretch = TemplateObject::Stretch::ActualHeight;
        else if (sm == QLatin1String("smMaxHeight"))
            o.stretch = TemplateObject::Stretch::MaxHeight;
        o.gapX = toReal(attr("GapX"), 2);
        o.gapY = toReal(attr("GapY"), 1);
        o.hideZeros = toBool(attr("HideZeros"), false);
        o.allowExpressions = toBool(attr("AllowExpressions"), true);
        const QString delims = attr("ExpressionDelimiters").toString();
        if (const qsizetype comma = delims.indexOf(QLatin1Char(',')); comma > 0 && comma < delims.size() - 1) {
            o.exprOpen = delims.left(comma);
            o.exprClose = delims.mid(comma + 1);
        }
        const QStringView kind = attr("DisplayFormat.Kind");
        if (kind == QLatin1String("fkNumeric"))
            o.displayFormat.kind = DisplayFormat::Kind::Numeric;
        else if (kind == QLatin1String("fkDateTime"))
            o.displayFormat.kind = DisplayFormat::Kind::DateTime;
        else if (kind == QLatin1String("fkBoolean"))
            o.displayFormat.kind = DisplayFormat::Kind::Boolean;
        o.displayFormat.format = attr("DisplayFormat.FormatStr").toString();
        o.displayFormat.decimalSeparator = attr("DisplayFormat.DecimalSeparator").toString();
        if (o.displayFormat.kind == DisplayFormat::Kind::Text && !o.displayFormat.format.isEmpty() &&
            !a.hasAttribute(QLatin1String("DisplayFormat.Kind")))
            o.displayFormat.kind = DisplayFormat::Kind::Numeric; // the default kind of a format

        o.diagonal = toBool(attr("Diagonal"), false);
        const QStringView shape = attr("Shape");
        if (shape == QLatin1String("skRoundRectangle"))
            o.shape = TemplateObject::Shape::RoundRectangle;
        else if (shape == QLatin1String("skEllipse"))
            o.shape = TemplateObject::Shape::Ellipse;
        else if (shape == QLatin1String("skDiagonal1"))
            o.shape = TemplateObject::Shape::Diagonal1;
        else if (shape == QLatin1String("skDiagonal2"))
            o.shape = TemplateObject::Shape::Diagonal2;
        else if (!shape.isEmpty() && shape != QLatin1String("skRectangle"))
            o.shape = TemplateObject::Shape::Other;
        if (o.type == T::Line && !a.hasAttribute(QLatin1String("Frame.Typ")))
            o.frame.sides = ReportFrame::All;

        if (a.hasAttribute(QLatin1String("Picture.Propdata")))
            if (Picture p = readPicture(attr("Picture.Propdata")); p.size.isValid()) {
                m_pixels += qint64(p.size.width()) * p.size.height();
                o.pictureData = std::move(p.data);
            }
        o.fileLink = attr("FileLink").toString();
        o.stretched = toBool(attr("Stretched"), true);
        o.keepAspect = toBool(attr("KeepAspectRatio"), true);
        o.center = toBool(attr("Center"), false);

        o.barType = attr("BarType").toString();
        if (o.barType.isEmpty() && o.type == T::Barcode)
            o.barType =
                element == QLatin1String("TfrxBarcode2DView") ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode39");
        o.expression = attr("Expression").toString();
        o.showText = toBool(attr("ShowText"), true);
        o.calcCheckSum = toBool(attr("CalcCheckSum"), true);

        m_xml.skipCurrentElement();
        return true;
    }

    QXmlStreamReader m_xml;
    bool m_fromGbk;
    ReportWatch* m_watch;
    qint64 m_pixels = 0; // that the template's pictures declare, all together
};

} // namespace

namespace {

// Compiles the expressions of a template within MaxExpressionNodes, each one a step of the watch.
class ExpressionCompiler {
public:
    explicit ExpressionCompiler(ReportWatch* watch) : m_watch(watch) {}

    // False, with *error set, once the expressions are beyond their bound or the watch said stop.
    bool compile(ReportTemplate& t, QString* error) {
        auto objects = [&](std::vector<TemplateObject>& objects) {
            for (TemplateObject& o : objects) {
                if (o.allowExpressions)
                    o.compiledText = text(o.text, o.exprOpen, o.exprClose);
                else
                    o.compiledText.push_back({o.text, nullptr});
                if (!o.fileLink.isEmpty())
                    o.compiledFileLink = text(o.fileLink, QStringLiteral("["), QStringLiteral("]"));
                if (o.type == TemplateObject::Type::Barcode && !o.expression.trimmed().isEmpty())
                    o.compiledBarcode = expression(o.expression);
            }
        };
        for (TemplatePage& page : t.pages) {
            objects(page.objects);
            for (TemplateBand& band : page.bands) {
                objects(band.objects);
                if (band.kind == TemplateBand::Kind::GroupHeader && !band.condition.trimmed().isEmpty())
                    band.compiledCondition = expression(band.condition);
            }
        }
        for (const auto& [name, text] : t.variables)
            t.compiledVariables[name.toLower()] = expression(text);
        if (m_watch && m_watch->outcome() != ReportWatch::Outcome::Running)
            return stoppedBy(*m_watch, error);
        if (m_budget < 0) {
            if (error)
                *error = QStringLiteral("表达式超过%1个节点").arg(ReportTemplate::MaxExpressionNodes);
            return false;
        }
        return true;
    }

private:
    // The expression of text; null when it is none, or once the compiling has ended.
    std::shared_ptr<const ReportExpression> expression(const QString& text) {
        if (ended() || (m_watch && !m_watch->step()))
            return nullptr;
        auto e = std::make_shared<ReportExpression>();
        const qint64 before = m_budget;
        const bool parsed = e->parse(text, &m_budget);
        if (m_budget == before)
            --m_budget; // an expression written counts one at least
        return parsed && m_budget >= 0 ? e : nullptr;
    }

    // Splits text into literal pieces and [expressions]; an expression that does not parse
    // stays the literal text it was written as.
    CompiledText text(const QString& text, const QString& open, const QString& close) {
        CompiledText out;
        auto literal = [&](const QString& s) {
            if (s.isEmpty())
                return;
            if (!out.empty() && !out.back().expr)
                out.back().literal += s;
            else
                out.push_back({s, nullptr});
        };
        qsizetype i = 0;
        while (i < text.size() && !ended()) {
            const qsizetype j = text.indexOf(open, i);
            if (j < 0) {
                literal(text.mid(i));
                break;
            }
            literal(text.mid(i, j - i));
            qsizetype k = j + open.size();
            int depth = 1;
            bool quoted = false;
            while (k < text.size()) {
                const QChar c = text[k];
                if (c == QLatin1Char('\''))
                    quoted = !quoted;
                else if (!quoted && QStringView(text).mid(k).startsWith(close)) {
                    if (--depth == 0)
                        break;
                } else if (!quoted && QStringView(text).mid(k).startsWith(open))
                    ++depth;
                ++k;
            }
            if (k >= text.size()) {
                literal(text.mid(j));
                break;
            }
            if (auto e = expression(text.mid(j + open.size(), k - j - open.size())))
                out.push_back({QString(), std::move(e)});
            else
                literal(text.mid(j, k + close.size() - j));
            i = k + close.size();
        }
        return out;
    }

    // Beyond the bound, or stopped by the watch.
    bool ended() const { return m_budget < 0 || (m_watch && m_watch->outcome() != ReportWatch::Outcome::Running); }

    ReportWatch* m_watch;
    qint64 m_budget = ReportTemplate::MaxExpressionNodes;
};

// Past MaxFontFamilies distinct families (compared as Qt compares them, without regard to case),
// each font of another family takes the default family.
void boundFontFamilies(ReportTemplate& t) {
    std::set<QString> families;
    const QString fallback = ReportFont().family;
    families.insert(fallback.toLower());
    auto bound = [&](ReportFont& f) {
        const QString key = f.family.toLower();
        if (families.count(key) == 0 && families.size() < size_t(ReportTemplate::MaxFontFamilies))
            families.insert(key);
        else if (families.count(key) == 0)
            f.family = fallback;
    };
    for (TemplatePage& page : t.pages) {
        bound(page.font);
        for (TemplateObject& o : page.objects)
            bound(o.font);
        for (TemplateBand& band : page.bands) {
            bound(band.font);
            for (TemplateObject& o : band.objects)
                bound(o.font);
        }
    }
}

} // namespace

bool ReportTemplate::parse(const QByteArray& data, ReportTemplate& out, QString* error, ReportWatch* watch) {
    out = ReportTemplate();
    bool fromGbk = false;
    const QString text = decodeFile(data, fromGbk);
    if (!elementsWithinBounds(text, error, watch))
        return false;
    TemplateReader reader(text, fromGbk, watch);
    ExpressionCompiler compiler(watch);
    if (!reader.read(out, error) || !compiler.compile(out, error)) {
        out = ReportTemplate();
        return false;
    }
    boundFontFamilies(out);
    return true;
}

} // namespace report
