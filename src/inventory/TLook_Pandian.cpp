/*
 * Shows a saved stocktaking with its header, its counted lines and the values its printed report
 * asks for. design() tells the view frame which table and line fields to read, and the constructor
 * builds the widgets and binds the grid. After loading, fillHeader() copies the header row into
 * the boxes and linesLoaded() rounds the differences. documentNumber() and reportVariable() then
 * read from those widgets, so they give useful answers only once the header has been filled.
 */
#include "inventory/TLook_Pandian.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "inventory/Tpandian_add.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

ViewWindow::Design design() {
    using K = LineTable::Kind;
    ViewWindow::Design d;
    d.headerTable = QStringLiteral("盘点记录表");
    d.gridSection = QStringLiteral("pandian3");
    d.templateFile = &LoginState::PandianFile;
    d.exportWord = QStringLiteral("盘点单");
    // Line fields that a stocktaking has beyond the shared ones in LineFields. Each of them
    // appears again in the column pairs below, which say where its value is stored.
    d.extraFields = {{QStringLiteral("zhangmianshu"), K::Number, 0},
                     {QStringLiteral("pandianshu"), K::Number, 0},
                     {QStringLiteral("shuliangcha"), K::Number, 0},
                     {QStringLiteral("jinjiacha"), K::Number, 0},
                     {QStringLiteral("pdbeizhu"), K::Text, 50}};
    // Each pair is the field of the line table and then the database column it is read from:
    // zhangmianshu takes 帐面数, pandianshu 盘点数 and shuliangcha 数量差. A misspelt name on either side
    // breaks that link without an error from the compiler.
    const std::pair<const char*, const char*> columns[] = {
        {"商品编号", "商品编号"},     {LineFields::pinming, "品名"}, {LineFields::guige, "规格"},
        {LineFields::danwei, "单位"}, {"zhangmianshu", "帐面数"},    {"pandianshu", "盘点数"},
        {"shuliangcha", "数量差"},    {LineFields::tiaoma, "条码"},  {LineFields::jinjia, "进价"},
        {"jinjiacha", "进价差"},      {LineFields::zjma, "助记码"},  {LineFields::leibie, "商品类别"},
        {LineFields::pinpai, "品牌"}, {"pdbeizhu", "盘点备注"},      {LineFields::beizhu, "备注"}};
    for (const auto& [field, column] : columns)
        d.lineColumns.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return d;
}

} // namespace

TLook_Pandian::TLook_Pandian() : ViewWindow(design()) {
    setObjectName(QStringLiteral("Look_Pandian"));
    setWindowTitle(QStringLiteral("查看盘点单"));
    resize(900, 600);

    auto panel = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    FlatPanel1 = panel("FlatPanel1");
    FlatPanel2 = panel("FlatPanel2");
    // The addresses of the members are passed so that the call can set them. It has to come before
    // the layout below, which uses Edit1 to Edit9.
    addShownBoxes({{&Edit1, "Edit1"},
                   {&Edit2, "Edit2"},
                   {&Edit3, "Edit3"},
                   {&Edit4, "Edit4"},
                   {&Edit5, "Edit5"},
                   {&Edit6, "Edit6"},
                   {&Edit7, "Edit7"},
                   {&Edit8, "Edit8"},
                   {&Edit9, "Edit9"}});
    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    FlatButton1 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));

    // A saved stocktaking is neither added to nor deleted from here.
    addToolbar({{&ToolButton6, "ToolButton6", "新增"}, {&ToolButton7, "ToolButton7", "删除"}},
               {&ToolButton3, &ToolButton5, &ToolButton9});

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Starts from the columns of the window that records a stocktaking, so both show the count
    // alike. The further product fields are added as hidden columns.
    std::vector<GridColumn> columns = Tpandian_add::countColumns();
    columns.push_back(Tpandian_add::hiddenColumn(LineFields::leibie, "商品类别", 80));
    columns.push_back(Tpandian_add::hiddenColumn(LineFields::tiaoma, "条码", 90));
    columns.push_back(Tpandian_add::hiddenColumn(LineFields::pinpai, "品牌", 70));
    columns.push_back(Tpandian_add::hiddenColumn(LineFields::zjma, "助记码", 70));
    columns.push_back(Tpandian_add::hiddenColumn(LineFields::beizhu, "备注", 100));
    DBGridEh1->setColumns(columns);
    // Comes after setColumns(), so the grid already has its full set of columns when it is bound.
    bindGrid(DBGridEh1);

    Layout l;
    l.header = {{label("盘点日期："), FlatPanel1}, {label("单    号："), FlatPanel2}, {label("盘点人员："), Edit1},
                {label("盘点范围："), Edit2},      {label("盘点仓库："), Edit3},      {label("盘点方法："), Edit4},
                {label("损失总量："), Edit5},      {label("损失总额："), Edit6},      {label("盘盈总量："), Edit7},
                {label("盘盈总额："), Edit8},      {label("盘点概况："), Edit9},      {label("操作员："), Label13}};
    l.grid = DBGridEh1;
    l.buttons = {FlatButton1};
    layOut(l);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
}

// Takes the header values by column name from the row handed in. They are kept as text in the
// widgets, which serve as the source for the report later on.
void TLook_Pandian::fillHeader(const db::Query& row) {
    auto text = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    FlatPanel1->setText(text("盘点日期"));
    FlatPanel2->setText(text("单号"));
    const std::pair<QLineEdit*, const char*> fields[] = {{Edit1, "盘点人员"}, {Edit2, "盘点范围"}, {Edit3, "盘点仓库"},
                                                         {Edit4, "盘点方法"}, {Edit5, "损失总量"}, {Edit6, "损失总额"},
                                                         {Edit7, "盘盈总量"}, {Edit8, "盘盈总额"}, {Edit9, "盘点概况"}};
    for (const auto& [edit, column] : fields)
        edit->setText(text(column));
    Label13->setText(text("操作员"));
}

void TLook_Pandian::linesLoaded() {
    // The difference as the posting classified it: rounded to the whole number, half to even.
    LineTable& t = *MemTableEh1;
    const QString field = QStringLiteral("shuliangcha");
    for (int row = 0; row < t.rowCount(); ++row)
        if (const std::optional<Currency> d = t.number(row, field))
            t.set(row, field, QVariant::fromValue(d->roundedTo(0)));
}

QString TLook_Pandian::documentNumber() const {
    return FlatPanel2->text();
}

// Answers the report's names from the boxes on screen. The date is asked for as 日期 although its
// column is 盘点日期. Names not matched here, such as 单号, go on to the base class.
std::optional<QString> TLook_Pandian::reportVariable(const QString& name) const {
    if (name == QStringLiteral("日期"))
        return FlatPanel1->text();
    if (name == QStringLiteral("操作员"))
        return Label13->text();
    const std::pair<const char*, QLineEdit*> fields[] = {{"盘点人员", Edit1}, {"盘点范围", Edit2}, {"盘点仓库", Edit3},
                                                         {"盘点方法", Edit4}, {"损失总量", Edit5}, {"损失总额", Edit6},
                                                         {"盘盈总量", Edit7}, {"盘盈总额", Edit8}, {"盘点概况", Edit9}};
    for (const auto& [field, edit] : fields)
        if (name == QString::fromUtf8(field))
            return edit->text();
    return ViewWindow::reportVariable(name);
}

void TLook_Pandian::FormClose() {
    // Empties the lines before the base class closes, so they do not stay in memory until another
    // stocktaking is viewed.
    MemTableEh1->clear();
    ViewWindow::FormClose();
}
