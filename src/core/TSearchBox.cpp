/*
 * Turns up to five rows of column, comparison and value into one SELECT with bound parameters and
 * runs it on the query object of the list window that asked. searchList stores that window, its
 * query, the table and the column names before it opens the form; FormShow then fills the column
 * boxes and FlatButton4Click builds and opens the statement. Focus changes caught by eventFilter
 * load the options of a value box and explain flag columns. A search that cannot be built or
 * opened goes through resetCaller, which puts the query back on its whole table.
 */
#include "core/TSearchBox.h"

#include "core/LoginState.h"
#include "core/database/ColumnTypes.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {
// Shared by three failures in FlatButton4Click: a value that does not fit its column, an unknown
// comparison, and a statement the database refuses.
const QString badInput = QStringLiteral("输入格式不正确,请更改查询条件！");

// The value as the column's kind binds it; nullopt when it is not such a value.
std::optional<QVariant> convert(ColumnTypes::Kind kind, const QString& text) {
    switch (kind) {
    case ColumnTypes::Kind::Number:
    case ColumnTypes::Kind::Flag:
        // Flags take the same path as numbers, so a flag column is compared with a typed number
        // such as -1 or 0; text the parser refuses gives nullopt.
        if (const auto c = Currency::parse(text))
            return QVariant::fromValue(*c);
        return std::nullopt;
    case ColumnTypes::Kind::Text:
        // Bound as typed, without trimming, so blanks round the value take part in the comparison.
        return QVariant(text);
    case ColumnTypes::Kind::Date: {
        const QString t = text.trimmed();
        QDateTime dt = Clock::parse(t);
        // The extra formats run only when Clock::parse refuses the text, and the first one that
        // fits wins. M and d accept one or two digits, so 2024/3/5 fits yyyy/M/d; a format without
        // a time part gives midnight.
        if (!dt.isValid())
            for (const char* format :
                 {"yyyy-M-d", "yyyy/M/d", "yyyy-M-d H:mm:ss", "yyyy/M/d H:mm:ss", "yyyy-M-d H:mm"}) {
                dt = QDateTime::fromString(t, QString::fromLatin1(format));
                if (dt.isValid())
                    break;
            }
        if (!dt.isValid())
            return std::nullopt;
        return QVariant(dt);
    }
    // FlatButton4Click drops rows of this kind before it converts, so nullopt here is only the
    // fallback for other callers.
    case ColumnTypes::Kind::None:
        break;
    }
    return std::nullopt;
}
} // namespace

// Serves both as the drop-down of the comparison boxes and as the list of operators
// FlatButton4Click accepts. The boxes are editable and the operator is put into the SQL as text,
// not bound, so an entry added here must be a valid operator with one operand on its right.
QStringList TSearchBox::comparisons() {
    return {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};
}

TSearchBox::TSearchBox() {
    setObjectName(QStringLiteral("SearchBox"));
    setWindowTitle(QStringLiteral("自由组合查询"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Panel1 = new QLabel(QStringLiteral(" 请更改查询条件"), this);
    QFont f = Panel1->font();
    f.setBold(true);
    Panel1->setFont(f);

    auto box = [this](const char* name) {
        auto* b = new QComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEditable(true);
        // Enter in an editable combo box would otherwise add the typed text to its items; here
        // Enter in a value box is meant to start the search.
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setMinimumWidth(120);
        return b;
    };
    // Each line is one row in the order column, comparison, value. The numbers do not follow the
    // layout (the first row is 2, 1, 9), so this table and the pointer assignments after the loop
    // must agree.
    const char* names[5][3] = {{"FlatComboBox2", "FlatComboBox1", "FlatComboBox9"},
                               {"FlatComboBox3", "FlatComboBox4", "FlatComboBox5"},
                               {"FlatComboBox6", "FlatComboBox7", "FlatComboBox8"},
                               {"FlatComboBox10", "FlatComboBox11", "FlatComboBox12"},
                               {"FlatComboBox13", "FlatComboBox14", "FlatComboBox15"}};
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("字段"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("比较"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("内容"), this), 0, 2);
    for (int r = 0; r < 5; ++r) {
        Row& row = m_rows[size_t(r)];
        row.column = box(names[r][0]);
        row.comparison = box(names[r][1]);
        row.comparison->addItems(comparisons());
        row.comparison->setCurrentIndex(0);
        row.comparison->setMinimumWidth(60);
        row.value = box(names[r][2]);
        grid->addWidget(row.column, r + 1, 0);
        grid->addWidget(row.comparison, r + 1, 1);
        grid->addWidget(row.value, r + 1, 2);
        // The line edit inside an editable combo box is an object with events of its own, so the
        // value box needs a filter on both for eventFilter to match either.
        row.column->installEventFilter(this);
        row.value->installEventFilter(this);
        row.value->lineEdit()->installEventFilter(this);
        connect(row.value->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton4Click(); });
    }
    // These members point at the same widgets as m_rows. The methods of this class work through
    // m_rows, so a box replaced in one place must be replaced in the other.
    FlatComboBox2 = m_rows[0].column, FlatComboBox1 = m_rows[0].comparison, FlatComboBox9 = m_rows[0].value;
    FlatComboBox3 = m_rows[1].column, FlatComboBox4 = m_rows[1].comparison, FlatComboBox5 = m_rows[1].value;
    FlatComboBox6 = m_rows[2].column, FlatComboBox7 = m_rows[2].comparison, FlatComboBox8 = m_rows[2].value;
    FlatComboBox10 = m_rows[3].column, FlatComboBox11 = m_rows[3].comparison, FlatComboBox12 = m_rows[3].value;
    FlatComboBox13 = m_rows[4].column, FlatComboBox14 = m_rows[4].comparison, FlatComboBox15 = m_rows[4].value;

    FlatButton4 = new QPushButton(QStringLiteral("查  询"), this);
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(grid);
    layout->addWidget(FlatButton4, 0, Qt::AlignRight);
}

bool TSearchBox::eventFilter(QObject* watched, QEvent* event) {
    // The cast to QFocusEvent below is valid only for focus events, so other types have to leave
    // first.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return TForm::eventFilter(watched, event);
    // Moving between the boxes counts; the window losing or regaining activation and a
    // box's own drop-down list do not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return TForm::eventFilter(watched, event);
    for (int r = 0; r < 5; ++r) {
        const Row& row = m_rows[size_t(r)];
        // Entering is matched on the combo box or its line edit, leaving on the column box itself.
        // The event is still handed to TForm afterwards, so the handlers add to the normal focus
        // handling and do not replace it.
        if (event->type() == QEvent::FocusIn && (watched == row.value || watched == row.value->lineEdit()))
            ValueBoxEnter(r);
        else if (event->type() == QEvent::FocusOut && watched == row.column)
            ColumnBoxExit(r);
    }
    return TForm::eventFilter(watched, event);
}

// The fields are set before open() because FormShow reads ColumnList. The form and the query are
// kept as plain pointers and must stay alive while this window can still use them.
void TSearchBox::searchList(TForm* caller, db::Query* data, const QString& table, const QStringList& columns) {
    CallerForm = caller;
    CallerData = data;
    TableName = table;
    ColumnList = columns;
    open();
}

void TSearchBox::FormShow() {
    if (ColumnList.isEmpty())
        return;
    for (int r = 0; r < 5; ++r) {
        QComboBox* b = m_rows[size_t(r)].column;
        // Saved because clear() also empties the text of an editable box. With three names, rows 1
        // to 3 show names 1 to 3, while rows 4 and 5 get the same choices but keep their earlier
        // text.
        const QString before = b->currentText();
        b->clear();
        b->addItems(ColumnList);
        // Row k takes the k-th name; a row beyond the list keeps what it showed.
        if (r < ColumnList.size())
            b->setCurrentIndex(r);
        else
            b->setEditText(before);
    }
}

void TSearchBox::FormClose() {
    // Caller, query and table name stay set. With the list empty, FormShow leaves the boxes alone
    // and FlatButton4Click rejects a filled row, until searchList brings new names.
    ColumnList.clear();
}

void TSearchBox::ValueBoxEnter(int row) {
    QComboBox* value = m_rows[size_t(row)].value;
    const QString text = value->currentText();
    LoginState* f = LoginState::current();
    QStringList items;
    try {
        // This is the query object held by the login state, not one of this window's own, so its
        // old statement and parameters are removed before use.
        db::Query* q = f->TEMPADO;
        q->Close();
        q->clearSql();
        q->clearParams();
        q->setSql(QStringLiteral("SELECT \"下拉值\" FROM \"属性设置表\" WHERE \"类别\" = :str1 ORDER BY \"编号\""));
        q->setParam(QStringLiteral("str1"), m_rows[size_t(row)].column->currentText());
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            items << q->asString(QStringLiteral("下拉值"));
        q->Close();
    } catch (const db::Error& e) {
        // The refill below still runs after an error, with whatever items were read before it.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    // Keeps the refill silent: clear() and setEditText() would otherwise signal a change the user
    // did not make.
    const QSignalBlocker block(value);
    value->clear();
    value->addItems(items);
    value->setEditText(text); // the typed value stays
}

void TSearchBox::ColumnBoxExit(int row) {
    const QString name = m_rows[size_t(row)].column->currentText();
    // A name outside the caller's list gets no message here; the search itself reports it.
    if (TableName.isEmpty() || !ColumnList.contains(name, Qt::CaseInsensitive))
        return;
    db::Connection& conn = LoginState::current()->connection();
    // The order matters: the kind is looked up only once the connection is open and the table is
    // known to exist.
    if (conn.isOpen() && conn.hasTable(TableName) &&
        ColumnTypes::kindOf(conn, TableName, name) == ColumnTypes::Kind::Flag)
        Prompt::current().message(QStringLiteral("[ ") + name +
                                  QStringLiteral(" ]的查询内容只能为-1或0,其中-1表示真,0为假."));
}

void TSearchBox::resetCaller() {
    // The old conditions live in both the statement and its parameters, so both are cleared before
    // the plain SELECT is set.
    CallerData->Close();
    CallerData->clearSql();
    CallerData->clearParams();
    CallerData->setSql(QStringLiteral("SELECT * FROM ") + db::quoteName(TableName));
    try {
        CallerData->Open();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TSearchBox::FlatButton4Click() {
    if (!CallerData)
        return;
    db::Connection& conn = LoginState::current()->connection();
    try {
        // Comes before the table name is used in any lookup or SQL text; a refused name ends the
        // search with the caller's query untouched.
        conn.checkName(TableName);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // The filled rows; a column that is not one of the caller's, or not in its table,
    // stops the search before the caller's query is touched.
    struct Condition {
        QString column, comparison, value;
        ColumnTypes::Kind kind;
    };
    std::vector<Condition> filled;
    for (const Row& row : m_rows) {
        const QString value = row.value->currentText();
        // The value alone decides whether a row counts. A row with a column chosen but a blank
        // value is ignored, and with no value at all the search shows the whole table.
        if (value.trimmed().isEmpty())
            continue;
        const QString column = row.column->currentText();
        const bool known = ColumnList.contains(column, Qt::CaseInsensitive) && conn.hasColumn(TableName, column);
        if (!known) {
            Prompt::current().message(QStringLiteral("找不到字段“%1”。").arg(column), {}, Prompt::Icon::Error);
            return;
        }
        filled.push_back(
            {column, row.comparison->currentText().trimmed(), value, ColumnTypes::kindOf(conn, TableName, column)});
    }

    // From here on the caller's query is being changed, so each later failure has to pass through
    // resetCaller instead of just returning.
    CallerData->Close();
    CallerData->clearSql();
    CallerData->clearParams();
    QString sql = QStringLiteral("SELECT * FROM ") + db::quoteName(TableName);
    bool ok = true;
    QStringList conditions;
    for (const Condition& c : filled) {
        if (c.kind == ColumnTypes::Kind::None)
            continue; // forms no condition
        const std::optional<QVariant> v = convert(c.kind, c.value);
        // One bad row spoils the whole search. Parameters already bound for earlier rows are
        // cleared again by resetCaller.
        if (!comparisons().contains(c.comparison) || !v) {
            ok = false;
            break;
        }
        // Numbered by conditions formed, not by row: with only rows 1 and 3 filled the parameters
        // are v1 and v2, and the clause reads WHERE first = :v1 AND second > :v2.
        const QString param = QStringLiteral("v%1").arg(conditions.size() + 1);
        conditions << db::quoteName(c.column) + u' ' + c.comparison + QStringLiteral(" :") + param;
        CallerData->setParam(param, *v);
    }
    // Values given, but none of their columns forms a condition: the search cannot run.
    if (ok && !filled.empty() && conditions.isEmpty())
        ok = false;
    if (ok) {
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        CallerData->setSql(sql);
        try {
            CallerData->Open();
        } catch (const db::Error&) {
            // The database's own text is dropped here; the user sees the general message about the
            // input.
            ok = false;
        }
    }
    if (!ok) {
        Prompt::current().message(badInput);
        resetCaller();
        return;
    }
    // This window closes before the caller's opens, and by then the caller's query already holds
    // the result.
    close();
    if (CallerForm)
        CallerForm->open();
}
