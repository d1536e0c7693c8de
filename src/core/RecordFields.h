#pragma once
// The input controls of the generic record dialogs, one per line of a field list
// ("商号=string"): a label "<field>： " and a control by type at the design's
// places, plus a "设定" button beside each option-list box. Also the typed values
// that the dialogs bind when they write a row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QWidget;
class QLabel;
class QPushButton;

class RecordFields {
public:
    struct Field {
        QString name;
        QString type;     // string, stringlist, integer, date, float; anything else has no control
        int position = 0; // 1-based line of the field list
        QWidget* control = nullptr;
        QPushButton* setButton = nullptr; // stringlist: "设定"
    };
    enum class Mode { Entry, View };

    // Controls go into area; window is the dialog whose height grows by 30 per row.
    RecordFields(QWidget* area, QWidget* window);

    // Splits a field list line at its first "=".
    static Field parseLine(const QString& line, int position);

    // Builds the controls of fieldList. Option-list boxes are filled from the list
    // named like the field (read on the main window's TEMPADO); in Entry mode the
    // other controls get their initial values.
    void build(const QStringList& fieldList, Mode mode);
    // Destroys every control and sets the window height back to 92.
    void clear();

    std::vector<Field>& fields() { return m_fields; }
    const std::vector<Field>& fields() const { return m_fields; }
    const Field* byPosition(int position) const;

    static QString text(const Field& f);
    static void setText(const Field& f, const QString& text);
    // Whether a date edit holds no date (only its mask).
    static bool isBlankDate(const Field& f);
    // The value a field's text is bound as: integer and float as numbers (a blank one as
    // NULL), date as a date, the others as the text. Throws db::Error when the text is
    // not such a value.
    static QVariant boundValue(const QString& type, const QString& text);

    // The values of an option list, in the order they were added.
    static QStringList optionValues(const QString& list);

    static constexpr int baseHeight = 92;

private:
    void resizeWindow(int rows);
    QWidget* m_area;
    QWidget* m_window;
    std::vector<Field> m_fields;
    std::vector<QWidget*> m_widgets; // everything made by build()
};
