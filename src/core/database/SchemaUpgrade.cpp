#include "core/database/SchemaUpgrade.h"

#include "core/LoginState.h"
#include "platform/Progress.h"
#include "platform/db/Transaction.h"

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
    // The writing steps' transaction, opened within the dialog and ended before it: an error
    // rolls it back while the dialog still says so.
    std::optional<db::Transaction> writes;
    for (const Step& step : steps()) {
        const bool inTransaction = step.writes == Step::Writes::InTransaction;
        if (!inTransaction && writes) {
            writes->commit();
            writes.reset();
        }
        if (step.dialog == Step::Dialog::Without)
            shown.reset();
        else if (!shown)
            shown.emplace(title());
        if (inTransaction && !writes)
            writes.emplace(&f.connection());
        step.run(f);
    }
    if (writes)
        writes->commit();
}

} // namespace SchemaUpgrade
