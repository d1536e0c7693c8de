/*
 * Describes, lays out and fills the read-only window for one saved sales return. design() gives
 * the base class its table, columns and captions, the constructor adds the boxes of a sales
 * return, and fillHeader copies the current row into them. reportVariable later reads those same
 * widgets and not the row, so a printed page agrees with the screen, and the header has to be
 * filled before printing.
 */
#include "sales/TLookTuiHuoDan.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/ReturnVariables.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Property name under which FlatEdit1 carries the contact: fillHeader writes it and reportVariable
// reads it, so both must use this constant.
const char* const kContact = "helpKeyword";

// A free function, because its result is an argument of the base constructor, when no member of
// the window exists yet.
ReturnViewWindow::Design design() {
    const std::pair<const char*, const char*> lines[] = {{"ID", "商品ID"},
                                                         {LineFields::code, "商品编号"},
                                                         {LineFields::pinming, "品名"},
                                                         {LineFields::guige, "规格"},
                                                         {LineFields::tiaoma, "条码"},
                                                         {LineFields::danjia, "单价"},
                                                         {LineFields::danwei, "单位"},
                                                         {LineFields::shuliang, "数量"},
                                                         {LineFields::leibie, "商品类别"},
                                                         {LineFields::zjma, "助记码"},
                                                         {LineFields::pinpai, "品牌"},
                                                         {LineFields::beizhu, "备注"}};
    const ViewWindow::Design view{QStringLiteral("退货明细记录"),
                                  QStringLiteral("tuihuo2"),
                                  {{QStringLiteral("zhibao"), LineTable::Kind::Text, 20}},
                                  SavedLines::columns(lines),
                                  SavedLines::Order::Written,
                                  &LoginState::TuihuoFile,
                                  QStringLiteral("退货单")};
    ReturnViewWindow::Design d{view, QStringLiteral("LookTuiHuoDan"), QStringLiteral("查看退货单"), {860, 560}};
    // The object names stand in the same order as the pointers passed to buildCommon, so a button
    // added or moved here has to be changed there too.
    d.idle = {{{"ToolButton3", "新增"}, {"ToolButton4", "删除"}}};
    d.printing = {"ToolButton5", "ToolButton6", "ToolButton7"};
    d.previewCaption = "预   览";
    d.refund = {"RzCheckBox2", "金额退款处理"};
    d.closeCaption = "确定";
    return d;
}

} // namespace

TLookTuiHuoDan::TLookTuiHuoDan() : ReturnViewWindow(design()) {
    // Disabled boxes take no typing, but setText and text still work on them, which is what
    // fillHeader and reportVariable need.
    auto field = [this](const char* name) {
        auto* e = named(new QLineEdit(this), name);
        e->setEnabled(false);
        return e;
    };
    FlatEdit1 = field("FlatEdit1");
    FlatEdit2 = field("FlatEdit2");
    FlatEdit3 = field("FlatEdit3");
    FlatEdit4 = field("FlatEdit4");
    FlatEdit5 = field("FlatEdit5");
    FlatEdit6 = field("FlatEdit6");
    Label9 = named(new QLabel(this), "Label9");
    Label8 = named(new QLabel(this), "Label8");
    Label10 = named(new QLabel(this), "Label10");
    Label2 = named(new QLabel(this), "Label2");

    // Takes the addresses of the pointers because the members are not set yet; nothing else in
    // this constructor assigns the check box or the tool buttons.
    buildCommon(&RzCheckBox2, {&ToolButton3, &ToolButton4}, {&ToolButton5, &ToolButton6, &ToolButton7});

    using F = GridColumn::Footer;
    setLineColumns({lineColumn("商品编号", "商品编号", true, F::Text), lineColumn(LineFields::pinming, "品名"),
                    lineColumn(LineFields::guige, "规格"), lineColumn(LineFields::danwei, "单位"),
                    lineColumn(LineFields::tiaoma, "条码"), lineColumn(LineFields::danjia, "单价"),
                    lineColumn(LineFields::shuliang, "数量", true, F::Sum),
                    lineColumn(LineFields::beizhu, "备注", false), lineColumn(LineFields::pinpai, "品牌", false),
                    lineColumn(LineFields::leibie, "商品类别", false)});

    Layout l;
    l.header = {{label("单    号："), FlatPanel2}, {label("退货日期："), FlatPanel1}, {label("客户名称："), FlatEdit1},
                {label("收货仓库："), FlatEdit2},  {label("发货仓库："), Label9},     {label("业 务 员："), FlatEdit3},
                {label("销售单号："), FlatEdit4},  {label("操作账户："), FlatEdit5},  {label("金    额："), FlatEdit6}};
    // Nine header pairs at three to a row give three rows.
    l.perRow = 3;
    l.footer = {{label("附加说明："), Label8}, {label("摘要："), Label10}, {label("操作员："), Label2}};
    l.footerStretches = true;
    l.buttons = {FlatButton2, FlatButton1};
    layOutReturn(l);
}

// With no current row the boxes are blanked, so nothing of an earlier return stays on the screen.
// In text() a column the row lacks reads as blank too.
void TLookTuiHuoDan::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) {
        const QString c = QString::fromUtf8(column);
        return row.hasField(c) && !row.IsEmpty() ? row.asString(c) : QString();
    };
    // The field and row tests stand first, so asFlag is reached only when there is a value to
    // read; otherwise the box is filled as not refunded.
    fillRefund(row.hasField(QStringLiteral("退款")) && !row.IsEmpty() && row.asFlag(QStringLiteral("退款")));
    FlatEdit1->setText(text("客户名称"));
    FlatEdit1->setToolTip(text("客户地址"));
    FlatEdit1->setProperty(kContact, text("联系方式"));
    FlatEdit2->setText(text("收货仓库"));
    Label9->setText(text("发货仓库"));
    FlatEdit3->setText(text("业务员"));
    FlatEdit5->setText(text("操作账户"));
    FlatEdit4->setText(text("销售单号"));
    // A null amount is shown as blank, which tells it from a real zero.
    FlatEdit6->setText(row.IsEmpty() || row.isNull(QStringLiteral("金额"))
                           ? QString()
                           : row.asCurrency(QStringLiteral("金额")).toString());
    FlatPanel1->setText(text("日期"));
    FlatPanel2->setText(text("单号"));
    Label8->setText(text("附加说明"));
    Label10->setText(text("摘要"));
    Label2->setText(text("操作员"));
}

std::optional<QString> TLookTuiHuoDan::reportVariable(const QString& name) const {
    // Filled by position, and nearly all the members are plain texts, so the compiler would not
    // notice two swapped entries. Keep the order of ReturnTexts.
    const ReturnTexts t{
        FlatPanel1->text(), FlatEdit1->text(), Label9->text(),           FlatEdit2->text(),
        FlatEdit3->text(),  FlatEdit4->text(), FlatEdit1->toolTip(),     FlatEdit1->property(kContact).toString(),
        FlatEdit5->text(),  FlatEdit6->text(), RzCheckBox2->isChecked(), Label8->text(),
        Label10->text(),    Label2->text()};
    // An empty text still counts as an answer and ends here; only nullopt passes the name on to
    // the base class.
    if (const auto v = returnVariable(name, t))
        return v;
    return ReturnViewWindow::reportVariable(name);
}
