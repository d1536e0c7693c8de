/*
 * Sets up the opening editor for fixed assets in 固定资产表 and numbers its rows. A code can be given
 * when a row is added or later in fillIn(), and both go through nextAssetCode().
 */
#include "money/TQCGuDing.h"

#include "money/OpeningBalances.h"
#include "platform/grid/EditableTable.h"

#include <QCheckBox>
#include <QLabel>

namespace {
const OpeningEditor::Design& design() {
    // Positional like any aggregate, so the nullptr and empty lists must stay to keep later
    // entries in place.
    static const OpeningEditor::Design d{
        "QCGuDing",
        "期初建账-固定资产数据录入",
        "固定资产表",
        {{"资产编号", 80, true},
         {"资产名称", 140, true},
         {"资产规格", 80},
         {"资产单位", 60},
         {"资产数量", 60},
         {"资产原价", 70},
         {"资产现价", 70},
         {"购置日期", 90},
         {"保修信息", 100},
         {"厂家名称", 120},
         {"厂家电话", 100},
         {"资产备注", 120}},
        {},
        {QStringLiteral("资产编号")},
        "资产编号",
        "资产数量",
        "记录总数：",
        true,
        "确定要删除所有的资产数据吗?",
        false,
        nullptr,
        {QStringLiteral("资产规格"), QStringLiteral("资产数量"), QStringLiteral("资产单位"), QStringLiteral("资产原价"),
         QStringLiteral("资产现价"), QStringLiteral("购置日期"), QStringLiteral("保修信息"), QStringLiteral("厂家名称"),
         QStringLiteral("厂家电话"), QStringLiteral("资产备注")},
        {},
        {},
        "注意：蓝色的列为必填项，不能为空!!",
        "您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序。",
    };
    return d;
}

// Keeps the table and column names in one place, so both callers draw codes from the same source.
QString nextAssetCode(db::Query& q) {
    return OpeningBalances::nextCode(q, QStringLiteral("固定资产表"), QStringLiteral("资产编号"));
}
} // namespace

TQCGuDing::TQCGuDing() : OpeningEditor(design()) {
    // The design has no tip lines, so the tips area is hidden.
    Tips->hide();
}

void TQCGuDing::newRowDefaults(int row) {
    // Without the tick the new row starts with no code, and fillIn() supplies one if it is still
    // blank.
    if (CheckBox1->isChecked())
        ADOQuery1->put(row, QStringLiteral("资产编号"), nextAssetCode(scratch()));
}

void TQCGuDing::fillIn(int row) {
    if (ADOQuery1->isBlank(row, QStringLiteral("资产编号")))
        ADOQuery1->put(row, QStringLiteral("资产编号"), nextAssetCode(scratch()));
}
