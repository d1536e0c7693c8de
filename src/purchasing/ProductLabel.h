#pragma once
// The label and barcode printing of the product windows. "商品标签打印" previews the
// template named by BiaoqianFile, "批量打印条码" the one named by TiaomaFile after a
// reminder of another holder of the barcode; both are templates of the data folder
// whose variables are the fourteen texts of the window's boxes, read when printed.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace report {
class Report;
}

class ProductLabel {
public:
    // The texts the templates ask for; each is the text of the window's box of that name.
    struct Texts {
        QString leibie;  // 商品类别
        QString bianhao; // 商品编号
        QString pinming; // 品名
        QString zjma;    // 助记码
        QString guige;   // 规格
        QString danwei;  // 单位
        QString zhibao;  // 质保期
        QString jinjia;  // 进价
        QString pifajia; // 批发价
        QString danjia;  // 单价
        QString tiaoma;  // 条码
        QString pinpai;  // 品牌
        QString chandi;  // 产地
        QString beizhu;  // 备注
    };
    // Who else holding the barcode "批量打印条码" reminds of.
    enum class BarcodeHolders {
        AnyLot,              // any 库存表 row
        ProductsOfOtherName, // 商品表 rows of another 品名
        LotsOfOtherName,     // 库存表 rows of another 品名
    };

    explicit ProductLabel(std::function<Texts()> texts);
    ~ProductLabel();
    ProductLabel(const ProductLabel&) = delete;
    ProductLabel& operator=(const ProductLabel&) = delete;

    // The report last prepared.
    report::Report& report() { return *m_report; }

    // A template variable by name; nullopt for any name but the fourteen.
    std::optional<QString> variable(const QString& name) const;

    void printLabel(); // 商品标签打印
    // 批量打印条码: when the barcode (blanks trimmed) is not empty and a holder of it
    // exists, "该条码已经存在。商品编号为：" with the first one's 商品编号 (a reminder
    // only); then the preview.
    void printBarcodes(BarcodeHolders holders);

private:
    void preview(const QString& fileName);
    std::function<Texts()> m_texts;
    std::unique_ptr<report::Report> m_report;
};
