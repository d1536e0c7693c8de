/*
 * Replaces the logged-in operator's password after checking the old one and comparing the two new
 * entries. Only digests are compared and stored: the old entry is checked against the digest in
 * the login state, without a query, and the new digest goes first to the staff table and then to
 * the login state. That order keeps the two in step when the update fails. The dialog closes by
 * itself only after the change has been both saved and logged.
 */
#include "core/TChangePWSForm.h"

#include "core/LoginState.h"
#include "core/routines/Md5.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChangePWSForm::TChangePWSForm() {
    setObjectName(QStringLiteral("ChangePWSForm"));
    setWindowTitle(QStringLiteral("修改密码"));
    // The hint gives the window a thin, fixed border on Windows; setFixedSize at the end sets the
    // size itself.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* heading = new QLabel(QStringLiteral("修 改 密 码"), this);
    QFont f = heading->font();
    f.setPointSize(16);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);

    // The three edits share the masking set here, so a typed password is not shown in clear.
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
        return e;
    };
    Edit1 = makeEdit("Edit1");
    Edit2 = makeEdit("Edit2");
    Edit3 = makeEdit("Edit3");

    // Adding an edit to the group's layout also makes the group box its parent, in place of the
    // dialog.
    auto* oldBox = new QGroupBox(QStringLiteral("原密码"), this);
    (new QVBoxLayout(oldBox))->addWidget(Edit1);
    auto* newBox = new QGroupBox(QStringLiteral("请输入两次新的密码"), this);
    auto* newLayout = new QVBoxLayout(newBox);
    newLayout->addWidget(Edit2);
    newLayout->addWidget(Edit3);

    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("取    消"), this);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(oldBox);
    layout->addWidget(newBox);
    layout->addLayout(buttons);
    setFixedSize(320, 280);
}

void TChangePWSForm::FlatButton1Click() {
    LoginState* f = LoginState::current();
    // The comparison is between texts, so LoginPwdMd5 must be in the same hexadecimal form that
    // Md5Hex returns.
    if (Md5Hex(Edit1->text()) != f->LoginPwdMd5) {
        Prompt::current().message(QStringLiteral("原密码不对！，请重新输入。"));
        return;
    }
    // Nothing has been written at this point, and the entries stay in the edits for another try.
    if (Edit2->text() != Edit3->text()) {
        Prompt::current().message(QStringLiteral("两个新密码不一样！，请重新输入。"));
        return;
    }
    const QString digest = Md5Hex(Edit2->text());
    try {
        db::Query* q = f->TEMPADO;
        q->Close();
        q->clearSql();
        q->clearParams();
        q->setSql(QStringLiteral("UPDATE \"员工资料表\" SET \"密码\" = :str1 WHERE \"姓名\" = :str2"));
        q->setParam(QStringLiteral("str1"), digest);
        // The staff row is chosen by the operator's name, not by an ID.
        q->setParam(QStringLiteral("str2"), f->LoginName);
        q->ExecSQL();
        q->Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        // Leaving here keeps the old digest in the login state, so the old password is still the
        // one to enter on the next try.
        return;
    }
    // Without this, a second change in the same session would still ask for the replaced password.
    f->LoginPwdMd5 = digest;
    // Closing a widget normally only hides it, so the edits are emptied to keep the typed
    // passwords from reappearing.
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // The log has its own try because the password is already changed here. A failure is reported
    // as the log's error and does not undo the change.
    try {
        f->AddLog(QStringLiteral("修改密码"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    Prompt::current().message(QStringLiteral("密码修改成功!"));
    close();
}

void TChangePWSForm::SpeedButton1Click() {
    close();
}
