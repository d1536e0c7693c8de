/*
 * Builds the parts the return views share and ties them to the base view window. The constructor
 * creates the two panels; the side then adds its own fields and calls buildCommon(), which must
 * come before setLineColumns(), layOutReturn() and fillRefund(), as those use the grid or refund
 * box it creates.
 */
#include "core/frames/ReturnViewWindow.h"

#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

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
}

// Each widget is stored through the pointer the side passes, so those members are unset until this
// returns. The refund pointer is written at once and can't be null.
void ReturnViewWindow::buildCommon(QCheckBox** refund, std::array<QToolButton**, 2> idle,
                                   std::array<QToolButton**, 3> print) {
    const Design& design = m_design;
    // Kept in m_refund as well, so the base can fill and place the box without knowing the side's
    // member.
    m_refund = named(new QCheckBox(QString::fromUtf8(design.refund.caption), this), design.refund.name);
    *refund = m_refund;
    m_refund->setEnabled(false);
    FlatButton1 = named(new QPushButton(QStringLiteral("取  消"), this), "FlatButton1");
    FlatButton2 = named(new QPushButton(QString::fromUtf8(design.closeCaption), this), "FlatButton2");
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    const std::array<const char*, 3>& p = design.printing;
    addToolbar({{idle[0], design.idle[0].name, design.idle[0].caption},
                {idle[1], design.idle[1].name, design.idle[1].caption}},
               {print[0], print[1], print[2], {p[0], p[1], p[2]}, design.previewCaption});
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
}

// The number panel doubles as the document's key, so the side has to put the bare 单号 there.
QString ReturnViewWindow::documentNumber() const {
    return FlatPanel2->text();
}

GridColumn ReturnViewWindow::lineColumn(const char* field, const char* title, bool visible, GridColumn::Footer footer) {
    return GridColumn::line(field, title, true, visible, footer);
}

// Needs at least one column, because the first one takes the footer text. The vector is a copy, so
// the caller's columns stay unchanged.
void ReturnViewWindow::setLineColumns(std::vector<GridColumn> columns) {
    columns[0].footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(columns);
    bindGrid(DBGridEh1);
}

// Overwrites any checks and grid the side has set in l; its other entries pass through.
void ReturnViewWindow::layOutReturn(Layout l) {
    l.checks = {m_refund};
    l.grid = DBGridEh1;
    layOut(l);
}

void ReturnViewWindow::fillRefund(bool refunded) {
    m_refund->setChecked(refunded);
}
