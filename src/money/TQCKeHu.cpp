/*
 * Sets up the opening editor for customers in 客户表, fills the gaps in a row and tidies the points
 * on closing. newRowDefaults() may number a new row, fillIn() completes what is still missing, and
 * FormCloseQuery() clears remaining NULL points in the table itself.
 */
#include "money/TQCKeHu.h"

#include "money/OpeningBalances.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/EditableTable.h"

#include <QCheckBox>

namespace {
const OpeningEditor::Design& design() {
    // Entries are matched by position, so the nullptr and empty lists are needed as placeholders.
    static const OpeningEditor::Design d{
        "QCKeHu",
        "期初建账-期初客户数据录入",
        "客户表",
        {{"客户编号", 80, true},
         {"客户类型", 70, true, GridColumn::Editor::pickList({QStringLiteral("普通"), QStringLiteral("会员")}, true)},
         {"客户名称", 140, true},
         {"客户区域", 70},
         {"联系人", 70},
         {"联系方式", 100},
         {"客户传真", 90},
         {"客户地址", 160},
         {"客户邮箱", 110},
         {"客户备注", 110},
         {"其它资料", 110},
         {"积分", 60}},
        {},
        {QStringLiteral("客户编号")},
        "客户编号",
        nullptr,
        "记录总数：",
        false,
        "确定要删除所有的客户资料吗?",
        false,
        "期初余额",
        {QStringLiteral("客户类型"), QStringLiteral("客户区域")},
        {},
        {QStringLiteral("提示："),
         QStringLiteral(
             "  请给每个客户填写一个唯一的客户编号，蓝色的列为必填项，[客户类型]为会员的客户会列在会员管理中。")},
        "注意：蓝色的列为必填项，不能为空!!",
        nullptr,
    };
    return d;
}
} // namespace

TQCKeHu::TQCKeHu() : OpeningEditor(design()) {}

// Numbers the row only while CheckBox1 is ticked; otherwise the code is left to the user or to
// fillIn().
void TQCKeHu::newRowDefaults(int row) {
    if (CheckBox1->isChecked())
        ADOQuery1->put(row, QStringLiteral("客户编号"),
                       OpeningBalances::nextCode(scratch(), QStringLiteral("客户表"), QStringLiteral("客户编号")));
}

void TQCKeHu::fillIn(int row) {
    // Tests for NULL, so points already entered stay as they are.
    if (ADOQuery1->get(row, QStringLiteral("积分")).isNull())
        ADOQuery1->put(row, QStringLiteral("积分"), 0);
    if (ADOQuery1->isBlank(row, QStringLiteral("客户编号"))) {
        // A stored row's code follows its ID; a new row takes the next free code.
        const QVariant id = ADOQuery1->get(row, QStringLiteral("ID"));
        // For example, a stored row with ID 7 passes 8 to firstFreeCode.
        ADOQuery1->put(row, QStringLiteral("客户编号"),
                       id.isNull()
                           ? OpeningBalances::nextCode(scratch(), QStringLiteral("客户表"), QStringLiteral("客户编号"))
                           : OpeningBalances::firstFreeCode(scratch(), QStringLiteral("客户表"),
                                                            QStringLiteral("客户编号"), id.toLongLong() + 1, 3));
    }
    fillBlank(row, QStringLiteral("客户类型"), QStringLiteral("普通客户"));
    // Must come after the code is set, since a customer without a name takes the code as its name.
    fillBlank(row, QStringLiteral("客户名称"), ADOQuery1->get(row, QStringLiteral("客户编号")));
}

void TQCKeHu::ToolButton6Click() {
    Prompt::current().message(QStringLiteral("提示：请在期初建账完成后，请新建一个欠款销售单,选中[零利润]，"
                                             "然后输入欠款总额即可，来记录期初客户欠款信息。"));
}

// The base class decides first, and if it refuses, nothing is updated. The update covers the whole
// table, not just rows edited here; if it fails, the error is shown and false is returned, as for
// a refusal.
bool TQCKeHu::FormCloseQuery() {
    if (!OpeningEditor::FormCloseQuery())
        return false;
    try {
        scratch().ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = 0 WHERE 积分 IS NULL"), {});
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}
