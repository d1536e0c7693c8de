#pragma once
// "新建一种商品": creates one product row of 商品表. The window proposes the code, the
// barcode (category code + product code), the sale prices from the purchase price and
// the pinyin code; optional fields can be hidden (kept in 缺省值设定表) and the gaps
// they leave are closed at each show. A save can also add the product as a line of
// the purchase document; the label and barcode templates print the product entered.
#include "purchasing/ProductWindow.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class LoginState;

class TAdd_product_Form : public ProductEditWindow {
    Q_OBJECT
public:
    TAdd_product_Form();
    ~TAdd_product_Form() override;

    // The boxes (ProductEditWindow) in rows of three: 商品编号, 商品类别, 品名; 规格, 单位, 助记码;
    // 条码 (its hint holds the category code in use), 品牌, 产地; 库存上限, 库存下限; 进价,
    // 销售单价, 提成率 (followed by "%"); 批发价, 会员价, 默认折扣; 备注, 商号 (with its "..."),
    // 质保期; then 特价商品(销售时不打折), 商品标签打印 and 批量打印条码.

    QToolButton* ToolButton1; // 关  闭
    QToolButton* ToolButton2; // 保存并加入到进货单
    QToolButton* ToolButton3; // 保  存
    QToolButton* ToolButton4; // 显示进货单
    QToolButton* ToolButton5; // 自定义显示
    QMenu* PopupMenu1;        // the fourteen show/hide items

    // The optional fields in the order of the menu, with their settings rows.
    enum Optional {
        Leibie,
        Guige,
        Danwei,
        Zjma,
        Tiaoma,
        Pinpai,
        Chandi,
        KucunMax,
        KucunMin,
        Pifajia,
        Huiyuanjia,
        Zhekou,
        Zhibao,
        Ticheng,
        OptionalCount
    };
    static QString settingName(Optional o);
    QAction* menuItem(Optional o) const { return m_items[o]; }
    // The box of an optional field, and its label (the same caption moves and hides
    // with its box).
    QWidget* fieldBox(Optional o) const;
    QLabel* fieldLabel(Optional o) const;

    // The barcode prefix: the code of the category last chosen.
    QString barcodePrefix() const;

    void FormShow() override;
    void ChangePosition();
    // Checks the code is new, writes the product row and its log row; false when
    // nothing was written (the message has been shown).
    bool savepro();

    void ToolButton1Click(); // 关  闭
    void ToolButton2Click(); // 保存并加入到进货单
    void ToolButton3Click(); // 保  存
    void ToolButton4Click(); // 显示进货单
    void ToolButton5Click(); // 自定义显示: drops the menu down
    void ColumnItemClick(Optional o);

    void BianhaoEditChange();
    void LeibieBoxChange();
    void LeibieBoxSelect();
    void JinjiaEditChange();
    void PinmingBoxKeyUp();
    void BianhaoEditExit();
    void TiaomaEditExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QWidget* box;
        QLabel* label;
        std::vector<std::pair<QWidget*, int>> extras; // widgets that move and hide with the box, at dx
        int column;                                   // 0..2, the design place
        int row;                                      // 0..6
    };
    enum FieldId {
        FBianhao,
        FLeibie,
        FPinming,
        FGuige,
        FDanwei,
        FZjma,
        FTiaoma,
        FPinpai,
        FChandi,
        FKucunMax,
        FKucunMin,
        FJinjia,
        FDanjia,
        FTicheng,
        FPifajia,
        FHuiyuanjia,
        FZhekou,
        FBeizhu,
        FShanghao,
        FZhibao,
        FieldCount
    };
    static FieldId fieldOf(Optional o);
    Field& field(FieldId id) { return m_fields[id]; }
    void addField(FieldId id, const char* caption, QWidget* box, int row, int column);
    void placeAtDesign(FieldId id);
    void moveTo(FieldId id, int x);
    void moveBy(FieldId id, int dx);
    void setFieldShown(FieldId id, bool shown);
    bool isHidden(FieldId id) const;
    void setBarcode();
    void loadNames(bool all);
    bool runChecks();
    void addToPurchase();
    static LoginState& main();

    std::array<Field, FieldCount> m_fields{};
    std::array<QAction*, OptionalCount> m_items{};
    bool m_showing = false;
    qint64 m_savedId = 0; // 商品表 ID of the product saved last
};
