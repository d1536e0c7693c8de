#pragma once
// The names of the line table's shared fields (LineTable::sharedFields), one place for the
// pickers, grids, postings and windows that address them, and the goods a line carries.
#include "core/ledgers/StockMovement.h"

#include <functional>

class LineTable;

namespace LineFields {

inline constexpr char id[] = "ID";                     // the picked lot (库存表.ID) or product
inline constexpr char code[] = "商品编号";             // 商品编号
inline constexpr char pinming[] = "pinming";           // 品名
inline constexpr char guige[] = "guige";               // 规格
inline constexpr char tiaoma[] = "tiaoma";             // 条码
inline constexpr char danwei[] = "danwei";             // 单位
inline constexpr char shuliang[] = "shuliang";         // 数量
inline constexpr char jinhuodanhao[] = "jinhuodanhao"; // 进货单号
inline constexpr char danjia[] = "danjia";             // 单价
inline constexpr char jinjia[] = "jinjia";             // 进价
inline constexpr char gybianhao[] = "gybianhao";       // 供应商编号
inline constexpr char zjma[] = "zjma";                 // 助记码
inline constexpr char leibie[] = "leibie";             // 商品类别
inline constexpr char shijia[] = "shijia";             // 实价
inline constexpr char cangku[] = "cangku";             // 仓库
inline constexpr char pinpai[] = "pinpai";             // 品牌
inline constexpr char beizhu[] = "beizhu";             // 备注
inline constexpr char tejia[] = "tejia";               // 特价
inline constexpr char pifajia[] = "pifajia";           // 批发价
inline constexpr char huiyuanjia[] = "huiyuanjia";     // 会员价
inline constexpr char zhekou[] = "zhekou";             // 折扣
inline constexpr char ticheng[] = "ticheng";           // 提成率

// A goods field and the column that holds it, named alike in 库存表, 商品表 and the
// documents' saved lines.
struct Column {
    const char* field;
    const char* column;
};
inline constexpr Column goodsColumns[] = {{code, "商品编号"}, {pinming, "品名"}, {guige, "规格"},
                                          {danwei, "单位"},   {tiaoma, "条码"},  {leibie, "商品类别"},
                                          {zjma, "助记码"},   {pinpai, "品牌"},  {beizhu, "备注"}};

// The goods of a line: 商品编号, pinming, guige, danwei, tiaoma, leibie, zjma, pinpai, beizhu.
Stock::Goods goodsAt(const LineTable& t, int row);

// Writes the goods fields of a line from a source row read by column name (goodsColumns).
void setGoods(LineTable& t, int row, const std::function<QVariant(const QString& column)>& source);

} // namespace LineFields
