/*
 * Fills a view from its list's current row and the saved lines, keeps it locked until an edit is
 * allowed, and carries an edit through its checks to the commit. Stepping moves the list's cursor
 * and has the list show its current row again. One lock flag governs the grid and the registered
 * controls; both take over its present value when they are registered. A window that wants the
 * toolbar must call addToolbar before layOut, since layOut places only a toolbar that already
 * exists.
 */
#include "core/frames/ViewWindow.h"

#include "core/LoginState.h"
#include "core/frames/ListStep.h"
#include "core/frames/ListWindow.h"
#include "core/frames/OneTransaction.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ViewWindow::ViewWindow(const Design& design, QWidget* parent)
    : TForm(parent), m_table(findDocumentTable(design.headerTable)), m_gridSection(design.gridSection),
      m_templateFile(design.templateFile), m_exportWord(design.exportWord), m_lineColumns(design.lineColumns),
      m_lineOrder(design.lineOrder) {
    // fill() dereferences m_table, so the design's headerTable must be a name that
    // findDocumentTable knows.
    Q_ASSERT(m_table);
    MemTableEh1 = new LineTable(design.extraFields, this);
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    connect(MemTableEh1, &LineTable::editRefused, this,
            [](const QString& message) { Prompt::current().message(message); });
}

LoginState& ViewWindow::main() {
    return *LoginState::current();
}

void ViewWindow::bindGrid(DBGridEh* grid) {
    m_grid = grid;
    m_grid->setDataSource(MemTableEh1);
    m_grid->setReadOnly(m_locked);
}

void ViewWindow::addLockedControl(QWidget* w) {
    m_lockedControls.push_back(w);
    w->setEnabled(!m_locked);
}

// The flag is set first, so an override of lockChanged that asks isLocked() gets the new state.
// The grid test covers a window that has not called bindGrid yet.
void ViewWindow::setLocked(bool locked) {
    m_locked = locked;
    if (m_grid)
        m_grid->setReadOnly(locked);
    for (QWidget* w : m_lockedControls)
        w->setEnabled(!locked);
    lockChanged(locked);
}

// The order matters. Lines are emptied and the lock set before anything can throw, so a failed
// fill cannot leave the former document's lines open to editing. fillHeader runs before the load
// because documentNumber() must already give the new document's number when its lines are read.
void ViewWindow::fill(ListWindow& list) {
    MemTableEh1->clear();
    setLocked(true);
    m_list = &list;
    // A lent cursor goes back to the list's own rows as soon as the view is shown.
    m_steps = !list.cursorLent();
    fillHeader(*list.ADOQuery1);
    SavedLines::load(*main().TEMPADO, *m_table, documentNumber(), *MemTableEh1, m_lineColumns, m_lineOrder);
    linesLoaded();
}

bool ViewWindow::showFrom(ListWindow& list) {
    try {
        fill(list);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    // Reached only after a complete fill, so an error does not bring up a hidden view with a
    // header and no lines.
    open();
    return true;
}

ListWindow* ViewWindow::owningList() const {
    return m_list;
}

// m_list is a QPointer and turns null when the list is destroyed; a view that outlives its list
// then simply stops stepping.
bool ViewWindow::steps() const {
    return m_list && m_steps;
}

void ViewWindow::stepBack() {
    step(-1);
}

void ViewWindow::stepForward() {
    step(1);
}

void ViewWindow::step(int by) {
    // The rows in the order the list's grid shows them (a list sorted by a column steps as
    // sorted).
    if (steps() && ListStep::step(*m_list, by))
        m_list->viewCurrent();
}

// With exportWord "销售单" and number "A12" the proposed name is "销售单A12.doc". The lookup calls the
// virtual reportVariable, so a window's own fields are answered too. Capturing this is sound
// because TemplatePrint::run keeps its report local and drops it on return.
void ViewWindow::printTemplate(const QString& fileName, PrintMode mode, const QString& exportWord) {
    TemplatePrint::run(
        fileName, mode, *MemTableEh1, [this](const QString& name) { return reportVariable(name); },
        exportWord + documentNumber() + QStringLiteral(".doc"));
}

void ViewWindow::printView(PrintMode mode) {
    Q_ASSERT(m_templateFile);
    // The file name is read from the login state at each press, so a changed setting applies to a
    // view that already exists.
    printTemplate(main().*m_templateFile, mode, m_exportWord);
}

std::optional<QString> ViewWindow::reportVariable(const QString& name) const {
    if (name == QStringLiteral("单号"))
        return documentNumber();
    return TemplatePrint::companyVariable(name);
}

void ViewWindow::FormShow() {
    // The stored layout is restored before showView, so it cannot overwrite what the window sets
    // on its grid there.
    if (m_grid)
        m_grid->restoreLayout(m_gridSection);
    showView();
}

void ViewWindow::FormClose() {
    if (m_grid)
        m_grid->saveLayout(m_gridSection);
}

namespace {

// Closes q after reading, because fillOptionLists uses the same query object for one list after
// another.
QStringList columnOf(db::Query& q, const QString& sql, const QString& field) {
    QStringList out;
    q.Open(sql, {});
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(field);
    q.Close();
    return out;
}

// The text is taken before clear() wipes it, and signals are blocked so that handlers do not react
// to the passing empty state. An editable box gets its text back even when items lacks it; a
// non-editable one only when items contains it.
void refill(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentText(text);
}

} // namespace

void ViewWindow::fillOptionLists(QComboBox* warehouses, QComboBox* accounts, QComboBox* staff) {
    db::Query& q = *main().TEMPADO;
    try {
        // Each list is read in full before refill touches its box, so an error leaves that box and
        // the ones after it as they were.
        refill(warehouses,
               columnOf(q, QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = '仓库' ORDER BY 编号"),
                        QStringLiteral("下拉值")));
        refill(accounts, Money::accountNames(q));
        refill(staff, columnOf(q, QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), QStringLiteral("姓名")));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

std::optional<Currency> ViewWindow::amountIn(const QString& text, bool blankIsZero) {
    Prompt& p = Prompt::current();
    // Tested before the parse, so that a number too large gets the overflow message and not the
    // one for text that is no number.
    if (Currency::isOutOfRange(text)) {
        p.message(CurrencyOverflow::message());
        return std::nullopt;
    }
    if (blankIsZero && text.trimmed().isEmpty())
        return Currency();
    const std::optional<Currency> v = Currency::parse(text.trimmed());
    if (!v)
        p.message(QStringLiteral("金额必须是数字!"));
    return v;
}

void ViewWindow::addNumberAndDate(QLabel** number, QDateEdit** date) {
    *number = named(new QLabel(this), "FlatPanel2");
    (*number)->setFrameShape(QFrame::StyledPanel);
    *date = named(new QDateEdit(this), "FlatPanel1");
    (*date)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    (*date)->setCalendarPopup(true);
}

// The two flags are disabled here without being registered through addLockedControl, so unlocking
// the view for an edit does not enable them.
void ViewWindow::addEditControls(const char* posted, const EditControls& members, std::function<void()> save) {
    *members.posted = named(new QCheckBox(QString::fromUtf8(posted), this), "RzCheckBox1");
    *members.paidOff = named(new QCheckBox(QStringLiteral("已清款"), this), "RzCheckBox2");
    (*members.posted)->setEnabled(false);
    (*members.paidOff)->setEnabled(false);
    *members.save = named(new QPushButton(QStringLiteral("保存修改"), this), "FlatButton2");
    *members.close = named(new QPushButton(QStringLiteral("关  闭"), this), "FlatButton1");
    *members.lock = named(new QPushButton(QStringLiteral("锁定"), this), "Button1");
    (*members.lock)->setVisible(false);
    connect(*members.save, &QPushButton::clicked, this, [save = std::move(save)] { save(); });
    connect(*members.close, &QPushButton::clicked, this, [this] { close(); });
    connect(*members.lock, &QPushButton::clicked, this, [this] { setLocked(true); });
}

void ViewWindow::addShownBoxes(std::initializer_list<ShownBox> boxes, Shown how) {
    for (const ShownBox& b : boxes) {
        *b.member = named(new QLineEdit(this), b.name);
        if (how == Shown::ReadOnly)
            (*b.member)->setReadOnly(true);
        else
            (*b.member)->setEnabled(false);
    }
}

void ViewWindow::greyWhileLocked(QLabel* label, bool locked) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, locked ? Qt::gray : Qt::black);
    label->setPalette(p);
}

// posted is the state the caller passes in. The save reports NotPosted by itself, so a document
// whose state has changed since is still refused in commitEdit.
bool ViewWindow::unlockForEdit(const Editing& e, bool posted) {
    if (!Rights::check(main().LoginQuanxian, e.right))
        return false;
    if (!posted) {
        Prompt::current().message(e.notPosted);
        return false;
    }
    setLocked(false);
    return true;
}

void ViewWindow::deleteEditedLine() {
    if (isLocked() || MemTableEh1->rowCount() == 0)
        return;
    MemTableEh1->removeRow(MemTableEh1->currentRow());
}

// saveEdit is a template in the header, where LoginState is only declared; this gives it the name
// without the full type.
QString ViewWindow::loginName() {
    return main().LoginName;
}

// The account is checked before the transaction starts. Inside it, the lambda turns the save's
// outcome into a refusal text, and an empty text means success.
bool ViewWindow::commitEdit(const Editing& e, const QString& number, const QString& account,
                            const std::function<PostedEdit::Outcome(db::Query&)>& save) {
    LoginState& f = main();
    Prompt& p = Prompt::current();
    // The account the difference moves through must be one of the accounts.
    try {
        if (!Money::accountNames(*f.TEMPADO).contains(account)) {
            p.message(QStringLiteral("收款账户不存在，请从列表中选择一个账户。"));
            return false;
        }
    } catch (const db::Error& err) {
        p.message(err.message(), {}, Prompt::Icon::Error);
        return false;
    }
    QString refusal;
    if (!OneTransaction::run([&](db::Query& q) {
            const PostedEdit::Outcome out = save(q);
            switch (out.result) {
            case PostedEdit::Result::Saved:
                f.AddLog(e.logText + number);
                // refusal lives outside the lambda, so it is cleared here lest a text from an
                // earlier run of the lambda turn a saved edit into a refusal.
                refusal.clear();
                break;
            case PostedEdit::Result::NotFound:
                refusal = e.notFound;
                break;
            case PostedEdit::Result::NotPosted:
                refusal = e.notPosted;
                break;
            case PostedEdit::Result::MissingLot:
                refusal =
                    QStringLiteral("商品") + out.missingCode + QStringLiteral("的库存批次已不存在，不能修改数量。");
                break;
            }
            return refusal.isEmpty();
        })) {
        // An empty refusal here means the transaction failed for a reason other than the save's
        // outcome, so there is no text to show.
        if (!refusal.isEmpty())
            p.message(refusal);
        return false;
    }
    p.message(e.done);
    close();
    // Runs after the transaction has succeeded, so the count is taken from the saved quantities.
    f.UpdateKucunTixing();
    return true;
}

QWidget* ViewWindow::label(const char* text) {
    return FieldGrid::label(text);
}

void ViewWindow::addToolbar(std::initializer_list<Tool> own, const PrintTools& print,
                            std::initializer_list<Tool> after) {
    m_toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(m_toolbar, "ToolButton1", "上  页", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(m_toolbar, "ToolButton2", "下  页", [this] { ToolButton2Click(); });
    // A tool without a handler gets an empty lambda, so addToolButton still receives something
    // callable, and the button is then disabled.
    auto add = [this](const Tool& t) {
        *t.member = addToolButton(
            m_toolbar, t.name, t.caption, t.click ? t.click : [] {});
        (*t.member)->setEnabled(bool(t.click));
    };
    m_toolbar->addSeparator();
    for (const Tool& t : own)
        add(t);
    m_toolbar->addSeparator();
    add({print.print, print.names[0], "打  印", [this] { printView(PrintMode::Print); }});
    add({print.preview, print.names[1], print.previewCaption, [this] { printView(PrintMode::Preview); }});
    if (print.exportTo)
        add({print.exportTo, print.names[2], "导  出", [this] { printView(PrintMode::Export); }});
    for (const Tool& t : after)
        add(t);
}

void ViewWindow::layOut(const Layout& l) {
    auto* top = new QGridLayout;
    const int at = FieldGrid::put(top, l.header, l.perRow, l.evenColumns);
    // After the last field, or on the next row ending at the last column when the row is full.
    const bool full = at % l.perRow == 0;
    // Each field takes two columns, label and box. With perRow 4 and at 6, the checks start in row
    // 1, column 4. With at 8 the row is full, so two checks go to row 2, columns 6 and 7. For a
    // full row there must be no more than perRow * 2 checks, or the column would be negative.
    int column = full ? l.perRow * 2 - int(l.checks.size()) : at % l.perRow * 2;
    for (QWidget* w : l.checks)
        top->addWidget(w, at / l.perRow, column++);
    // Installs itself as the view's layout; a widget holds one, so layOut is meant to run once per
    // view.
    auto* layout = new QVBoxLayout(this);
    if (m_toolbar)
        layout->addWidget(m_toolbar);
    layout->addLayout(top);
    if (l.aboveGrid)
        layout->addWidget(l.aboveGrid);
    layout->addWidget(l.grid, 1);
    if (!l.footer.empty()) {
        auto* bottom = new QGridLayout;
        column = 0;
        for (const Field& f : l.footer) {
            bottom->addWidget(f.label, 0, column++);
            // column has already moved past the label, so the stretch goes to the box's column.
            if (l.footerStretches)
                bottom->setColumnStretch(column, 1);
            bottom->addWidget(f.box, 0, column++);
        }
        layout->addLayout(bottom);
    }
    auto* row = new QHBoxLayout;
    for (QWidget* w : l.beforeButtons)
        row->addWidget(w);
    row->addStretch();
    for (QWidget* b : l.buttons)
        row->addWidget(b);
    layout->addLayout(row);
}
