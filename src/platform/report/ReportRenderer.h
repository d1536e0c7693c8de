#pragma once
// Lays a template out over its data sets and variables: the band engine that turns
// a ReportTemplate into the pages of a ReportDocument.
//
// Per template page: the report title, then page header; each data band with its
// header, group headers and footers (a group changes when its condition's value
// changes from one row to the next) and footer; the report summary. A band that
// does not fit above the page footer goes to a new page, which starts with the page
// header and the data header and group headers marked to print again; the page
// footer stands at the foot of every page. Aggregates (SUM, COUNT, AVG, MIN, MAX)
// add up the rows of their data band since their own band last printed: a group
// footer's over its group, a page footer's over its page, a summary's over all.
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class ReportDataSet;
class ReportWatch;

class ReportRenderer {
public:
    using VariableFunction = std::function<std::optional<QString>(const QString& name)>;

    // dataFolder: where picture files named in the template are looked for. watch (not owned;
    // one of its own when null) counts the layout's steps: the layout stops when it says so, cut
    // past its time and stopped at the user's stop.
    ReportRenderer(const ReportTemplate& tpl, const std::vector<const ReportDataSet*>& dataSets,
                   VariableFunction variables, const QString& dataFolder, ReportWatch* watch = nullptr);
    ~ReportRenderer();

    ReportDocument render();

    // Pages a report may have, objects, characters of text, lines and runs of text it may
    // hold (the lines of its texts, each bar of a barcode counting as one; the runs of one
    // script, direction and face its texts are shaped and drawn in, beyond each text's
    // first), and steps of work its layout may take (bands printed, expressions worked out,
    // barcodes encoded); a layout that runs past one of them stops there and its document
    // says it was cut. The objects are what the delivered daily sales report holds over a
    // busy shop's quarter with room to spare (55,000 lines whole at three lines a sale or more;
    // at five, some 65,000 lines over 2,400 pages), the text and lines about as much again, the
    // runs several times what that report holds when every name mixes Chinese and Latin
    // letters; a template at them takes some 6 s of one core and 450 MB to prepare and preview.
    // A report that prints its page count takes the steps of both its passes from MaxSteps, the
    // count's from half of it.
    static constexpr int MaxPages = 5000;
    static constexpr qint64 MaxSteps = 5'000'000;
    // An expression's evaluation is a step and what it does beyond (ReportExpression::Work: the
    // nodes it visits, the characters its operations touch) a step for each WorkPerStep units
    // of it: a step is some 0.25 µs.
    static constexpr qint64 WorkPerStep = 256;
    // What a font looks up, in the units of an expression's work (some nanosecond): each
    // distinct family, size and style some 0.2 ms to measure and to paint its first text, and
    // each distinct family some 3.5 ms more, through fontconfig (ReportTemplate::MaxFontFamilies).
    static constexpr qint64 FontLookup = 200'000;
    static constexpr qint64 FamilyLookup = 3'500'000;
    static constexpr int MaxItems = 700'000;
    static constexpr qsizetype MaxText = 8'000'000;
    static constexpr qint64 MaxLines = 1'000'000;
    static constexpr qint64 MaxRuns = 500'000;
    // Pixels of the pictures a report may place, each placement counting its picture's: ten
    // times what a template's pictures may hold (a logo of 50,000 pixels on each of 5,000
    // labels). A picture is decoded once and every placement shares it, but a printer draws
    // each placement from the whole picture.
    static constexpr qint64 MaxPlacedPixels = 10 * ReportTemplate::MaxPicturePixels;
    // What one page may hold: a band that would carry a page past it goes to a new page,
    // as one too tall for it does, so that every page can be drawn (a preview records
    // each page in memory of its own).
    static constexpr int MaxPageItems = 20'000;
    static constexpr qsizetype MaxPageText = 500'000;
    static constexpr qint64 MaxPageLines = 50'000;
    static constexpr qint64 MaxPageRuns = 25'000;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
