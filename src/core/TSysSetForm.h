#pragma once
// The basic settings window "基础设置": edits the rows of 缺省值设定表 on six tab
// pages, keeps the database backups of the data folder and opens the clearing-data
// window. Its controls are also the in-memory copy of some start-up settings: the
// main window's settings loader fills them and its start-up timers read them.
#include "platform/TForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace db {
class Query;
}

class TSysSetForm : public TForm {
    Q_OBJECT
public:
    TSysSetForm();

    QLabel* TitlePanel;        // " 基 础 设 置"
    QTabWidget* PageControl1;  // 基本设置, 打印设置, 备份设置, 单据设置, 价格设置, 其它设定
    QPushButton* FlatButton6;  // 保存修改
    QPushButton* FlatButton2;  // 关闭
    QPushButton* FlatButton13; // 清空部分数据

    // 基本设置
    QComboBox* FlatComboBox2;  // 单位名称：
    QComboBox* FlatComboBox7;  // 公司地址：
    QComboBox* FlatComboBox8;  // 公司备注信息：
    QComboBox* FlatComboBox15; // 公司电话：
    QComboBox* FlatComboBox1;  // 会员打折：
    QComboBox* FlatComboBox12; // 最低打折：
    QComboBox* FlatComboBox4;  // 新建商品.单 价 公式=  进价 *
    QComboBox* FlatComboBox19; // 新建商品.批发价公式 = 进价 *
    QComboBox* FlatComboBox22; // 新建商品.会员价公式 = 进价 *
    QComboBox* FlatComboBox9;  // 默认前台仓库：
    QComboBox* FlatComboBox5;  // 库存提醒上限：
    QComboBox* FlatComboBox6;  // 库存提醒下限：
    QLineEdit* FlatComboBox11; // number edit under 资金过低提醒：
    QComboBox* FlatComboBox3;  // 商品编号位数：
    QLineEdit* RzNumericEdit1; // number edit under 商品编号基数：
    QLineEdit* FlatEdit1;      // 默认商品提成率：
    QCheckBox* RzCheckBox4;    // 启动软件时显示“自动提醒”
    QCheckBox* RzCheckBox5;    // 启动软件时显示“如何开始”
    QCheckBox* RzCheckBox10;   // 最小化时在任务栏添加小图标
    QCheckBox* RzCheckBox19;   // 启动软件后检查最新版本并自动下载

    // 打印设置
    QCheckBox* RzCheckBox1;    // 启动自动打印小票功能(不弹出确认提示)
    QComboBox* FlatComboBox13; // 热敏打印机端口：
    QLineEdit* FlatEdit23;     // 顶  一：
    QLineEdit* FlatEdit22;     // 顶  二：
    QLineEdit* FlatEdit5;      // 顶  三：
    QLineEdit* FlatEdit4;      // 底  一：
    QLineEdit* FlatEdit6;      // 底  二：
    QLineEdit* FlatEdit7;      // 底  三：
    QCheckBox* RzCheckBox3;    // 使用普通打印机方式打印小票
    QCheckBox* RzCheckBox16;   // 打印小票后自动打开钱箱
    QCheckBox* RzCheckBox17;   // 全款销售和欠款销售在确定后自动打印。

    // 备份设置
    QSpinBox* RzSpinner1;     // 间隔几天自动备份：
    QPushButton* FlatButton4; // 手动 备份
    QTreeWidget* ListView1;   // 文件名, 文件大小, 备份时间
    QPushButton* FlatButton1; // 删除  所选
    QPushButton* FlatButton5; // 刷      新

    // 单据设置: the template boxes, in the order of their settings rows.
    std::array<QComboBox*, 17> DBComboBoxEh; // DBComboBoxEh0 .. DBComboBoxEh16
    QCheckBox* RzCheckBox15;                 // 所有单号生成时加上短日期格式
    QSpinBox* RzSpinEdit1;                   // 各种单号的位数长度：

    // 价格设置
    QComboBox* FlatComboBox16; // 【销售订单】使用：
    QComboBox* FlatComboBox17; // 【欠款销售】使用：
    QComboBox* FlatComboBox18; // 【收 银 台】使用：
    QCheckBox* RzCheckBox2;    // 当价格过低时进货单的销售单价自动改为默认单价(&J)
    QCheckBox* RzCheckBox7;    // 销售单的实收总额取整数(&S)
    QCheckBox* RzCheckBox14;   // 销售时实价为零的商品备注改为'赠送'
    QCheckBox* RzCheckBox18;   // 销售时可对每个商品单独折扣
    QCheckBox* RzCheckBox25;   // 会员客户使用不同的折扣。

    // 其它设定
    QCheckBox* RzCheckBox6;    // 进货时重叠库存(不按批次保存)
    QCheckBox* RzCheckBox8;    // 收银台可以修改实收金额(&T)
    QCheckBox* RzCheckBox9;    // 销售单显示[销售提示]按钮
    QCheckBox* RzCheckBox11;   // 销售时库存数量小于1的商品不显示
    QCheckBox* RzCheckBox12;   // 收银台允许直接更改实价、数量、折扣。
    QCheckBox* RzCheckBox13;   // 新建商品的品名全部下拉出来显示
    QCheckBox* RzCheckBox20;   // 收银台不需要打印功能
    QCheckBox* RzCheckBox21;   // 收银台显示销售单价。
    QCheckBox* RzCheckBox22;   // 收银台显示默认折扣(用于打折)
    QCheckBox* RzCheckBox23;   // 收银台显示商品条码。
    QCheckBox* RzCheckBox24;   // 收银台找不到数据时自动弹出模糊查询
    QCheckBox* RzCheckBox26;   // 快速录入遇到相同条码/助记码的商品弹出选择框
    QComboBox* FlatComboBox21; // 收银台的资金帐号：

    void FormShow() override;
    void FlatButton6Click();  // 保存修改
    void FlatButton2Click();  // 关闭
    void FlatButton13Click(); // 清空部分数据
    void FlatButton4Click();  // 手动 备份
    void FlatButton1Click();  // 删除  所选
    void FlatButton5Click();  // 刷      新

    // Copies the database into the data folder: automatic, to the bare file name
    // name, replacing an earlier copy once the new one is complete; manual, to
    // today's date, "-", the number of entries in the backup list (or the first number
    // above it that names no file) and ".mdb", never replacing a file. Refreshes the
    // backup list. False when no copy was made: callers that back up before a
    // destructive change then stop, and "手动 备份" says so.
    bool Bakdata(bool automatic, const QString& name);

    // The automatic backups at start: 自动备份.mdb when missing or at least
    // RzSpinner1 whole days old, 自动备份2.mdb likewise at twice that. False when a
    // due copy could not be made.
    bool startupBackups();

    // The save table: each settings row (ID, or 类别 when the ID is 0) with the
    // control that writes it, in the order of the save.
    struct SaveRow {
        int id;
        QString name;
        QWidget* control;
    };
    std::vector<SaveRow> saveRows() const;
    // The value a control writes: "是"/"否" for a check box, the number of a
    // spinner or a number edit, the text of the others.
    static QString saveValue(const QWidget* control);

private:
    QString dataFolder() const;
    QString databaseFile() const;
    db::Query* ADOQuery1;
};
