#pragma once
// What the stock list TKuCunForm (inventory) uses of the stock product view
// TEdit_product_Form, which it reaches by name through the window registry: the view's
// TForm is cast to this interface. The stock list sets the lot, opens the view (its show
// step runs when it was hidden) and has it fill its boxes from the list's current row.
// The view's "上个" and "下个" step the stock list's cursor (ListWindow::ADOQuery1 of the
// window "TKuCunForm") and call its view operation (ListWindow::viewCurrent()), which
// refills the view.
#include <QString>

namespace db {
class Query;
}

class StockLotView {
public:
    // KucunId (库存表.ID) and ShangpinBianhao (its 商品编号).
    virtual void setLot(qint64 kucunId, const QString& shangpinBianhao) = 0;
    // Fills every box from the column of the same name of lots' current 库存表 row.
    virtual void fillFromLot(const db::Query& lots) = 0;

protected:
    ~StockLotView() = default;
};
