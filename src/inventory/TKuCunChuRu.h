#pragma once
// "商品明细账": the stock ledger list over 库存明细账. Besides the list operations it
// opens the document behind a row ("查看该单", double click) through the list window
// that owns that document kind, and shows the flow tracing's selection (TraceMode).
#include "core/frames/ListWindow.h"

class QPushButton;

class TKuCunChuRu : public ListWindow {
    Q_OBJECT
public:
    TKuCunChuRu();

    // Set by the flow tracing: the next show keeps the statement it put on ADOQuery1
    // instead of loading "最近数据". Cleared by the close step.
    bool TraceMode = false;

    QPushButton* FlatButton1; // 查看该单

    void FormClose() override;
    void viewCurrent() override { FlatButton1Click(); }
    // 查看该单: the row's document in the view of the list window that owns its kind
    // (ListWindow::openDocument); nothing for the kinds without a document.
    void FlatButton1Click();

protected:
    void initialLoad() override;
};
