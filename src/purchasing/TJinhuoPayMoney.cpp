/*
 * Books payments on the purchase document named by Danhao. The shared records window gets its
 * table, columns and texts from design(), and calls back into book() for a new payment and
 * markPaid() for settling the document. Both pass the database work to purchasing routines and
 * report problems through Prompt.
 */
#include "purchasing/TJinhuoPayMoney.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/OneTransaction.h"
#include "platform/NumberBox.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePayment.h"

namespace {

PaymentRecordsWindow::Design design() {
    PaymentRecordsWindow::Design d;
    d.objectName = QStringLiteral("JinhuoPayMoney");
    d.captionPrefix = QStringLiteral("进货单付款记录 进货单号：");
    d.rows = {QStringLiteral("采购挂账记录表"), QStringLiteral("进货单号")};
    d.columns = {QStringLiteral("支付日期"), QStringLiteral("支付金额"), QStringLiteral("付款账户")};
    d.entry = {QStringLiteral("付款金额："), QStringLiteral("添加支付记录")};
    d.right = RightsTree::PurchaseDetails;
    d.paidQuestionIcon = Prompt::Icon::Information;
    d.document = QStringLiteral("进货单");
    d.done = QStringLiteral("操作完毕，请稍候再刷新，数据缓冲3-5秒才会刷新。");
    return d;
}

} // namespace

TJinhuoPayMoney::TJinhuoPayMoney() : PaymentRecordsWindow(design()) {}

// Returns what is still owed once the payment is booked, or nullopt when it was not. The outcome
// is kept outside the transaction's lambda so that it can be examined after the run has ended.
std::optional<Currency> TJinhuoPayMoney::book(Currency amount, const QString& account, const QString& date) {
    LoginState& f = *LoginState::current();
    Prompt& p = Prompt::current();
    std::optional<PurchasePayment::Outcome> out; // none when the writes failed (and said so)
    const bool paid = OneTransaction::run([&](db::Query& q) {
        out = PurchasePayment::pay(q, {Danhao, amount, date, account, f.LoginName});
        // Returning false ends the run as unpaid; the reason stays in out for the switch below.
        if (out->result != PurchasePayment::Result::Paid)
            return false;
        f.AddLog(QStringLiteral("添加付款记录，进货单号 ") + Danhao + QStringLiteral("，支付金额：") +
                 RzNumericEdit2->text());
        return true;
    });
    // Two silent cases: pay gave no outcome, or it reported Paid but the run as a whole still
    // failed. Without the second test a payment that was not kept would return an owed amount.
    if (!out || (!paid && out->result == PurchasePayment::Result::Paid))
        return std::nullopt;
    switch (out->result) {
    case PurchasePayment::Result::Paid:
        return out->owed;
    case PurchasePayment::Result::NotFound:
        p.message(QStringLiteral("该进货单不存在，无法付款！"));
        break;
    case PurchasePayment::Result::NotEffective:
        p.message(QStringLiteral("该订单尚未生效，无法付款！"));
        break;
    }
    return std::nullopt;
}

void TJinhuoPayMoney::markPaid() {
    try {
        db::Query q(&LoginState::current()->connection());
        PurchaseDeletion::setPaid(q, Danhao, false);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}
