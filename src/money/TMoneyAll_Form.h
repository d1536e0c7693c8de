#pragma once
// "钱流明细账": the money ledger's rows, and for the selected row the document behind the
// movement ("查看凭证", or a double click), shown by the window that owns that kind of
// document. 删除 only clears the ledger row; no balance changes.
#include "core/frames/DocumentListWindow.h"

#include <optional>

class TMoneyAll_Form : public DocumentListWindow {
    Q_OBJECT
public:
    TMoneyAll_Form();

    // Where the document of a ledger row of kind 类别 is shown.
    struct Source {
        enum class Via {
            List,     // the owning list window's view operation (ListWindow::openDocument)
            Payments, // the purchase payments window, view-only
            Receipts, // the sale receipts window, view-only
        };
        Via via = Via::List;
        QString window; // registry name
    };
    // nullopt for the kinds without a document (调整单, 销毁单 and any other).
    static std::optional<Source> sourceOf(const QString& kind);

    // 查看凭证 on the current row; nothing when its window is not there.
    void FlatButton1Click() override;
    void deleteCurrent() override;
};
