/*
 * Readies an installation for the schema upgrade and then drives it through the main form's menu
 * handler. Call prepare before run: it writes the files and saves the local settings.
 */
#include "SchemaUpgradeRun.h"

#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/update/UpdateFiles.h"
#include "platform/ScriptedPrompt.h"

#include <QFile>
#include <gtest/gtest.h>

namespace SchemaUpgradeRun {

namespace {
// A failed ASSERT_TRUE leaves only this helper, so prepare still carries on with its later steps.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}
} // namespace

QString closingQuestion() {
    return QStringLiteral(
        "恭喜，更新调整完毕，是否查看本次更新说明？\n"
        "如果打印预览报表时有问题，则可能是报表文件需要更新，请执行帮助菜单的[更新打印报表格式文件]选项。\n"
        "如果您升级前的版本是4.3以前版本请执行帮助菜单的[4.3以前版本更新调整]选项;");
}

void prepare(const QString& programFolder, const QString& updateServer) {
    writeFile(programFolder + QStringLiteral("/fenlock"), "updater");
    writeFile(programFolder + QStringLiteral("/data/采购退货单.fr3"), "template");
    LocalSettings s = LocalSettings::load();
    s.updateServer = updateServer;
    // Hashed from the file just written, so the write has to come first.
    s.updaterSha256 = UpdateFiles::sha256Hex(programFolder + QStringLiteral("/fenlock"));
    ASSERT_TRUE(s.save());
}

void run(TForm1& f, ScriptedPrompt& prompt) {
    // Queued before the click, because the question comes up while N41Click is still running.
    prompt.answerQuestion(false, closingQuestion());
    f.N41Click();
}

} // namespace SchemaUpgradeRun
