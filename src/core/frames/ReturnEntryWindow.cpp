/*
 * Runs the entry window for returned goods, from filling its boxes to posting the document.
 * Derived windows supply the texts and rules in a Design and hand over their own boxes through
 * bindRoles, which has to happen before showDocument. Lines come from the stock-lot picker or from
 * a typed or scanned code, and a posted or deleted line makes the amount be proposed again. Saving
 * starts at SpeedButton1Click; the checks, the question and the posting step here are the pieces
 * that window-specific code completes. ADOQuery1 is shared by the lists, the code lookup and the
 * deletion check, so each use closes it or reopens it.
 */
#include "core/frames/ReturnEntryWindow.h"

#include "core/database/Backup.h"
#include "core/frames/CodeBoxButton.h"
#include "core/frames/CodeLookup.h"
#include "core/frames/LineFields.h"
#include "core/frames/LotLineMapping.h"
#include "core/frames/LotPicker.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/ReturnPosting.h"
#include "platform/Clock.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// One field of all rows, in the order of the statement. The parameter is bound only when kind is
// given, so a statement with :kind needs a kind that is not empty.
QStringList columnOf(db::Query& q, const QString& sql, const QString& field, const QString& kind = {}) {
    QStringList out;
    if (kind.isEmpty())
        q.Open(sql, {});
    else
        q.Open(sql, {{"kind", kind}});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(field);
    q.Close();
    return out;
}

QStringList optionList(db::Query& q, const QString& kind) {
    return columnOf(q, QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"),
                    QStringLiteral("下拉值"), kind);
}

// The box's items; an editable box shows text, a list the item of that text.
void fill(QComboBox* box, const QStringList& items, const QString& text) {
    // Clearing and refilling would otherwise emit change signals, as if the user had picked each
    // passing value.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // An editable box takes a text that is not among its items. In a plain list findText gives -1
    // for such a text, which leaves nothing selected.
    if (box->isEditable())
        box->setCurrentText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

// A field without a number yields Currency(), so a line that still lacks its quantity or price can
// be calculated too.
Currency num(const LineTable& t, int row, const char* field) {
    return t.number(row, QString::fromUtf8(field)).value_or(Currency());
}

} // namespace

ReturnEntryWindow::ReturnEntryWindow(const Design& design) : DocumentWindow(design.document), m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    resize(design.size);
    // The subtotal at the price the line was returned at.
    MemTableEh1->addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        // 3 pieces returned at 12.50 give 37.50.
        return QVariant::fromValue(num(t, row, LineFields::shuliang) * num(t, row, LineFields::shijia));
    });
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzNumericEdit1 = named(new NumberBox(this), "RzNumericEdit1");
    RzNumericEdit1->setValue(Currency());
    RzComboBox1 = named(new QComboBox(this), "RzComboBox1");
    RzComboBox1->addItems(CodeLookup::columns());
    RzButtonEdit2 = named(new QLineEdit(this), "RzButtonEdit2");
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码。"));
    edit1 = named(new QComboBox(this), "edit1");
    edit1->setEditable(true);
    FlatComboBox4 = named(new QComboBox(this), "FlatComboBox4");
    FlatComboBox4->setEditable(true);
    RzCheckBox1 = named(new QCheckBox(design.deleteCaption, this), "RzCheckBox1");
    RzCheckBox2 = named(new QCheckBox(design.refundCaption, this), "RzCheckBox2");
    // Refunding is the default; postingQuestion words its question by this box.
    RzCheckBox2->setChecked(true);
    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");

    m_toolbar = new QToolBar(this);
    ToolButton2 = addToolButton(m_toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    ToolButton6 = addToolButton(m_toolbar, "ToolButton6", "选择商品", [this] { ToolButton6Click(); });
    ToolButton8 = addToolButton(m_toolbar, "ToolButton8", "删除商品", [this] { ToolButton8Click(); });
    m_toolbar->addSeparator();
    ToolButton3 = addToolButton(m_toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(m_toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });
    ToolButton1 = addToolButton(m_toolbar, "ToolButton1", "导  出", [this] { ToolButton1Click(); });

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    bindHeader(RzEdit1, RzDateTimeEdit1, DBGridEh1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setDoubleClickEdits(false); // a double click opens the stock-lot picker

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { ToolButton6Click(); });
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2ButtonClick(); });
    CodeBoxButton::add(RzButtonEdit2, [this] { RzButtonEdit2ButtonClick(); });
    // Covers lines added or edited; ToolButton8Click recalculates by itself after a deletion.
    connect(MemTableEh1, &LineTable::linePosted, this, [this] { recalculateAmount(); });
}

// The constructor does not fill these roles, yet showDocument, the picker and the code lookup all
// go through their pointers, so a derived window binds them before any of these can run.
void ReturnEntryWindow::bindRoles(const Roles& roles) {
    m_roles = roles;
}

void ReturnEntryWindow::layOut(QLayout* header, QLayout* footer, const std::vector<QWidget*>& checks) {
    layOutEntry(m_toolbar, header, footer, checks, {SpeedButton1, FlatButton1});
}

// --- Show and clearing ---

bool ReturnEntryWindow::showDocument() {
    LoginState& f = main();
    db::Query& q = *ADOQuery1;
    // Needed before the first list is read, as the query was constructed without a connection.
    q.setConnection(&f.connection());
    try {
        showReturn(q);
        restoreGridLayout();
        m_roles.operatorLabel->setText(f.LoginName);
        RzDateTimeEdit1->setDate(Clock::today());
        setLookupMode(storedLookupMode(q));
        const QStringList warehouses = optionList(q, QStringLiteral("仓库"));
        // The first warehouse is preselected in each box; with no warehouses set up, value(0)
        // gives an empty text instead of failing.
        for (QComboBox* box : m_roles.warehouses)
            fill(box, warehouses, warehouses.value(0));
        // Preselects the person logged in. Whether a name missing from the staff table still
        // appears depends on the box being editable, see fill.
        fill(m_roles.staff,
             columnOf(q, QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), QStringLiteral("姓名")),
             f.LoginName);
        const QStringList accounts = Money::accountNames(q);
        fill(m_roles.account, accounts, accounts.value(0));
        // Both boxes are editable, so the first stored value is only a proposal the user can type
        // over.
        for (auto [box, kind] : {std::pair{edit1, QStringLiteral("退货单摘要")},
                                 std::pair{FlatComboBox4, QStringLiteral("退货单附加说明")}}) {
            const QStringList values = optionList(q, kind);
            fill(box, values, values.value(0));
        }
    } catch (const db::Error& e) {
        // The error may come midway: boxes filled before it keep their new items, and false
        // reports that the window is not ready.
        q.Close();
        db::showError(e);
        return false;
    }
    return true;
}

QWidget* ReturnEntryWindow::firstField() const {
    return RzButtonEdit2;
}

void ReturnEntryWindow::setLookupMode(const QString& mode) {
    // A stored mode that the list does not offer leaves the present choice as it is.
    const int i = RzComboBox1->findText(mode);
    if (i >= 0)
        RzComboBox1->setCurrentIndex(i);
}

void ReturnEntryWindow::ToolButton2Click() {
    clearForNextDocument();
}

void ReturnEntryWindow::resetDocumentFields() {
    RzNumericEdit1->setValue(Currency());
}

void ReturnEntryWindow::FlatButton1Click() {
    ToolButton2Click();
    close();
}

// --- Lines and the amount ---

void ReturnEntryWindow::ToolButton6Click() {
    QComboBox* warehouse = m_roles.pickWarehouse;
    // Blanks alone count as no warehouse. Trimming serves only this test; the picker below gets
    // the text as it stands in the box.
    if (warehouse->currentText().trimmed().isEmpty()) {
        Prompt::current().message(m_design.noPickWarehouse);
        warehouse->setFocus();
        return;
    }
    // With no picker registered the click does nothing.
    if (LotPicker* picker = LotPicker::registered())
        picker->pickFor(MemTableEh1, m_design.pickerMode, warehouse->currentText(), this);
}

void ReturnEntryWindow::ToolButton8Click() {
    if (deleteCurrentLine())
        recalculateAmount();
}

void ReturnEntryWindow::RzButtonEdit2ButtonClick() {
    // With trimsCode " 123 " is looked up as "123"; without it the blanks remain part of the code.
    // The text is taken before the box is cleared, and the box is cleared whatever the outcome, so
    // the next scan starts in an empty box.
    const QString code = m_design.trimsCode ? RzButtonEdit2->text().trimmed() : RzButtonEdit2->text();
    RzButtonEdit2->clear();
    // Only a column of the list reaches the statement; code and warehouse are bound.
    const CodeLookup lookup{RzComboBox1->currentText(), code, m_roles.lookupWarehouse->currentText(), false, false};
    // Code of blanks alone ends here only when trimsCode has emptied it.
    if (code.isEmpty() || !lookup.valid())
        return;
    LoginState& f = main();
    db::Query& q = *ADOQuery1;
    q.setConnection(&f.connection());
    try {
        lookup.prepare(q);
        q.Open();
        // A code that finds no lot adds no line and shows no message.
        if (!q.IsEmpty()) {
            // The oldest lot, always as a line of its own.
            const LotLineMapping::Result r = LotLineMapping::appendLine(*MemTableEh1, q, m_design.pickerMode,
                                                                        LotLineMapping::Settings::fromLoginState(f),
                                                                        LotLineMapping::SpecialPrice::NotCopied);
            // A negative row means no line was appended. quickEntryLine still reads the lot from
            // q, so it has to run before the Close below.
            if (r.row >= 0)
                quickEntryLine(r.row, q);
        }
        q.Close();
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    } catch (const CurrencyOverflow&) {
        q.Close();
        Prompt::current().message(CurrencyOverflow::message());
    }
}

void ReturnEntryWindow::RzComboBox1Exit() {
    // Keeps the mode that showDocument reads back through storedLookupMode.
    storeLookupMode(RzComboBox1->currentText());
}

void ReturnEntryWindow::recalculateAmount() {
    // linePosted leads here, so a line posted while proposedAmount is at work would start the
    // calculation again inside itself; the flag turns that call away.
    if (m_recalculating)
        return;
    m_recalculating = true;
    try {
        const Currency amount = proposedAmount();
        m_recalculating = false;
        RzNumericEdit1->setValue(amount);
    } catch (const CurrencyOverflow&) {
        // Without this reset one overflow would stop every later recalculation.
        m_recalculating = false;
        // An empty box instead of the former amount, which no longer fits the lines.
        RzNumericEdit1->setText(QString());
        Prompt::current().message(CurrencyOverflow::message());
    }
}

// --- Printing ---

void ReturnEntryWindow::printAs(PrintMode mode) {
    // templateFile is a pointer to a member of LoginState: the design names which setting to use,
    // and its value is read at each print.
    printTemplate(main().*m_design.templateFile, mode, m_design.exportWord);
}

void ReturnEntryWindow::ToolButton3Click() {
    printAs(PrintMode::Print);
}

void ReturnEntryWindow::ToolButton5Click() {
    printAs(PrintMode::Preview);
}

void ReturnEntryWindow::ToolButton1Click() {
    printAs(PrintMode::Export);
}

// --- Posting ---

void ReturnEntryWindow::SpeedButton1Click() {
    saveDocument();
}

bool ReturnEntryWindow::acceptEmptyLines() {
    // The question comes up only for an empty list; with at least one line the document is
    // accepted without asking.
    return MemTableEh1->rowCount() > 0 || Prompt::current().question(QStringLiteral("商品列表为空,是否忽略?"),
                                                                     QStringLiteral("提示"), Prompt::Icon::Question);
}

bool ReturnEntryWindow::deletionAllowed() {
    // A number of blanks alone means there is no document to delete, even with the box checked.
    // postDocument makes the same test, and the two must stay alike, or a deletion could go ahead
    // unchecked or without its backup.
    const QString number = returnedNumber().trimmed();
    if (!RzCheckBox1->isChecked() || number.isEmpty())
        return true;
    // Deleting the returned document as well is a deletion of that document: its right,
    // and only one the return may delete.
    if (!Rights::check(main().LoginQuanxian, m_design.deleteRight))
        return false;
    try {
        // An empty refusal means the deletion may go ahead. Nothing is deleted here, and a
        // database error counts as a no.
        const QString refusal = m_design.posting->deletionRefusal(*ADOQuery1, number, partyCode());
        if (!refusal.isEmpty()) {
            Prompt::current().message(refusal);
            return false;
        }
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}

QString ReturnEntryWindow::postingQuestion() const {
    // Quotes the amount as the box shows it, so a sum the user typed over the proposed one is what
    // gets confirmed: 58.5 in the box reads "退款金额为：58.5，确认无误吗?".
    if (RzCheckBox2->isChecked())
        return QStringLiteral("退款金额为：") + RzNumericEdit1->text() + QStringLiteral("，确认无误吗?");
    return QStringLiteral("不进行退款操作，确认无误吗?");
}

void ReturnEntryWindow::postDocument() {
    // The returned document goes with the return only after a backup.
    if (RzCheckBox1->isChecked() && !returnedNumber().trimmed().isEmpty()) {
        // Throwing leaves before postReturn, so a failed backup means that nothing is posted; the
        // error carries the design's text for the user.
        if (!Backup::beforeChange())
            throw db::Error(m_design.backupFailed);
        // Only a notice: it offers no choice, and posting follows once it is dismissed.
        Prompt::current().message(QStringLiteral("已备份数据库,确定后开始操作。"));
    }
    postReturn();
}

void ReturnEntryWindow::afterPosting() {
    Prompt::current().message(m_design.done);
}
