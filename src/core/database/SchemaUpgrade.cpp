#include "core/database/SchemaUpgrade.h"

#include "core/LoginState.h"
#include "platform/Progress.h"

#include <QApplication>
#include <optional>

namespace SchemaUpgrade {

QString title() {
    return QStringLiteral("更新调整数据库");
}

std::vector<Step>& steps() {
    static std::vector<Step> list;
    return list;
}

void run(LoginState& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    // One dialog for the steps in a row that run within it; an error ends it with the run.
    std::optional<Progress> shown;
    for (const Step& step : steps()) {
        if (step.dialog == Step::Dialog::Without)
            shown.reset();
        else if (!shown)
            shown.emplace(title());
        step.run(f);
    }
}

} // namespace SchemaUpgrade
