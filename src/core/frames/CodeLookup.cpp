#include "core/frames/CodeLookup.h"

#include "core/frames/GridRoutines.h"
#include "platform/db/Query.h"

const QStringList& CodeLookup::columns() {
    static const QStringList names = {QStringLiteral("条码"), QStringLiteral("商品编号"), QStringLiteral("助记码")};
    return names;
}

bool CodeLookup::prepare(db::Query& q) const {
    if (!valid())
        return false;
    const QString test =
        contains ? QStringLiteral("LIKE :code") + GridRoutines::likeEscape() : QStringLiteral("= :code");
    q.Close();
    q.clearParams();
    if (products) {
        q.setSql(QStringLiteral("SELECT * FROM 商品表 WHERE %1 %2 ORDER BY ID").arg(db::quoteName(column), test));
    } else {
        q.setSql(QStringLiteral("SELECT * FROM 库存表 WHERE 仓库 = :ck AND %1 %2 ORDER BY 入库时间, ID")
                     .arg(db::quoteName(column), test));
        q.setParam(QStringLiteral("ck"), warehouse);
    }
    q.setParam(QStringLiteral("code"), contains ? GridRoutines::containsPattern(code) : code);
    return true;
}
