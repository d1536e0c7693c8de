/*
 * Keeps member cards in 客户表 and records operations on their points. change() and clear() both go
 * through apply() and applyOnce(), which read the member, store the new points and write a history
 * row and a log row inside one transaction. issue() checks for and inserts a card in the same
 * manner, while remove() is a single DELETE. The caller's query object runs these statements, so a
 * result it held before is gone afterwards.
 */
#include "sales/MemberPoints.h"

#include "core/OperationLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace MemberPoints {
namespace {

using db::money;

const QString kMember = QStringLiteral("会员");

// condition is joined into the SQL as text, so it must be fixed wording that names the key as :k;
// the key itself is bound. No matching row gives a Member with found false.
Member read(db::Query& q, const QString& condition, const QVariant& key) {
    q.Open(QStringLiteral("SELECT ID, 客户编号, 客户名称, 联系人, 积分 FROM 客户表 WHERE 客户类型 = :t AND ") +
               condition + QStringLiteral(" ORDER BY ID LIMIT 1"),
           {{"t", kMember}, {"k", key}});
    Member m;
    if (!q.IsEmpty()) {
        m.found = true;
        m.id = q.asInteger(QStringLiteral("ID"));
        m.code = q.asString(QStringLiteral("客户编号"));
        m.name = q.asString(QStringLiteral("客户名称"));
        m.contact = q.asString(QStringLiteral("联系人"));
        m.points = q.asCurrency(QStringLiteral("积分"));
    }
    q.Close();
    return m;
}

// The new points and the history row of one operation on the member as stored now.
Change applyOnce(db::Query& q, qint64 memberId, Currency after, Currency delta, const QString& item,
                 const QString& remark, const QString& operatorName, bool fromStored) {
    db::Transaction t(q.connection());
    const Member m = read(q, QStringLiteral("ID = :k"), memberId);
    Change c;
    // A member deleted in the meantime ends the operation here, before the first write, and found
    // stays false.
    if (!m.found)
        return c;
    c.found = true;
    c.before = m.points;
    // With fromStored the change is relative: 120 points and a delta of -20 give 100. Otherwise
    // after is the target and delta follows from it: clearing 120 points gives 0 - 120 = -120,
    // which the history row stores.
    if (fromStored) {
        c.after = m.points + delta;
    } else {
        c.after = after;
        delta = after - m.points;
    }
    q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = :p WHERE ID = :id"), {{"p", money(c.after)}, {"id", m.id}});
    q.ExecSQL(QStringLiteral("INSERT INTO 积分兑换明细表 (客户编号, 会员名称, 当前积分, 兑换物品, 减少积分, 联系人, "
                             "剩余积分, 操作员) VALUES (:code, :name, :before, :item, :delta, :contact, :after, :op)"),
              {{"code", m.code},
               {"name", m.name},
               {"before", money(c.before)},
               {"item", item},
               {"delta", money(delta)},
               {"contact", m.contact},
               {"after", money(c.after)},
               {"op", operatorName}});
    OperationLog::write(q, operatorName,
                        QStringLiteral("积分兑换，客户编号:") + m.code + QStringLiteral("备注说明:") + remark);
    t.commit();
    return c;
}

Change apply(db::Query& q, qint64 memberId, Currency after, Currency delta, const QString& item, const QString& remark,
             const QString& operatorName, bool fromStored) {
    // applyOnce takes delta by value, so its recalculation does not reach the captured one; a run
    // of the callable starts from the original arguments and reads the member afresh.
    return db::Transaction::run(
        q.connection(), [&] { return applyOnce(q, memberId, after, delta, item, remark, operatorName, fromStored); });
}

} // namespace

Member find(db::Query& q, const QString& code) {
    return read(q, QStringLiteral("客户编号 = :k"), code);
}

static bool issueOnce(db::Query& q, const Card& c, const QString& operatorName) {
    db::Transaction t(q.connection());
    // The check shares the insert's transaction and covers members only: a customer of another
    // type with this code does not stop the card.
    if (find(q, c.code).found)
        return false;
    q.ExecSQL(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户类型, 客户区域, 客户名称, 联系人, 联系方式, 客户备注, "
                             "其它资料, 会员折扣) VALUES (:code, :t, :region, :name, :contact, :phone, :remark, "
                             ":other, :discount)"),
              {{"code", c.code},
               {"t", kMember},
               {"region", c.region},
               {"name", c.name},
               {"contact", c.contact},
               {"phone", c.phone},
               {"remark", c.remark},
               {"other", c.other},
               {"discount", money(c.discount)}});
    OperationLog::write(q, operatorName, QStringLiteral("发行会员卡，客户编号：") + c.code);
    t.commit();
    return true;
}

bool issue(db::Query& q, const Card& c, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return issueOnce(q, c, operatorName); });
}

bool remove(db::Query& q, qint64 memberId) {
    // The type condition keeps an ordinary customer's row from being deleted when its ID is
    // passed.
    q.ExecSQL(QStringLiteral("DELETE FROM 客户表 WHERE ID = :id AND 客户类型 = :t"),
              {{"id", memberId}, {"t", kMember}});
    return q.rowsChanged() > 0;
}

Change change(db::Query& q, qint64 memberId, Currency amount, const QString& remark, const QString& operatorName) {
    // after is not used when fromStored is true, so an empty value is passed. remark serves both
    // as 兑换物品 and in the log text.
    return apply(q, memberId, {}, amount, remark, remark, operatorName, true);
}

Change clear(db::Query& q, qint64 memberId, const QString& remark, const QString& operatorName) {
    return apply(q, memberId, Currency(), {}, QStringLiteral("清零"), remark, operatorName, false);
}

} // namespace MemberPoints
