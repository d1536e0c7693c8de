#pragma once
// One column of a DBGridEh, as the design describes its grid columns.
#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

struct GridColumn {
    enum class Footer { None, Text, Sum };

    // How a user edits the column's cells (where the grid and the column may be edited).
    struct Editor {
        enum class Kind {
            Line,     // a line edit holding the value's text
            PickList, // a drop-down of items
            Spin,     // a number with up and down buttons; step, decimals and range follow the field's kind
        };
        Kind kind = Kind::Line;
        QStringList items;  // PickList: the values offered, in order
        bool fixed = false; // PickList: only the items may be chosen; otherwise any typed text too

        static Editor pickList(const QStringList& items = {}, bool fixed = false) {
            return {Kind::PickList, items, fixed};
        }
        static Editor spin() { return {Kind::Spin, {}, false}; }
        bool operator==(const Editor&) const = default;
    };

    QString fieldName;
    QString title;  // the field name when empty
    int width = 64; // pixels; kept while the column is hidden
    // The width is the user's (a drag, or a width restored from the grid layout file): the
    // grid shows it as it is. Otherwise the grid widens the column to its title and content.
    bool sized = false;
    bool visible = true;
    QString displayFormat; // "#,##0.00", "yyyy-mm-dd"; empty: the value's own text
    bool checkBox = false; // a flag column, drawn as a check box
    bool readOnly = false;
    Footer footer = Footer::None;
    QString footerText;           // Footer::Text
    Qt::Alignment alignment = {}; // none: numbers right, texts left
    QColor color;                 // the cells' background; invalid: the grid's own
    QColor textColor;             // the cells' text, also in the current row; invalid: the row's or the grid's
    bool editButton = false;      // an ellipsis button in the current row's cell (DBGridEh::editButtonClicked)
    Editor editor;                // the cell editor; a check box column is toggled instead

    QString caption() const { return title.isEmpty() ? fieldName : title; }

    // A column of field at width pixels, titled title (the field name when empty).
    static GridColumn make(const QString& field, int width, const QString& title = {}) {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        return c;
    }

    // A column of a document's line grid: field (UTF-8) titled title, read-only or not,
    // shown or hidden, with its footer; the width is the grid's default.
    static GridColumn line(const char* field, const char* title, bool readOnly, bool visible = true,
                           Footer footer = Footer::None) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.readOnly = readOnly;
        c.visible = visible;
        c.footer = footer;
        return c;
    }

    // The background of the cells a user may type into.
    static QColor editableColor() { return QColor(204, 232, 255); }
    // Gives every editable column of columns that background.
    static void colourEditable(std::vector<GridColumn>& columns) {
        for (GridColumn& c : columns)
            if (!c.readOnly)
                c.color = editableColor();
    }
};
