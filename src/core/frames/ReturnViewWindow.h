#pragma once
// The base of the two return views ("查看采购退货单", "查看退货单"): one posted return, filled
// by its list's "查看退货详细", read-only, stepped through the list and printed through the
// return template. The base holds what both have under their design names (the number and
// date panels, the refund check box, the toolbar of stepping, two idle buttons and
// printing, the two closing buttons, the grid) and lays them out around the side's header
// and footer fields; a side builds those fields, copies the header row into them and
// answers its report variables.
#include "core/LoginState.h"
#include "core/frames/ViewWindow.h"
#include "platform/grid/GridColumn.h"

#include <QSize>
#include <array>

class QCheckBox;
class QLabel;
class QLayout;
class QPushButton;
class QToolBar;
class QToolButton;

class ReturnViewWindow : public ViewWindow {
    Q_OBJECT
public:
    // A toolbar button: its component name and caption.
    struct Button {
        const char* name;
        const char* caption;
    };
    struct Design {
        ViewWindow::Design view;
        QString objectName, caption;
        QSize size;
        std::array<Button, 2> idle;  // between stepping and printing, disabled, without action
        std::array<Button, 3> print; // 打印, 预览, 导出
        Button refund;               // the disabled check box of 退款
        const char* closeCaption;    // FlatButton2
        QString LoginState::*templateFile = nullptr;
        QString exportWord; // followed by the number and ".doc"
    };
    explicit ReturnViewWindow(const Design& design);

    QLabel* FlatPanel1; // 退货日期
    QLabel* FlatPanel2; // 单    号
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton1, *ToolButton2; // 上  页, 下  页
    QPushButton* FlatButton1;               // 取  消
    QPushButton* FlatButton2;               // the design's closing caption

    void ToolButton1Click() { stepBack(); }    // 上  页
    void ToolButton2Click() { stepForward(); } // 下  页
    void FlatButton1Click() { close(); }
    void FlatButton2Click() { close(); }

    QString documentNumber() const override;

protected:
    QToolButton* idleButton(int i) const { return m_idle[size_t(i)]; }
    QToolButton* printButton(int i) const { return m_print[size_t(i)]; }
    QCheckBox* refundBox() const { return m_refund; }
    // Prints, previews or exports the return through the design's template.
    void printAs(PrintMode mode);
    // A read-only column of the grid.
    static GridColumn lineColumn(const char* field, const char* title, bool visible = true,
                                 GridColumn::Footer footer = GridColumn::Footer::None);
    // The grid's columns, the first with the footer "合计：", and the grid over the lines.
    void setLineColumns(std::vector<GridColumn> columns);
    // The window's layout: the toolbar, the side's header, the grid, its footer and the
    // closing buttons at the right in the order given.
    void layOut(QLayout* header, QLayout* footer, const std::vector<QPushButton*>& buttons);
    // The header row's 退款 into the refund box.
    void fillRefund(bool refunded);

private:
    Design m_design;
    QToolBar* m_toolbar;
    std::array<QToolButton*, 2> m_idle{};
    std::array<QToolButton*, 3> m_print{};
    QCheckBox* m_refund;
};
