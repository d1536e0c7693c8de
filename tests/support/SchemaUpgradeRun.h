#pragma once
// The in-place schema upgrade (更新调整数据库) as the menu runs it, on an installation whose
// update program and purchase-return template are current, so that it downloads nothing.
#include <QString>

class ScriptedPrompt;
class TForm1;

namespace SchemaUpgradeRun {
// The question that ends every run.
QString closingQuestion();
// Puts the current update program and the template into the program folder and names them
// current in the local settings, with updateServer as the update server. Adds a test failure
// when a file cannot be written.
void prepare(const QString& programFolder, const QString& updateServer = {});
// Runs the upgrade, answering "否" to the closing question.
void run(TForm1& f, ScriptedPrompt& prompt);
} // namespace SchemaUpgradeRun
