#pragma once
// The report set-up that document windows and view windows share: a template of the
// data folder loaded afresh for every press, the document's lines as "SalesMainDB", the
// window's variables, and printing, the preview or the RTF export under a proposed name.
#include <QString>
#include <functional>
#include <optional>

namespace report {
class ReportDataSet;
}

namespace TemplatePrint {

enum class Mode { Print, Preview, Export };
using Variables = std::function<std::optional<QString>(const QString& name)>;

// Loads fileName of the data folder (a missing file gives an empty report), adds lines and
// variables, then prints, previews or exports it as RTF proposing exportName (the preview's
// own export proposes it too).
void run(const QString& fileName, Mode mode, const report::ReportDataSet& lines, Variables variables,
         const QString& exportName);

// The variables every document answers from the login state: 公司名称, 公司地址, 公司电话
// and 公司备注; nullopt for any other name.
std::optional<QString> companyVariable(const QString& name);

// The variables of a report with one summary sentence: 汇总信息 = text, no other.
Variables summaryVariable(const QString& text);

} // namespace TemplatePrint
