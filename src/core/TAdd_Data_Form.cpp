/*
 * Lets the user enter new records for whichever table the caller names. Showing the window builds
 * the controls and may propose a code; saving checks the entries, inserts the row and writes the
 * log, and the window stays open for another record. Closing drops the controls. The caller must
 * set the table, the field list and AutoCode before showing, because they are read at that moment.
 * Table and column names become part of the SQL text and go through checkName first, while the
 * entered values are bound as parameters.
 */
#include "core/TAdd_Data_Form.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// m_fields is declared after the three widgets and is therefore initialised after them; it is
// handed ScrollBox1, which must exist by then.
TAdd_Data_Form::TAdd_Data_Form()
    : ScrollBox1(new QWidget(this)), FlatButton1(new QPushButton(QStringLiteral("保    存"), this)),
      FlatButton2(new QPushButton(QStringLiteral("关    闭"), this)), m_fields(ScrollBox1, this) {
    setObjectName(QStringLiteral("Add_Data_Form"));
    setWindowTitle(QStringLiteral("新增一个客户"));
    setWindowFlags(Qt::Dialog);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the field area the spare height when the window grows.
    layout->addWidget(ScrollBox1, 1);
    layout->addLayout(buttons);
    resize(340, RecordFields::baseHeight);
}

// Pads with zeros to at least three digits: 7 gives 007, and 1234 stays 1234.
QString TAdd_Data_Form::code(qint64 n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

void TAdd_Data_Form::FormShow() {
    m_fields.build(FieldList, RecordFields::Mode::Entry);
    // The proposal has to be in its control before the focus step below, which would otherwise
    // find no text to select.
    fillCode();
    // Each opening is a new entry: it starts in the first field, its proposed code selected.
    // The fields are made after the buttons, so Tab goes on from the last field to them.
    for (const RecordFields::Field& f : m_fields.fields())
        if (f.control) {
            startIn(f.control);
            break;
        }
}

void TAdd_Data_Form::fillCode() {
    if (AutoCode != 1)
        return;
    // Only the first string field with a control gets a code. Fields of other types before it are
    // passed over, and the break ends the search.
    for (const RecordFields::Field& f : m_fields.fields())
        if (f.type == QLatin1String("string") && f.control) {
            try {
                db::Connection& conn = LoginState::current()->connection();
                // A parameter cannot stand for a table or column name, so the names are checked
                // before they are joined into the statement.
                conn.checkName(TableName, QStringLiteral("ID"));
                db::Query q(&conn);
                q.setSql(QStringLiteral("SELECT count(\"ID\") FROM ") + db::quoteName(TableName));
                q.Open();
                // Eleven rows give 012, and an empty table gives 001.
                RecordFields::setText(f, code(q.value(0, 0).toLongLong() + 1));
            } catch (const db::Error& e) {
                // A failed query costs only the proposal; FormShow goes on and the dialog can
                // still be filled in.
                Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
            }
            break;
        }
}

// FormShow builds the controls again, so a reopened window follows a FieldList changed in between.
void TAdd_Data_Form::FormClose() {
    m_fields.clear();
}

// A failed check returns before anything is written and leaves the entered texts in place to be
// corrected.
void TAdd_Data_Form::FlatButton1Click() {
    LoginState* f = LoginState::current();
    db::Connection& conn = f->connection();
    try {
        // Only names of the table go into the statements.
        conn.checkName(TableName);
        // Fields without a control are checked too, because the insert lists them as well.
        for (const RecordFields::Field& fd : m_fields.fields())
            conn.checkName(TableName, fd.name);

        // The checks, in field order.
        for (const RecordFields::Field& fd : m_fields.fields()) {
            if (!fd.control)
                continue;
            const QString trimmed = RecordFields::text(fd).trimmed();
            // The field at position 1 must be filled and its value not yet in the table. The
            // lookup uses the trimmed text, so " A01 " is searched as A01.
            if (fd.position == 1) {
                if (trimmed.isEmpty()) {
                    Prompt::current().message(QStringLiteral("请输入") + fd.name);
                    fd.control->setFocus();
                    return;
                }
                db::Query q(&conn);
                q.setSql(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :str1")
                             .arg(db::quoteName(TableName), db::quoteName(fd.name)));
                q.setParam(QStringLiteral("str1"), trimmed);
                q.Open();
                if (q.value(0, 0).toLongLong() > 0) {
                    Prompt::current().message(QStringLiteral("该") + fd.name + QStringLiteral("已经存在！"));
                    fd.control->setFocus();
                    return;
                }
            } else if (fd.position == 2 && trimmed.isEmpty()) {
                Prompt::current().message(fd.name + QStringLiteral("不能为空!"));
                fd.control->setFocus();
                return;
            }
        }

        // One row with every field of the list, each value bound by its type. A new staff
        // member holds no right until the rights window gives some, whatever the list holds.
        const bool staff = TableName == QStringLiteral("员工资料表");
        const QString rights = QStringLiteral("权限");
        QStringList columns, params;
        db::Query q(&conn);
        // Counts only the fields that go into the statement, so a skipped 权限 leaves no gap: three
        // remaining fields become :p1, :p2 and :p3.
        int n = 0;
        for (const RecordFields::Field& fd : m_fields.fields()) {
            if (staff && fd.name == rights)
                continue;
            const QString p = QStringLiteral("p%1").arg(++n);
            columns << db::quoteName(fd.name);
            params << u':' + p;
            // A field without a control still gets its column, filled with an empty string.
            q.setParam(p, fd.control ? RecordFields::boundValue(fd.type, RecordFields::text(fd)) : QVariant(QString()));
        }
        // Without columns the statement would contain "() VALUES ()", which SQLite does not
        // accept. The test stands before the rights column is added, so a staff list with no other
        // field inserts nothing either.
        if (columns.isEmpty())
            return;
        if (staff) {
            columns << db::quoteName(rights);
            params << QStringLiteral(":rights");
            q.setParam(QStringLiteral("rights"), RightsTree::noRights());
        }
        // The three-argument arg() replaces its markers in one pass, so a percent sign followed by
        // a digit inside a name is not taken for a marker.
        q.setSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(db::quoteName(TableName), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        q.ExecSQL();
        f->AddLog(windowTitle());
        Prompt::current().message(QStringLiteral("保存成功!"));

        // Prepares the next entry: position 1 moves on to the code after the highest ID, so 12
        // gives 013, and the other fields keep their texts.
        if (AutoCode == 1)
            if (const RecordFields::Field* first = m_fields.byPosition(1)) {
                db::Query m(&conn);
                m.setSql(QStringLiteral("SELECT max(\"ID\") FROM ") + db::quoteName(TableName));
                m.Open();
                RecordFields::setText(*first, code(m.value(0, 0).toLongLong() + 1));
            }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TAdd_Data_Form::FlatButton2Click() {
    close();
}
