/*
 * Turns income and expense vouchers into one header row with detail rows and moves the money they
 * stand for. The three writes, save, makeValid and remove, each hand a ...Once body to
 * db::Transaction::run; that body opens its own Transaction and commits as its last step, so an
 * early return or an exception leaves uncommitted. save books from the voucher in memory, while
 * the other two load the row with read. All three build the movement with booking, which keeps a
 * later reversal matched to the stored amounts.
 */
#include "money/Vouchers.h"

#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace Vouchers {
namespace {

using db::money;

// Both the kind booking gives a movement and the key removeOnce passes to unrecord; if the two
// differed, deleting a voucher would miss its ledger rows.
const QString kKind = QStringLiteral("收支单");

// While found is false the other fields hold just their defaults, so callers test it before using
// any of them.
struct Stored {
    bool found = false;
    bool valid = false;
    QString number, account, summary;
    Currency in, out;
};

// The filled voucher of that 编号 as it stands now.
Stored read(db::Query& q, qint64 id) {
    Stored s;
    // A null 操作账户 marks a number reserved but not yet filled; such a row reads as not found, so it
    // can be neither made valid nor removed.
    q.Open(QStringLiteral("SELECT 单号, 操作账户, 摘要, 收入总额, 支出总额, 有效 FROM 临时收支表 WHERE 编号 = :id "
                          "AND 操作账户 IS NOT NULL"),
           {{"id", id}});
    if (!q.IsEmpty()) {
        s.found = true;
        s.valid = q.asFlag(QStringLiteral("有效"));
        s.number = q.asString(QStringLiteral("单号"));
        s.account = q.asString(QStringLiteral("操作账户"));
        s.summary = q.asString(QStringLiteral("摘要"));
        s.in = q.asCurrency(QStringLiteral("收入总额"));
        s.out = q.asCurrency(QStringLiteral("支出总额"));
    }
    // The callers go on to run their own statements on this same query object.
    q.Close();
    return s;
}

// Income and outgoing stay separate: 100 in and 30 out are passed as 100 and 30, not as 70. The
// date comes from the caller because save books on the voucher's own date and the other two on
// today.
MoneyMovement booking(const Stored& s, const QString& operatorName, const QString& date) {
    MoneyMovement m;
    m.account = s.account;
    m.in = s.in;
    m.out = s.out;
    m.kind = kKind;
    m.number = s.number;
    m.summary = s.summary;
    m.date = date;
    m.operatorName = operatorName;
    return m;
}

} // namespace

// A known name whose field is blank gives an empty string, which differs from the nullopt of an
// unknown name.
std::optional<QString> reportVariable(const Voucher& v, const QString& operatorName, const QString& name) {
    const std::pair<const char*, const QString*> fields[] = {
        {"单号", &v.number},      {"日期", &v.date},     {"收支类别", &v.kind},
        {"操作账户", &v.account}, {"收支单位", &v.unit}, {"使用人", &v.user},
        {"附加说明", &v.note},    {"摘要", &v.summary},  {"操作员", &operatorName}};
    for (const auto& [field, value] : fields)
        if (name == QString::fromUtf8(field))
            return *value;
    return std::nullopt;
}

// Incomes of 12.5 and 7.5 with an outgoing of 3 give {20, 3}; no lines give {0, 0}.
std::pair<Currency, Currency> totals(const std::vector<Line>& lines) {
    Currency in, out;
    for (const Line& l : lines) {
        in += l.in;
        out += l.out;
    }
    return {in, out};
}

QString placeholderMessage() {
    return QStringLiteral("单号已失效（该单号不是本人未保存的收支单），本单未保存，请清空列表后重新录入。");
}

static void saveOnce(db::Query& q, const Voucher& v, const QString& operatorName) {
    db::Transaction t(q.connection());
    // Summed before the first statement, so an overflow throws while nothing has been written.
    const auto [in, out] = totals(v.lines);
    // The claim comes before the detail rows: a number that is refused throws here and no lines
    // are inserted under it.
    DocumentNumbers::claim(
        q, {u"临时收支表", v.number, operatorName},
        QStringLiteral("日期 = :d, 收支类别 = :kind, 操作账户 = :a, 附加说明 = :note, 摘要 = :z, 收入总额 = :in, "
                       "支出总额 = :out, 有效 = :valid, 收支单位 = :unit, 使用人 = :user"),
        {{"d", v.date},
         {"kind", v.kind},
         {"a", v.account},
         {"note", v.note},
         {"z", v.summary},
         {"in", money(in)},
         {"out", money(out)},
         {"valid", v.valid},
         {"unit", v.unit},
         {"user", v.user}},
        placeholderMessage());
    for (const Line& l : v.lines)
        q.ExecSQL(QStringLiteral("INSERT INTO 临时收支明细记录 (单号, 费用名称, 收入金额, 支出金额, 费用备注, 有效) "
                                 "VALUES (:n, :name, :in, :out, :remark, :valid)"),
                  {{"n", v.number},
                   {"name", l.name},
                   {"in", money(l.in)},
                   {"out", money(l.out)},
                   {"remark", l.remark},
                   {"valid", v.valid}});
    // A pending voucher moves no money here; makeValid does that later from the stored totals.
    // booking reads neither found nor valid, so they stay unset.
    if (v.valid) {
        Stored s;
        s.account = v.account;
        s.in = in;
        s.out = out;
        s.number = v.number;
        s.summary = v.summary;
        Money::move(q, booking(s, operatorName, v.date));
    }
    t.commit();
}

void save(db::Query& q, const Voucher& v, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return saveOnce(q, v, operatorName); });
}

static MakeValid makeValidOnce(db::Query& q, qint64 id, const QString& operatorName, const QString& today) {
    db::Transaction t(q.connection());
    const Stored s = read(q, id);
    if (!s.found)
        return MakeValid::NotFound;
    // Stops a second booking: for a voucher of 100 in, a repeated call returns here instead of
    // moving another 100.
    if (s.valid)
        return MakeValid::AlreadyValid;
    // The move has to precede the update, since it yields the balance stored in 余额. The flag is
    // written as -1, which satisfies the 有效 <> 0 test in summary.
    const Currency after = Money::move(q, booking(s, operatorName, today));
    q.ExecSQL(QStringLiteral("UPDATE 临时收支表 SET 有效 = -1, 余额 = :b WHERE 编号 = :id"),
              {{"b", money(after)}, {"id", id}});
    t.commit();
    return MakeValid::Booked;
}

MakeValid makeValid(db::Query& q, qint64 id, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return makeValidOnce(q, id, operatorName, today); });
}

static bool removeOnce(db::Query& q, qint64 id, const QString& operatorName, const QString& today) {
    db::Transaction t(q.connection());
    const Stored s = read(q, id);
    if (!s.found)
        return false;
    // A pending voucher never moved money, so reversing it would shift the account by amounts that
    // were never booked.
    if (s.valid)
        Money::move(q, Money::reversal(booking(s, operatorName, today), QStringLiteral("销毁收支单")));
    Money::unrecord(q, kKind, s.number);
    // Detail rows are tied to the voucher by 单号, not 编号, which is why the number from read is
    // needed besides the id.
    q.ExecSQL(QStringLiteral("DELETE FROM 临时收支明细记录 WHERE 单号 = :n"), {{"n", s.number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 临时收支表 WHERE 编号 = :id"), {{"id", id}});
    t.commit();
    return true;
}

bool remove(db::Query& q, qint64 id, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, id, operatorName, today); });
}

QString allValues() {
    return QStringLiteral("全部");
}

// Builds text and parameters without running anything. A column name cannot be bound, so it is
// picked from three fixed names, while the value itself is bound. Dimension::Unit with one unit
// adds "AND 收支单位 = :value" and gives three parameters; "全部" adds no condition and gives two.
Statement summary(Dimension d, const QString& value, const QDate& from, const QDate& to) {
    Statement s;
    s.sql =
        QStringLiteral("SELECT DISTINCT 单号, 收支类别, 收支单位, 使用人, 操作账户, 附加说明, 收入总额, 支出总额, 日期 "
                       "FROM 临时收支表 WHERE 有效 <> 0 AND 操作账户 IS NOT NULL");
    if (value != allValues()) {
        const char* column = d == Dimension::Kind ? "收支类别" : d == Dimension::Unit ? "收支单位" : "使用人";
        s.sql += QStringLiteral(" AND %1 = :value").arg(QString::fromUtf8(column));
        s.params.emplace_back(QStringLiteral("value"), value);
    }
    s.sql += QStringLiteral(" AND 日期 >= :from AND 日期 <= :to");
    s.params.emplace_back(QStringLiteral("from"), from);
    s.params.emplace_back(QStringLiteral("to"), to);
    return s;
}

} // namespace Vouchers
