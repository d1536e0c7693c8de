#pragma once
// The grid editor of a catalogue table (categories, product names): the rows of a
// statement over one table, edited in place, with the toolbar 新增 / 删除 / 保存 /
// 刷新 / 关闭. The rows have no key in the grid; an edited or deleted row is found in
// the table by the values it was loaded with (the first such row).
#include "platform/TForm.h"

#include <QVariantList>
#include <vector>

class QLabel;
class QToolButton;
class DBGridEh;
class TableRowSource;
namespace db {
class Query;
}

class CatalogGridForm : public TForm {
    Q_OBJECT
public:
    explicit CatalogGridForm(const QString& table);

    QToolButton* ToolButton1; // 新增
    QToolButton* ToolButton2; // 删除
    QToolButton* ToolButton3; // 保存
    QToolButton* ToolButton4; // 刷新
    QToolButton* ToolButton5; // 关闭
    DBGridEh* DBGridEh1;
    QLabel* StatusBar1; // the status text
    db::Query* ADOQuery1;

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    virtual void ToolButton4Click(); // 刷新
    void ToolButton5Click();
    void FormClose() override;

    // The grid's rows as loaded and edited (tests and the derived windows).
    TableRowSource* rows() const { return m_rows; }

protected:
    // Opens ADOQuery1 (its statement set by the derived window) and fills the grid.
    void load();

private:
    // Writes the pending row (edited or new); false when the database refused it.
    bool post();
    QString m_table;
    TableRowSource* m_rows;
    std::vector<QVariantList> m_loaded; // per row: the values it was loaded with; empty for a new row
    int m_pendingRow = -1;
    bool m_loading = false;
};
