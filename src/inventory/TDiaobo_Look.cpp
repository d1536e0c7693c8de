/*
 * Shows one saved transfer for reading and printing. design() tells the base class which saved
 * columns fill which line fields, and fillHeader copies the header row into locked boxes. Those
 * boxes are then the only place this class keeps the header: documentNumber and reportVariable
 * read it back from them, so both depend on fillHeader having run for the current row. The grid's
 * columns and line count are borrowed from TDiaobo_ADD, so a change there shows here as well.
 */
#include "inventory/TDiaobo_Look.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TransferPosting.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("调拨表");
    d.gridSection = QStringLiteral("diaobo3");
    // A pointer to the member, not its text: the template is looked up in a LoginState when it is
    // needed, not fixed when the design is built.
    d.templateFile = &LoginState::DiaoboFile;
    d.exportWord = QStringLiteral("调拨单");
    d.extraFields = {{TransferPosting::movedField(), LineTable::Kind::Number, 0}};
    // Each pair is the line field first, then the saved column that fills it. The names differ in
    // places: moveshuliang is filled from 调拨数, and the cangku field from 来源仓库, the warehouse the
    // lot came from.
    const std::pair<const char*, const char*> columns[] = {{"ID", "商品ID"},
                                                           {LineFields::code, "商品编号"},
                                                           {LineFields::pinming, "品名"},
                                                           {LineFields::guige, "规格"},
                                                           {LineFields::tiaoma, "条码"},
                                                           {LineFields::shuliang, "数量"},
                                                           {LineFields::danwei, "单位"},
                                                           {LineFields::jinhuodanhao, "进货单号"},
                                                           {LineFields::danjia, "单价"},
                                                           {LineFields::gybianhao, "供应商编号"},
                                                           {LineFields::leibie, "商品类别"},
                                                           {LineFields::zjma, "助记码"},
                                                           {LineFields::cangku, "来源仓库"},
                                                           {"moveshuliang", "调拨数"},
                                                           {LineFields::pinpai, "品牌"},
                                                           {LineFields::beizhu, "备注"}};
    // The names hold Chinese text, so they are converted as UTF-8; Latin-1, enough for the object
    // names below, would garble them.
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    d.lineOrder = SavedLines::Order::NewestFirst;
    return d;
}
} // namespace

TDiaobo_Look::TDiaobo_Look() : ViewWindow(design()) {
    setObjectName(QStringLiteral("Diaobo_Look"));
    setWindowTitle(QStringLiteral("查看调拨单"));
    resize(900, 560);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    FlatPanel2 = named(new QLabel(this), "FlatPanel2");
    FlatPanel2->setFrameShape(QFrame::StyledPanel);
    FlatEdit2 = named(new QLineEdit(this), "FlatEdit2");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    // Plain line edits under the names that are combo boxes in the entry window: nothing is chosen
    // here, so the saved text is enough.
    FlatComboBox1 = named(new QLineEdit(this), "FlatComboBox1");
    FlatComboBox2 = named(new QLineEdit(this), "FlatComboBox2");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("直接过账"), this), "RzCheckBox1");
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    FlatButton1 = named(new QPushButton(QStringLiteral("关  闭"), this), "FlatButton1");

    // Takes the addresses of the button members, which this class sets nowhere else; they must not
    // be used before this call.
    addToolbar({{&ToolButton6, "ToolButton6", "撤 销"}, {&ToolButton7, "ToolButton7", "新增"}},
               {&ToolButton3, &ToolButton5});

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    // Every column comes back read-only and, unlike in the entry window, none is opened
    // afterwards.
    DBGridEh1->setColumns(TDiaobo_ADD::lineColumns("商品类别", "调拨数"));
    bindGrid(DBGridEh1);
    for (QWidget* w : std::initializer_list<QWidget*>{FlatEdit2, FlatEdit1, FlatComboBox1, FlatComboBox2})
        addLockedControl(w);
    TDiaobo_ADD::countLines(DBGridEh1, MemTableEh1);

    Layout l;
    l.header = {{label("单   号："), FlatPanel2},
                {label("调拨日期："), FlatEdit2},
                {label("操 作 员："), FlatEdit1},
                {label("调拨原因："), FlatComboBox1},
                {label("目标仓库："), FlatComboBox2}};
    l.perRow = 3;
    l.checks = {RzCheckBox1};
    l.grid = DBGridEh1;
    l.buttons = {FlatButton1};
    layOut(l);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // Comes last, when the grid and the four boxes are registered. FlatPanel2 isn't among them,
    // since a label takes no typing.
    setLocked(true);
}

void TDiaobo_Look::fillHeader(const db::Query& row) {
    // Without a current row the header is emptied, so the number of the transfer shown before
    // can't linger and be returned by documentNumber.
    if (!row.Active() || row.IsEmpty()) {
        for (QLineEdit* e : {FlatEdit2, FlatEdit1, FlatComboBox1, FlatComboBox2})
            e->clear();
        FlatPanel2->clear();
        return;
    }
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    FlatComboBox2->setText(text("目标仓库"));
    FlatComboBox1->setText(text("调拨原因"));
    FlatEdit1->setText(text("操作员"));
    // Keeps the day and drops a time behind it: "2024-03-05 14:20:00" becomes "2024-03-05", and a
    // shorter text stays whole.
    FlatEdit2->setText(text("日期").left(10));
    FlatPanel2->setText(text("单号"));
}

// Empty when fillHeader found no row.
QString TDiaobo_Look::documentNumber() const {
    return FlatPanel2->text();
}

// Answers 日期 itself, unlike the entry window, because the date here is plain text in FlatEdit2,
// already cut to the day.
std::optional<QString> TDiaobo_Look::reportVariable(const QString& name) const {
    if (name == QStringLiteral("日期"))
        return FlatEdit2->text();
    if (name == QStringLiteral("目标仓库"))
        return FlatComboBox2->text();
    if (name == QStringLiteral("调拨原因"))
        return FlatComboBox1->text();
    if (name == QStringLiteral("操作员"))
        return FlatEdit1->text();
    return ViewWindow::reportVariable(name);
}

// Drops the lines before closing; the header boxes keep their text until the next fillHeader.
void TDiaobo_Look::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}
