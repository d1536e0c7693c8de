#pragma once
// The free condition search "自由组合查询": up to five rows of column, comparison and
// value, joined by "and", rewrite the calling list's query over its table.
#include "core/frames/ListSearch.h"
#include "platform/TForm.h"

#include <QStringList>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class TSearchBox : public TForm, public ListSearch {
    Q_OBJECT
public:
    TSearchBox();

    // Set by the calling list window before it shows this window.
    TForm* CallerForm = nullptr;
    db::Query* CallerData = nullptr;
    QString TableName;
    // The field names of the caller's grid columns, in column order; the only names a
    // condition may use. Cleared when the window closes.
    QStringList ColumnList;
    // Sets the four above and opens the window.
    void searchList(TForm* caller, db::Query* data, const QString& table, const QStringList& columns) override;

    QLabel* Panel1; // " 请更改查询条件"
    // Rows 1 to 5: column, comparison and value boxes.
    QComboBox *FlatComboBox2, *FlatComboBox1, *FlatComboBox9;
    QComboBox *FlatComboBox3, *FlatComboBox4, *FlatComboBox5;
    QComboBox *FlatComboBox6, *FlatComboBox7, *FlatComboBox8;
    QComboBox *FlatComboBox10, *FlatComboBox11, *FlatComboBox12;
    QComboBox *FlatComboBox13, *FlatComboBox14, *FlatComboBox15;
    QPushButton* FlatButton4; // 查  询

    static QStringList comparisons(); // "=", ">", "<", ">=", "<="

    QComboBox* columnBox(int row) const { return m_rows[size_t(row)].column; } // row 0..4
    QComboBox* comparisonBox(int row) const { return m_rows[size_t(row)].comparison; }
    QComboBox* valueBox(int row) const { return m_rows[size_t(row)].value; }

    void FormShow() override;
    void FormClose() override;
    // Entering row's value box: its items become the option list named like its column.
    void ValueBoxEnter(int row);
    // Leaving row's column box: a flag column's values are explained.
    void ColumnBoxExit(int row);
    void FlatButton4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QComboBox* column;
        QComboBox* comparison;
        QComboBox* value;
    };
    std::array<Row, 5> m_rows;
    // Reopens the caller's query on its whole table.
    void resetCaller();
};
