#pragma once
// The getting-started window "如何开始": the first steps with the program, and the tick
// that decides whether it shows at start.
#include "platform/TForm.h"

class QCheckBox;
class QLabel;
class QTextEdit;

class TBeginForm : public TForm {
    Q_OBJECT
public:
    TBeginForm();

    QLabel* Label1;         // the heading
    QTextEdit* RichEdit1;   // the instructions, read-only
    QCheckBox* RzCheckBox5; // 启动软件时显示“如何开始”(&S)

    // Ticks the box as the start-up setting stands now.
    void FormShow() override;
    // Writes the box into the start-up setting (settings row 21); it takes effect at the
    // next start.
    void RzCheckBox5Click();

    // The instructions shown in RichEdit1 (HTML).
    static QString instructions();
};
