#pragma once
// The login window: opens the database, lists the staff who may log in, and lets
// one of them in.
#include "platform/TForm.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QLabel;

class TLoginForm : public TForm {
    Q_OBJECT
public:
    TLoginForm();

    QComboBox* ComboBox1;     // 姓 名
    QLineEdit* Edit2;         // 密 码
    QLineEdit* RzButtonEdit1; // 套 账 (read-only; its button does nothing)
    QToolButton* RzButtonEdit1Button;
    QPushButton* FlatButton1; // 登录
    QLabel* VersionLabel;
    QLabel* TitleLabel;
    db::Query* ADOQuery1;

    void FormShow() override;
    void FlatButton1Click();
    void Edit2KeyPress(int key);
    void FormClose() override;
    // Runs the schema upgrade when the first argument is "doit".
    void doit();
    void doit(const QStringList& arguments);
    static QString getstr(const QString& enciphered, const QString& key, const QString& defaultKey);

private:
    // Opens file on the main window's connection for the login window's query and TEMPADO,
    // with the database password of the settings file. Throws db::Error.
    void openDatabase(const QString& file);
    // Shows the failure and asks the program to end.
    void fail(const QString& caption, const QString& message);
    bool m_failed = false;
};
