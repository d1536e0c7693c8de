#pragma once
// The rights window "用户权限设定": the staff list and the check tree of the 100
// rights positions; saving writes the chosen staff member's rights string.
#include "platform/TForm.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TQuanXianForm : public TForm {
    Q_OBJECT
public:
    TQuanXianForm();

    QLabel* TitlePanel;        // " 请选择一个员工名字，然后在相应选项打上勾即赋予权限。"
    QTreeWidget* TreeView1;    // root: the company name; one child per staff row (ID in Qt::UserRole)
    QTreeWidget* RzCheckTree1; // five groups, 100 leaves
    QPushButton* FlatButton6;  // 保 存
    QPushButton* FlatButton2;  // 关 闭

    void FormShow() override;
    // Loads the selected staff member's rights into the check tree.
    void TreeView1Click();
    void FlatButton6Click();
    void FlatButton2Click();

    // The leaves of the check tree in position order.
    QList<QTreeWidgetItem*> leaves() const;
    // The string the ticks stand for: "1" ticked, "0" not, 100 characters.
    QString ticked() const;
    // Ticks exactly the positions whose character is "1".
    void showRights(const QString& rights);
};
