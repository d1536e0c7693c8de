/*
 * Adapts the generic ViewWindow to show a stored income and expense voucher. The design names the
 * header table and the meaning of the line columns, the constructor creates the controls and gives
 * them to the base class for layout, and fillHeader() copies one header row into the boxes. The
 * class keeps no other copy of that header: the document number and the report variables are read
 * back from the boxes, so they are right only after filling.
 */
#include "money/TLook_shouzhi.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "money/Vouchers.h"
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
    d.headerTable = QStringLiteral("临时收支表");
    // A pointer to member, not a file name, so the value can be taken from a LoginState when it is
    // needed.
    d.templateFile = &LoginState::ShouzhiFile;
    d.exportWord = QStringLiteral("收支单");
    d.extraFields = {{LineFields::beizhu, LineTable::Kind::Text, 50}};
    // Vouchers borrow the general line fields: danjia carries the income and jinjia the expense.
    // The grid columns in the constructor repeat this mapping, and both must agree, or an income
    // would appear under the expense title.
    d.lineColumns = {{LineFields::pinming, QStringLiteral("费用名称")},
                     {LineFields::danjia, QStringLiteral("收入金额")},
                     {LineFields::jinjia, QStringLiteral("支出金额")},
                     {LineFields::beizhu, QStringLiteral("费用备注")}};
    return d;
}

} // namespace

TLook_shouzhi::TLook_shouzhi() : ViewWindow(design()) {
    setObjectName(QStringLiteral("Look_shouzhi"));
    setWindowTitle(QStringLiteral("查看收支单"));
    resize(760, 520);
    // Takes the addresses of the members and fills them, so it has to run before the layout below
    // reads these pointers.
    addShownBoxes({{&RzEdit1, "RzEdit1"},
                   {&RzEdit2, "RzEdit2"},
                   {&FlatComboBox1, "FlatComboBox1"},
                   {&FlatComboBox2, "FlatComboBox2"},
                   {&FlatComboBox3, "FlatComboBox3"},
                   {&FlatComboBox4, "FlatComboBox4"},
                   {&edit1, "edit1"},
                   {&FlatComboBox5, "FlatComboBox5"}});
    Label9 = new QLabel(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效收支单"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    // Disabled for the user, while fillHeader() can still set it from the stored flag.
    RzCheckBox1->setEnabled(false);
    FlatButton1 = new QPushButton(QStringLiteral("确定"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton2 = new QPushButton(QStringLiteral("取  消"), this);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));

    addToolbar({{&ToolButton6, "ToolButton6", "新增"}, {&ToolButton7, "ToolButton7", "删除"}},
               {&ToolButton3, &ToolButton5, &ToolButton9});

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto col = [](const char* field, const char* title) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        // The two amounts get 100 and the name and note 180.
        c.width = c.fieldName == LineFields::danjia || c.fieldName == LineFields::jinjia ? 100 : 180;
        return c;
    };
    DBGridEh1->setColumns({col(LineFields::pinming, "费用名称"), col(LineFields::danjia, "收入金额"),
                           col(LineFields::jinjia, "支出金额"), col(LineFields::beizhu, "费用备注")});
    bindGrid(DBGridEh1);

    // Takes the pointers by value, so every control must exist by now. Eight label and box pairs
    // at three to a row make rows of three, three and two.
    Layout l;
    l.header = {{label("单    号："), RzEdit1},       {label("日    期："), RzEdit2},
                {label("收支类别："), FlatComboBox1}, {label("收支单位："), FlatComboBox2},
                {label("使 用 人："), FlatComboBox3}, {label("操作账户："), FlatComboBox4},
                {label("摘    要："), edit1},         {label("附加说明："), FlatComboBox5}};
    l.perRow = 3;
    l.grid = DBGridEh1;
    l.beforeButtons = {label("操作员："), Label9, RzCheckBox1};
    l.buttons = {FlatButton1, FlatButton2};
    layOut(l);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // 取  消 shares the handler of 确定, which saves nothing, so both simply close the window.
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
}

void TLook_shouzhi::fillHeader(const db::Query& row) {
    RzCheckBox1->setChecked(row.asFlag(QStringLiteral("有效")));
    // Despite their names the FlatComboBox members are line edits here. All eight boxes are
    // overwritten on each call, so no text of a voucher shown earlier remains.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {RzEdit2, "日期"},           {RzEdit1, "单号"}, {FlatComboBox1, "收支类别"}, {FlatComboBox4, "操作账户"},
        {FlatComboBox5, "附加说明"}, {edit1, "摘要"},   {FlatComboBox2, "收支单位"}, {FlatComboBox3, "使用人"}};
    for (const auto& [box, column] : fields)
        box->setText(row.asString(QString::fromUtf8(column)));
    Label9->setText(row.asString(QStringLiteral("操作员")));
}

QString TLook_shouzhi::documentNumber() const {
    return RzEdit1->text();
}

// The lines are emptied before closing, so that the window does not hold on to this voucher's
// rows.
void TLook_shouzhi::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

// Removing this empty override would bring the base class's FormClose back into play.
void TLook_shouzhi::FormClose() {
    // Vouchers keep no grid layout.
}

// Builds a voucher from the texts on display and lets Vouchers answer for the name, so a print
// agrees with the window. Only header fields are copied; the item lines are left out, and a
// variable that needed them could not be answered from this object.
std::optional<QString> TLook_shouzhi::reportVariable(const QString& name) const {
    Vouchers::Voucher v;
    v.number = RzEdit1->text();
    v.date = RzEdit2->text();
    v.kind = FlatComboBox1->text();
    v.account = FlatComboBox4->text();
    v.unit = FlatComboBox2->text();
    v.user = FlatComboBox3->text();
    v.note = FlatComboBox5->text();
    v.summary = edit1->text();
    return Vouchers::reportVariable(v, main().LoginName, name);
}
