/*
 * Sets up OpeningEditor for 商品表 and supplies the product codes, the defaults and the final
 * tidying. newCode serves both newRowDefaults, for a row just added, and fillIn, for a row whose
 * code is blank, so both number alike. Codes that are typed or pasted do not come from newCode and
 * may repeat, which is why duplicates are removed at closing, once the base class has agreed to
 * it.
 */
#include "money/TQCShangPing.h"

#include "core/LoginState.h"
#include "money/OpeningBalances.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/EditableTable.h"

namespace {
// The values go in by position, so the nullptr entries must stay to keep the later ones in place.
// 提成率 has no grid column; fillIn gives it its value.
const OpeningEditor::Design& design() {
    static const OpeningEditor::Design d{
        "QCShangPing",
        "期初建账-期初商品资料录入",
        "商品表",
        {{"商品类别", 70},
         {"商品编号", 80, true},
         {"品名", 120, true},
         {"规格", 60},
         {"单位", 45},
         {"进价", 60, true},
         {"单价", 60, true},
         {"批发价", 60},
         {"会员价", 60},
         {"质保期", 60},
         {"条码", 100},
         {"产地", 60},
         {"助记码", 60},
         {"品牌", 60},
         {"供应商编号", 70},
         {"备注", 80},
         {"库存上限", 60},
         {"库存下限", 60}},
        {QStringLiteral("提成率")},
        {QStringLiteral("商品编号")},
        nullptr,
        nullptr,
        "记录数：",
        false,
        "确定要删除所有的商品数据吗?",
        true,
        nullptr,
        {QStringLiteral("商品类别"), QStringLiteral("助记码"), QStringLiteral("品名"), QStringLiteral("规格"),
         QStringLiteral("单位"), QStringLiteral("条码"), QStringLiteral("进价"), QStringLiteral("单价"),
         QStringLiteral("质保期"), QStringLiteral("备注"), QStringLiteral("品牌"), QStringLiteral("产地"),
         QStringLiteral("供应商编号"), QStringLiteral("批发价"), QStringLiteral("库存上限"), QStringLiteral("库存下限"),
         QStringLiteral("会员价")},
        {QStringLiteral("进价"), QStringLiteral("单价"), QStringLiteral("批发价")},
        {QStringLiteral("提示："),
         QStringLiteral("  “商品编号”又叫商品编码是用于识别一种商品的代号，如同商品的身份证，商品编号是唯一的，"
                        "不可重复。进货时可选择的是所有的"),
         QStringLiteral("商品。如果你只有库存数据，没有商品数据，可以把库存数据中的其它列删除然后粘贴到这里，"
                        "再删除重复编号的记录即可。")},
        "注意：蓝色的列为必填项，不能为空!!",
        "您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序，然后点新增按钮，选中第一列的方格，即可准确粘贴。",
    };
    return d;
}
} // namespace

TQCShangPing::TQCShangPing() : OpeningEditor(design()) {}

// With a greatest ID of 41 and a BianhaoBase of 1000 the search starts at 1041 and goes on to a
// later number if that code is taken. The digits setting is converted with toInt, which yields 0
// for a text that is no number.
QString TQCShangPing::newCode() {
    LoginState& f = main();
    db::Query& q = scratch();
    const qint64 id = OpeningBalances::greatestId(q, QStringLiteral("商品表"));
    return OpeningBalances::firstFreeCode(q, QStringLiteral("商品表"), QStringLiteral("商品编号"), id + f.BianhaoBase,
                                          f.BianhaoDigits.toInt());
}

void TQCShangPing::newRowDefaults(int row) {
    ADOQuery1->put(row, QStringLiteral("商品编号"), newCode());
}

void TQCShangPing::fillIn(int row) {
    LoginState& f = main();
    // A product code must be unique: a blank one gets a fresh code rather than "001" again.
    if (ADOQuery1->isBlank(row, QStringLiteral("商品编号")))
        ADOQuery1->put(row, QStringLiteral("商品编号"), newCode());
    // Needs the code settled above: a product without a name is named after its code.
    fillBlank(row, QStringLiteral("品名"), ADOQuery1->get(row, QStringLiteral("商品编号")));
    fillBlank(row, QStringLiteral("单价"), 0);
    // Only a null supplier becomes "001"; an empty text is not null and stays as it is.
    if (ADOQuery1->get(row, QStringLiteral("供应商编号")).isNull())
        ADOQuery1->put(row, QStringLiteral("供应商编号"), QStringLiteral("001"));
    for (const char* field : {"进价", "批发价", "会员价"})
        fillBlank(row, QString::fromUtf8(field), 0);
    // FormCloseQuery passes the same two settings to fillStockLimits, so a limit gets the same
    // value whether it is filled here or at closing.
    fillBlank(row, QStringLiteral("库存上限"), f.KucunMaxDefault);
    fillBlank(row, QStringLiteral("库存下限"), f.KucunMinDefault);
    fillBlank(row, QStringLiteral("提成率"), QVariant::fromValue(OpeningBalances::defaultsOf(f).commission));
}

bool TQCShangPing::FormCloseQuery() {
    if (!OpeningEditor::FormCloseQuery())
        return false;
    LoginState& f = main();
    try {
        // Both steps share one transaction, so the limits are not kept if removing the duplicates
        // fails. An error in either one keeps the window open.
        db::Transaction::run(&f.connection(), [&] {
            OpeningBalances::fillStockLimits(scratch(), Currency::fromDouble(f.KucunMaxDefault),
                                             Currency::fromDouble(f.KucunMinDefault));
            OpeningBalances::removeDuplicateProducts(scratch());
        });
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}
