/*
 * Shows one saved purchase return: a design names the tables, fields and buttons, the constructor
 * builds the controls and locks them, and fillHeader copies the header row into them. The controls
 * then serve as the store for printing, since reportVariable reads its values back from them and
 * not from the database. A report therefore carries the header last filled in. Stepping, line
 * loading and printing belong to ReturnViewWindow.
 */
#include "purchasing/TJinHuoTui_Look.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "core/routines/MoneyWords.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoManger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// Ties the saved lines to the fields of the line table and names the buttons that buildCommon
// later hands back.
ReturnViewWindow::Design design() {
    // Pairs a line field with the saved column that fills it. The saved 进价 fills both jinjia and
    // shijia, so the two prices are equal in this window, and the saved 库存ID arrives as ID.
    const std::pair<const char*, const char*> lines[] = {{"ID", "库存ID"},
                                                         {"商品编号", "商品编号"},
                                                         {LineFields::pinming, "品名"},
                                                         {LineFields::guige, "规格"},
                                                         {LineFields::tiaoma, "条码"},
                                                         {LineFields::danjia, "单价"},
                                                         {LineFields::jinjia, "进价"},
                                                         {LineFields::shijia, "进价"},
                                                         {LineFields::danwei, "单位"},
                                                         {LineFields::shuliang, "数量"},
                                                         {LineFields::leibie, "商品类别"},
                                                         {LineFields::zjma, "助记码"},
                                                         {LineFields::pinpai, "品牌"},
                                                         {LineFields::beizhu, "备注"}};
    // Each line read goes ahead of the one before: the last line written comes first.
    const ViewWindow::Design view{
        QStringLiteral("采购退货表"), QStringLiteral("caigoutui2"),   {},
        SavedLines::columns(lines),   SavedLines::Order::NewestFirst, &LoginState::JinhuoTuiFile,
        QStringLiteral("采购退货单")};
    ReturnViewWindow::Design d{view, QStringLiteral("JinHuoTui_Look"), QStringLiteral("查看采购退货单"), {900, 600}};
    // The order of the names here and in printing matches the order of the pointers given to
    // buildCommon in the constructor, so the two lists must be changed together.
    d.idle = {{{"ToolButton8", "退  货"}, {"ToolButton6", "编  辑"}}};
    d.printing = {"ToolButton3", "ToolButton5", "ToolButton9"};
    d.previewCaption = "预  览";
    d.refund = {"RzCheckBox1", "退    款"};
    d.closeCaption = "关  闭";
    return d;
}

// A field without a number counts as zero, so a line lacking its quantity or its cost gets a
// subtotal of 0 rather than none.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

} // namespace

// Order matters here: the calculated field is defined before the column that shows it, the
// controls exist before they are laid out, and locking comes last, once they have been registered.
TJinHuoTui_Look::TJinHuoTui_Look() : ReturnViewWindow(design()) {
    // The view's subtotal is at cost (the entry window's uses the actual price).
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::jinjia));
    });
    // Editable because no items are loaded: setCurrentText on an editable box shows any text,
    // while on a fixed empty list it would change nothing.
    auto combo = [this](const char* name) {
        auto* b = named(new QComboBox(this), name);
        b->setEditable(true);
        return b;
    };
    FlatComboBox1 = combo("FlatComboBox1");
    FlatComboBox3 = combo("FlatComboBox3");
    FlatComboBox5 = combo("FlatComboBox5");
    FlatComboBox2 = combo("FlatComboBox2");
    SpeedButton1 = named(new QPushButton(QStringLiteral("..."), this), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("查看该进货单"));
    SpeedButton1->setFixedWidth(32);
    FlatComboBox4 = combo("FlatComboBox4");
    DBNumberEditEh2 = named(new NumberBox(this, NumberBox::Shortest), "DBNumberEditEh2");
    Label8 = named(new QLineEdit(this), "Label8");
    Edit1 = named(new QLineEdit(this), "Edit1");
    FlatEdit7 = named(new QLineEdit(this), "FlatEdit7");
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    Label2 = named(new QLabel(this), "Label2");

    // The check box and the tool buttons are not created here; their addresses are passed so that
    // the shared code can set these members. RzCheckBox1 must be set this way before
    // reportVariable reads it.
    buildCommon(&RzCheckBox1, {&ToolButton8, &ToolButton6}, {&ToolButton3, &ToolButton5, &ToolButton9});

    using F = GridColumn::Footer;
    // The xiaoji column shows the field calculated above: 3 pieces at a 进价 of 12.50 give 37.50,
    // and its footer sums these subtotals.
    setLineColumns({
        lineColumn("商品编号", "商品编号", true, F::Text),
        lineColumn(LineFields::pinming, "品名"),
        lineColumn(LineFields::guige, "规格"),
        lineColumn(LineFields::danwei, "单位"),
        lineColumn(LineFields::tiaoma, "条码", false),
        lineColumn(LineFields::danjia, "销售单价", false),
        lineColumn(LineFields::jinjia, "进价"),
        lineColumn(LineFields::shuliang, "数量", true, F::Sum),
        lineColumn("xiaoji", "进价小计", true, F::Sum),
        lineColumn(LineFields::pinpai, "品牌"),
        lineColumn(LineFields::beizhu, "备注"),
    });
    // SpeedButton1 is left out of the locked controls, as it must stay usable for opening the
    // purchase document. The list type is spelled out because the pointers have different classes
    // and could not be deduced as one.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox5, FlatComboBox2, FlatComboBox4,
                                         DBNumberEditEh2, Label8, Edit1, FlatEdit7, FlatEdit1})
        addLockedControl(w);

    Layout l;
    l.header = {{label("退货日期："), FlatPanel1},    {label("单    号："), FlatPanel2},
                {label("商    号："), FlatComboBox1}, {label("商    名："), FlatComboBox3},
                {label("退货仓库："), FlatComboBox5}, {label("进货单号："), FlatComboBox2, 1, SpeedButton1},
                {label("操作账户："), FlatComboBox4}, {label("金    额："), DBNumberEditEh2},
                {label("采 购 员："), FlatEdit7},     {label("运输费用："), FlatEdit1}};
    l.footer = {{label("附加说明："), Label8}, {label("摘    要："), Edit1}, {label("操作员："), Label2}};
    l.buttons = {FlatButton1, FlatButton2};
    layOutReturn(l);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Comes after the addLockedControl calls, so that the whole registered set is covered.
    setLocked(true);
}

// Copies the saved values as text and calculates nothing. A header field added to the window needs
// a line here, and one in reportVariable if the template is to print it.
void TJinHuoTui_Look::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    fillRefund(row.asFlag(QStringLiteral("退款")));
    FlatPanel1->setText(text("日期"));
    FlatPanel2->setText(text("单号"));
    FlatComboBox1->setCurrentText(text("商号"));
    FlatComboBox3->setCurrentText(text("商名"));
    FlatComboBox5->setCurrentText(text("退货仓库"));
    FlatComboBox2->setCurrentText(text("进货单号"));
    FlatComboBox4->setCurrentText(text("操作账户"));
    DBNumberEditEh2->setText(text("金额"));
    Label8->setText(text("附加说明"));
    Edit1->setText(text("摘要"));
    FlatEdit7->setText(text("采购员"));
    FlatEdit1->setText(text("运费"));
    Label2->setText(text("操作员"));
}

// Takes the number from the box as fillHeader left it, so the document opened belongs to the
// return now on display.
void TJinHuoTui_Look::SpeedButton1Click() {
    TJinHuoManger::showNamedDocument(FlatComboBox2->currentText());
}

// Answers the template's variables by comparing names one after another. The values are those on
// screen, so fillHeader has to run before a report is made.
std::optional<QString> TJinHuoTui_Look::reportVariable(const QString& name) const {
    const auto is = [&](const char* n) { return name == QString::fromUtf8(n); };
    if (is("日期"))
        return FlatPanel1->text();
    if (is("商号"))
        return FlatComboBox1->currentText();
    if (is("商名"))
        return FlatComboBox3->currentText();
    if (is("退货仓库"))
        return FlatComboBox5->currentText();
    if (is("进货单号"))
        return FlatComboBox2->currentText();
    if (is("操作账户"))
        return FlatComboBox4->currentText();
    if (is("采购员"))
        return FlatEdit7->text();
    if (is("金额"))
        return DBNumberEditEh2->text();
    if (is("运费"))
        return FlatEdit1->text();
    // Converts the parsed number, not the displayed text; a box without a number is worded as
    // zero.
    if (is("大写金额"))
        return Routines::MaxtoMin(DBNumberEditEh2->number().value_or(Currency()));
    if (is("是否退款"))
        return RzCheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    if (is("附加说明"))
        return Label8->text();
    if (is("摘要"))
        return Edit1->text();
    // The operator printing, not the one who posted the return.
    if (is("操作员"))
        return main().LoginName;
    // Names not matched above, such as any the shared view supplies itself, go on to the base
    // class.
    return ReturnViewWindow::reportVariable(name);
}
