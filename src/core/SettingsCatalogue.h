#pragma once
// The settings rows of 缺省值设定表 that the login window and the main window load
// into the login state, in their loading order.
#include <QString>
#include <variant>
#include <vector>

class TForm1;

struct SettingRow {
    enum class Kind { Flag, Text, TrimmedText, Integer, Factor, WholeOfReal, OnlySetsTrue };
    QString name; // 类别, or empty when addressed by id
    int id = 0;   // fixed ID, or 0 when addressed by name
    Kind kind;
    std::variant<std::monostate, bool*, QString*, int*, double*> field;
};

namespace SettingsCatalogue {
// Rows 1 to 4 (read by the login window).
std::vector<SettingRow> loginRows(TForm1& f);
// Rows 5 to 73 (read by the main window's show).
std::vector<SettingRow> mainRows(TForm1& f);
// A flag row is true exactly when its value is "是".
inline bool isTrue(const QString& v) { return v == QStringLiteral("是"); }
// Stores a row's value (present: the row exists) into its field.
void store(const SettingRow& row, bool present, const QString& value);
} // namespace SettingsCatalogue
