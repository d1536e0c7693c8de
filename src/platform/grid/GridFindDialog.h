#pragma once
// The grid's find dialog: a text, the column to look in (or all columns), match
// case and whole cell; "查找下一个" moves the grid to the next row holding the text.
#include <QDialog>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DBGridEh* grid);

    // Fills the column list from the grid's visible columns, in screen order.
    void refreshColumns();
    // "查找下一个": finds the next match; says so when there is none.
    bool findNextClick();

    QLineEdit* textEdit;      // the text
    QComboBox* columnBox;     // "所有列" or one column
    QCheckBox* matchCaseBox;  // 区分大小写
    QCheckBox* wholeCellBox;  // 整个单元格匹配
    QPushButton* findButton;  // 查找下一个
    QPushButton* closeButton; // 关闭

private:
    DBGridEh* m_grid;
};
