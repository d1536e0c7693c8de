#include "platform/report/ReportRenderer.h"

#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/report/Barcode.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportWatch.h"
#include "platform/report/TextMeasure.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <cmath>
#include <map>
#include <set>

namespace report {

namespace {

using Band = TemplateBand;
using Object = TemplateObject;

// Text with [expressions]: literal pieces and expressions in turn, as the template compiled them.
using Segment = TextPiece;

struct CompiledObject {
    const Object* obj = nullptr;
    const CompiledText* text = nullptr;
    const CompiledText* fileLink = nullptr;
    const ReportExpression* barcode = nullptr;
};

struct Section;

// The items the visible objects of a band or page make at least and at most: none for a shape
// that is not drawn, two for a picture in its natural size (the picture and its frame).
struct ItemRange {
    int least = 0;
    int most = 0;
    void add(const Object& o) {
        if (!o.drawn())
            return;
        least += 1;
        most += o.type == Object::Type::Picture && !o.stretched ? 2 : 1;
    }
};

struct CompiledBand {
    const Band* band = nullptr;
    std::vector<CompiledObject> objects;
    ItemRange items;
    CompiledBand* child = nullptr;
    Section* section = nullptr;
};

struct Group {
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    const ReportExpression* condition = nullptr;
};

struct Section {
    CompiledBand* master = nullptr;
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    std::vector<Group> groups;
    const ReportDataSet* dataSet = nullptr;
};

struct CompiledPage {
    const TemplatePage* page = nullptr;
    std::vector<std::unique_ptr<CompiledBand>> bands;
    std::vector<CompiledObject> objects;
    ItemRange items; // of its objects
    std::vector<std::unique_ptr<Section>> sections;
    CompiledBand* title = nullptr;
    CompiledBand* summary = nullptr;
    CompiledBand* pageHeader = nullptr;
    CompiledBand* pageFooter = nullptr;
    CompiledBand* columnHeader = nullptr;
    CompiledBand* columnFooter = nullptr;
    CompiledBand* overlay = nullptr;
    int footerItems = 0; // the items its column footer, page footer and overlay make at most
};

struct Accumulator {
    const ReportExpression* expr = nullptr;
    const void* key = nullptr;
    QString function;
    const CompiledBand* target = nullptr; // the data band whose rows it adds up
    const CompiledBand* owner = nullptr;  // the band that shows it
    double sum = 0, count = 0, min = 0, max = 0;
    bool any = false;

    void reset() {
        sum = count = min = max = 0;
        any = false;
    }
    void add(const QVariant& v) {
        if (function == QLatin1String("COUNT")) {
            count += 1;
            return;
        }
        bool ok = false;
        const double d = value::toNumber(v, &ok);
        if (!ok)
            return;
        sum += d;
        count += 1;
        min = any ? qMin(min, d) : d;
        max = any ? qMax(max, d) : d;
        any = true;
    }
    QVariant result() const {
        if (function == QLatin1String("COUNT"))
            return count;
        if (function == QLatin1String("SUM"))
            return sum;
        if (function == QLatin1String("AVG"))
            return count > 0 ? QVariant(sum / count) : QVariant(0.0);
        if (!any)
            return {};
        return function == QLatin1String("MIN") ? min : max;
    }
};

// An object laid out in its band: its place in the band, its resolved text (a memo) or
// shape (a barcode), and the lines it draws (of text, or the bars of a barcode).
struct Placed {
    const CompiledObject* co = nullptr;
    QRectF rect;
    QString text;
    std::shared_ptr<const ReportBarcode> barcode;
    std::shared_ptr<const ReportPicture> picture;
    int lines = -1;     // not yet known
    int items = 1;      // it makes on the page (itemsOf)
    qsizetype runs = 0; // the runs its text is laid out in, beyond the first
};

} // namespace

struct ReportRenderer::Impl : ReportExpression::Context {
    const ReportTemplate& tpl;
    std::vector<const ReportDataSet*> dataSets;
    VariableFunction variables;
    QString dataFolder;

    std::vector<std::unique_ptr<CompiledPage>> pages;
    std::map<const void*, Accumulator> accumulators;
    // The aggregates by the data band whose rows they add up and by the band that shows them:
    // a row adds up only its band's, a band printed resets only its own.
    std::map<const CompiledBand*, std::vector<Accumulator*>> aggregatesOfRows, aggregatesShown;
    bool needsTotalPages = false;

    // Texts measured and barcodes encoded once for every pass: an encoding by symbology and
    // data (with the pass that last counted its work), a shape by object, data and box size.
    TextMeasure measure;
    TextMeasure::Lookups fontsCharged; // the measure's font lookups already counted
    struct Encoding {
        std::optional<Barcode::Symbol> symbol;
        int pass = 0;
    };
    std::map<std::pair<QString, QString>, Encoding> encodings;
    std::map<std::tuple<const Object*, QString, double, double>, std::shared_ptr<const ReportBarcode>> shapes;
    // Pictures of data fields and of files, each decoded once for every pass (by its bytes, by
    // its file name; null: none) within what the template's pictures leave of their bound; one
    // beyond it stops the layout of each pass that meets it.
    struct Decoded {
        std::shared_ptr<const ReportPicture> picture;
        bool beyond = false;
    };
    std::map<QByteArray, Decoded> fieldPictures;
    std::map<QString, Decoded> filePictures;
    qint64 decodedPixels = 0;

    // Layout state.
    ReportDocument doc;
    int pass = 0;
    bool recording = true; // false: the pass only counts the pages
    CompiledPage* cp = nullptr;
    ReportPage* page = nullptr;
    int pageNo = 0;         // over the whole report
    int pageInTemplate = 0; // within the current template page
    int totalPages = 0;
    int lineNo = 0;
    int rowNo = 0;
    double y = 0, bodyTop = 0, bottomLimit = 0;
    bool aborted = false;
    qint64 steps = 0;        // of the layout's work
    qint64 workUnits = 0;    // of the expressions' work, less what counted as steps
    int itemCount = 0;       // placed in the report
    qsizetype textCount = 0; // characters of the texts placed in the report
    qint64 lineCount = 0;    // lines of text and bars of barcodes placed in the report
    qint64 runCount = 0;     // runs of the texts placed in the report, beyond each text's first
    qint64 pixelCount = 0;   // pixels of the pictures placed in the report
    int pageItems = 0;       // and on the current page
    qsizetype pageText = 0;
    qint64 pageLines = 0;
    qint64 pageRuns = 0;
    int bodyItems = 0;          // items on the page above its body
    qsizetype resolvedText = 0; // characters resolved for the objects being laid out, not yet placed
    Section* activeSection = nullptr;
    int openGroups = 0;
    std::map<const ReportDataSet*, int> currentRow;
    QHash<std::pair<QString, QString>, std::pair<const ReportDataSet*, int>> fieldCache; // data set, column
    int variableDepth = 0;
    std::map<QString, QVariant> variableValues; // template variables worked out in this expression
    std::set<QString> variablesInProgress;
    // The caller's answers, asked once for each name in a report: a window works a total out
    // from its lines at each ask, and a template may name it on every row.
    QHash<QString, std::optional<QString>> callerValues;
    QDateTime reportTime; // Now for the whole layout, as the report reads dates
    QDate reportDate;
    qint64 stepBudget = MaxSteps; // of the pass being laid out
    // Multi-column data band.
    int column = 0;
    double rowTop = 0, rowHeight = 0;

    ReportWatch ownWatch;
    ReportWatch* watch;

    Impl(const ReportTemplate& t, const std::vector<const ReportDataSet*>& ds, VariableFunction v, QString folder,
         ReportWatch* w)
        : tpl(t), dataSets(ds), variables(std::move(v)), dataFolder(std::move(folder)), watch(w ? w : &ownWatch) {
        compile();
    }

    // ---- preparation ----

    const ReportDataSet* findDataSet(const QString& name) const {
        if (name.isEmpty())
            return nullptr;
        for (const ReportDataSet* ds : dataSets)
            if (ds && ds->dataSetName().compare(name, Qt::CaseInsensitive) == 0)
                return ds;
        const auto alias = tpl.dataSetAliases.find(name.toLower());
        if (alias != tpl.dataSetAliases.end() && alias->second.compare(name, Qt::CaseInsensitive) != 0)
            return findDataSet(alias->second);
        return nullptr;
    }

    CompiledObject compileObject(const Object& o) {
        // The watch counts each object made ready, so that a template of very many of them can
        // be stopped here too; a stop or the time past stops the layout at its first step.
        watch->step();
        if (o.picture)
            decodedPixels += o.picture->pixels();
        CompiledObject co;
        co.obj = &o;
        co.text = &o.compiledText;
        co.fileLink = &o.compiledFileLink;
        co.barcode = o.compiledBarcode.get();
        if (o.text.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive))
            needsTotalPages = true;
        return co;
    }

    void compile() {
        for (const TemplatePage& tp : tpl.pages) {
            auto page = std::make_unique<CompiledPage>();
            page->page = &tp;
            for (const Object& o : tp.objects) {
                page->objects.push_back(compileObject(o));
                page->items.add(o);
            }
            std::vector<CompiledBand*> ordered;
            for (const Band& b : tp.bands) {
                auto cb = std::make_unique<CompiledBand>();
                cb->band = &b;
                for (const Object& o : b.objects) {
                    cb->objects.push_back(compileObject(o));
                    cb->items.add(o);
                }
                ordered.push_back(cb.get());
                page->bands.push_back(std::move(cb));
            }
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const CompiledBand* a, const CompiledBand* b) { return a->band->top < b->band->top; });
            // The template linked each band to its child, the links never coming back to a band.
            for (auto& cb : page->bands)
                if (const int child = cb->band->childBand; child >= 0 && child < int(page->bands.size()))
                    cb->child = page->bands[size_t(child)].get();
            buildSections(*page, ordered);
            // The column footer prints with its children; the page footer and the overlay alone.
            for (const CompiledBand* b = page->columnFooter; b && b->band->visible; b = b->child)
                page->footerItems += b->items.most;
            for (const CompiledBand* b : {page->pageFooter, page->overlay})
                if (b)
                    page->footerItems += b->items.most;
            pages.push_back(std::move(page));
        }
        for (auto& page : pages) {
            for (auto& cb : page->bands)
                for (CompiledObject& co : cb->objects)
                    registerAggregates(*page, co, cb.get());
        }
        for (auto& [key, acc] : accumulators) {
            aggregatesOfRows[acc.target].push_back(&acc);
            if (acc.owner != acc.target)
                aggregatesShown[acc.owner].push_back(&acc);
        }
    }

    void buildSections(CompiledPage& page, const std::vector<CompiledBand*>& ordered) {
        std::vector<CompiledBand*> pendingGroups;
        CompiledBand* pendingHeader = nullptr;
        Section* last = nullptr;
        int footerCursor = -1;
        for (CompiledBand* cb : ordered) {
            if (!cb->band->visible)
                continue;
            switch (cb->band->kind) {
            case Band::Kind::ReportTitle:
                if (!page.title)
                    page.title = cb;
                break;
            case Band::Kind::ReportSummary:
                if (!page.summary)
                    page.summary = cb;
                break;
            case Band::Kind::PageHeader:
                if (!page.pageHeader)
                    page.pageHeader = cb;
                break;
            case Band::Kind::PageFooter:
                if (!page.pageFooter)
                    page.pageFooter = cb;
                break;
            case Band::Kind::ColumnHeader:
                if (!page.columnHeader)
                    page.columnHeader = cb;
                break;
            case Band::Kind::ColumnFooter:
                if (!page.columnFooter)
                    page.columnFooter = cb;
                break;
            case Band::Kind::Overlay:
                if (!page.overlay)
                    page.overlay = cb;
                break;
            case Band::Kind::GroupHeader:
                pendingGroups.push_back(cb);
                break;
            case Band::Kind::Header:
                pendingHeader = cb;
                break;
            case Band::Kind::MasterData: {
                auto s = std::make_unique<Section>();
                s->master = cb;
                s->header = pendingHeader;
                s->dataSet = findDataSet(cb->band->dataSet);
                for (CompiledBand* g : pendingGroups) {
                    Group group;
                    group.header = g;
                    group.condition = g->band->compiledCondition.get();
                    s->groups.push_back(group);
                }
                for (CompiledBand* b : {s->master, s->header})
                    if (b)
                        b->section = s.get();
                for (Group& g : s->groups)
                    g.header->section = s.get();
                pendingGroups.clear();
                pendingHeader = nullptr;
                last = s.get();
                footerCursor = int(s->groups.size()) - 1;
                page.sections.push_back(std::move(s));
                break;
            }
            case Band::Kind::GroupFooter:
                if (last && footerCursor >= 0) {
                    last->groups[size_t(footerCursor)].footer = cb;
                    cb->section = last;
                    --footerCursor;
                }
                break;
            case Band::Kind::Footer:
                if (last && !last->footer) {
                    last->footer = cb;
                    cb->section = last;
                }
                break;
            case Band::Kind::DetailData: // detail bands need links we do not read
            case Band::Kind::Child:
                break;
            }
        }
    }

    void registerAggregates(CompiledPage& page, const CompiledObject& co, const CompiledBand* owner) {
        auto add = [&](const ReportExpression& e) {
            for (const ReportExpression::Aggregate& a : e.aggregates()) {
                Accumulator acc;
                acc.expr = &e;
                acc.key = a.key;
                acc.function = a.function;
                acc.owner = owner;
                if (!a.band.isEmpty()) {
                    for (auto& b : page.bands)
                        if (b->band->name.compare(a.band, Qt::CaseInsensitive) == 0)
                            acc.target = b.get();
                } else if (owner->section)
                    acc.target = owner->section->master;
                else if (!page.sections.empty())
                    acc.target = page.sections.front()->master;
                accumulators[a.key] = acc;
            }
        };
        for (const Segment& s : *co.text)
            if (s.expr)
                add(*s.expr);
        if (co.barcode)
            add(*co.barcode);
    }

    // ---- the expression context ----

    QVariant field(const QString& dataSet, const QString& name) override {
        // A field's data set and column are looked up once for each name as written: a data
        // set's name compares without regard to case, which costs more than the value.
        const auto key = std::make_pair(dataSet, name);
        auto it = fieldCache.constFind(key);
        if (it == fieldCache.cend()) {
            const ReportDataSet* found = findDataSet(dataSet);
            it = fieldCache.insert(key, {found, found ? found->fieldIndex(name) : -1});
        }
        const auto [ds, column] = *it;
        if (column < 0)
            return {};
        const int row = currentRow.count(ds) ? currentRow[ds] : 0;
        if (row < 0 || row >= ds->rowCount())
            return {};
        return ds->value(row, column);
    }

    QVariant variable(const QString& name) override {
        // The report's own values first, then the caller's, then the template's.
        const QString n = value::lowerCase(name);
        if (n == QLatin1String("page#") || n == QLatin1String("page"))
            return pageNo;
        if (n == QLatin1String("totalpages#") || n == QLatin1String("totalpages"))
            return totalPages;
        if (n == QLatin1String("line#") || n == QLatin1String("line"))
            return lineNo;
        if (n == QLatin1String("row#"))
            return rowNo;
        if (n == QLatin1String("date"))
            return reportDate;
        if (n == QLatin1String("time"))
            return reportTime.time();
        if (n == QLatin1String("now"))
            return reportTime;
        if (variables) {
            auto known = callerValues.constFind(name);
            if (known == callerValues.cend())
                known = callerValues.insert(name, variables(name));
            if (const std::optional<QString>& v = *known) // copied from the answer
                return work(qint64(v->size()) * ReportExpression::Work::Copied) ? QVariant(*v) : QVariant();
        }
        const auto it = tpl.compiledVariables.find(n);
        if (it != tpl.compiledVariables.end() && it->second) {
            // Within one expression of the layout a template variable is worked out
            // once: variables that name each other many times cost their number, not
            // its power. One that comes back to itself is empty there.
            if (variableDepth == 0)
                variableValues.clear();
            if (const auto known = variableValues.find(n); known != variableValues.end())
                return known->second;
            if (variableDepth >= 8 || !variablesInProgress.insert(n).second)
                return QString();
            ++variableDepth;
            const QVariant v = it->second->evaluate(*this);
            --variableDepth;
            variablesInProgress.erase(n);
            variableValues[n] = v;
            return v;
        }
        return QString(); // an unanswered name prints empty
    }

    QVariant aggregate(const void* key) override {
        const auto it = accumulators.find(key);
        return it == accumulators.end() ? QVariant() : it->second.result();
    }

    // Steps of the layout's work (a band printed, an expression of the layout worked
    // out, a barcode encoded); false, and the layout stops, once the pass's budget is spent or
    // the watch says stop (past its time, at the user's stop).
    bool spend(qint64 n = 1) {
        if (!aborted && ((steps += n) > stepBudget || !watch->step()))
            aborted = true;
        return !aborted;
    }

    // What an expression's evaluation does beyond its step, a step for each WorkPerStep units.
    bool work(qint64 units) override {
        workUnits += units;
        const qint64 n = workUnits / WorkPerStep;
        workUnits -= n * WorkPerStep;
        return spend(n);
    }

    QVariant evaluate(const ReportExpression& e) { return spend() ? e.evaluate(*this) : QVariant(); }

    // An object laid out: no step of the budget (the objects are bounded by MaxItems),
    // but the watch counts it, so that the time and the user's stop are looked at within a band
    // of many objects that work nothing out.
    bool tick() {
        if (!aborted && !watch->step())
            aborted = true;
        return !aborted;
    }

    QDateTime now() override { return reportTime; }

    // ---- text ----

    // A value in its object's display format. Formatting counts as an expression's work: the
    // pattern, the text read and the text written; reading a text as a number, its characters.
    QString formatted(const QVariant& v, const Object& o) {
        using Work = ReportExpression::Work;
        const DisplayFormat& f = o.displayFormat;
        const bool formats = f.kind != DisplayFormat::Kind::Text;
        const bool readsDate = f.kind == DisplayFormat::Kind::DateTime && !value::isDateOrTime(v);
        const qint64 read =
            formats       ? (f.format.size() + value::textSize(v)) * Work::Formatted + (readsDate ? Work::DateRead : 0)
            : o.hideZeros ? value::textSize(v) * Work::Scanned
                          : 0;
        if (read > 0 && !work(read))
            return {};
        if (o.hideZeros) {
            bool ok = false;
            const double d = value::toNumber(v, &ok);
            if (ok && d == 0 && (value::isNumber(v) || f.kind == DisplayFormat::Kind::Numeric))
                return {};
        }
        qint64 extra = 0;
        QString out = value::format(v, f, &extra);
        // A format's result and a date's text are written a character at a time.
        const bool written = formats || value::isDateOrTime(v);
        return (!written || work(out.size() * Work::Formatted)) && (extra == 0 || work(extra)) ? out : QString();
    }

    // The text of segments. The texts resolved for the objects being laid out hold no more than
    // the report's texts can still hold: beyond it the text is empty and the layout stops, so that
    // many expressions that each give a long text are never joined whole before they are counted.
    QString resolve(const std::vector<Segment>& segments, const Object& o) {
        QString out;
        for (const Segment& s : segments) {
            const QString piece = s.expr ? formatted(evaluate(*s.expr), o) : s.literal;
            if (piece.size() > MaxText - textCount - resolvedText - out.size()) {
                aborted = true;
                return {};
            }
            out += piece;
        }
        resolvedText += out.size();
        return out;
    }

    QString memoText(const CompiledObject& co) {
        const Object& o = *co.obj;
        if (o.text.isEmpty() && !o.dataField.isEmpty())
            return formatted(field(o.dataSet, o.dataField), o);
        return resolve(*co.text, o);
    }

    // ---- bands ----

    // An object of a band or page with its text resolved, in its place in the template.
    Placed resolveObject(const CompiledObject& co) {
        Placed p;
        p.co = &co;
        p.rect = co.obj->geometry;
        p.items = itemsOf(p);
        if (co.obj->type == Object::Type::Memo) {
            TextMeasure::LaidOut text = measure.layOutText(memoText(co), co.obj->font);
            p.text = std::move(text.text);
            p.runs = qMax(qsizetype(0), text.runs - 1);
        }
        return p;
    }

    // Once its box is final: the lines a memo draws there (unless its layout gave them)
    // and a barcode's shape in it.
    void finishObject(Placed& p) {
        const Object& o = *p.co->obj;
        if (o.type == Object::Type::Memo) {
            if (p.lines < 0)
                p.lines = measure.boxLines(p.text, o.font, p.rect.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY));
        } else if (o.type == Object::Type::Barcode) {
            p.text = barcodeData(*p.co);
            p.runs = qMax(qsizetype(0), measure.runs(p.text, o.font) - 1);
            p.barcode = barcodeShape(o, p.text, p.rect.normalized().size()); // the item's box
            p.lines = int(p.barcode->bars.size());
        } else {
            if (o.type == Object::Type::Picture) {
                p.picture = pictureOf(*p.co);
                p.items = itemsOf(p);
            }
            p.lines = 0;
        }
    }

    // Resolves a band's objects and works out its height, stretching where asked.
    double layoutBand(const CompiledBand& cb, std::vector<Placed>& out) {
        const Band& b = *cb.band;
        out.clear();
        resolvedText = 0;
        double height = b.height;
        // A band of more objects than a page may hold can never be drawn: it stops the report
        // before they are laid out.
        if (cb.items.least > MaxPageItems) {
            aborted = true;
            return height;
        }
        for (const CompiledObject& co : cb.objects)
            if (co.obj->visible && tick())
                out.push_back(resolveObject(co));
        // A band whose texts would carry the report past its characters or its runs stops
        // it before they are laid out: laying them out is what they cost.
        if (aborted || !fitsReport(load(out))) {
            aborted = true;
            return height;
        }
        if (b.stretched)
            height = stretch(height, out);
        for (Placed& p : out)
            finishObject(p);
        return height;
    }

    // Grows stretching memos to their text and pushes what lies below them down; the
    // band's height after. A text grows no taller than the largest sheet of its page:
    // a band prints on one page, and nothing below a sheet's foot is ever seen.
    double stretch(double height, std::vector<Placed>& out) {
        const TemplatePage& tp = *cp->page;
        const double sheet = (tp.endlessHeight ? TemplatePage::MaxPaperMm : tp.paperHeight) * UnitsPerMm;
        std::vector<double> grow(out.size(), 0);
        for (size_t i = 0; i < out.size(); ++i) {
            const Object& o = *out[i].co->obj;
            if (o.type != Object::Type::Memo || o.stretch == Object::Stretch::DontStretch)
                continue;
            // A little narrower than the box, so that a line that only just fits on the
            // layout device still has its room where a printer's metrics run wider.
            const double width = qMax(1.0, (o.geometry.width() - 2 * o.gapX) * 0.98);
            const TextMeasure::Block text = measure.measure(out[i].text, o.font, width, o.wordWrap, sheet);
            out[i].lines = text.lines;
            grow[i] = qMax(0.0, text.height + 2 * o.gapY - o.geometry.height());
        }
        // An object moves down by what the objects above it (overlapping it
        // sideways) grew and moved, so a column of growing texts stays in order.
        std::vector<size_t> order(out.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const QRectF ga = out[a].co->obj->geometry, gb = out[b].co->obj->geometry;
            return ga.top() != gb.top() ? ga.top() < gb.top() : ga.bottom() < gb.bottom();
        });
        std::vector<double> shifts(out.size(), 0);
        std::vector<size_t> movers; // the objects above that grew or moved: only they push
        double bottom = 0;
        bool moved = false;
        for (size_t n = 0; n < order.size(); ++n) {
            const size_t i = order[n];
            const QRectF g = out[i].co->obj->geometry;
            double shift = 0;
            for (const size_t j : movers) {
                const QRectF s = out[j].co->obj->geometry;
                if (s.bottom() <= g.top() + 0.5 && s.left() < g.right() && g.left() < s.right())
                    shift = qMax(shift, shifts[j] + grow[j]);
            }
            shifts[i] = shift;
            out[i].rect.translate(0, shift);
            out[i].rect.setHeight(g.height() + grow[i]);
            if (shift > 0 || grow[i] > 0) {
                moved = true;
                movers.push_back(i);
                bottom = qMax(bottom, out[i].rect.bottom());
            }
        }
        if (moved)
            height = qMax(height, bottom);
        for (Placed& p : out)
            if (p.co->obj->type == Object::Type::Memo && p.co->obj->stretch == Object::Stretch::MaxHeight)
                p.rect.setHeight(qMax(p.rect.height(), height - p.rect.top()));
        return height;
    }

    // The picture an object shows: its data field's, its file's, or else the template's.
    std::shared_ptr<const ReportPicture> pictureOf(const CompiledObject& co) {
        const Object& o = *co.obj;
        if (!o.dataField.isEmpty()) {
            const QVariant v = field(o.dataSet, o.dataField);
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                auto it = fieldPictures.find(bytes);
                if (it == fieldPictures.end())
                    it = fieldPictures.emplace(bytes, decoded(ReportPicture::decode, bytes)).first;
                if (const auto picture = placed(it->second))
                    return picture;
            }
        }
        if (!co.fileLink->empty()) {
            const QString name = resolve(*co.fileLink, o).trimmed();
            // Only a file of the data folder, never a path taken from a template.
            if (value::isBareFileName(name) && !dataFolder.isEmpty()) {
                auto it = filePictures.find(name);
                if (it == filePictures.end())
                    it = filePictures.emplace(name, decoded(ReportPicture::decodeFile, QDir(dataFolder).filePath(name)))
                             .first;
                if (const auto picture = placed(it->second))
                    return picture;
            }
        }
        return o.picture;
    }

    // A picture decoded within what the report's pictures leave of their bound.
    template <typename Decode, typename Source> Decoded decoded(Decode decode, const Source& source) {
        bool beyond = false;
        QImage image = decode(source, ReportTemplate::MaxPicturePixels - decodedPixels, &beyond);
        if (image.isNull())
            return {nullptr, beyond};
        decodedPixels += qint64(image.width()) * image.height();
        return {std::make_shared<const ReportPicture>(std::move(image)), false};
    }

    // The decoded picture to place; beyond the bound the layout stops, as at its other bounds.
    std::shared_ptr<const ReportPicture> placed(const Decoded& d) {
        if (d.beyond)
            aborted = true;
        return d.picture;
    }

    QString barcodeData(const CompiledObject& co) {
        const Object& o = *co.obj;
        QString data;
        if (co.barcode)
            data = value::toText(evaluate(*co.barcode));
        else if (!o.dataField.isEmpty())
            data = value::toText(field(o.dataSet, o.dataField));
        else
            data = resolve(*co.text, o);
        return data.trimmed();
    }

    // The symbol of a bar type and data, encoded once for every pass; what the encoding
    // took counts toward the steps of each pass that uses it.
    const Barcode::Symbol& symbolOf(const QString& barType, const QString& data) {
        Encoding& e = encodings[{value::lowerCase(barType.trimmed()), data}];
        if (!e.symbol)
            e.symbol = Barcode::encode(barType, data);
        if (e.pass != pass) {
            e.pass = pass;
            spend(e.symbol->steps);
        }
        return *e.symbol;
    }

    // A barcode object's shape for its data in a box of the given size, shared by every
    // item of the same object, data and size.
    std::shared_ptr<const ReportBarcode> barcodeShape(const Object& o, const QString& data, const QSizeF& size) {
        const Barcode::Symbol& sym = symbolOf(o.barType, data);
        std::shared_ptr<const ReportBarcode>& shape = shapes[{&o, data, size.width(), size.height()}];
        if (!shape)
            shape = std::make_shared<const ReportBarcode>(shapeIn(o, sym, QRectF(QPointF(0, 0), size)));
        return shape;
    }

    static ReportBarcode shapeIn(const Object& o, const Barcode::Symbol& sym, const QRectF& r) {
        ReportBarcode out;
        if (!sym.ok) {
            out.error = sym.error.isEmpty() ? QStringLiteral("条码无效") : sym.error;
            return out;
        }
        // The symbol and its quiet zones fill the box inside the frame, so that
        // neither the frame nor anything else the object draws comes into a zone;
        // a box too small for them gets smaller modules, never narrower zones.
        const QRectF inner = o.frame.inside(r);
        const QMarginsF& zone = sym.quietZone;
        const double across = zone.left() + sym.size.width() + zone.right();
        QRectF symbol;
        double module = 0;
        if (sym.twoDimensional) {
            const double down = zone.top() + sym.size.height() + zone.bottom();
            module = qMax(0.0, qMin(inner.width() / across, inner.height() / down));
            symbol = QRectF(inner.left() + (inner.width() - across * module) / 2 + zone.left() * module,
                            inner.top() + (inner.height() - down * module) / 2 + zone.top() * module,
                            sym.size.width() * module, sym.size.height() * module);
        } else {
            double textArea = 0;
            if (o.showText && !sym.humanText.isEmpty()) {
                out.humanText = sym.humanText;
                textArea = o.font.pointSize * 96.0 / 72.0 * 1.3;
                textArea = qMin(textArea, inner.height() * 0.5);
            }
            module = qMax(0.0, inner.width() / across);
            symbol = QRectF(inner.left() + zone.left() * module, inner.top() + zone.top() * module,
                            sym.size.width() * module,
                            qMax(0.0, inner.height() - textArea - (zone.top() + zone.bottom()) * module));
        }
        out.symbol = symbol;
        out.module = module;
        out.twoDimensional = sym.twoDimensional;
        // Linear bars take the symbol's whole height.
        out.bars.reserve(sym.bars.size());
        for (const QRectF& b : sym.bars)
            out.bars.push_back(
                sym.twoDimensional
                    ? QRectF(symbol.left() + b.x() * module, symbol.top() + b.y() * module, b.width() * module,
                             b.height() * module)
                    : QRectF(symbol.left() + b.x() * module, symbol.top(), b.width() * module, symbol.height()));
        return out;
    }

    // The items, the characters of text, the lines, the runs of text and the pixels of
    // pictures that placed objects add to a page.
    struct Load {
        int items = 0;
        qsizetype text = 0;
        qint64 lines = 0;
        qint64 runs = 0;
        qint64 pixels = 0;
    };
    static Load load(const std::vector<Placed>& placed) {
        Load l;
        for (const Placed& p : placed) {
            l.items += p.items;
            l.text += p.text.size();
            l.lines += qMax(0, p.lines);
            l.runs += p.runs;
            if (p.picture)
                l.pixels += p.picture->pixels();
        }
        return l;
    }

    // Whether the report still holds what placed objects add.
    bool fitsReport(const Load& l) const {
        return itemCount + l.items <= MaxItems && textCount + l.text <= MaxText && lineCount + l.lines <= MaxLines &&
               runCount + l.runs <= MaxRuns && pixelCount + l.pixels <= MaxPlacedPixels;
    }

    void keep(ReportItem&& item) {
        ++pageItems;
        page->items.push_back(std::move(item));
    }

    // The items a placed object makes: none for a shape we do not draw, two for a picture
    // in its natural size (the picture and the frame on its box).
    static int itemsOf(const Placed& p) {
        const Object& o = *p.co->obj;
        if (o.type == Object::Type::Shape)
            return o.shape == Object::Shape::Other ? 0 : 1;
        if (o.type == Object::Type::Picture && !o.stretched)
            return p.picture ? 2 : 1;
        return 1;
    }

    // Turns laid-out objects into page items at (x, top). A report that would hold more
    // than MaxItems items, MaxText characters, MaxLines lines, MaxRuns runs or MaxPlacedPixels
    // pixels of pictures stops before them, and so does a page that would hold more than
    // MaxPageItems items: they fit on no other page either (a band that does not fit went to a
    // new page before it is placed), and a page is drawn and recorded as a whole.
    void place(const std::vector<Placed>& placed, double x, double top) {
        if (!page || aborted || !chargeFonts())
            return;
        const Load l = load(placed);
        if (!fitsReport(l) || pageItems + l.items > MaxPageItems) {
            aborted = true;
            return;
        }
        itemCount += l.items;
        textCount += l.text;
        lineCount += l.lines;
        runCount += l.runs;
        pixelCount += l.pixels;
        pageText += l.text;
        pageLines += l.lines;
        pageRuns += l.runs;
        if (!recording) { // a pass that only counts the pages
            pageItems += l.items;
            return;
        }
        for (const Placed& p : placed) {
            const Object& o = *p.co->obj;
            const QRectF r = p.rect.translated(x, top);
            ReportItem item;
            item.name = o.name;
            item.rect = r.normalized();
            item.frame = o.frame;
            item.font = o.font;
            item.fill = o.fill;
            switch (o.type) {
            case Object::Type::Memo:
                item.kind = ReportItem::Kind::Text;
                item.text = p.text;
                item.alignment = o.alignment;
                item.wordWrap = o.wordWrap;
                item.gapX = o.gapX;
                item.gapY = o.gapY;
                break;
            case Object::Type::Line:
                item.kind = ReportItem::Kind::Line;
                if (o.diagonal)
                    item.line = QLineF(r.topLeft(), r.bottomRight());
                else if (std::abs(r.width()) >= std::abs(r.height()))
                    item.line = QLineF(r.left(), r.top(), r.right(), r.top());
                else
                    item.line = QLineF(r.left(), r.top(), r.left(), r.bottom());
                break;
            case Object::Type::Shape:
                item.frame.sides = item.frame.width > 0 ? int(ReportFrame::All) : 0;
                if (o.shape == Object::Shape::Rectangle || o.shape == Object::Shape::RoundRectangle)
                    item.kind = ReportItem::Kind::Rect;
                else if (o.shape == Object::Shape::Ellipse)
                    item.kind = ReportItem::Kind::Ellipse;
                else if (o.shape == Object::Shape::Diagonal1 || o.shape == Object::Shape::Diagonal2) {
                    item.kind = ReportItem::Kind::Line;
                    item.line = o.shape == Object::Shape::Diagonal1
                                    ? QLineF(item.rect.topLeft(), item.rect.bottomRight())
                                    : QLineF(item.rect.bottomLeft(), item.rect.topRight());
                } else
                    continue; // shapes we do not draw
                break;
            case Object::Type::Picture: {
                item.kind = ReportItem::Kind::Image;
                item.picture = p.picture;
                item.keepAspect = o.keepAspect;
                if (!o.stretched && item.picture) {
                    QSizeF natural = item.picture->size();
                    natural = natural.boundedTo(item.rect.size());
                    const QPointF at = o.center ? QPointF(item.rect.center().x() - natural.width() / 2,
                                                          item.rect.center().y() - natural.height() / 2)
                                                : item.rect.topLeft();
                    ReportItem picture = item;
                    picture.rect = QRectF(at, natural);
                    picture.frame = ReportFrame();
                    keep(std::move(picture));
                    item.picture.reset(); // the frame stays on the object's box
                }
                break;
            }
            case Object::Type::Barcode:
                item.kind = ReportItem::Kind::Barcode;
                item.text = p.text;
                item.barcode = p.barcode;
                break;
            }
            keep(std::move(item));
        }
    }

    double leftEdge() const { return cp->page->leftMargin * UnitsPerMm; }

    // Counts the fonts the texts laid out so far looked up, as measured and as painted, once
    // each in a report: Qt looks each distinct font up again when it paints the first text of
    // it, and each family through fontconfig.
    bool chargeFonts() {
        const TextMeasure::Lookups& now = measure.lookups();
        const qint64 units =
            (now.fonts - fontsCharged.fonts) * FontLookup + (now.families - fontsCharged.families) * FamilyLookup;
        fontsCharged = now;
        return units == 0 || work(units);
    }

    void resetOwnedBy(const CompiledBand* band) {
        const auto it = aggregatesShown.find(band);
        if (it == aggregatesShown.end() || !work(qint64(it->second.size()) * ReportExpression::Work::Node))
            return;
        for (Accumulator* acc : it->second)
            acc->reset();
    }

    // Adds each aggregate's value of the row; a text read as a number counts its characters.
    void accumulate(const CompiledBand* master) {
        const auto it = aggregatesOfRows.find(master);
        if (it == aggregatesOfRows.end())
            return;
        for (Accumulator* acc : it->second)
            if (spend()) {
                const QVariant v = acc->expr->aggregateArgument(acc->key, *this);
                const qsizetype text = value::textSize(v);
                if (text == 0 || work(text * ReportExpression::Work::Scanned))
                    acc->add(v);
            }
    }

    void flushColumns() {
        if (column > 0) {
            y = rowTop + rowHeight;
            column = 0;
            rowHeight = 0;
        }
    }

    // Whether the page holds anything below its headers (bands of no height too).
    bool hasBody() const { return y > bodyTop + 0.01 || (page && pageItems > bodyItems); }

    // Whether the objects placed fit on the page beside what it holds, with room for the items
    // of its footers (as many as their objects make at most).
    bool fitsPage(const std::vector<Placed>& placed) const {
        const Load l = load(placed);
        return pageItems + l.items + cp->footerItems <= MaxPageItems && pageText + l.text <= MaxPageText &&
               pageLines + l.lines <= MaxPageLines && pageRuns + l.runs <= MaxPageRuns;
    }

    // Breaks the page before a band of height h and the objects placed when it does
    // not fit: below the page's foot, or beyond what a page may hold.
    void ensureSpace(double h, const std::vector<Placed>& placed) {
        if (aborted || !page || !hasBody())
            return;
        if (y + h > bottomLimit + 0.01 || !fitsPage(placed))
            newPage();
    }

    // Prints a band and its children in turn at the current position; breaks the page
    // before each first when it does not fit and breaking is allowed.
    void printBand(CompiledBand* first, bool allowBreak = true) {
        for (CompiledBand* cb = first; cb; cb = cb->child) {
            if (!cb->band->visible || !spend())
                return;
            flushColumns();
            if (allowBreak && cb->band->startNewPage && hasBody())
                newPage();
            std::vector<Placed> placed;
            double h = layoutBand(*cb, placed);
            if (allowBreak) {
                const int before = pageNo;
                ensureSpace(h, placed);
                if (pageNo != before)
                    h = layoutBand(*cb, placed);
            }
            place(placed, leftEdge(), y);
            y += h;
            resetOwnedBy(cb);
        }
    }

    void printMasterRow(Section& s) {
        CompiledBand* cb = s.master;
        const Band& b = *cb->band;
        if (b.columns <= 1) {
            printBand(cb);
            accumulate(cb);
            return;
        }
        if (!spend())
            return;
        std::vector<Placed> placed;
        double h = layoutBand(*cb, placed);
        // A row of columns that the page cannot hold ends before the column, which starts the next.
        if (column > 0 && !fitsPage(placed))
            flushColumns();
        if (column == 0) {
            const int before = pageNo;
            ensureSpace(h, placed);
            if (pageNo != before)
                h = layoutBand(*cb, placed);
            rowTop = y;
            rowHeight = 0;
        }
        const double areaWidth = (cp->page->paperWidth - cp->page->leftMargin - cp->page->rightMargin) * UnitsPerMm;
        const double colWidth = b.columnWidth > 0 ? b.columnWidth : areaWidth / b.columns;
        place(placed, leftEdge() + column * (colWidth + b.columnGap), rowTop);
        rowHeight = qMax(rowHeight, h);
        accumulate(cb);
        if (++column >= b.columns) {
            y = rowTop + rowHeight;
            column = 0;
            rowHeight = 0;
        }
    }

    void startPage(bool first) {
        if (int(doc.pages.size()) >= MaxPages) {
            aborted = true;
            page = nullptr;
            return;
        }
        const TemplatePage& tp = *cp->page;
        // Pages of a report hold about as many items as the one before: room for them
        // saves moving each item as the page fills.
        const size_t before = doc.pages.empty() ? 0 : doc.pages.back().items.size();
        doc.pages.emplace_back();
        Progress::advance(qint64(doc.pages.size()));
        page = &doc.pages.back();
        page->items.reserve(before + before / 8);
        pageItems = 0;
        pageText = 0;
        pageLines = 0;
        pageRuns = 0;
        page->size = QSizeF(tp.paperWidth * UnitsPerMm, tp.paperHeight * UnitsPerMm);
        page->landscape = tp.paperWidth > tp.paperHeight;
        ++pageNo;
        ++pageInTemplate;
        column = 0;
        rowHeight = 0;
        y = tp.topMargin * UnitsPerMm;
        bodyTop = y;
        const double footer = cp->pageFooter ? cp->pageFooter->band->height : 0;
        // A page of endless height grows with its bands up to the largest sheet.
        bottomLimit =
            ((tp.endlessHeight ? TemplatePage::MaxPaperMm : tp.paperHeight) - tp.bottomMargin) * UnitsPerMm - footer;

        if (cp->items.least > MaxPageItems) // objects on every page that no page can hold
            aborted = true;
        if (!cp->objects.empty() && !aborted) {
            std::vector<Placed> placed;
            resolvedText = 0;
            for (const CompiledObject& co : cp->objects)
                if (co.obj->visible && tick()) {
                    placed.push_back(resolveObject(co));
                    finishObject(placed.back());
                }
            place(placed, leftEdge(), tp.topMargin * UnitsPerMm);
        }
        auto pageHeader = [&] {
            if (cp->pageHeader && (pageInTemplate > 1 || cp->pageHeader->band->printOnFirstPage))
                printBand(cp->pageHeader, false);
        };
        if (first && tp.titleBeforeHeader) {
            printBand(cp->title, false);
            pageHeader();
        } else {
            pageHeader();
            if (first)
                printBand(cp->title, false);
        }
        printBand(cp->columnHeader, false);
        if (!first && activeSection) {
            if (activeSection->header && activeSection->header->band->reprintOnNewPage)
                printBand(activeSection->header, false);
            for (int g = 0; g < openGroups; ++g) {
                CompiledBand* gh = activeSection->groups[size_t(g)].header;
                if (gh->band->reprintOnNewPage)
                    printBand(gh, false);
            }
        }
        bodyTop = y;
        bodyItems = page ? pageItems : 0;
    }

    void finishPage(bool last) {
        if (!page)
            return;
        flushColumns();
        const TemplatePage& tp = *cp->page;
        printBand(cp->columnFooter, false);
        if (CompiledBand* pf = cp->pageFooter;
            pf && (pageInTemplate > 1 || pf->band->printOnFirstPage) && (!last || pf->band->printOnLastPage)) {
            std::vector<Placed> placed;
            const double h = layoutBand(*pf, placed);
            const double at = tp.endlessHeight ? y : (tp.paperHeight - tp.bottomMargin) * UnitsPerMm - h;
            place(placed, leftEdge(), at);
            y = at + h;
            resetOwnedBy(pf);
        }
        if (cp->overlay) {
            std::vector<Placed> placed;
            layoutBand(*cp->overlay, placed);
            place(placed, leftEdge(), tp.topMargin * UnitsPerMm);
        }
        if (tp.endlessHeight)
            page->size.setHeight(
                qBound(10 * UnitsPerMm, y + tp.bottomMargin * UnitsPerMm, TemplatePage::MaxPaperMm * UnitsPerMm));
    }

    void newPage() {
        finishPage(false);
        startPage(false);
    }

    void setRow(const Section& s, int r) {
        if (s.dataSet)
            currentRow[s.dataSet] = r;
    }

    QString groupValue(const Group& g) { return g.condition ? value::toText(evaluate(*g.condition)) : QString(); }

    void closeGroups(Section& s, int level) {
        for (int g = openGroups - 1; g >= level; --g)
            printBand(s.groups[size_t(g)].footer);
        openGroups = qMin(openGroups, level);
    }

    void runSection(Section& s) {
        const Band& mb = *s.master->band;
        int rows = 0;
        if (s.dataSet)
            rows = s.dataSet->rowCount();
        else if (mb.dataSet.isEmpty())
            rows = mb.rowCount;
        if (rows == 0 && !mb.printIfDetailEmpty)
            return;
        activeSection = &s;
        openGroups = 0;
        lineNo = 0;
        setRow(s, 0);
        printBand(s.header);
        std::vector<QString> last(s.groups.size());
        for (int r = 0; r < rows && !aborted; ++r) {
            setRow(s, r);
            std::vector<QString> values;
            for (const Group& g : s.groups)
                values.push_back(groupValue(g));
            int change = r == 0 ? 0 : -1;
            for (size_t g = 0; change < 0 && g < values.size(); ++g)
                if (values[g] != last[g])
                    change = int(g);
            if (change >= 0 && !s.groups.empty()) {
                if (r > 0) {
                    setRow(s, r - 1);
                    closeGroups(s, change);
                    setRow(s, r);
                }
                for (size_t g = size_t(change); g < s.groups.size(); ++g) {
                    openGroups = int(g) + 1;
                    printBand(s.groups[g].header);
                }
                lineNo = 0;
            }
            last = values;
            ++lineNo;
            ++rowNo;
            printMasterRow(s);
        }
        flushColumns();
        if (rows > 0)
            setRow(s, rows - 1);
        closeGroups(s, 0);
        printBand(s.footer);
        activeSection = nullptr;
    }

    // One layout of the whole report within budget steps; a pass that does not record only
    // counts its pages.
    void renderPass(bool record, qint64 budget) {
        ++pass;
        recording = record;
        stepBudget = budget;
        doc = ReportDocument();
        page = nullptr;
        pageNo = 0;
        rowNo = 0;
        aborted = false;
        steps = 0;
        resolvedText = 0;
        workUnits = 0;
        itemCount = 0;
        textCount = 0;
        lineCount = 0;
        runCount = 0;
        pixelCount = 0;
        currentRow.clear();
        for (auto& [key, acc] : accumulators)
            acc.reset();
        for (auto& p : pages) {
            if (aborted)
                break;
            cp = p.get();
            pageInTemplate = 0;
            activeSection = nullptr;
            openGroups = 0;
            startPage(true);
            for (auto& s : cp->sections) {
                if (aborted)
                    break;
                runSection(*s);
            }
            printBand(cp->summary);
            finishPage(true);
        }
    }
};

ReportRenderer::ReportRenderer(const ReportTemplate& tpl, const std::vector<const ReportDataSet*>& dataSets,
                               VariableFunction variables, const QString& dataFolder, ReportWatch* watch)
    : d(std::make_unique<Impl>(tpl, dataSets, std::move(variables), dataFolder, watch)) {}

ReportRenderer::~ReportRenderer() = default;

ReportDocument ReportRenderer::render() {
    const QDateTime now = Clock::now();
    d->reportDate = now.date();
    d->reportTime = QDateTime(d->reportDate, now.time(), Qt::UTC);
    d->callerValues.clear();
    d->totalPages = 0;
    // The pages are counted within half the steps and laid out in what that leaves: both passes
    // do the same work, so a report cut counting is cut at the same place laid out, and the page
    // count it prints is the count of what it holds.
    qint64 budget = MaxSteps;
    if (d->needsTotalPages) {
        d->renderPass(false, MaxSteps / 2);
        d->totalPages = int(d->doc.pages.size());
        budget -= qMin(d->steps, MaxSteps / 2);
    }
    // A stopped layout shows nothing: the page count's pass lays out no other.
    if (!d->watch->stopped()) {
        d->renderPass(true, budget);
        d->doc.steps = MaxSteps - budget + qMin(d->steps, budget);
    }
    d->doc.cut = d->aborted;
    d->doc.stopped = d->watch->stopped();
    return std::move(d->doc);
}

} // namespace report
