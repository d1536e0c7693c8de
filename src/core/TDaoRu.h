#pragma once
// The Excel import "通用EXCEL数据导入": the rows of one sheet of an .xls workbook into
// one of six tables, each target column fed by the sheet column paired with it.
#include "core/database/XlsWorkbook.h"
#include "platform/TForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class DBGridEh;
class TableRowSource;

class TDaoRu : public TForm {
    Q_OBJECT
public:
    TDaoRu();

    QComboBox* FlatComboBox6; // 导入到此表：
    QComboBox* FlatComboBox1; // 源数据文件： (the sheet)
    QPushButton* FlatButton4; // 选择EXCEL..
    QPushButton* FlatButton3; // 显示表内容
    QPushButton* FlatButton6; // 开始导入
    QPushButton* FlatButton1; // 删除所选
    QPushButton* FlatButton2; // 关  闭
    QLabel* StatusPanels[2];  // progress, hint
    DBGridEh* DBGridEh1;      // the mapping
    // The mapping: 导入字段 (target column), duiying (the sheet column feeding it).
    TableRowSource* Mapping;
    XlsWorkbook Workbook; // the chosen workbook, kept for the run
    QString FileName;

    // The six target tables.
    static QStringList targetTables();

    void FormShow() override;
    void FlatComboBox6Exit(); // target left: new mapping, then the sheet step
    void FlatComboBox1Exit(); // sheet left: the sheet's columns for the drop-down
    void FlatButton4Click();
    void FlatButton3Click();
    void FlatButton1Click();
    void FlatButton6Click();
    void FlatButton2Click();
    // Opens a workbook as "选择EXCEL.." does after the file dialog; false (and no
    // workbook chosen, the sheet box back to "请选择EXCEL") when it cannot be read or has
    // no sheet.
    bool chooseWorkbook(const QString& path);
    bool isRunning() const { return m_running; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void rebuildMapping();
    void setLocked(bool locked);
    // The import itself, under its progress dialog; returns the message it ends with, to be
    // shown after the dialog is gone.
    std::function<void()> runImport();
    bool m_running = false;
};
