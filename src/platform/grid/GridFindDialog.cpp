/*
 * Lets the user search a grid from a window that can stay open beside it. The constructor builds
 * the widgets and fills the column list through refreshColumns, where each entry carries a grid
 * column index, or -1 for all columns. findNextClick passes that index, the text and the options
 * to the grid's findNext and reports a failed search.
 */
#include "platform/grid/GridFindDialog.h"

#include "platform/Prompt.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GridFindDialog::GridFindDialog(DBGridEh* grid) : QDialog(grid ? grid->window() : nullptr), m_grid(grid) {
    setWindowTitle(QStringLiteral("查找"));
    setModal(false);
    textEdit = new QLineEdit(this);
    columnBox = new QComboBox(this);
    matchCaseBox = new QCheckBox(QStringLiteral("区分大小写"), this);
    wholeCellBox = new QCheckBox(QStringLiteral("整个单元格匹配"), this);
    findButton = new QPushButton(QStringLiteral("查找下一个"), this);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    findButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), textEdit);
    form->addRow(QStringLiteral("查找范围："), columnBox);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCaseBox);
    options->addWidget(wholeCellBox);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(findButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(buttons);

    connect(findButton, &QPushButton::clicked, this, &GridFindDialog::findNextClick);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    refreshColumns();
}

void GridFindDialog::refreshColumns() {
    // Read before clear() drops the entries. The all-columns entry and an empty list both give -1;
    // a real column is remembered by its grid index, so it is found again after the columns were
    // moved.
    const int previous = columnBox->currentIndex() > 0 ? columnBox->currentData().toInt() : -1;
    columnBox->clear();
    columnBox->addItem(QStringLiteral("所有列"), -1);
    if (!m_grid)
        return;
    for (int c : m_grid->columnOrder())
        if (m_grid->isColumnVisible(c) && !m_grid->column(c).checkBox)
            columnBox->addItem(m_grid->column(c).caption(), c);
    // If column 3 was chosen and has since been hidden, findData(3) gives -1 and the choice falls
    // back to all columns.
    const int at = columnBox->findData(previous);
    columnBox->setCurrentIndex(at < 0 ? 0 : at);
}

bool GridFindDialog::findNextClick() {
    const QString text = textEdit->text();
    // Empty text or no grid ends the search without a message; the text is not trimmed, so a
    // single space counts.
    if (text.isEmpty() || !m_grid)
        return false;
    const int column = columnBox->currentData().toInt();
    if (m_grid->findNext(text, column, wholeCellBox->isChecked(), matchCaseBox->isChecked()))
        return true;
    Prompt::current().message(QStringLiteral("找不到“%1”。").arg(text), QStringLiteral("查找"),
                              Prompt::Icon::Information);
    return false;
}
