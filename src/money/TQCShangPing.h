#pragma once
// "期初建账-期初商品资料录入": the opening products (商品表), typed or pasted row by row.
#include "money/OpeningEditor.h"

class TQCShangPing : public OpeningEditor {
    Q_OBJECT
public:
    TQCShangPing();

    // Fills the stock limits and keeps one product per code, the one entered last.
    bool FormCloseQuery() override;

protected:
    void newRowDefaults(int row) override;
    void fillIn(int row) override;

private:
    // The code of a new product: the greatest ID plus BianhaoBase (BianhaoBase for an empty
    // table) with at least BianhaoDigits digits, moved on past codes in use.
    QString newCode();
};
