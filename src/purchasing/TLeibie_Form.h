#pragma once
// "商品类别管理": the product categories of 类别表 (name and barcode-prefix code),
// edited in place. The caller sets SqlText, the caption and the status text.
#include "purchasing/CatalogGridForm.h"

class TLeibie_Form : public CatalogGridForm {
    Q_OBJECT
public:
    TLeibie_Form();
    // Registers the window and the main window's option-list entry 商品类别.
    static void install();

    QString SqlText; // the statement the grid opens on show

    void FormShow() override;
    void ToolButton4Click() override; // 刷新, then the column widths again

private:
    void setWidths();
};
