#pragma once
// The base of the document lists whose bottom row starts with the fuzzy search, the
// design's two data-range buttons and the view button ("查看此单"): the purchase, sale,
// transfer and assembly lists and the money ledger. The view button, and a double click
// on a row, run FlatButton1Click.
#include "core/frames/ListWindow.h"

class DocumentListWindow : public ListWindow {
    Q_OBJECT
public:
    // The view button is captioned viewCaption; the design has two load buttons.
    DocumentListWindow(const Design& design, const QString& viewCaption);

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton6; // the design's first load button
    QPushButton* FlatButton7; // its second
    QPushButton* FlatButton1; // the view button

    // The view of the current row.
    virtual void FlatButton1Click() = 0;
    void viewCurrent() override { FlatButton1Click(); }
};
