#pragma once
// A report template as read from a .fr3 file: the XML band layout (a report of
// pages, bands and objects). Only layout is read: scripts, events, dialog pages and
// database components of a template are data we never run, and objects or bands
// we do not draw are skipped.
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportPicture.h"
#include "platform/report/ReportValue.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace report {

class ReportWatch;

// A piece of a text with [expressions] as the template's loading compiled it: a literal text, or
// an expression (an expression that does not parse stays the literal text it was written as).
struct TextPiece {
    QString literal;
    std::shared_ptr<const ReportExpression> expr;
};
using CompiledText = std::vector<TextPiece>;

struct TemplateObject {
    enum class Type { Memo, Line, Shape, Picture, Barcode };
    enum class Stretch { DontStretch, ActualHeight, MaxHeight };
    enum class Shape { Rectangle, RoundRectangle, Ellipse, Diagonal1, Diagonal2, Other };

    Type type = Type::Memo;
    QString name;
    QRectF geometry; // relative to the band (report units)
    bool visible = true;

    // Memo.
    QString text; // with [expressions]
    ReportFont font;
    ReportFrame frame;
    QColor fill;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    Stretch stretch = Stretch::DontStretch;
    double gapX = 2, gapY = 1;
    bool hideZeros = false;
    bool allowExpressions = true;
    QString exprOpen = QStringLiteral("["), exprClose = QStringLiteral("]");
    DisplayFormat displayFormat;
    QString dataSet, dataField; // a memo, picture or barcode bound to a field

    // Line and shape.
    bool diagonal = false;
    Shape shape = Shape::Rectangle;

    // Picture: the one the template holds (null: none), decoded once the whole template is
    // read and its pictures found within the bound (pictureData holds its bytes until then),
    // and shared by every item that shows it.
    std::shared_ptr<const ReportPicture> picture;
    QByteArray pictureData;
    QString fileLink; // a file in the data folder, may hold [expressions]
    bool stretched = true;
    bool keepAspect = true;
    bool center = false;

    // Barcode.
    QString barType;
    QString expression; // without brackets
    bool showText = true;
    bool calcCheckSum = true;

    // Compiled as the template is read: the text (one literal piece where expressions are not
    // allowed), the file link, the barcode's expression (null: none, or not an expression).
    CompiledText compiledText;
    CompiledText compiledFileLink;
    std::shared_ptr<const ReportExpression> compiledBarcode;

    // Whether it makes an item on a page: a hidden object or a shape of no known kind does not.
    bool drawn() const { return visible && !(type == Type::Shape && shape == Shape::Other); }
};

struct TemplateBand {
    enum class Kind {
        ReportTitle,
        ReportSummary,
        PageHeader,
        PageFooter,
        Header,
        Footer,
        MasterData,
        DetailData,
        GroupHeader,
        GroupFooter,
        ColumnHeader,
        ColumnFooter,
        Child,
        Overlay
    };
    Kind kind = Kind::MasterData;
    QString name;
    double top = 0, height = 0, left = 0, width = 0;
    bool visible = true;
    bool stretched = false;
    QString dataSet; // the data set's name as templates address it
    int rowCount = 0;
    QString condition;                                         // group header
    std::shared_ptr<const ReportExpression> compiledCondition; // a group header's; null: none
    bool startNewPage = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool reprintOnNewPage = false;
    bool printIfDetailEmpty = false;
    int columns = 1;
    double columnWidth = 0, columnGap = 0;
    QString child;      // name of the child band printed after this one
    int childBand = -1; // its index among the page's bands; -1: none
    ReportFont font;
    std::vector<TemplateObject> objects;
};

struct TemplatePage {
    // The largest sheet either way, in millimetres; a page of endless height breaks
    // there too, so every page fits a preview, a PDF (up to 5080 mm) and a printer.
    static constexpr double MaxPaperMm = 5000;

    QString name;
    double paperWidth = 210, paperHeight = 297; // millimetres
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    bool landscape = false;
    bool endlessHeight = false;
    bool titleBeforeHeader = true;
    ReportFont font;
    std::vector<TemplateBand> bands;
    std::vector<TemplateObject> objects; // placed on the page itself, on every sheet
};

struct ReportTemplate {
    std::vector<TemplatePage> pages;
    // Component names of data sets ("frxDBDataset1") to the names templates use.
    std::map<QString, QString> dataSetAliases;
    // Variables defined in the template: name and expression.
    std::vector<std::pair<QString, QString>> variables;
    // Their expressions compiled, by name in lower case (the last of a name; null: not an expression).
    std::map<QString, std::shared_ptr<const ReportExpression>> compiledVariables;
    QString printerName; // empty: the default printer
    bool showPrintDialog = true;
    int copies = 1;

    // The pixels a template's pictures may hold all together: a logo, a signature or a
    // scanned form (an A4 page at 300 dpi: 8.7 million) each hold far fewer; some 100 MB
    // once decoded. They count as what each picture decodes to (a GIF: its logical screen,
    // whatever its first image's size), first as their headers declare it, before any is
    // decoded, then as decoded. A template beyond it is damaged.
    static constexpr qint64 MaxPicturePixels = 25'000'000;

    // What a template's elements may hold, looked at before Qt's reader parses them: it checks
    // each attribute of an element against every one before it, so that an element of n
    // attributes costs n(n-1)/2 checks. An object has a few dozen; an element of more than
    // MaxAttributes, or elements that together cost more than MaxAttributeChecks (some
    // 70 ms), make the template damaged, as does a document type declaration (its attribute
    // defaults and entities would give elements attributes and markup the text does not show).
    static constexpr qsizetype MaxAttributes = 1000;
    static constexpr qint64 MaxAttributeChecks = 20'000'000;

    // Font families a template's texts may name: each distinct family Qt looks up through
    // fontconfig once, some 0.3 ms to measure and some 3 ms to paint (more the more it has looked
    // up), and a template names a few. A font of a family beyond them takes the default family.
    static constexpr int MaxFontFamilies = 64;

    // The nodes a template's expressions may compile to all together, each expression written
    // counting one at least (one that does not parse too): a node takes some 0.5 us and 300 bytes
    // to compile and keep, and the delivered templates hold some hundreds (a memo of 20,000
    // expressions, a tree of 4,096 calls some 16,000). A template beyond it is damaged.
    static constexpr qint64 MaxExpressionNodes = 250'000;

    // Reads the bytes of a .fr3 file and compiles its expressions. False, with *error set, when
    // they are not a report template (not XML, or not a report, elements beyond the bounds above,
    // pictures or expressions beyond theirs, or child bands whose links come back to a band, which
    // would print itself without end). watch, when given, counts the reading's steps (its
    // elements, its pictures decoded, its expressions compiled): the reading ends, false, once it
    // says stop (*error then empty when the user stopped it).
    static bool parse(const QByteArray& data, ReportTemplate& out, QString* error, ReportWatch* watch = nullptr);
};

} // namespace report
