#pragma once
// The settings rows of 缺省值设定表 that the login window and the main window load
// into the login state, in their loading order, with the settings window's control
// that each row fills.
#include <QString>
#include <functional>
#include <variant>
#include <vector>

class QWidget;
class LoginState;

struct SettingRow {
    enum class Kind { Flag, Text, TrimmedText, Integer, Factor, WholeOfReal, OnlySetsTrue };
    QString name; // 类别, or empty when addressed by id
    int id = 0;   // fixed ID, or 0 when addressed by name
    Kind kind;
    std::variant<std::monostate, bool*, QString*, int*, double*> field;
    // The settings window's control the row fills (null when it has none or the
    // window is not registered), and a second check box set alike.
    QWidget* control = nullptr;
    QWidget* alsoControl = nullptr;
    // Runs after the row is stored (copies of login rows into their controls).
    std::function<void()> after = {};
};

namespace SettingsCatalogue {
// Rows 1 to 4 (read by the login window).
std::vector<SettingRow> loginRows(LoginState& f);
// Rows 5 to 73 (read by the main window's show), with the controls of the settings
// window TSysSetForm (reached through the window registry).
std::vector<SettingRow> mainRows(LoginState& f);
// A flag row is true exactly when its value is "是".
inline bool isTrue(const QString& v) {
    return v == QStringLiteral("是");
}
// Stores a row's value (present: the row exists) into its control, then its field.
// A flag's check box is unticked, then ticked when the value is "是", and the field
// read from it; a number row's text goes into the control and the number into the
// field, which a spinner's or a number edit's field takes back from the control.
void store(const SettingRow& row, bool present, const QString& value);
// Puts a text into a control: a combo box's or an edit's text, a spinner's value
// (when the text is a whole number).
void setControlText(QWidget* control, const QString& text);
} // namespace SettingsCatalogue
