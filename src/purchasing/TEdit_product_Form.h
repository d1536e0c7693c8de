#pragma once
// "查看库存商品资料": one stock lot of the stock list, read-only: the product as the lot
// holds it, its warehouse, purchase number, entry time and quantity. The lot's 进价 stays
// covered for an operator without the cost right. 上个/下个 (and Ctrl with the arrow keys)
// step the stock list and refill the window; it prints the lot's label or barcode sheet
// and opens the product editor for the lot's product.
#include "purchasing/ProductWindow.h"
#include "purchasing/StockLotView.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

class TEdit_product_Form : public ProductWindow, public StockLotView {
    Q_OBJECT
public:
    TEdit_product_Form();
    ~TEdit_product_Form() override;

    qint64 KucunId = 0;      // the lot's 库存表.ID
    QString ShangpinBianhao; // its 商品编号

    // Every box is read-only, in rows of three: 商品编号, 商品类别, 品名 (ProductWindow's);
    // 规格, 单位, 助记码; 条码, 品牌, 产地; 单价, 进价; 批发价, 会员价, 默认折扣; 入库时间, 数量;
    // 进货单号, 仓库; 质保期, 备注, 商号 (whose "..." writes what is only shown); then
    // 商品标签打印, 批量打印条码 and 特价商品(销售时不打折), disabled.
    // Row 2
    QLineEdit* GuigeEdit;  // 规格
    QLineEdit* DanweiEdit; // 单位
    // Row 3
    QLineEdit* PinpaiEdit; // 品牌
    QLineEdit* ChandiEdit; // 产地
    // Row 4
    QLineEdit* DanjiaEdit; // 单价
    QLineEdit* JinjiaEdit; // 进价 (empty while covered)
    // Row 5
    QLineEdit* PifajiaEdit;    // 批发价
    QLineEdit* HuiyuanjiaEdit; // 会员价
    QLineEdit* ZhekouEdit;     // 默认折扣
    // Row 6
    QLineEdit* RukuEdit;     // 入库时间
    QLineEdit* ShuliangEdit; // 数量
    // Row 7
    QLineEdit* DanhaoEdit; // 进货单号
    QLineEdit* CangkuEdit; // 仓库
    // Row 8
    QLineEdit* ZhibaoEdit; // 质保期
    QLineEdit* BeizhuEdit; // 备注
    // The cost cover over the 进价 box, hint "有权限的用户可见"; shown at start.
    QLabel* Panel2;

    QToolButton* ToolButton1; // 上个
    QToolButton* ToolButton2; // 下个
    QToolButton* ToolButton3; // 更改商品资料
    QToolButton* ToolButton4; // 关  闭

    bool costCovered() const;

    // Show step: the cover follows the rights position ProductManagement ("1" lifts it, "0" lays it;
    // anything else leaves it as it was).
    void FormShow() override;

    // StockLotView
    void setLot(qint64 kucunId, const QString& shangpinBianhao) override;
    void fillFromLot(const db::Query& lots) override;

    void ToolButton1Click(); // 上个
    void ToolButton2Click(); // 下个
    void ToolButton3Click(); // 更改商品资料
    void ToolButton4Click(); // 关  闭
    void LeibieBoxSelect();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void step(int delta);
    // Ctrl with an arrow key: -1 (Left, Up), 1 (Right, Down); 0 for any other key.
    static int stepOf(const QKeyEvent* event);
};
