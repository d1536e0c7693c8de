/*
 * Shows one saved assembly or disassembly record. The constructor builds the boxes, two tab pages
 * and one grid, then wires the two code boxes to lookups. Control then runs through fillHeader: it
 * copies the record's row into the boxes, picks the tab by 拆装类别 and sets that tab's code box,
 * whose change signal runs showLot or showProduct. So counts, prices and header texts are the
 * record's own, while name, brand, specification, unit and stock are read afresh from the
 * database. The print variables are answered from the same boxes, so the printout agrees with the
 * screen.
 */
#include "inventory/TCaiZhuang_LOOK.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "inventory/AssemblyPosting.h"
#include "inventory/TCaiZhuangForm.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
ViewWindow::Design design() {
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("拆装记录表");
    // The section name of the assembly tab's grid in TCaiZhuangForm, whose columns this view takes
    // too; it serves records of both kinds.
    d.gridSection = QStringLiteral("Caizhuang2");
    // Passed as a pointer, so the template's name is not read here.
    d.templateFile = &LoginState::CaizhuangFile;
    d.exportWord = QStringLiteral("拆装单");
    const std::pair<const char*, const char*> columns[] = {{"ID", "库存ID"},
                                                           {"商品编号", "商品编号"},
                                                           {LineFields::pinming, "品名"},
                                                           {LineFields::guige, "规格"},
                                                           {LineFields::tiaoma, "条码"},
                                                           {LineFields::jinjia, "进价"},
                                                           {LineFields::danwei, "单位"},
                                                           {LineFields::shuliang, "数量"},
                                                           {LineFields::danjia, "单价"},
                                                           {LineFields::leibie, "商品类别"},
                                                           {LineFields::zjma, "助记码"},
                                                           {LineFields::pinpai, "品牌"},
                                                           {LineFields::beizhu, "备注"},
                                                           {LineFields::cangku, "仓库"}};
    // Each pair is the line field first, then the column of the saved lines: shuliang goes with
    // 数量, ID with 库存ID. The names are UTF-8 literals, hence fromUtf8.
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    d.lineOrder = SavedLines::Order::NewestFirst;
    return d;
}
} // namespace

TCaiZhuang_LOOK::TCaiZhuang_LOOK() : ViewWindow(design()) {
    setObjectName(QStringLiteral("CaiZhuang_LOOK"));
    setWindowTitle(QStringLiteral("库存商品拆装"));
    resize(900, 600);
    // xiaoji has no pair in lineColumns because it is calculated from two fields that do: jinjia
    // 2.5 and shuliang 4 give 10. It is added before the grid is bound to the lines.
    TCaiZhuangForm::addSubtotal(*MemTableEh1);
    FlatPanel2 = new QLabel(this);
    FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));
    FlatPanel2->setFrameShape(QFrame::StyledPanel);
    // The addresses of the member pointers are passed so that the call can set them; the boxes
    // must exist before the layouts and connections below use them.
    addShownBoxes({{&FlatEdit1, "FlatEdit1"}, {&FlatComboBox1, "FlatComboBox1"}, {&FlatComboBox2, "FlatComboBox2"}},
                  Shown::Disabled);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The C_ boxes belong to the disassembly page and the Z_ boxes to the assembly page. Both sets
    // are made for every record, but fillHeader fills the set of the record's kind.
    addShownBoxes({{&C_Count, "C_Count"},
                   {&C_Code, "C_Code"},
                   {&C_Name, "C_Name"},
                   {&C_Brand, "C_Brand"},
                   {&C_Guige, "C_Guige"},
                   {&C_Unit, "C_Unit"},
                   {&C_Quantity, "C_Quantity"},
                   {&C_Warehouse, "C_Warehouse"},
                   {&Z_Code, "Z_Code"},
                   {&Z_Count, "Z_Count"},
                   {&Z_Price, "Z_Price"},
                   {&Z_Cost, "Z_Cost"},
                   {&Z_Name, "Z_Name"},
                   {&Z_Brand, "Z_Brand"},
                   {&Z_Guige, "Z_Guige"},
                   {&Z_Unit, "Z_Unit"}},
                  Shown::Disabled);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    auto* tab1 = new QWidget;
    auto* tab2 = new QWidget;
    RzPageControl1->addTab(tab1, QStringLiteral("拆开库存商品"));
    RzPageControl1->addTab(tab2, QStringLiteral("组装多个商品"));
    // Disables just the tab bar, so a click cannot change the kind shown; setCurrentIndex in
    // fillHeader still works on it.
    RzPageControl1->tabBar()->setEnabled(false);
    auto* page1 = new QVBoxLayout(tab1);
    page1->addLayout(TCaiZhuangForm::labelledFields({{"本次拆开几个：", C_Count},
                                                     {"拆开商品：", C_Code},
                                                     {"品名：", C_Name},
                                                     {"品牌：", C_Brand},
                                                     {"规格：", C_Guige},
                                                     {"单位：", C_Unit},
                                                     {"库存数量：", C_Quantity},
                                                     {"来源仓库：", C_Warehouse}}));
    auto* page2 = new QVBoxLayout(tab2);
    page2->addLayout(TCaiZhuangForm::labelledFields({{"组装商品：", Z_Code},
                                                     {"本次组装几个：", Z_Count},
                                                     {"成品单价：", Z_Price},
                                                     {"成品进价：", Z_Cost},
                                                     {"品名：", Z_Name},
                                                     {"品牌：", Z_Brand},
                                                     {"规格：", Z_Guige},
                                                     {"单位：", Z_Unit}}));

    addToolbar({{&ToolButton8, "ToolButton8", "编  辑"}, {&ToolButton10, "ToolButton10", "删除行"}},
               {&ToolButton3, &ToolButton5, &ToolButton9});

    // One grid below the tabs serves both kinds, so a disassembly's lines appear in the assembly
    // columns too.
    Z_DBGridEh = new DBGridEh(this);
    Z_DBGridEh->setObjectName(QStringLiteral("Z_DBGridEh"));
    Z_DBGridEh->setColumns(TCaiZhuangForm::assemblyColumns());
    bindGrid(Z_DBGridEh);

    FlatButton1 = addPushButton("FlatButton1", "关  闭", [this] { close(); });
    FlatButton2 = addPushButton("FlatButton2", "取  消", [this] { close(); });

    Layout l;
    // The 2 after FlatComboBox2 is its width in fields. With three to a row, number, date and
    // warehouse fill the first row, and 拆装说明 (2) with 操作员 (1) fills the second.
    l.header = {{label("单    号："), FlatPanel2},
                {label("拆装日期："), FlatEdit1},
                {label("存放仓库："), FlatComboBox1},
                {label("拆装说明："), FlatComboBox2, 2},
                {label("操作员："), Label2}};
    l.perRow = 3;
    l.evenColumns = false;
    l.aboveGrid = RzPageControl1;
    l.grid = Z_DBGridEh;
    l.buttons = {FlatButton1, FlatButton2};
    layOut(l);

    // The product's present data, read when the code shown changes.
    connect(C_Code, &QLineEdit::textChanged, this, [this] { showLot(); });
    // textChanged also fires for setText, which is how fillHeader fills these disabled boxes;
    // textEdited would report typing alone. It stays silent when the new text equals the old.
    connect(Z_Code, &QLineEdit::textChanged, this, [this] { showProduct(); });
    // Comes last because lockChanged uses Z_DBGridEh, which has to exist by then.
    setLocked(true);
}

// The argument is ignored: locked or not, the grid itself stays open.
void TCaiZhuang_LOOK::lockChanged(bool) {
    // Only 数量 takes edits (the columns say which), in the view's copy.
    Z_DBGridEh->setReadOnly(false);
}

void TCaiZhuang_LOOK::fillHeader(const db::Query& row) {
    // Without a current row the boxes keep what they showed.
    if (!row.Active() || row.IsEmpty())
        return;
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    // Keeps the date part: yyyy-MM-dd hh:mm:ss is cut to its first ten characters, and a shorter
    // text stays whole.
    FlatEdit1->setText(text("日期").left(10));
    FlatPanel2->setText(text("单号"));
    FlatComboBox2->setText(text("拆装说明"));
    FlatComboBox1->setText(text("存放仓库"));
    Label2->setText(text("操作员"));
    // Compared with the kind names AssemblyPosting supplies, so both sides share one spelling. A
    // row of neither kind changes neither the tab nor its boxes; the header fields above are
    // filled already.
    if (text("拆装类别") == AssemblyPosting::disassemblyKind()) {
        RzPageControl1->setCurrentIndex(0);
        C_Count->setText(text("数量"));
        // Runs showLot before returning, through the textChanged connection, if the code differs
        // from the one shown.
        C_Code->setText(text("商品编号"));
    } else if (text("拆装类别") == AssemblyPosting::assemblyKind()) {
        RzPageControl1->setCurrentIndex(1);
        Z_Count->setText(text("数量"));
        Z_Code->setText(text("商品编号"));
        // Price and cost come from the record, not from the product looked up a line earlier. A
        // database error in that lookup is caught in showProduct, so these two are filled all the
        // same.
        Z_Price->setText(text("单价"));
        Z_Cost->setText(text("进价"));
    }
}

// C_Quantity and C_Warehouse describe the lot as it is in stock now, whereas C_Count holds the
// record's quantity. The lookup comes before the first setText, so when it throws, the boxes keep
// their earlier texts. The error is caught here because Qt does not support exceptions leaving a
// slot.
void TCaiZhuang_LOOK::showLot() {
    try {
        const AssemblyPosting::Shown s = AssemblyPosting::firstLotOf(*main().TEMPADO, C_Code->text());
        C_Quantity->setText(s.quantity);
        C_Warehouse->setText(s.warehouse);
        C_Name->setText(s.name);
        C_Brand->setText(s.brand);
        C_Guige->setText(s.guige);
        C_Unit->setText(s.unit);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Works as showLot does, but for the product itself, so there is no stock quantity or warehouse to
// show.
void TCaiZhuang_LOOK::showProduct() {
    try {
        const AssemblyPosting::Shown s = AssemblyPosting::productOf(*main().TEMPADO, Z_Code->text());
        Z_Name->setText(s.name);
        Z_Brand->setText(s.brand);
        Z_Guige->setText(s.guige);
        Z_Unit->setText(s.unit);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Read back from the label, so it is empty until fillHeader has put a record's 单号 there.
QString TCaiZhuang_LOOK::documentNumber() const {
    return FlatPanel2->text();
}

// An empty box still answers with an empty text, so the base class is asked just for names not
// listed here, 单号 among them.
std::optional<QString> TCaiZhuang_LOOK::reportVariable(const QString& name) const {
    if (name == QStringLiteral("日期"))
        return FlatEdit1->text();
    if (name == QStringLiteral("存放仓库"))
        return FlatComboBox1->text();
    if (name == QStringLiteral("拆装说明"))
        return FlatComboBox2->text();
    if (name == QStringLiteral("操作员")) // the record's, as the view shows it
        return Label2->text();
    return ViewWindow::reportVariable(name);
}
