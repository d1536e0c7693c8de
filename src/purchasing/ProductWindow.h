#pragma once
// The bases of the product windows. ProductWindow, of all three ("新建一种商品",
// "更改商品资料", "查看库存商品资料"): the boxes every one of them shows by the same name,
// the label and barcode printing of the product shown (ProductLabel), the supplier picker
// behind the "..." of 商号, the status line and the layout (toolbar, the panel of boxes at
// their design places, the status line at the foot). ProductEditWindow, of the two that
// edit a product row: their editable boxes, made in the design's order, whose texts the
// label templates print.
#include "platform/TForm.h"
#include "purchasing/ProductLabel.h"

#include <functional>
#include <memory>
#include <optional>

class NumberBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
namespace report {
class Report;
}

class ProductWindow : public TForm {
    Q_OBJECT
public:
    ~ProductWindow() override;

    QLineEdit* BianhaoEdit = nullptr;      // 商品编号
    QComboBox* LeibieBox = nullptr;        // 商品类别
    QComboBox* PinmingBox = nullptr;       // 品名
    QLineEdit* ZjmaEdit = nullptr;         // 助记码
    QLineEdit* TiaomaEdit = nullptr;       // 条码
    QLineEdit* ShanghaoEdit = nullptr;     // 商号
    QPushButton* ShanghaoButton = nullptr; // opens the supplier picker
    QCheckBox* TejiaCheck = nullptr;       // 特价商品(销售时不打折)
    QPushButton* BiaoqianButton = nullptr; // 商品标签打印
    QPushButton* TiaomaButton = nullptr;   // 批量打印条码
    QLabel* StatusBar1 = nullptr;

    // The report of the label and barcode printing (the last one prepared).
    report::Report& frxReport1();
    // The values the label templates ask for, by variable name.
    std::optional<QString> reportVariable(const QString& name) const;

    void ShanghaoButtonClick(); // the supplier picker, writing into 商号
    void BiaoqianButtonClick(); // 商品标签打印
    void TiaomaButtonClick();   // 批量打印条码, reminding of the window's other holders of the barcode

protected:
    // texts: what the label templates print, read when printed; holders: who else holding
    // the barcode 批量打印条码 reminds of.
    ProductWindow(std::function<ProductLabel::Texts()> texts, ProductLabel::BarcodeHolders holders);

    // The "..." of 商号 at the right end of its box, at the box's design place.
    void addSupplierButton(QWidget* panel, int row, int column);
    // 商品标签打印 and 批量打印条码 at the design places (row, column) and (row, column + 1).
    void addPrintButtons(QWidget* panel, int row, int column);
    // 特价商品(销售时不打折) at its design place.
    void addSpecialPriceCheck(QWidget* panel, int row, int column);
    // The status line showing status, and the layout: the toolbar, the panel, below it (when
    // given) a widget taking the height left, the status line; the three buttons connected.
    void layOutProduct(QToolBar* toolbar, QWidget* panel, const char* status, QWidget* below = nullptr);

private:
    std::unique_ptr<ProductLabel> m_label;
    ProductLabel::BarcodeHolders m_holders;
};

class ProductEditWindow : public ProductWindow {
    Q_OBJECT
public:
    QComboBox* GuigeBox = nullptr;       // 规格
    QComboBox* DanweiBox = nullptr;      // 单位
    QComboBox* PinpaiBox = nullptr;      // 品牌
    QComboBox* ChandiBox = nullptr;      // 产地
    QLineEdit* KucunMaxEdit = nullptr;   // 库存上限
    QLineEdit* KucunMinEdit = nullptr;   // 库存下限
    NumberBox* JinjiaEdit = nullptr;     // 进价
    NumberBox* DanjiaEdit = nullptr;     // 销售单价
    NumberBox* TichengEdit = nullptr;    // 提成率
    NumberBox* PifajiaEdit = nullptr;    // 批发价
    NumberBox* HuiyuanjiaEdit = nullptr; // 会员价
    NumberBox* ZhekouEdit = nullptr;     // 默认折扣
    QComboBox* BeizhuBox = nullptr;      // 备注
    QComboBox* ZhibaoBox = nullptr;      // 质保期

protected:
    explicit ProductEditWindow(ProductLabel::BarcodeHolders holders);
    // The boxes of 商品编号 to 默认折扣 on panel, in the design's order; the price boxes
    // with priceDecimals (NumberBox; its own default unless given).
    void addEditBoxes(QWidget* panel, int priceDecimals = 3);
};
