#include "sales/TBackMoney.h"

#include "core/LoginState.h"
#include "core/frames/OneTransaction.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "sales/SaleReceipts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TBackMoney::TBackMoney() {
    setObjectName(QStringLiteral("BackMoney"));
    setWindowTitle(QStringLiteral("还款记录 单号："));
    resize(700, 480);

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    std::vector<GridColumn> columns;
    for (const char* field : {"编号", "入账日期", "回款金额", "欠款余额", "操作账户", "操作员"})
        columns.push_back(GridColumn::make(QString::fromUtf8(field), 90));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setQuery(ADOQuery1);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    RzNumericEdit1 = new NumberBox(this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzNumericEdit1->setValue(Currency());
    RzNumericEdit1->setToolTip(QStringLiteral("提示：您可以输入负数来进行反冲。"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    FlatButton3 = addPushButton("FlatButton3", "添加回款记录", [this] { FlatButton3Click(); });
    FlatButton89 = addPushButton("FlatButton89", "刷新数据", [this] { FlatButton89Click(); });
    FlatButton1 = addPushButton("FlatButton1", "打印预览", [this] { FlatButton1Click(); });
    FlatButton2 = addPushButton("FlatButton2", "关  闭", [this] { FlatButton2Click(); });
    connect(RzNumericEdit1, &NumberBox::returnPressed, this, &TBackMoney::FlatButton3Click);

    auto* entry = new QFormLayout;
    entry->addRow(QStringLiteral("回款金额："), RzNumericEdit1);
    entry->addRow(QStringLiteral("入账日期："), RzDateTimeEdit1);
    entry->addRow(QStringLiteral("操作账户："), FlatComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton3);
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    buttons->addStretch();
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
}

void TBackMoney::openFor(const QString& number, const QString& customerName, const QString& customerCode,
                         bool adding) {
    Danhao = number;
    KehuMingcheng = customerName;
    KehuBianhao = customerCode;
    AddAllowed = adding;
    FlatButton3->setEnabled(adding);
    const bool shown = isVisible();
    open();
    if (shown)
        reload();
}

void TBackMoney::reload() {
    LoginState& f = *LoginState::current();
    setWindowTitle(QStringLiteral("还款记录 单号：") + Danhao);
    RzDateTimeEdit1->setDate(Clock::today());
    ADOQuery1->setConnection(&f.connection());
    try {
        ADOQuery1->Open(QStringLiteral("SELECT * FROM 欠款明细记录表 WHERE 销售单号 = :n ORDER BY 编号"), {{"n", Danhao}});
        FlatComboBox1->clear();
        FlatComboBox1->addItems(Money::accountNames(*f.TEMPADO));
        FlatComboBox1->setCurrentIndex(FlatComboBox1->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TBackMoney::FormShow() {
    FlatButton3->setEnabled(AddAllowed && FlatButton3->isEnabled());
    reload();
}

void TBackMoney::FormActivate() {
    reload();
}

void TBackMoney::FormClose() {
    ADOQuery1->Close();
}

void TBackMoney::FlatButton3Click() {
    if (!AddAllowed || !FlatButton3->isEnabled())
        return;
    LoginState& f = *LoginState::current();
    Prompt& p = Prompt::current();
    if (!Rights::check(f.LoginQuanxian, 15))
        return;
    if (RzNumericEdit1->isOutOfRange()) {
        p.message(CurrencyOverflow::message());
        return;
    }
    const std::optional<Currency> amount = RzNumericEdit1->number();
    if (!amount) {
        p.message(QStringLiteral("金额必须是数字!"));
        return;
    }
    const QString account = FlatComboBox1->currentText();
    if (account.trimmed().isEmpty()) {
        p.message(QStringLiteral("操作账户不能为空!"));
        return;
    }
    SaleReceipts::Booking b{account, RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd")), KehuMingcheng,
                            KehuBianhao, f.LoginName};
    std::optional<SaleReceipts::Outcome> out; // none when the writes failed (and said so)
    const bool booked = OneTransaction::run([&](db::Query& q) {
        out = SaleReceipts::receive(q, Danhao, *amount, b);
        if (out->result != SaleReceipts::Result::Booked)
            return false;
        f.AddLog(QStringLiteral("添加客户回款记录，单号 ") + Danhao + QStringLiteral("，回款金额：") +
                 RzNumericEdit1->text());
        return true;
    });
    if (!out || !booked) {
        // A sale deleted meanwhile (or a placeholder) takes nothing.
        if (out && out->result == SaleReceipts::Result::NotPosted)
            p.message(QStringLiteral("该订单尚未生效，无法收款！"));
        return;
    }
    // Nothing owed any more: whether the sale counts as paid is asked once the receipt
    // stands, and written on its own.
    if (!(out->owed > Currency()) && p.question(QStringLiteral("欠款余额小于等于零，是否将该销售单状态改为[已清款]？"),
                                                QStringLiteral("提示"), Prompt::Icon::Question))
        OneTransaction::run([&](db::Query& q) {
            SaleReceipts::markPaid(q, Danhao);
            return true;
        });
    FlatButton3->setEnabled(false);
    p.message(QStringLiteral("操作完毕，稍后请刷新，数据缓冲3-5秒才会刷新。"));
    reload();
}

void TBackMoney::FlatButton89Click() {
    reload();
    FlatButton3->setEnabled(AddAllowed);
}

void TBackMoney::FlatButton1Click() {
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->setRowAutoStretch(true);
    PrintDBGridEh1->Preview();
}

void TBackMoney::FlatButton2Click() {
    close();
}

void TBackMoney::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TForm::keyReleaseEvent(event);
}
