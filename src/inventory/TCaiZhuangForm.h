#pragma once
// "库存商品拆装" (商品拆装单): one window, two tabs. On "拆开库存商品" a lot chosen in the stock
// picker is taken apart into the components of its product's bill of materials; on
// "组装多个商品" a product is assembled from its components' lots in the storage warehouse.
// The lines come from the bill of materials and are adjusted in the grid; "确定添加" posts
// the active tab (AssemblyPosting). Its reserved number is released only by its own close.
#include "core/frames/DocumentWindow.h"
#include "inventory/AssemblyPosting.h"
#include "platform/grid/GridColumn.h"

#include <initializer_list>
#include <utility>
#include <vector>

class NumberBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TCaiZhuangForm : public DocumentWindow {
    Q_OBJECT
public:
    TCaiZhuangForm();

    QLineEdit* RzEdit1;         // 单    号
    QDateEdit* RzDateTimeEdit1; // 拆装日期
    QComboBox* FlatComboBox1;   // 存放仓库
    QComboBox* FlatComboBox2;   // 拆装说明
    QLabel* Label2;             // the operator
    QTabWidget* RzPageControl1; // 拆开库存商品, 组装多个商品
    NumberBox* RzNumericEdit1;  // 本次拆开几个
    QLineEdit* RzButtonEdit1;   // 拆开商品 (its button opens the stock picker)
    QPushButton* RzButtonEdit1Button;
    QLineEdit *C_Name, *C_Brand, *C_Guige, *C_Unit, *C_Quantity, *C_Warehouse; // display fields
    QLineEdit* RzButtonEdit2;                                                  // 组装商品
    QPushButton* RzButtonEdit2Button;
    NumberBox* RzNumericEdit2;                      // 本次组装几个
    NumberBox* FlatEdit1;                           // 成品单价
    NumberBox* FlatEdit2;                           // 成品进价
    QLineEdit *Z_Name, *Z_Brand, *Z_Guige, *Z_Unit; // display fields
    DBGridEh* C_DBGridEh;                           // disassembly grid ("Caizhuang1")
    DBGridEh* Z_DBGridEh;                           // assembly grid ("Caizhuang2")
    QPushButton* SpeedButton1;                      // 确定添加
    QPushButton* FlatButton1;                       // 废弃退出
    QToolButton *ToolButton2, *ToolButton8, *ToolButton10, *ToolButton3, *ToolButton5, *ToolButton1;

    void RzButtonEdit1ButtonClick(); // the stock picker over 库存表
    void RzButtonEdit2ButtonClick(); // the stock picker over 商品表
    void RzButtonEdit1Change();      // disassembly lookup (a typed code: once it is finished)
    void RzButtonEdit2Change();      // assembly lookup (the same)
    void ToolButton2Click();         // 清空列表
    void ToolButton8Click();         // 删除所选
    void ToolButton3Click();         // 打  印
    void ToolButton5Click();         // 预  览
    void ToolButton1Click();         // 导  出
    void SpeedButton1Click();        // 确定添加
    void FlatButton1Click();         // 废弃退出

    bool disassembling() const; // the tab "拆开库存商品" is active
    // The lot chosen in the picker for the product shown (0: none, or a code typed by hand).
    qint64 chosenLot() const;

    AssemblyPosting::Disassembly disassembly() const;
    AssemblyPosting::Assembly assembly() const;

    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

    // The grid columns of the two tabs, the view's too.
    static std::vector<GridColumn> disassemblyColumns();
    static std::vector<GridColumn> assemblyColumns();
    // The calculated 进价小计 (xiaoji = jinjia × shuliang).
    static void addSubtotal(LineTable& lines);
    // The tab's fields, four labelled boxes a row (the view repeats the layout).
    static QGridLayout* labelledFields(std::initializer_list<std::pair<const char*, QWidget*>> fields);

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    // Every line holds a quantity; otherwise "数量不能为空！" and false.
    bool linesComplete() const;
    QString postingQuestion() const override;
    void postDocument() override;
    void afterPosting() override;
    void resetDocumentFields() override;

private:
    enum class Filled { None, Disassembly, Assembly };
    Filled m_filled = Filled::None;   // the lookup that filled the lines
    AssemblyPosting::Shown m_lot;     // the disassembly product's lot shown
    AssemblyPosting::Shown m_product; // the assembled product
};
