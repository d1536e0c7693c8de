#pragma once
// "更改商品资料": edits one product of 商品表 and carries the change into every copy of it
// (ProductEditing::save), shows its stock, purchase, sale and return figures, prints its
// label or barcode sheet, adds it to the purchase document, and keeps its bill of
// materials (商品来源表: the components the assembly imports). The product list fills it
// from its current row and steps it with 上个/下个; the stock view opens it by code.
#include "platform/Currency.h"
#include "purchasing/ProductWindow.h"

#include <QPointer>
#include <QString>
#include <optional>

class DBGridEh;
class LoginState;
class QLineEdit;
class QPushButton;
class QToolButton;
class TableRowSource;
class TJiaGeForm;
namespace db {
class Query;
}

class TJiaGe_Edit : public ProductEditWindow {
    Q_OBJECT
public:
    TJiaGe_Edit();
    ~TJiaGe_Edit() override;

    // The code the window was filled with: every statement of a save selects by it.
    QString OldBianhao;

    // The boxes (ProductEditWindow) in rows of three: 商品编号, 商品类别, 品名; 规格, 单位, 助记码;
    // 条码, 品牌, 产地; 库存上限, 库存下限; 进价 (its hint: the 进价 the window was filled with),
    // 销售单价, 提成率; 批发价, 会员价, 默认折扣; the figures below; 质保期, 备注, 商号 (with its
    // "..."); then 特价商品(销售时不打折), 商品标签打印, 批量打印条码 and 编辑来源商品.
    // Rows 7 and 8: the figures (read-only)
    QLineEdit* JinhuoJunjiaEdit;   // 进货均价
    QLineEdit* JinhuoliangEdit;    // 进货量
    QLineEdit* KucunshuEdit;       // 库存数
    QLineEdit* XiaoshouJunjiaEdit; // 销售均价
    QLineEdit* XiaoliangEdit;      // 销量
    QLineEdit* TuihuoEdit;         // 销售退货
    QPushButton* LaiyuanButton;    // 编辑来源商品

    QToolButton* ToolButton1; // 上个
    QToolButton* ToolButton2; // 下个
    QToolButton* ToolButton3; // 保存修改
    QToolButton* ToolButton4; // 加入进货单
    QToolButton* ToolButton5; // 显示进货单
    QToolButton* ToolButton6; // 关  闭

    // The bill-of-materials panel (hidden at start).
    QWidget* Panel2;
    DBGridEh* DBGridEh2;      // 商品编号, 品名, 规格, 单位, 数量
    QPushButton* FlatButton1; // 添加
    QPushButton* FlatButton2; // 保存
    QPushButton* FlatButton3; // 刷新
    QPushButton* FlatButton4; // 删除
    QPushButton* FlatButton5; // 隐藏
    db::Query* ADOQuery2;     // the panel's own query

    // The rows of the panel as loaded and edited.
    TableRowSource* components() const { return m_components; }

    // Show step: the category, name and option lists.
    void FormShow() override;
    // The component being edited is written first, as when its row is left; refused, the
    // window stays open with it.
    bool FormCloseQuery() override;

    // The fill: OldBianhao := the row's 商品编号, every box from the current 商品表 row
    // of product (empty boxes when it has none), then the figures of that code. list is
    // the product list whose row it is (上个/下个 step it), or null.
    void fillFromProduct(const db::Query& product, TJiaGeForm* list);
    // Opens the window on the product of code (the first 商品表 row holding it; empty
    // boxes when none), apart from any list: 上个/下个 then do nothing.
    void editProduct(const QString& code);

    void ToolButton1Click();   // 上个
    void ToolButton2Click();   // 下个
    void ToolButton3Click();   // 保存修改
    void ToolButton4Click();   // 加入进货单
    void ToolButton5Click();   // 显示进货单
    void ToolButton6Click();   // 关  闭
    void LaiyuanButtonClick(); // 编辑来源商品: shows or hides the panel, reloading it

    void LeibieBoxSelect();
    void PinmingBoxKeyUp();
    void TiaomaEditExit();
    void TejiaCheckClick(); // writes 特价 of OldBianhao's product at once

    void FlatButton1Click(); // 添加
    void FlatButton2Click(); // 保存
    void FlatButton3Click(); // 刷新
    void FlatButton4Click(); // 删除
    void FlatButton5Click(); // 隐藏

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool runChecks();
    void step(int delta);
    // Writes the edited row of the panel; false when the database refused it.
    bool postComponent();
    static LoginState& main();

    TableRowSource* m_components;
    QPointer<TJiaGeForm> m_list; // the list the window was filled from
    int m_pendingComponent = -1; // the panel's row being edited
    bool m_loadingComponents = false;
    bool m_productLoaded = false; // the fill found a product row (the tick writes to it)
};
