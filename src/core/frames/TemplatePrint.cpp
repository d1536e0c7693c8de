/*
 * Turns a template file, a line set and a variable lookup into a printed, previewed or exported
 * report, and supplies two lookups that answer by exact name. A lookup returns nullopt for a name
 * it does not know, so a window can try its own names first and fall back on these, as
 * ViewWindow::reportVariable does.
 */
#include "core/frames/TemplatePrint.h"

#include "core/LoginState.h"
#include "platform/report/Report.h"

namespace TemplatePrint {

void run(const QString& fileName, Mode mode, const report::ReportDataSet& lines, Variables variables,
         const QString& exportName) {
    report::Report r;
    r.loadFromData(fileName);
    r.addDataSet(lines);
    r.setVariables(std::move(variables));
    r.setExportName(exportName);
    switch (mode) {
    case Mode::Print:
        r.print();
        break;
    case Mode::Preview:
        r.preview();
        break;
    case Mode::Export:
        r.exportRtf(exportName);
        break;
    }
}

std::optional<QString> companyVariable(const QString& name) {
    const LoginState& f = *LoginState::current();
    if (name == QStringLiteral("公司名称"))
        return f.CompanyName;
    if (name == QStringLiteral("公司地址"))
        return f.CompanyAddr;
    if (name == QStringLiteral("公司电话"))
        return f.CompanyTel;
    if (name == QStringLiteral("公司备注"))
        return f.CompanyMemo;
    return std::nullopt;
}

Variables summaryVariable(const QString& text) {
    // The lambda holds its own copy of text, so the lookup outlives the caller's string.
    return [text](const QString& name) -> std::optional<QString> {
        if (name == QStringLiteral("汇总信息"))
            return text;
        return std::nullopt;
    };
}

} // namespace TemplatePrint
