#include "core/frames/CodeLookup.h"

#include "core/frames/GridRoutines.h"
#include "core/frames/PinyinCodes.h"
#include "platform/db/Query.h"

namespace {
// More codes than this and the lookup reads the lots with LIKE.
constexpr int kMostCodes = 200;
} // namespace

const QStringList& CodeLookup::columns() {
    static const QStringList names = {QStringLiteral("条码"), QStringLiteral("商品编号"), QStringLiteral("助记码")};
    return names;
}

bool CodeLookup::prepare(db::Query& q) const {
    if (!valid())
        return false;
    const QString test =
        contains ? QStringLiteral("LIKE :code") + GridRoutines::likeEscape() : QStringLiteral("= :code");
    const QString limit = firstRows > 0 ? QStringLiteral(" LIMIT %1").arg(firstRows) : QString();
    q.Close();
    q.clearParams();
    if (products) {
        q.setSql(
            QStringLiteral("SELECT * FROM 商品表 WHERE %1 %2 ORDER BY ID%3").arg(db::quoteName(column), test, limit));
    } else {
        // A pinyin code that contains the code: the lots of the codes that do, found among
        // the warehouse's distinct codes instead of in every lot; the same rows in the same
        // order (the first ones: among the codes whose oldest lots come first). The codes
        // come folded as NOCASE folds them, and are compared so.
        if (contains && column == QStringLiteral("助记码")) {
            db::Query codes(q.connection());
            if (const std::optional<QStringList> found = PinyinCodes::instance().containing(
                    codes, warehouse, code, kMostCodes, firstRows <= kMostCodes ? firstRows : 0)) {
                QStringList in;
                for (int i = 0; i < found->size(); ++i) {
                    in << QStringLiteral(":z%1").arg(i);
                    q.setParam(in.last(), found->at(i));
                }
                q.setSql(QStringLiteral("SELECT * FROM 库存表 WHERE 仓库 = :ck AND %1 ORDER BY 入库时间, ID%2")
                             .arg(in.isEmpty() ? QStringLiteral("0")
                                               : QStringLiteral("助记码 COLLATE NOCASE IN (%1)").arg(in.join(u',')),
                                  limit));
                q.setParam(QStringLiteral("ck"), warehouse);
                return true;
            }
        }
        q.setSql(QStringLiteral("SELECT * FROM 库存表 WHERE 仓库 = :ck AND %1 %2 ORDER BY 入库时间, ID%3")
                     .arg(db::quoteName(column), test, limit));
        q.setParam(QStringLiteral("ck"), warehouse);
    }
    q.setParam(QStringLiteral("code"), contains ? GridRoutines::containsPattern(code) : code);
    return true;
}
