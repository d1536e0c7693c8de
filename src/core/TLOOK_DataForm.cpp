/*
 * Shows one record of CallerData in controls built from FieldList, steps through the dataset,
 * saves the typed values and prints them as text lines. FormShow builds the controls before
 * loadRow fills them. loadRow also keeps the record's ID in RecId, by which the save addresses the
 * row in TableName. CallerData, FieldList and TableName are not assigned here, so they must be set
 * before the window is shown. The save goes straight to the table through the login connection,
 * not through CallerData.
 */
#include "core/TLOOK_DataForm.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// m_fields is handed ScrollBox1, and members are initialised in the order of their declaration, so
// ScrollBox1 must be declared ahead of it.
TLOOK_DataForm::TLOOK_DataForm()
    : ScrollBox1(new QWidget(this)), FlatButton1(new QPushButton(QStringLiteral("上个"), this)),
      FlatButton2(new QPushButton(QStringLiteral("下个"), this)),
      FlatButton3(new QPushButton(QStringLiteral("保存修改"), this)),
      FlatButton4(new QPushButton(QStringLiteral("打印预览"), this)), m_fields(ScrollBox1, this) {
    setObjectName(QStringLiteral("LOOK_DataForm"));
    setWindowTitle(QStringLiteral("查看"));
    setWindowFlags(Qt::Dialog);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });

    // The preview prints a grid, so the record is turned into one: hidden, with a single column,
    // and filled by FlatButton4Click just before printing.
    m_printRows = new TableRowSource({QStringLiteral("内容")}, this);
    PrintGrid = new DBGridEh(this);
    PrintGrid->setObjectName(QStringLiteral("PrintGrid"));
    PrintGrid->setDataSource(m_printRows);
    PrintGrid->setColumns({GridColumn::make(QStringLiteral("内容"), 600, QStringLiteral(" "))});
    PrintGrid->hide();
    PrintDBGridEh1 = new PrintDBGridEh(PrintGrid, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    buttons->addStretch();
    buttons->addWidget(FlatButton3);
    buttons->addWidget(FlatButton4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox1, 1);
    layout->addLayout(buttons);
    resize(340, RecordFields::baseHeight);
}

void TLOOK_DataForm::FormShow() {
    m_fields.build(FieldList, RecordFields::Mode::View);
    loadRow();
}

void TLOOK_DataForm::FormClose() {
    m_fields.clear();
}

// Runs after each step as well and overwrites typed values that were not saved. Without a dataset
// the controls and RecId keep what they held.
void TLOOK_DataForm::loadRow() {
    if (!CallerData)
        return;
    auto read = [this](const QString& field) -> QVariant {
        return CallerData->hasField(field) ? CallerData->value(field) : QVariant();
    };
    RecId = read(QStringLiteral("ID")).toString();
    for (const RecordFields::Field& f : m_fields.fields()) {
        // A field the dataset does not carry is skipped, so its control is left as it was.
        if (!f.control || !CallerData->hasField(f.name))
            continue;
        if (f.type == QLatin1String("date")) {
            // 5 March 2024 is shown as 2024-03-05; an invalid date empties the control.
            const QDate d = CallerData->asDate(f.name);
            RecordFields::setText(f, d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        } else {
            RecordFields::setText(f, CallerData->asString(f.name));
        }
    }
}

// Moves the dataset itself, so whoever else uses the same CallerData sees the new current row.
void TLOOK_DataForm::FlatButton1Click() {
    if (!CallerData || CallerData->Bof())
        return;
    CallerData->Prior();
    loadRow();
}

void TLOOK_DataForm::FlatButton2Click() {
    if (!CallerData || CallerData->Eof())
        return;
    CallerData->Next(); // past the last row the last row stays current
    loadRow();
}

void TLOOK_DataForm::FlatButton3Click() {
    // The second field is mandatory whatever its name; a list without one skips the check.
    if (const RecordFields::Field* second = m_fields.byPosition(2))
        if (RecordFields::text(*second).trimmed().isEmpty()) {
            Prompt::current().message(second->name + QStringLiteral("不能为空!"));
            second->control->setFocus();
            return;
        }
    bool isNumber = false;
    // RecId is kept as text and turned back into a number where it reads as one: 17 is bound as an
    // integer, A17 as a string.
    const qint64 id = RecId.toLongLong(&isNumber);
    const QVariant idValue = isNumber ? QVariant(id) : QVariant(RecId);
    try {
        db::Connection& conn = LoginState::current()->connection();
        // Table and column names become part of the SQL text and cannot be bound as parameters, so
        // they go through checkName first.
        conn.checkName(TableName, QStringLiteral("ID"));
        if (const RecordFields::Field* first = m_fields.byPosition(1); first && taken(*first, idValue)) {
            Prompt::current().message(QStringLiteral("该") + first->name + QStringLiteral("已经存在！"));
            first->control->setFocus();
            return;
        }
        QStringList sets;
        db::Query q(&conn);
        int n = 0;
        for (const RecordFields::Field& f : m_fields.fields()) {
            conn.checkName(TableName, f.name);
            // A cleared date keeps the stored one.
            if (f.type == QLatin1String("date") && f.control && RecordFields::isBlankDate(f))
                continue;
            // n counts only the fields that are kept, so the numbers have no gaps: with a cleared
            // date in second place, the first and third fields become p1 and p2.
            const QString p = QStringLiteral("p%1").arg(++n);
            sets << db::quoteName(f.name) + QStringLiteral(" = :") + p;
            q.setParam(p, f.control ? RecordFields::boundValue(f.type, RecordFields::text(f)) : QVariant(QString()));
        }
        // If each field was a cleared date, SET would have nothing after it and the statement
        // would be invalid.
        if (!sets.isEmpty()) {
            q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\" = :id")
                         .arg(db::quoteName(TableName), sets.join(QStringLiteral(", "))));
            q.setParam(QStringLiteral("id"), idValue);
            q.ExecSQL();
        }
    } catch (const db::Error& e) {
        // The window stays open with the typed values, so the user can correct them and save
        // again.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    Prompt::current().message(QStringLiteral("保存成功,请稍候，数据缓冲3-5秒才会刷新。"));
    close();
}

// The first count asks whether this record already has the code, the second whether some row has
// it. Record 5 changing A1 to A2, which record 8 holds, gives 0 and then 1, so the code is taken;
// record 5 keeping A1 gives 1 at once and passes. The second query needs no ID condition, because
// the record's own match has already returned.
bool TLOOK_DataForm::taken(const RecordFields::Field& code, const QVariant& id) const {
    db::Connection& conn = LoginState::current()->connection();
    conn.checkName(TableName, code.name);
    const QString value = RecordFields::text(code).trimmed();
    const QString table = db::quoteName(TableName), column = db::quoteName(code.name);
    db::Query q(&conn);
    // A code the row keeps is never refused, even where older rows share it.
    q.Open(QStringLiteral("SELECT count(*) FROM %1 WHERE \"ID\" = :id AND %2 = :code").arg(table, column),
           {{"id", id}, {"code", value}});
    if (q.value(0, 0).toLongLong() > 0)
        return false;
    q.Open(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :code").arg(table, column), {{"code", value}});
    return q.value(0, 0).toLongLong() > 0;
}

// Reads the controls, so unsaved edits are printed too. Lines are padded with spaces to 80
// characters; a longer one is not cut.
QStringList TLOOK_DataForm::printLines() const {
    QStringList lines;
    for (const RecordFields::Field& f : m_fields.fields())
        lines << (f.name + QStringLiteral(": ") + RecordFields::text(f)).leftJustified(80, u' ');
    return lines;
}

void TLOOK_DataForm::FlatButton4Click() {
    // Without this the lines of an earlier preview would be printed again above the new ones.
    m_printRows->clear();
    for (const QString& line : printLines())
        m_printRows->appendRow({line});
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->Preview();
}
