/*
 * Takes a snapshot of the stock under a name the user can change. FormShow must run before the
 * button is used, because it gives ADOQuery1 its connection; FlatButton6Click then leaves the work
 * to MonthEndSnapshot, shows its progress and refreshes the snapshot list. FormClose closes the
 * query and resets the tag that silences the success message.
 */
#include "inventory/TJieCun_Add.h"

#include "core/LoginState.h"
#include "core/frames/ListWindow.h"
#include "core/ledgers/MonthEndSnapshot.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TJieCun_Add::TJieCun_Add() {
    setObjectName(QStringLiteral("JieCun_Add"));
    setWindowTitle(QStringLiteral("新建结存"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Made without a connection, as the window can exist before one is chosen; FormShow supplies
    // it. The window is its parent and deletes it.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Matches the percentages FlatButton6Click passes on, so they can be set unconverted.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(
        QStringLiteral("结存会把当前的库存数据和所有资金账户的余额保存下来，便于以后按月快速对比资金和库存的变化。\n"
                       "建议在每个月的月底做一次结存。结存只是保存一份记录，不会改动任何账目。\n"
                       "月度报表使用最新的一次结存数据。"));

    FlatButton6 = new QPushButton(QStringLiteral("开始处理"), this);
    FlatButton6->setObjectName(QStringLiteral("FlatButton6"));
    FlatButton1 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton6, &QPushButton::clicked, this, [this] { FlatButton6Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("结存名称："), this));
    name->addWidget(Edit1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton6);
    buttons->addWidget(FlatButton1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(420, 300);
}

// The query is closed before its connection changes. Both connection and name are set again at
// each show, so the current login's connection is used and a name typed earlier gives way to the
// default for today.
void TJieCun_Add::FormShow() {
    ADOQuery1->Close();
    ADOQuery1->setConnection(&LoginState::current()->connection());
    Edit1->setText(MonthEndSnapshot::defaultName(Clock::today()));
}

// True only when the snapshot was taken. On failure it stops before the success message and the
// refresh, so the list isn't reloaded for nothing.
bool TJieCun_Add::FlatButton6Click() {
    if (!MonthEndSnapshot::takeOrSay(*ADOQuery1, Clock::today(), Edit1->text(),
                                     [this](int percent) { ProgressBar1->setValue(percent); }))
        return false;
    // A tag of 1 leaves out only this message; the refresh and the result stay the same.
    if (FlatButton6Tag != 1)
        Prompt::current().message(QStringLiteral("结存数据保存完毕!"));
    ListWindow::refreshIfOpen(QStringLiteral("TJieCunForm"));
    return true;
}

void TJieCun_Add::FlatButton1Click() {
    close();
}

// The tag goes back to 0, so a silent run doesn't silence the next time the window is used.
void TJieCun_Add::FormClose() {
    ADOQuery1->Close();
    FlatButton6Tag = 0;
}
