#pragma once
// "请选择一个客户": the customer picker. It lists customers by type or by a fuzzy
// search and hands the chosen one to its caller: straight into the cash register
// (ForPos), or into the caller's customer box, label carrier and optional discount box,
// then shows the caller again. "新  增" opens the new-record dialog for a customer.
#include "core/frames/PickerForm.h"

#include <QPointer>

class TSelectKeHuForm : public PickerForm {
    Q_OBJECT
public:
    TSelectKeHuForm();

    // Set by the caller before it shows the picker.
    int ForPos = 0;                 // 1: the choice goes straight into the cash register; cleared on close
    QPointer<TForm> CallerForm;     // shown again after a choice
    QPointer<QLineEdit> TargetEdit; // text 客户名称, hint 客户编号, tag 积分 (whole)
    QPointer<QWidget> InfoLabel;    // hint 客户地址, help keyword 联系方式, tag the open debt (whole)
    QPointer<QLineEdit> ZhekouEdit; // 会员折扣; forgotten on close

    // The properties that hold a control's tag and help keyword.
    static const char* tagProperty() { return "tag"; }
    static const char* helpKeywordProperty() { return "helpKeyword"; }

    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1;     // the customers listed
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 选  择 (also a double click on a row)
    QPushButton* FlatButton3; // 刷  新
    QPushButton* FlatButton4; // 新  增
    QTreeWidget* RzTreeView1; // 所有客户, 会员 and the customer types

    void FormActivate() override;
    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 选  择
    void FlatButton3Click(); // 刷  新
    void FlatButton4Click(); // 新  增
    void RzTreeView1Click();

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void treeClicked() override { RzTreeView1Click(); }
    void closing() override;
    // 所有客户, 会员 and the customer types of 属性设置表.
    void fillTree() override;
};
