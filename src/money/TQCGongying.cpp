/*
 * Sets up the opening editor for suppliers in 供应商表 and supplies the values a row may lack. The
 * base class gets its layout from design(); newRowDefaults() and fillIn() put missing codes and
 * names into ADOQuery1, with codes drawn from OpeningBalances::nextCode.
 */
#include "money/TQCGongying.h"

#include "money/OpeningBalances.h"
#include "platform/Prompt.h"
#include "platform/grid/EditableTable.h"

namespace {
const OpeningEditor::Design& design() {
    // Filled by position, so an entry added, dropped or moved shifts the meaning of those after
    // it. Being static, it is built on the first call and outlives the reference returned.
    static const OpeningEditor::Design d{
        "QCGongying",
        "期初建账-供应商资料录入",
        "供应商表",
        {{"商号", 70, true},
         {"商名", 160, true},
         {"区域", 70},
         {"联系人", 70},
         {"联系方式", 100},
         {"公司地址", 160},
         {"公司传真", 90},
         {"邮编", 60},
         {"银行帐号", 120},
         {"银行名称", 100},
         {"公司网址", 110},
         {"公司邮箱", 110},
         {"执照号码", 100},
         {"备注信息", 120}},
        {},
        {QStringLiteral("商号")},
        "商号",
        nullptr,
        "记录总数：",
        false,
        "确定要删除所有的供应商资料吗?",
        true,
        "期初余额",
        {QStringLiteral("区域"), QStringLiteral("联系人"), QStringLiteral("联系方式"), QStringLiteral("公司地址"),
         QStringLiteral("公司传真"), QStringLiteral("邮编"), QStringLiteral("银行帐号"), QStringLiteral("银行名称"),
         QStringLiteral("公司网址"), QStringLiteral("公司邮箱"), QStringLiteral("执照号码"),
         QStringLiteral("备注信息")},
        {},
        {QStringLiteral("提示："),
         QStringLiteral("  商号即供应商编号，商名是供应商名称，请给每个供应商填写一个唯一的编号，蓝色的列为必填项，"
                        "如果您已有EXCEL表格的"),
         QStringLiteral("供应商资料数据，您可以从EXCEL上选择复制然后粘贴到这里，请先对应好表格的顺序，然后点新增按钮，"
                        "再选中第一列的方格，"),
         QStringLiteral("即可准确粘贴到这里。")},
        "注意：蓝色的列，不能为空，商号不能重复！",
        nullptr,
    };
    return d;
}
} // namespace

TQCGongying::TQCGongying() : OpeningEditor(design()) {}

// Gives a new row its code at once, with no check box to turn this off.
void TQCGongying::newRowDefaults(int row) {
    ADOQuery1->put(row, QStringLiteral("商号"),
                   OpeningBalances::nextCode(scratch(), QStringLiteral("供应商表"), QStringLiteral("商号")));
}

void TQCGongying::fillIn(int row) {
    if (ADOQuery1->isBlank(row, QStringLiteral("商号")))
        ADOQuery1->put(row, QStringLiteral("商号"),
                       OpeningBalances::nextCode(scratch(), QStringLiteral("供应商表"), QStringLiteral("商号")));
    // Has to follow the code step, as the name falls back on the code: a row with 商号 12 and no 商名
    // gets 12 as its name too.
    fillBlank(row, QStringLiteral("商名"), ADOQuery1->get(row, QStringLiteral("商号")));
}

// Only tells the user where opening balances are entered; it changes no data.
void TQCGongying::ToolButton6Click() {
    Prompt::current().message(
        QStringLiteral("提示：请在期初建账完成后，请新建一个空白的进货单，来记录期初未付供应商余额信息。"));
}
