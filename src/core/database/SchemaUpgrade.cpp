#include "core/database/SchemaUpgrade.h"

#include "core/TForm1.h"

#include <QApplication>

namespace SchemaUpgrade {

std::vector<Step>& steps() {
    static std::vector<Step> list;
    return list;
}

void run(TForm1& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    for (const Step& step : steps())
        step(f);
}

} // namespace SchemaUpgrade
