#pragma once
// The base of the two return views ("查看采购退货单", "查看退货单"): one posted return, filled
// by its list's "查看退货详细", read-only, stepped through the list and printed through the
// return template. The base holds what both have under their design names (the number and
// date panels, the disabled refund check box, the toolbar with its two idle tools and the
// print tools, the two closing buttons, the grid of read-only columns) and lays them out
// around the side's header and footer fields; a side builds those fields, copies the header
// row into them and answers its report variables.
#include "core/frames/ViewWindow.h"
#include "platform/grid/GridColumn.h"

#include <QSize>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

class ReturnViewWindow : public ViewWindow {
    Q_OBJECT
public:
    // A component: its design name and caption.
    struct Named {
        const char* name;
        const char* caption;
    };
    struct Design {
        ViewWindow::Design view;
        QString objectName, caption;
        QSize size;
        std::array<Named, 2> idle = {};           // the tools between stepping and printing, disabled
        std::array<const char*, 3> printing = {}; // the names of 打  印, 预  览, 导  出
        const char* previewCaption = nullptr;
        Named refund = {};                  // the disabled check box of 退款
        const char* closeCaption = nullptr; // FlatButton2
    };
    explicit ReturnViewWindow(const Design& design);

    QLabel* FlatPanel1; // 退货日期
    QLabel* FlatPanel2; // 单    号
    DBGridEh* DBGridEh1 = nullptr;
    QPushButton* FlatButton1 = nullptr; // 取  消
    QPushButton* FlatButton2 = nullptr; // the design's closing caption

    void FlatButton1Click() { close(); }
    void FlatButton2Click() { close(); }

    QString documentNumber() const override;

protected:
    // The components after the side's fields (so the keyboard reaches them last): the refund
    // box, the closing buttons, the toolbar and the grid; the refund box, the idle tools and
    // the print tools are kept in the side's members given. The side's constructor calls it
    // once its header and footer fields stand.
    void buildCommon(QCheckBox** refund, std::array<QToolButton**, 2> idle, std::array<QToolButton**, 3> print);
    // A read-only column of the grid.
    static GridColumn lineColumn(const char* field, const char* title, bool visible = true,
                                 GridColumn::Footer footer = GridColumn::Footer::None);
    // The grid's columns, the first with the footer "合计：", and the grid over the lines.
    void setLineColumns(std::vector<GridColumn> columns);
    // The layout the views share (ViewWindow::layOut) with the refund box after the header
    // fields and the grid; the side gives its fields and the order of the closing buttons.
    void layOutReturn(Layout l);
    // The header row's 退款 into the refund box.
    void fillRefund(bool refunded);

private:
    Design m_design;
    QCheckBox* m_refund = nullptr;
};
