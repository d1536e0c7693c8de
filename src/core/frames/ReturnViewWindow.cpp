#include "core/frames/ReturnViewWindow.h"

#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ReturnViewWindow::ReturnViewWindow(const Design& design) : ViewWindow(design.view), m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    resize(design.size);
    auto panel = [this](const char* name) {
        auto* l = named(new QLabel(this), name);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    FlatPanel1 = panel("FlatPanel1");
    FlatPanel2 = panel("FlatPanel2");
    m_refund = named(new QCheckBox(QString::fromUtf8(design.refund.caption), this), design.refund.name);
    m_refund->setEnabled(false);
    FlatButton1 = named(new QPushButton(QStringLiteral("取  消"), this), "FlatButton1");
    FlatButton2 = named(new QPushButton(QString::fromUtf8(design.closeCaption), this), "FlatButton2");
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    m_toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(m_toolbar, "ToolButton1", "上  页", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(m_toolbar, "ToolButton2", "下  页", [this] { ToolButton2Click(); });
    m_toolbar->addSeparator();
    for (std::size_t i = 0; i < m_idle.size(); ++i) {
        m_idle[i] = addToolButton(m_toolbar, design.idle[i].name, design.idle[i].caption, [] {});
        m_idle[i]->setEnabled(false);
    }
    m_toolbar->addSeparator();
    const PrintMode modes[] = {PrintMode::Print, PrintMode::Preview, PrintMode::Export};
    for (std::size_t i = 0; i < m_print.size(); ++i)
        m_print[i] = addToolButton(m_toolbar, design.print[i].name, design.print[i].caption,
                                   [this, mode = modes[i]] { printAs(mode); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
}

QString ReturnViewWindow::documentNumber() const {
    return FlatPanel2->text();
}

GridColumn ReturnViewWindow::lineColumn(const char* field, const char* title, bool visible, GridColumn::Footer footer) {
    return GridColumn::line(field, title, true, visible, footer);
}

void ReturnViewWindow::setLineColumns(std::vector<GridColumn> columns) {
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);
}

void ReturnViewWindow::fillRefund(bool refunded) {
    m_refund->setChecked(refunded);
}

void ReturnViewWindow::printAs(PrintMode mode) {
    printTemplate(main().*m_design.templateFile, mode, m_design.exportWord);
}

void ReturnViewWindow::layOut(QLayout* header, QLayout* footer, const std::vector<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addLayout(header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(footer);
    layout->addLayout(row);
}
