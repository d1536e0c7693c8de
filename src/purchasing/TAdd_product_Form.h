#pragma once
// "新建一种商品": creates one product row of 商品表. The window proposes the code, the
// barcode (category code + product code), the sale prices from the purchase price and
// the pinyin code; optional fields can be hidden (kept in 缺省值设定表) and the gaps
// they leave are closed at each show. A save can also add the product as a line of
// the purchase document; the label and barcode templates print the product entered.
#include "platform/TForm.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class NumberBox;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class LoginState;
class ProductLabel;
namespace report {
class Report;
}

class TAdd_product_Form : public TForm {
    Q_OBJECT
public:
    TAdd_product_Form();
    ~TAdd_product_Form() override;

    // Row 1
    QLineEdit* BianhaoEdit; // 商品编号
    QComboBox* LeibieBox;   // 商品类别
    QComboBox* PinmingBox;  // 品名
    // Row 2
    QComboBox* GuigeBox;  // 规格
    QComboBox* DanweiBox; // 单位
    QLineEdit* ZjmaEdit;  // 助记码
    // Row 3
    QLineEdit* TiaomaEdit; // 条码 (its hint holds the category code in use)
    QComboBox* PinpaiBox;  // 品牌
    QComboBox* ChandiBox;  // 产地
    // Row 4
    QLineEdit* KucunMaxEdit; // 库存上限
    QLineEdit* KucunMinEdit; // 库存下限
    // Row 5
    NumberBox* JinjiaEdit;  // 进价
    NumberBox* DanjiaEdit;  // 销售单价
    NumberBox* TichengEdit; // 提成率, followed by "%"
    // Row 6
    NumberBox* PifajiaEdit;    // 批发价
    NumberBox* HuiyuanjiaEdit; // 会员价
    NumberBox* ZhekouEdit;     // 默认折扣
    // Row 7
    QComboBox* BeizhuBox;        // 备注
    QLineEdit* ShanghaoEdit;     // 商号
    QPushButton* ShanghaoButton; // opens the supplier picker
    QComboBox* ZhibaoBox;        // 质保期

    QCheckBox* TejiaCheck;       // 特价商品(销售时不打折)
    QPushButton* BiaoqianButton; // 商品标签打印
    QPushButton* TiaomaButton;   // 批量打印条码
    QLabel* StatusBar1;

    QToolButton* ToolButton1; // 关  闭
    QToolButton* ToolButton2; // 保存并加入到进货单
    QToolButton* ToolButton3; // 保  存
    QToolButton* ToolButton4; // 显示进货单
    QToolButton* ToolButton5; // 自定义显示
    QMenu* PopupMenu1;        // the fourteen show/hide items

    // The report of the label and barcode printing (the last one prepared).
    report::Report& frxReport1();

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
    void ShanghaoButtonClick();
    void BiaoqianButtonClick(); // 商品标签打印
    void TiaomaButtonClick();   // 批量打印条码

    void BianhaoEditChange();
    void LeibieBoxChange();
    void LeibieBoxSelect();
    void JinjiaEditChange();
    void PinmingBoxKeyUp();
    void BianhaoEditExit();
    void TiaomaEditExit();

    // The values the label templates ask for, by variable name.
    std::optional<QString> reportVariable(const QString& name) const;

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
    std::unique_ptr<ProductLabel> m_label;
    bool m_showing = false;
};
