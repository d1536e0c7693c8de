/*
 * Confirms and runs the later posting of one purchase document, turning each outcome into a prompt
 * and a bool. The posted state is read before the question, so a document found in effect ends
 * there without being asked about. Only the Posted result goes on to the closing message and the
 * low-stock refresh; the other paths return false.
 */
#include "purchasing/LaterPosting.h"

#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "purchasing/PurchasePosting.h"

bool runLaterPurchasePosting(const QString& number) {
    if (number.isEmpty())
        return false;
    TForm1& f = *Forms::get<TForm1>();
    db::Query& q = *f.TEMPADO;
    Prompt& p = Prompt::current();
    try {
        if (PurchasePosting::isPosted(q, number)) {
            p.message(QStringLiteral("该订单已是有效状态！"));
            return false;
        }
        if (!p.question(QStringLiteral("确定所选进货单设为生效吗?"), QStringLiteral("提示"), Prompt::Icon::Question))
            return false;
        const PurchasePosting::Context ctx{f.LoginName, f.MergeStock, f.KucunMaxDefault, f.KucunMinDefault};
        // The document can change while the question is open, so AlreadyPosted is still handled
        // here although isPosted was false above.
        switch (PurchasePosting::postLater(q, number, ctx)) {
        case PurchasePosting::LaterResult::Posted:
            break;
        case PurchasePosting::LaterResult::AlreadyPosted:
            p.message(QStringLiteral("该订单已是有效状态！"));
            return false;
        case PurchasePosting::LaterResult::NotFound:
            return false;
        case PurchasePosting::LaterResult::MissingLot:
            p.message(QStringLiteral("进货单中数量为负的商品已没有可扣减的库存批次，不能设为有效。"));
            return false;
        }
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
        return false;
    } catch (const CurrencyOverflow&) {
        // The amount paid (total less owed) does not fit: nothing was written.
        p.message(CurrencyOverflow::message());
        return false;
    }
    p.message(QStringLiteral("操作完毕!"));
    f.UpdateKucunTixing();
    return true;
}
