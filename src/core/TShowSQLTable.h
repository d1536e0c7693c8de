#pragma once
// The query result viewer "查询结果": the rows of one read-only statement handed over
// by the caller with its bound values, with sum footers, print preview and export.
#include "platform/TForm.h"

#include <QVariant>
#include <array>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;
class DBGridEh;
class PrintDBGridEh;
namespace db {
class Connection;
class Query;
} // namespace db

class TShowSQLTable : public TForm {
    Q_OBJECT
public:
    TShowSQLTable();

    // The statement to show and its bound values; the caller sets both (setSql and
    // setParam, or assignStatement from a query of its own). Run unchanged at show.
    db::Query* SqlText;
    // Design indexes of the columns whose footer shows the column's sum; 0: none.
    int SumCol1 = 0, SumCol2 = 0, SumCol3 = 0, SumCol4 = 0, SumCol5 = 0, SumCol6 = 0, SumCol7 = 0;
    // Nonzero: the column titles do not sort.
    unsigned char NoTitleButton = 0;

    QLabel* RzPanel1;          // the title (" 显示记录")
    QPushButton* FlatButton1;  // 打印预览
    QPushButton* FlatButton89; // 导出EXCEL
    QPushButton* FlatButton2;  // 关  闭
    DBGridEh* DBGridEh1;
    QStatusBar* StatusBar1;
    PrintDBGridEh* PrintDBGridEh1;
    db::Query* ADOQuery1;

    // Whether sql is one statement that only reads (a SELECT, possibly with WITH).
    static bool isReadOnlySelect(const db::Connection& conn, const QString& sql);

    // Hands the viewer a caller's title, statement with its bound values and sum footers
    // (design indexes, 0: none) and opens it.
    void showStatement(const QString& title, const QString& sql,
                       const std::vector<std::pair<QString, QVariant>>& params, const std::array<int, 7>& sums);

    void FormShow() override;
    void FormClose() override;
    void FlatButton1Click();
    void FlatButton89Click();
    void FlatButton2Click();
    // The record count in the status bar; follows every change of the result, and the
    // count of a result read on demand once every row is read.
    void DataSource1DataChange();
};
