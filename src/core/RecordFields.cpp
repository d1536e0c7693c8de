/*
 * Turns "name=type" lines into labelled input controls stacked in one area, and converts their
 * text into values for a database write. build() clears the old controls, parses each line,
 * creates the control its type calls for and records the field in m_fields, while m_widgets keeps
 * the created widgets for clear() to delete. Both end in resizeWindow(), which fits the dialog to
 * the row count. boundValue() throws db::Error on text that does not fit the type, a blank date
 * included, so isBlankDate() has to be asked first where a date may stay empty.
 */
#include "core/RecordFields.h"

#include "core/LoginState.h"
#include "core/TTypeForm.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
// The second digit of month and day is optional and text() drops unfilled places, so an edit can
// yield "2024-3-5", or "--" when nothing is typed.
const QString dateMask = QStringLiteral("0000-90-90;_");
constexpr int controlLeft = 88, controlWidth = 185, firstTop = 10, rowStep = 30;
constexpr int buttonLeft = 283, buttonWidth = 34, buttonHeight = 22, dateLabelLeft = 21;
} // namespace

RecordFields::RecordFields(QWidget* area, QWidget* window) : m_area(area), m_window(window) {}

RecordFields::Field RecordFields::parseLine(const QString& line, int position) {
    Field f;
    const qsizetype eq = line.indexOf(u'=');
    f.name = eq < 0 ? line : line.left(eq);
    f.type = eq < 0 ? QString() : line.mid(eq + 1);
    f.position = position;
    return f;
}

QStringList RecordFields::optionValues(const QString& list) {
    QStringList values;
    // This query object is shared through the login state, so the call discards whatever SQL,
    // parameters or open rows it held.
    db::Query* q = LoginState::current()->TEMPADO;
    q->Close();
    q->clearSql();
    q->clearParams();
    q->setSql(QStringLiteral("SELECT \"下拉值\" FROM \"属性设置表\" WHERE \"类别\" = :str1 ORDER BY \"编号\""));
    q->setParam(QStringLiteral("str1"), list);
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        values << q->asString(QStringLiteral("下拉值"));
    q->Close();
    return values;
}

void RecordFields::build(const QStringList& fieldList, Mode mode) {
    clear();
    int rows = 0;
    for (int i = 0; i < fieldList.size(); ++i) {
        Field f = parseLine(fieldList.at(i), i + 1);
        const int top = firstTop + rows * rowStep;
        QWidget* control = nullptr;
        if (f.type == QLatin1String("string") || f.type == QLatin1String("integer") ||
            f.type == QLatin1String("float")) {
            auto* e = new QLineEdit(m_area);
            if (f.type == QLatin1String("integer")) {
                // Lets an empty text or a lone "-" through while typing; boundValue() later makes
                // the first NULL and rejects the second.
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), e));
                if (mode == Mode::Entry)
                    e->setText(QStringLiteral("1"));
            } else if (f.type == QLatin1String("float")) {
                e->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), e));
                if (mode == Mode::Entry)
                    e->setText(QStringLiteral("0.0"));
            }
            control = e;
        } else if (f.type == QLatin1String("stringlist")) {
            auto* b = new QComboBox(m_area);
            b->setEditable(true);
            b->setInsertPolicy(QComboBox::NoInsert);
            QStringList values;
            try {
                values = optionValues(f.name);
            } catch (const db::Error& e) {
                // A failed read is only reported: the box stays empty but editable, and the
                // remaining fields are still built.
                Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
            }
            b->addItems(values);
            b->setEditText(values.isEmpty() ? QString() : values.first());
            control = b;
            f.setButton = new QPushButton(QStringLiteral("设定"), m_area);
            f.setButton->setProperty("FieldName", f.name);
            f.setButton->setProperty("Position", 0);
            f.setButton->setGeometry(buttonLeft, top, buttonWidth, buttonHeight);
            const QString list = f.name;
            // The button is also the context object, so the connection ends when clear() deletes
            // it; the list name is captured by value because f is gone by the time of a click.
            QObject::connect(f.setButton, &QPushButton::clicked, f.setButton, [list] {
                TTypeForm* t = Forms::get<TTypeForm>();
                t->Leibie = list;
                t->Panel2->setText(list);
                t->open();
            });
            m_widgets.push_back(f.setButton);
        } else if (f.type == QLatin1String("date")) {
            auto* e = new QLineEdit(m_area);
            e->setInputMask(dateMask);
            if (mode == Mode::Entry)
                e->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
            control = e;
        }
        if (!control) {
            // Kept without a control so that fields() still mirrors the whole list; byPosition()
            // skips such a field and text() returns an empty string for it.
            m_fields.push_back(f);
            continue;
        }
        control->setProperty("FieldName", f.name);
        control->setProperty("Position", f.position);
        control->setGeometry(controlLeft, top, controlWidth, buttonHeight);
        auto* label = new QLabel(f.name + QStringLiteral("： "), m_area);
        const int labelLeft = mode == Mode::View && f.type == QLatin1String("date") ? dateLabelLeft : 0;
        label->setGeometry(labelLeft, top, controlLeft - labelLeft, buttonHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_widgets.push_back(label);
        m_widgets.push_back(control);
        // Must be set before the push below, which stores a copy of f.
        f.control = control;
        m_fields.push_back(f);
        ++rows;
    }
    // Children added to an area that is already visible stay hidden until shown explicitly.
    for (QWidget* w : m_widgets)
        w->show();
    m_area->setMinimumHeight(firstTop + rows * rowStep);
    resizeWindow(rows);
}

void RecordFields::clear() {
    for (QWidget* w : m_widgets)
        delete w;
    m_widgets.clear();
    m_fields.clear();
    m_area->setMinimumHeight(0);
    resizeWindow(0);
}

void RecordFields::resizeWindow(int rows) {
    // The layout takes the field area's new minimum first, so the window may shrink.
    if (QLayout* l = m_window->layout())
        l->activate();
    // Three rows give 92 + 3 * 30 = 182; zero rows, from clear(), give 92.
    m_window->resize(m_window->width(), baseHeight + rows * rowStep);
}

// The pointer goes into m_fields, so the next build() or clear() invalidates it.
const RecordFields::Field* RecordFields::byPosition(int position) const {
    for (const Field& f : m_fields)
        if (f.position == position && f.control)
            return &f;
    return nullptr;
}

QString RecordFields::text(const Field& f) {
    if (auto* e = qobject_cast<QLineEdit*>(f.control))
        return e->text();
    if (auto* b = qobject_cast<QComboBox*>(f.control))
        return b->currentText();
    return {};
}

void RecordFields::setText(const Field& f, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(f.control))
        e->setText(text);
    else if (auto* b = qobject_cast<QComboBox*>(f.control))
        b->setEditText(text);
}

bool RecordFields::isBlankDate(const Field& f) {
    QString t = text(f);
    t.remove(u'-');
    return t.trimmed().isEmpty();
}

QVariant RecordFields::boundValue(const QString& type, const QString& text) {
    // A number left blank is no number: the column stays empty (a row read with an empty
    // amount can be saved again as it was).
    const bool number = type == QLatin1String("integer") || type == QLatin1String("float");
    if (number && text.trimmed().isEmpty())
        return QVariant();
    if (type == QLatin1String("integer")) {
        bool ok = false;
        // ok is also false when the number does not fit 64 bits, so overflow is refused like any
        // other bad text.
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("“%1”不是有效的整数。").arg(text));
        return QVariant(n);
    }
    if (type == QLatin1String("float")) {
        if (const auto c = Currency::parse(text))
            return QVariant::fromValue(*c);
        // Asked only after parsing failed, to tell an amount that is too large from text that is
        // no number.
        if (Currency::isOutOfRange(text))
            throw db::Error(CurrencyOverflow::message());
        throw db::Error(QStringLiteral("“%1”不是有效的数值。").arg(text));
    }
    if (type == QLatin1String("date")) {
        QString t = text;
        t.remove(u' ');
        QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        // Accepts single-digit months and days: "2024-3-5" fails the first pattern and is read by
        // this one.
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            throw db::Error(QStringLiteral("“%1”不是有效的日期。").arg(text));
        return QVariant(d);
    }
    // Text is bound untrimmed, and a blank one stays an empty string instead of becoming NULL.
    return QVariant(text);
}
