/*
 * Takes in one stock transfer and posts it: the header sits in the window's controls, the lines in
 * MemTableEh1. showDocument fills the reason and warehouse lists, ToolButton9Click locks the
 * target and opens the picker, which adds lots straight to MemTableEh1, and saveDocument starts
 * the saving for which checkDocument, postingQuestion and postDocument are overridden here.
 * m_locked and m_lockedTarget tie the lines to the warehouse they were picked for. They are set
 * before the picker opens, survive a plain close of the window and are released when the document
 * is cleared or discarded.
 */
#include "inventory/TDiaobo_ADD.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {
// The moved quantity is declared as an extra line field because the picker, the grid and the
// posting all need it next to the stock quantity; the view's design() declares the same one. The
// two reserveOn flags are joined with |, so both events count.
DocumentWindow::Design design() {
    DocumentWindow::Design d;
    d.headerTable = QStringLiteral("调拨表");
    d.gridSection = QStringLiteral("diaobo2");
    d.extraFields = {{TransferPosting::movedField(), LineTable::Kind::Number, 0}};
    d.reserveOn = DocumentWindow::OnShow | DocumentWindow::OnDateLeft;
    return d;
}
} // namespace

TDiaobo_ADD::TDiaobo_ADD() : DocumentWindow(design()) {
    setObjectName(QStringLiteral("Diaobo_ADD"));
    setWindowTitle(QStringLiteral("调拨单"));
    resize(900, 560);

    // Returns the widget with its own type, so the result goes into a typed member without a cast.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatEdit1 = named(new QLineEdit(this), "FlatEdit1");
    FlatEdit1->setEnabled(false);
    FlatComboBox1 = named(new QComboBox(this), "FlatComboBox1");
    // A reason outside the list may be typed. NoInsert keeps it out of the list, and transfer()
    // still gets it because it reads currentText().
    FlatComboBox1->setEditable(true);
    FlatComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Not editable, so the target can only be a listed warehouse, or empty when no entry is
    // current.
    FlatComboBox2 = named(new QComboBox(this), "FlatComboBox2");
    Label6 = named(new QLabel(QStringLiteral("提示：请先选择【目标仓库】。"), this), "Label6");
    RzCheckBox1 = named(new QCheckBox(QStringLiteral("直接生效"), this), "RzCheckBox1");
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");

    auto* toolbar = new QToolBar(this);
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    ToolButton9 = addToolButton(toolbar, "ToolButton9", "选择商品", [this] { ToolButton9Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "删除所选", [this] { ToolButton8Click(); });
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    std::vector<GridColumn> columns = lineColumns("类别", "移动数量");
    // The indexes count the entries of lineColumns from 0: 1 is 商品编号, 3 is 品名 and 8 is
    // moveshuliang. A column inserted there before any of these shifts them, and another column
    // would become the editable one.
    columns[1].editButton = columns[3].editButton = true; // 商品编号 and 品名 open the picker
    columns[8].readOnly = false;                          // only the quantity to move is edited
    columns[8].color = GridColumn::editableColor();
    columns[8].editor = GridColumn::Editor::spin();
    DBGridEh1->setColumns(columns);
    // Opens the grid as a whole; the columns still marked readOnly by lineColumns stay closed,
    // which leaves column 8 for typing.
    DBGridEh1->setReadOnly(false);
    // A quantity typed that is no number is refused with a word, and stays to be corrected.
    MemTableEh1->setNotANumberMessage(TransferPosting::movedField(), QStringLiteral("移动数量必须是数字!"));
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the picker

    auto* header = new QGridLayout;
    FieldGrid::put(header,
                   {{label("单   号："), RzEdit1},
                    {label("调拨日期："), RzDateTimeEdit1},
                    {label("操 作 员："), FlatEdit1},
                    {label("调拨原因："), FlatComboBox1},
                    {label("目标仓库："), FlatComboBox2},
                    {nullptr, Label6}},
                   3, false);
    layOutEntry(toolbar, header, nullptr, {RzCheckBox1}, {SpeedButton1, FlatButton1});

    // Double click and cell button both go through ToolButton9Click, so neither can open the
    // picker without a target chosen and locked.
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton9Click(); });
    connect(DBGridEh1, &DBGridEh::editButtonClicked, this, [this] { ToolButton9Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    // Comes after setColumns, since the count is written at once and looks its column up by field
    // name.
    countLines(DBGridEh1, MemTableEh1);
}

// Uses no window state, so TDiaobo_Look can call it with titles of its own. The order of the
// entries is part of the contract: the constructor picks columns by index, and the first one
// carries the footer's label.
std::vector<GridColumn> TDiaobo_ADD::lineColumns(const char* categoryTitle, const char* movedTitle) {
    using F = GridColumn::Footer;
    auto col = [](const char* field, const char* title, int width, bool visible = true, F footer = F::None) {
        GridColumn c = GridColumn::make(QString::fromUtf8(field), width, QString::fromUtf8(title));
        c.visible = visible;
        c.footer = footer;
        // Closed by default; a caller that wants input opens the column itself.
        c.readOnly = true;
        return c;
    };
    std::vector<GridColumn> columns = {
        col(LineFields::leibie, categoryTitle, 70, true, F::Text),
        col("商品编号", "商品编号", 90, true, F::Text),
        col(LineFields::zjma, "助记码", 60),
        col(LineFields::pinming, "品名", 120),
        col(LineFields::guige, "规格", 70),
        col(LineFields::danwei, "单位", 50),
        col(LineFields::danjia, "单价", 60),
        col(LineFields::shuliang, "数量", 60, true, F::Sum),
        col("moveshuliang", movedTitle, 70, true, F::Sum),
        col(LineFields::tiaoma, "条码", 80, false),
        col(LineFields::pinpai, "品牌", 70, false),
        col(LineFields::beizhu, "备注", 90, false),
        col(LineFields::jinjia, "进价", 60, false),
    };
    columns[0].footerText = QStringLiteral("合计：");
    return columns;
}

// The lambda holds both pointers bare. That works because lines is the sender and grid the context
// object: Qt drops the connections when either one is destroyed, so the lambda never runs on a
// dead object.
void TDiaobo_ADD::countLines(DBGridEh* grid, LineTable* lines) {
    auto update = [grid, lines] {
        grid->setFooterText(grid->columnByField(QStringLiteral("商品编号")), QString::number(lines->rowCount()));
    };
    connect(lines, &LineTable::linesChanged, grid, update);
    connect(lines, &LineTable::linePosted, grid, update);
    // Shows the count before any signal has come, "0" for an empty table.
    update();
}

// Returns false once a list can't be read, before operator and date are set. Both lists are read
// one after the other through the shared TEMPADO query.
bool TDiaobo_ADD::showDocument() {
    LoginState& f = main();
    try {
        db::Query& q = *f.TEMPADO;
        restoreGridLayout();
        // Read before the box is cleared, so a failing query leaves the former reasons in place.
        const QStringList reasons = ProductBoxes::optionList(q, QStringLiteral("调拨原因"));
        FlatComboBox1->clear();
        FlatComboBox1->addItems(reasons);
        // value(0) gives an empty string for an empty list, where an index would be out of range.
        FlatComboBox1->setCurrentText(reasons.value(0));
        // Clearing also drops the current choice, so a locked target has to come back from
        // m_lockedTarget. If that name is no longer in the list, findText gives -1 and the box
        // shows nothing, a case checkDocument catches.
        FlatComboBox2->clear();
        FlatComboBox2->addItems(ProductBoxes::optionList(q, QStringLiteral("仓库")));
        // Lines kept from before the window was closed go to the target they were picked
        // for; otherwise the first warehouse is offered.
        if (m_locked)
            FlatComboBox2->setCurrentIndex(FlatComboBox2->findText(m_lockedTarget));
        else
            FlatComboBox2->setCurrentIndex(FlatComboBox2->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    // Set on each successful show, kept lines or not, so the operator is whoever is logged in now
    // and the date starts at today.
    FlatEdit1->setText(f.LoginName);
    RzDateTimeEdit1->setDate(Clock::today());
    return true;
}

QWidget* TDiaobo_ADD::firstField() const {
    // The target comes first, as the hint says; once it is locked to the lines kept, the reason.
    return FlatComboBox2->isEnabled() ? FlatComboBox2 : FlatComboBox1;
}

// The one source of the target for the picker's filter, the lock, the check and the posting.
QString TDiaobo_ADD::targetWarehouse() const {
    return FlatComboBox2->currentText();
}

// Keeps the three in step: locked means a remembered name and a disabled box, unlocked an empty
// name and an enabled one. The name is taken from the box at the moment of the call, so the box
// must already show the right warehouse.
void TDiaobo_ADD::setTargetLocked(bool locked) {
    m_locked = locked;
    m_lockedTarget = locked ? targetWarehouse() : QString();
    FlatComboBox2->setEnabled(!locked);
}

// The lock is set before the picker opens, because the picker leaves out the target's own lots; a
// target changed afterwards could be the very warehouse a line comes from. It holds even if no lot
// is then added.
void TDiaobo_ADD::ToolButton9Click() {
    if (targetWarehouse().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("请选择目标仓库！"));
        FlatComboBox2->setFocus();
        return;
    }
    // Locks once only: a second call would overwrite the remembered name with whatever the box
    // shows now.
    if (!m_locked)
        setTargetLocked(true);
    if (auto* picker = Forms::get<TDiaobo_SelectPro>())
        picker->open();
}

void TDiaobo_ADD::ToolButton8Click() {
    deleteCurrentLine();
}

void TDiaobo_ADD::ToolButton2Click() {
    clearForNextDocument();
}

void TDiaobo_ADD::resetDocumentFields() {
    setTargetLocked(false);
}

// Discards the document, unlike a plain close, after which the lines and their target are still
// there at the next show.
void TDiaobo_ADD::FlatButton1Click() {
    MemTableEh1->clear();
    setTargetLocked(false); // no line is left that the lock kept to its target
    close();
}

// Built afresh from the controls at each call, so the check, the question and the posting each see
// the window as it stands then. The values follow the member order of Transfer.
TransferPosting::Transfer TDiaobo_ADD::transfer() const {
    return {documentNumber(), documentDate(), targetWarehouse(), FlatComboBox1->currentText(),
            TransferPosting::linesFrom(*MemTableEh1)};
}

bool TDiaobo_ADD::checkDocument() {
    const TransferPosting::Transfer t = transfer();
    // The posting's own rules speak first; the lock is compared only when they find nothing. With
    // lines picked for A and an empty box, "" differs from "A" and the document is refused.
    QString refused = TransferPosting::refusal(t.target, t.lines);
    // The lines were picked for the target the lock holds; one that shows another (gone
    // from the warehouse list) would send them where nobody chose.
    if (refused.isEmpty() && m_locked && t.target != m_lockedTarget)
        refused = QStringLiteral("目标仓库不能为空!");
    if (refused.isEmpty())
        return true;
    Prompt::current().message(refused);
    return false;
}

QString TDiaobo_ADD::postingQuestion() const {
    return TransferPosting::question(targetWarehouse(), TransferPosting::totalOf(transfer().lines));
}

// Does no checking and catches nothing: checkDocument has to come first, and a database error
// passes on to the caller.
void TDiaobo_ADD::postDocument() {
    const LoginState& f = main();
    TransferPosting::post(*f.TEMPADO, transfer(), {f.LoginName, f.MergeStock});
}

void TDiaobo_ADD::SpeedButton1Click() {
    saveDocument();
}

// Answers the names whose values sit in this window's own controls and leaves the rest to the base
// class. TDiaobo_Look answers these names too, as both windows print with DiaoboFile.
std::optional<QString> TDiaobo_ADD::reportVariable(const QString& name) const {
    if (name == QStringLiteral("目标仓库"))
        return targetWarehouse();
    if (name == QStringLiteral("调拨原因"))
        return FlatComboBox1->currentText();
    if (name == QStringLiteral("操作员"))
        return FlatEdit1->text();
    return DocumentWindow::reportVariable(name);
}

void TDiaobo_ADD::ToolButton3Click() {
    printTemplate(main().DiaoboFile, PrintMode::Print, QStringLiteral("调拨单"));
}

void TDiaobo_ADD::ToolButton5Click() {
    printTemplate(main().DiaoboFile, PrintMode::Preview, QStringLiteral("调拨单"));
}
