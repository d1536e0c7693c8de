#pragma once
// Member cards and their points: a member is a 客户表 row whose 客户类型 is "会员" (its
// 客户编号 the card number). Cards are issued and deleted; points are raised or lowered by
// hand or cleared, each operation writing one 积分兑换明细表 row from the member's row and
// the points stored at that moment, in one transaction with the log row: a failure changes
// neither table. Sales add points without a history row.
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace MemberPoints {

struct Member {
    bool found = false;
    qint64 id = 0;
    QString code, name, contact; // 客户编号, 客户名称, 联系人
    Currency points;             // 积分 (empty counts as 0)
};
// The member card of that number (the first by ID). Throws db::Error.
Member find(db::Query& q, const QString& code);

struct Card {
    QString code, region, name, contact, phone, remark, other; // 客户编号 ... 其它资料
    Currency discount;                                         // 会员折扣
};
// Inserts the card (客户类型 "会员") with its log row; false, nothing written, when a member
// already holds the number (other customers are not compared). Throws db::Error.
bool issue(db::Query& q, const Card& card, const QString& operatorName);

// Deletes the member row of that ID; its history rows stay. False when there is none.
// Throws db::Error.
bool remove(db::Query& q, qint64 memberId);

struct Change {
    bool found = false; // the member is still there; otherwise nothing was written
    Currency before, after;
};
// Adds amount (negative lowers) to the member's points with its history row (兑换物品 =
// remark) and the log row naming remark. Throws db::Error or CurrencyOverflow.
Change change(db::Query& q, qint64 memberId, Currency amount, const QString& remark, const QString& operatorName);
// Sets the member's points to 0 with its history row (兑换物品 "清零", 减少积分 minus the
// points it held) and the log row naming remark. Throws db::Error.
Change clear(db::Query& q, qint64 memberId, const QString& remark, const QString& operatorName);

} // namespace MemberPoints
