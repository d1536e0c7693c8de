#pragma once
// The base of the two return lists ("采购退货单明细", "销售退货单明细"): the posted returns of
// one side, newest number first, with the log row naming the first listed; "查看退货详细"
// (also a double click, and how the stock and money ledgers open a return) fills the
// side's view from the current row; "删除" deletes the return with its stock and refund
// put back (ReturnPosting::remove under the side's posting design), after the right, the
// question and the backup. A side gives its grid columns, loads, searches, texts and the
// posting it lists; the table, its completion column and the deletion follow from that.
#include "core/frames/ListWindow.h"

namespace ReturnPosting {
struct Design;
}

class ReturnListWindow : public ListWindow {
    Q_OBJECT
public:
    struct Design {
        const ReturnPosting::Design* posting = nullptr; // the returns listed
        QString objectName;
        QString viewWindow;  // the view's registered name
        QString openLogText; // followed by the first listed return's 单号
        QString title, printTitle;
        std::vector<GridColumn> columns;
        std::vector<LoadButton> loads;
        QStringList searchColumns;
        QString hint;
        int deleteRight = 0;
        QString newWindow; // the entry window "新增" shows, no right or gate tested
    };
    explicit ReturnListWindow(const Design& design);

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton6; // 查看退货详细

    // Loads every return, newest number first, and logs the first one's number.
    void FormShow() override;
    // 查看退货详细, on whatever row ADOQuery1 stands (other windows position it first).
    void FlatButton6Click();
    void viewCurrent() override { FlatButton6Click(); }
    void deleteCurrent() override; // 删除, with stock and refund put back

    // A list column of field at width pixels.
    static GridColumn column(const char* field, int width, bool visible = true,
                             GridColumn::Footer footer = GridColumn::Footer::None);

protected:
    void initialLoad() override;

private:
    static ListWindow::Design fullDesign(const Design& design);
    const ReturnPosting::Design& m_posting;
    QString m_viewWindow;
    QString m_openLogText;
};
