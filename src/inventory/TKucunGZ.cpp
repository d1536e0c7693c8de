/*
 * Asks for a product and a date range and shows the matching ledger rows in the stock ledger
 * window. The form has no grid: it puts the trace statement on the query of TKuCunChuRu, opens it,
 * and sets TraceMode so that the ledger keeps this result when it is shown. The product code is
 * typed in or written into the box by the product picker, and the text from allProducts() stands
 * for no particular product.
 */
#include "inventory/TKucunGZ.h"

#include "core/LoginState.h"
#include "inventory/StockOperations.h"
#include "inventory/TKuCunChuRu.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "purchasing/TSelectProForm.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TKucunGZ::TKucunGZ() {
    setObjectName(QStringLiteral("KucunGZ"));
    setWindowTitle(QStringLiteral("商品流向跟踪"));

    Label1 = new QLabel(QStringLiteral("商 品 流 向 跟 踪 查 询"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit2 = new QDateEdit(this);
    RzDateTimeEdit2->setObjectName(QStringLiteral("RzDateTimeEdit2"));
    for (QDateEdit* e : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    RzButtonEdit1 = new QLineEdit(StockOperations::allProducts(), this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    // The picker button shows the icon of the other picker buttons (one without an icon
    // draws nothing).
    QAction* pick =
        RzButtonEdit1->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QAction::triggered, this, [this] { RzButtonEdit1ButtonClick(); });
    // QLineEdit has no signal for a double click, so the form watches the box's events and handles
    // it in eventFilter().
    RzButtonEdit1->installEventFilter(this);
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    FlatButton89->setObjectName(QStringLiteral("FlatButton89"));
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    form->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    form->addRow(QStringLiteral("商品编号："), RzButtonEdit1);
    layout->addLayout(form);
    layout->addWidget(FlatButton89);
}

bool TKucunGZ::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzButtonEdit1 && event->type() == QEvent::MouseButtonDblClick) {
        RzButtonEdit1ButtonClick();
        // True ends the event here, so the box does not also select the word under the mouse.
        // Other events go on to the base class.
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// The range is reset at each show: on the 18th of March it runs from the 1st to the 18th of March,
// and on the 1st of a month both ends are the same day.
void TKucunGZ::FormShow() {
    const QDate today = Clock::today();
    RzDateTimeEdit1->setDate(QDate(today.year(), today.month(), 1));
    RzDateTimeEdit2->setDate(today);
}

void TKucunGZ::FormClose() {
    RzButtonEdit1->setText(StockOperations::allProducts());
}

// Everything the picker needs is set before it opens: the box that receives the code, the calling
// form, the mode and the product statement. Leftover parameters are cleared because this statement
// has none.
void TKucunGZ::RzButtonEdit1ButtonClick() {
    auto* picker = Forms::get<TSelectProForm>();
    if (!picker)
        return;
    picker->TargetEdit = RzButtonEdit1;
    picker->CallerForm = this;
    picker->Mode = QStringLiteral("商品跟踪"); // any mode but "添加商品来源" returns the code
    picker->SqlText->Close();
    picker->SqlText->clearParams();
    picker->SqlText->setSql(QStringLiteral("SELECT * FROM 商品表"));
    picker->open();
}

// Reads the box as it stands, so a code typed by hand is traced just like a picked one.
void TKucunGZ::FlatButton89Click() {
    LoginState& f = *LoginState::current();
    const QString code = RzButtonEdit1->text();
    auto* ledger = Forms::get<TKuCunChuRu>();
    if (!ledger)
        return;
    try {
        f.AddLog(QStringLiteral("商品流向跟踪:") + code);
        db::Query* q = ledger->ADOQuery1;
        // The ledger window may not have been shown yet, so its query is given the connection here
        // before the statement is set and opened.
        q->setConnection(&f.connection());
        StockOperations::setTraceStatement(*q, code, RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
        q->Open();
    } catch (const db::Error& e) {
        // An error leaves the ledger's query closed and TraceMode untouched, so the ledger still
        // loads its own rows when it is next opened normally.
        ledger->ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // Must come before open(), whose show step tests the flag, and after the query has succeeded.
    ledger->TraceMode = true;
    ledger->open();
}
