/*
 * Edits one text column of one row: the caller sets table, column, ID and text, and the save
 * button writes the text back with an UPDATE. Saving leaves the dialog open; the other button
 * closes it.
 */
#include "core/TLookMemoForm.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLookMemoForm::TLookMemoForm() {
    setObjectName(QStringLiteral("LookMemoForm"));
    setWindowTitle(QStringLiteral("盘点结论"));
    setWindowFlags(Qt::Dialog);
    FlatDBMemo1 = new QPlainTextEdit(QStringLiteral("暂无"), this);
    FlatDBMemo1->setObjectName(QStringLiteral("FlatDBMemo1"));
    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关闭"), this);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlatDBMemo1, 1);
    layout->addLayout(buttons);
    resize(420, 300);
}

void TLookMemoForm::FlatButton1Click() {
    try {
        db::Connection& conn = LoginState::current()->connection();
        // Table and column names cannot be bound as parameters and go into the statement text, so
        // both, and the ID column, are checked first and then quoted.
        conn.checkName(TableName, FieldName);
        conn.checkName(TableName, QStringLiteral("ID"));
        db::Query q(&conn);
        q.setSql(QStringLiteral("UPDATE %1 SET %2 = :str1 WHERE \"ID\" = :str2")
                     .arg(db::quoteName(TableName), db::quoteName(FieldName)));
        q.setParam(QStringLiteral("str1"), FlatDBMemo1->toPlainText());
        // A numeric ID is bound as a number and anything else as text: "42" becomes 42, while
        // "A7", or digits too long for 64 bits, stay a string.
        bool isNumber = false;
        const qint64 id = RecId.toLongLong(&isNumber);
        q.setParam(QStringLiteral("str2"), isNumber ? QVariant(id) : QVariant(RecId));
        q.ExecSQL();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        // Returning here keeps the success message below from following an error.
        return;
    }
    Prompt::current().message(QStringLiteral("修改成功，请稍候，数据缓冲3-5秒才会刷新。"));
}

void TLookMemoForm::FlatButton2Click() {
    close();
}
