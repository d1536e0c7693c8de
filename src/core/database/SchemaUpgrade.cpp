#include "core/database/SchemaUpgrade.h"

#include "core/LoginState.h"

#include <QApplication>

namespace SchemaUpgrade {

std::vector<Step>& steps() {
    static std::vector<Step> list;
    return list;
}

void run(LoginState& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    for (const Step& step : steps())
        step(f);
}

} // namespace SchemaUpgrade
