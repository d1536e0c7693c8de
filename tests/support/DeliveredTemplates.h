/*
 * Describes each delivered template as one row of a table and makes up data to fill it. The names
 * are kept as blank-separated strings, which words() splits when they are needed. sampleLines()
 * takes a row of kinds(), turns its fields into columns and picks each value by the field's name,
 * so the data is the same on every run.
 */
#pragma once
// The delivered templates (data/*.fr3) and what their windows give them: the names each
// window answers as variables, the fields of its data set, and sample lines of that data set.
#include "platform/report/MemoryDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace delivered {

// Dropping empty parts lets the lists end in a blank or be empty: an empty string gives no names,
// not one empty name.
inline QStringList words(const char* s) {
    return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The blank at the end keeps the last name apart from the first one of the list appended to it.
inline constexpr const char* Company = "公司名称 公司地址 公司电话 公司备注 ";

// Line-table fields of the document windows.
inline constexpr const char* SaleFields =
    "id 商品编号 pinming guige tiaoma danjia danwei jinhuodanhao shijia jinjia gybianhao "
    "leibie zjma xiaoji pinpai beizhu shuliang";
inline constexpr const char* PurchaseFields =
    "id 商品编号 pinming guige shuliang tiaoma jinjia danwei shijia danjia xiaoji zjma leibie pinpai beizhu";
inline constexpr const char* BaseFields =
    "ID 商品编号 pinming guige tiaoma danwei zjma leibie pinpai beizhu jinhuodanhao gybianhao cangku danjia jinjia "
    "shuliang";
// All columns of a header table and its lines table; a column of both carries
// its table's name.
inline constexpr const char* PurchaseJoin =
    "采购明细表.编号 采购明细表.单号 日期 操作员 采购明细表.仓库 采购明细表.商号 商名 采购员 付款账户 本次总额 "
    "欠款余额 "
    "件数 运费 摘要 附加说明 采购明细表.有效 已清款 采购明细记录表.编号 采购明细记录表.单号 短日期 采购明细记录表.仓库 "
    "采购明细记录表.商号 商品ID 商品类别 商品编号 助记码 品名 规格 单位 条码 品牌 产地 质保期 备注 进价 实价 单价 "
    "批发价 数量 "
    "采购明细记录表.有效";
// Only columns found in both tables are qualified, so a lookup must use the exact spelling here:
// 销售记录表.单号 and 销售记录明细表.单号 are two fields, while 日期 stands bare.
inline constexpr const char* SaleJoin =
    "销售记录表.编号 销售记录表.单号 日期 操作员 仓库 销售记录表.客户编号 客户名称 客户地址 联系方式 业务员 部门 "
    "收款账户 "
    "应收总额 实收总额 欠款余额 进价总额 销售记录表.利润 销售记录表.折扣 运费 件数 付款日期 摘要 附加说明 "
    "销售记录表.已过账 "
    "已清款 销售记录明细表.编号 销售记录明细表.单号 短日期 时间 商品ID 发货仓库 销售记录明细表.客户编号 销售员 "
    "商品类别 "
    "商品编号 助记码 品名 规格 单位 条码 品牌 产地 质保期 备注 进货单号 供应商编号 进价 单价 实价 批发价 "
    "销售记录明细表.折扣 提成率 销售记录明细表.利润 数量 销售记录明细表.已过账";
inline constexpr const char* LabelVariables =
    "商品类别 商品编号 品名 助记码 规格 单位 质保期 进价 批发价 单价 条码 品牌 产地 备注";

// The plain pointers refer to string literals or to the constants above, so copies of a Kind stay
// valid. The variables are a QString because they are joined at run time.
struct Kind {
    const char* file;
    QString variables;    // the names the window answers
    const char* fields;   // the data set's fields; empty for label templates
    // Must be spelled exactly as in fields, table name included, or no column gets document
    // numbers; null when the template is for a single document.
    const char* groupKey; // reports over documents: the field that tells the documents apart
};

// Built on the first call and kept until the program ends, so references to its rows may be held.
inline const std::vector<Kind>& kinds() {
    static const QString sale =
        QString::fromUtf8(Company) +
        QStringLiteral("单号 日期 发货仓库 业务员 收款账户 购买单位 客户地址 联系方式 已付金额 应付总额 "
                       "找零 优惠 折扣 本次总额 实收总额 大写金额 欠款余额 客户积分 附加说明 摘要 操作员 "
                       "欠款总额");
    static const QString purchase =
        QString::fromUtf8(Company) +
        QStringLiteral("单号 日期 商号 商名 收货仓库 付款账户 大写金额 已付金额 欠款余额 本次总额 "
                       "采购员 操作员 附加说明 摘要");
    static const std::vector<Kind> all = {
        {"销售单.fr3", sale, SaleFields, nullptr},
        {"报价单.fr3", sale, SaleFields, nullptr},
        {"进货单.fr3", purchase, PurchaseFields, nullptr},
        {"订货单.fr3", purchase, PurchaseFields, nullptr},
        {"采购退货单.fr3",
         QString::fromUtf8(Company) + QStringLiteral("单号 日期 商号 商名 退货仓库 采购员 进货单号 操作账户 金额 运费 "
                                                     "大写金额 是否退款 附加说明 摘要 操作员"),
         "id 商品编号 pinming guige tiaoma shuliang danjia danwei jinhuodanhao jinjia gybianhao shijia zjma leibie "
         "cangku scdanjia xiaoji beizhu tejia pinpai",
         nullptr},
        {"退货单.fr3",
         QString::fromUtf8(Company) +
             QStringLiteral("单号 日期 客户名称 发货仓库 收货仓库 业务员 销售单号 客户地址 联系方式 "
                            "操作账户 本次总额 大写金额 是否退款 附加说明 摘要 操作员"),
         "ID 商品编号 pinming guige tiaoma shuliang danjia danwei jinhuodanhao jinjia gybianhao shijia zjma leibie "
         "cangku scdanjia xiaoji pinpai beizhu tejia pifajia huiyuanjia zhekou ticheng",
         nullptr},
        {"盘点单.fr3",
         QString::fromUtf8(Company) +
             QStringLiteral("单号 日期 盘点人员 盘点仓库 盘点方法 盘点范围 损失总量 损失总额 盘盈总量 "
                            "盘盈总额 盘点概况 操作员"),
         "ID 商品编号 pinming guige danwei tiaoma zjma leibie cangku pinpai beizhu jinjia danjia zhangmianshu "
         "pandianshu shuliangcha jinjiacha pdbeizhu",
         nullptr},
        {"调拨单.fr3", QString::fromUtf8(Company) + QStringLiteral("单号 日期 目标仓库 操作员 调拨原因"),
         "ID 商品编号 pinming guige tiaoma danwei zjma leibie pinpai beizhu jinhuodanhao gybianhao cangku danjia "
         "jinjia shuliang moveshuliang",
         nullptr},
        {"拆装单.fr3", QString::fromUtf8(Company) + QStringLiteral("单号 日期 存放仓库 拆装说明 操作员"), BaseFields,
         nullptr},
        {"收支单.fr3", QStringLiteral("单号 日期 收支类别 操作账户 收支单位 使用人 附加说明 摘要 操作员"),
         "pinming danjia jinjia beizhu", nullptr},
        {"收银小票-小.fr3",
         QString::fromUtf8(Company) +
             QStringLiteral("单号 日期 操作员 发货仓库 应付总额 本次总额 实收总额 优惠 找零 折扣 "
                            "购买单位 客户地址 联系方式 大写金额"),
         "id 商品编号 pinming guige shuliang tiaoma danjia danwei jinhuodanhao jinjia gybianhao shijia leibie zjma "
         "cangku xiaoji pinpai beizhu tejia pifajia",
         nullptr},
        {"进货月报表.fr3", QStringLiteral("汇总信息"), PurchaseJoin, "采购明细表.单号"},
        {"供应商交易表.fr3", QStringLiteral("汇总信息"), PurchaseJoin, "采购明细表.单号"},
        {"销售日报表.fr3", QStringLiteral("汇总信息"), SaleJoin, "销售记录表.单号"},
        {"客户交易表.fr3", QStringLiteral("汇总信息"), SaleJoin, "销售记录表.单号"},
        {"条码模板.fr3", QString::fromUtf8(LabelVariables), "", nullptr},
        {"商品标签.fr3", QString::fromUtf8(LabelVariables), "", nullptr},
    };
    return all;
}

// Matches whole names only. A qualified column such as 销售记录明细表.折扣, or a longer name such as 进价总额,
// is not in the list and gets text from sampleLines().
inline bool isNumberField(const QString& f) {
    static const QStringList numbers =
        words("shuliang danjia shijia jinjia xiaoji zhangmianshu pandianshu shuliangcha "
              "jinjiacha moveshuliang scdanjia pifajia huiyuanjia zhekou ticheng 数量 单价 "
              "实价 进价 批发价 本次总额 欠款余额 实收总额 应收总额 件数 运费");
    return numbers.contains(f);
}

// The names of the sample products, one a line in turn.
inline const QStringList& productNames() {
    static const QStringList names = {QStringLiteral("可口可乐"), QStringLiteral("康师傅矿泉水"),
                                      QStringLiteral("旺旺雪饼"), QStringLiteral("双汇火腿肠")};
    return names;
}

// Lines of the data set the window of a kind gives its template (four unless asked): the sample
// products in turn; a report over documents gets documents of perDocument lines (DH000001 ...).
inline report::MemoryDataSet sampleLines(const Kind& k, int rows = 4, int perDocument = 2) {
    // The columns follow the order of k.fields, and each row's values are added in that same
    // order. For a label template there are no fields, so its rows hold no values.
    const QStringList fields = words(k.fields);
    report::MemoryDataSet ds(fields);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        for (const QString& f : fields) {
            if (k.groupKey && f == QString::fromUtf8(k.groupKey))
                values << QStringLiteral("DH%1").arg(row / perDocument + 1, 6, 10, QLatin1Char('0'));
            else if (f == QLatin1String("pinming") || f == u"品名")
                values << productNames()[row % 4];
            else if (isNumberField(f))
                values << double(row % 4 + 1) * 1.5;
            else
                values << QStringLiteral("%1%2").arg(f).arg(row + 1);
        }
        ds.addRow(values);
    }
    return ds;
}

} // namespace delivered
