#pragma once
// The steps of the in-place schema upgrade (menu "更新调整数据库") and the repair of
// databases of version 4.3 and older (menu "4.3以前版本更新调整").
//
// Whether a table or column exists is asked of the schema, never inferred from a
// failing statement. Each guarded step runs in a savepoint of its own: its failure
// is ignored and leaves its table as it was. The settings steps, the schema question
// at the start of a rename and the account lookup are not guarded: their error ends
// the upgrade. The first step backs the database up and ends the upgrade when that
// fails.
#include <QString>
#include <functional>

class LoginState;

namespace SchemaUpgradeSteps {
// Fills SchemaUpgrade::steps() (replacing what it held).
void install();

// The repair of databases of version 4.3 and older, after a question.
void N401Click(LoginState& f);

// Tests: runs before every schema question of the upgrade with the table asked
// about (a busy database is simulated by throwing); an empty function removes it.
void setSchemaProbe(std::function<void(const QString& table)> probe);

// Column types of the upgrade's data definitions, in the database's terms.
QString columnType(const QString& jetType);
} // namespace SchemaUpgradeSteps
