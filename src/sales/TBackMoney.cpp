/*
 * Shows the receipts booked on one sale and books further ones, by giving the general payment
 * window its texts, its table and two write operations. openFor stores the sale and customer in
 * members that book and markPaid read later, so it has to come first. Both writes run inside
 * OneTransaction::run.
 */
#include "sales/TBackMoney.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/OneTransaction.h"
#include "platform/NumberBox.h"
#include "platform/db/Query.h"
#include "sales/SaleReceipts.h"

#include <QPushButton>

namespace {

PaymentRecordsWindow::Design design() {
    PaymentRecordsWindow::Design d;
    d.objectName = QStringLiteral("BackMoney");
    d.captionPrefix = QStringLiteral("还款记录 单号：");
    d.rows = {QStringLiteral("欠款明细记录表"), QStringLiteral("销售单号")};
    d.columns = {QStringLiteral("入账日期"), QStringLiteral("回款金额"), QStringLiteral("操作账户")};
    d.entry = {QStringLiteral("回款金额："), QStringLiteral("添加回款记录")};
    d.right = RightsTree::PurchaseReturnDetails;
    d.document = QStringLiteral("销售单");
    d.done = QStringLiteral("操作完毕，稍后请刷新，数据缓冲3-5秒才会刷新。");
    d.stretchRows = true;
    return d;
}

} // namespace

TBackMoney::TBackMoney() : PaymentRecordsWindow(design()) {
    RzNumericEdit2->setValue(Currency());
}

void TBackMoney::openFor(const QString& number, const QString& customerName, const QString& customerCode, bool adding) {
    Danhao = number;
    KehuMingcheng = customerName;
    KehuBianhao = customerCode;
    FlatButton3->setEnabled(adding);
    // Read before open(), after which the window would count as visible either way.
    const bool shown = isVisible();
    open();
    if (shown)
        reload();
}

std::optional<Currency> TBackMoney::book(Currency amount, const QString& account, const QString& date) {
    LoginState& f = *LoginState::current();
    const SaleReceipts::Booking b{account, date, KehuMingcheng, KehuBianhao, f.LoginName};
    std::optional<SaleReceipts::Outcome> out; // none when the writes failed (and said so)
    // The callback returns false when no receipt was booked, so the log row is written for a
    // booked one alone, in the same transaction.
    const bool booked = OneTransaction::run([&](db::Query& q) {
        out = SaleReceipts::receive(q, Danhao, amount, b);
        if (out->result != SaleReceipts::Result::Booked)
            return false;
        f.AddLog(QStringLiteral("添加客户回款记录，单号 ") + Danhao + QStringLiteral("，回款金额：") +
                 RzNumericEdit2->text());
        return true;
    });
    // Both are tested because receive may report Booked and the transaction still fail afterwards;
    // the debt left is returned only when the whole of it succeeded.
    if (out && booked)
        return out->owed;
    // A sale deleted meanwhile (or a placeholder) takes nothing, silently.
    if (out && out->result == SaleReceipts::Result::NotPosted)
        Prompt::current().message(QStringLiteral("该订单尚未生效，无法收款！"));
    return std::nullopt;
}

void TBackMoney::markPaid() {
    OneTransaction::run([this](db::Query& q) {
        SaleReceipts::markPaid(q, Danhao);
        return true;
    });
}
