#pragma once
// "会员卡管理": member cards, on four pages chosen in the tree: "会员查询" (list, delete,
// export), "发行新卡" (issue a card), "积分操作" (points raised, lowered or cleared by hand)
// and "操作记录" (the history of those operations). The operations themselves are
// MemberPoints'.
#include "platform/TForm.h"

class DBGridEh;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
namespace db {
class Query;
}

class TMemberForm : public TForm {
    Q_OBJECT
public:
    TMemberForm();

    enum Page { Members, NewCard, Points, History };

    QTreeWidget* RzTreeView1;
    QStackedWidget* RzPageControl1;
    QLabel* StatusBar1;
    // 会员查询
    QComboBox* ComboBox1;                                 // the column searched
    QLineEdit* Edit1;                                     // the text ("全部" hint)
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3; // 查询, 删除该卡, 导出下表
    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1;
    // 发行新卡
    QLineEdit* Edit2;     // 客户编号 (卡号)
    QComboBox* ComboBox2; // 客户区域
    QLineEdit *Edit3, *Edit4, *Edit5, *Edit6, *Edit7,
        *Edit8; // 客户名称, 联系人, 联系方式, 备注信息, 其它资料, 会员折扣
    QPushButton *FlatButton4, *FlatButton5, *FlatButton6; // 设定, 确定, 清空
    // 积分操作
    QLineEdit* Edit9;                    // 客户编号 (Enter looks it up)
    QLineEdit *Edit10, *Edit11, *Edit12; // 会员名称, 当前积分, 联系人 (read-only)
    QComboBox* ComboBox3;                // 备注说明
    QComboBox* ComboBox4;                // 积分操作 (the amount)
    QPushButton *FlatButton7, *FlatButton8, *FlatButton9, *FlatButton10; // 设定, 确定, 该客户积分清零, 清空
    // 操作记录
    QComboBox* ComboBox5; // 卡号, 会员名称, 兑换物品
    QLineEdit* Edit13;
    QPushButton *FlatButton11, *FlatButton12, *FlatButton13; // 查询, 删除该卡, 导出下表
    DBGridEh* DBGridEh2;
    db::Query* ADOQuery2;

    void FormShow() override;
    // A page chosen (tree click); its right first, refused: the page stays as it was.
    void showPage(Page page);
    Page currentPage() const;
    void FlatButton1Click();   // 查询 of the members
    void FlatButton2Click();   // 删除该卡
    void FlatButton3Click();   // 导出下表 (members)
    void DBGridEh1DblClick();  // the member into the points page
    void FlatButton4Click();   // 设定 客户区域
    void FlatButton5Click();   // 确定: issue the card
    void FlatButton6Click();   // 清空 the new card
    void Edit9KeyPressEnter(); // the member of the typed card number
    void FlatButton7Click();   // 设定 积分备注设定
    void FlatButton8Click();   // 确定: the points operation
    void FlatButton9Click();   // 该客户积分清零
    void FlatButton10Click();  // 清空 the points page
    void FlatButton11Click();  // 查询 of the history
    void FlatButton13Click();  // 导出下表 (history)

private:
    static void fillOptions(QComboBox* box, const QString& list);
    static void editList(const QString& list);
    qint64 m_member = 0; // the points page's member (客户表.ID), 0: none looked up
};
