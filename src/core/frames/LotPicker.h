#pragma once
// The stock-lot picker as the document windows of every subsystem reach it, by its
// registered name: the caller hands over its line table, its kind (a LotLineMapping mode),
// its warehouse and itself, and the picker opens and adds the lots chosen as lines.
#include <QString>

class LineTable;
class TForm;

class LotPicker {
public:
    virtual ~LotPicker() = default;
    virtual void pickFor(LineTable* lines, const QString& mode, const QString& cangku, TForm* caller) = 0;

    // The picker registered under its design name; nullptr when there is none.
    static LotPicker* registered();
};
