#include "core/frames/DocumentWindow.h"

#include "core/LoginState.h"
#include "core/frames/FieldGrid.h"
#include "core/frames/TemplatePrint.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>
#include <functional>

DocumentWindow::DocumentWindow(const Design& design, QWidget* parent)
    : TForm(parent), m_table(findDocumentTable(design.headerTable)), m_gridSection(design.gridSection),
      m_reserveOn(design.reserveOn), m_refreshWithPosting(design.refreshWithPosting), m_datedToday(design.datedToday) {
    Q_ASSERT(m_table);
    MemTableEh1 = new LineTable(design.extraFields, this);
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    connect(MemTableEh1, &LineTable::editRefused, this,
            [](const QString& message) { Prompt::current().message(message); });
}

bool DocumentWindow::commitLineEditor() {
    return DBGridEh::commitPendingEdits(this);
}

LoginState& DocumentWindow::main() {
    return *LoginState::current();
}

void DocumentWindow::bindHeader(QLineEdit* numberBox, QDateEdit* dateBox, DBGridEh* grid) {
    m_numberBox = numberBox;
    m_dateBox = dateBox;
    m_grid = grid;
    m_numberBox->setReadOnly(true);
    m_numberBox->setFocusPolicy(Qt::ClickFocus);
    m_numberBox->setAlignment(Qt::AlignRight);
    holdNumber({});
    m_dateBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_grid->setDataSource(MemTableEh1);
    connect(m_dateBox, &QDateEdit::editingFinished, this, [this] { dateBoxLeft(); });
}

void DocumentWindow::FormShow() {
    if (showDocument() && (m_reserveOn & OnShow))
        reserveNumber();
    if (QWidget* first = firstField())
        first->setFocus();
}

void DocumentWindow::FormActivate() {
    if (m_reserveOn & OnActivation)
        reserveNumber();
}

void DocumentWindow::dateBoxLeft() {
    if (m_reserveOn & OnDateLeft)
        reserveNumber();
}

DanhaoRequest DocumentWindow::danhaoRequest() const {
    const LoginState& f = main();
    return DanhaoRequest::forTable(*m_table, f.LoginName, m_dateBox->date(), f.DanhaoWithDate, f.DanhaoLength);
}

void DocumentWindow::reserveNumber() {
    reserve(Occasion::Window);
}

void DocumentWindow::holdNumber(const QString& number) {
    m_numberHeld = !number.isEmpty();
    m_numberBox->setText(number);
}

bool DocumentWindow::reserve(Occasion occasion) {
    // A failed reservation rolls back whole: an earlier placeholder may still be there, but
    // the window takes a fresh number before it saves (a changed date, the next document),
    // so it no longer shows the earlier one.
    holdNumber({});
    if (m_datedToday)
        m_dateBox->setDate(Clock::today());
    try {
        holdNumber(Makenewdanhao(*main().TEMPADO, danhaoRequest()));
        m_reservationFailed = false;
        return true;
    } catch (const db::Error& e) {
        // What failed, in the words of the database layer; a busy file's Busy speaks of a
        // document not saved, which only the save may say.
        const QString cause = db::isBusy(e) ? db::Busy::waitMessage() : e.message();
        QString text;
        switch (occasion) {
        case Occasion::Window:
            // The window tries again on its own (activation, the date, clearing): the user has
            // been told once, and the save says it again if it still fails.
            if (m_reservationFailed)
                return false;
            text = QStringLiteral("未能取得单号：") + cause;
            break;
        case Occasion::NextDocument:
            text = QStringLiteral("本单已保存，但下一单的单号未能取得：") + cause;
            break;
        case Occasion::Save:
            text = db::isBusy(e) ? db::Busy::writeMessage() : cause;
            break;
        }
        m_reservationFailed = true;
        Prompt::current().message(text, {}, Prompt::Icon::Error);
        return false;
    }
}

void DocumentWindow::releaseNumber() {
    holdNumber({});
    ClearEmptyDan(*main().TEMPADO, danhaoRequest());
}

bool DocumentWindow::deleteCurrentLine() {
    if (!commitLineEditor() || MemTableEh1->rowCount() == 0)
        return false;
    MemTableEh1->removeRow(MemTableEh1->currentRow());
    return true;
}

QString DocumentWindow::documentNumber() const {
    return m_numberBox->text();
}

QString DocumentWindow::documentDate() const {
    return m_dateBox->text();
}

void DocumentWindow::restoreGridLayout() {
    m_grid->restoreLayout(m_gridSection);
}

void DocumentWindow::FormClose() {
    releaseNumber();
    m_grid->saveLayout(m_gridSection);
}

bool DocumentWindow::saveDocument() {
    if (!commitLineEditor() || !checkDocument())
        return false;
    // Without a number of its own (its reservation failed), or dated today with a number of
    // an earlier day, the window takes one now, before it asks anything; failing, that failure
    // is the save's one message.
    const bool dayPassed = m_datedToday && m_dateBox->date() != Clock::today();
    if ((!m_numberHeld || dayPassed) && !reserve(Occasion::Save))
        return false;
    Prompt& p = Prompt::current();
    if (!p.question(postingQuestion(), QStringLiteral("提示"), Prompt::Icon::Question))
        return false;
    try {
        postDocument();
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
        return false;
    } catch (const CurrencyOverflow&) {
        // An amount the posting builds (the pieces, what is owed) does not fit.
        p.message(CurrencyOverflow::message());
        return false;
    } catch (const std::exception& e) {
        // Not the database's refusal but a fault of the computation (an amount divided by
        // zero): the posting's transaction has rolled back all the same.
        p.message(QStringLiteral("操作失败，本单未保存：") + QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        return false;
    }
    // Saved: no step after the commit undoes it or reports it as not saved. A step that
    // fails shows its own message and the others still run, so the window is cleared for
    // the next document either way.
    const auto afterSave = [&p](const std::function<void()>& step) {
        try {
            step();
        } catch (const db::Error& e) {
            p.message(QStringLiteral("本单已保存。") + e.message(), {}, Prompt::Icon::Error);
        } catch (const CurrencyOverflow&) {
            p.message(QStringLiteral("本单已保存。") + CurrencyOverflow::message());
        } catch (const std::exception& e) {
            p.message(QStringLiteral("本单已保存。") + QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        }
    };
    LoginState& f = main();
    if (m_refreshWithPosting)
        afterSave([&f] { f.UpdateKucunTixing(); });
    afterSave([this] { afterPosting(); });
    afterSave([this] { clearForNext(true); });
    if (!m_refreshWithPosting)
        afterSave([&f] { f.UpdateKucunTixing(); });
    return true;
}

void DocumentWindow::afterPosting() {
    Prompt::current().message(QStringLiteral("操作完成!"));
}

void DocumentWindow::clearForNextDocument() {
    if (commitLineEditor())
        clearForNext(false);
}

void DocumentWindow::clearForNext(bool afterSave) {
    reserve(afterSave ? Occasion::NextDocument : Occasion::Window);
    MemTableEh1->clear();
    resetDocumentFields();
    // The next document starts where the first one did: a code scanned next is not lost.
    if (QWidget* first = firstField())
        first->setFocus();
}

std::optional<QString> DocumentWindow::reportVariable(const QString& name) const {
    if (name == QStringLiteral("单号"))
        return documentNumber();
    if (name == QStringLiteral("日期"))
        return documentDate();
    if (name == QStringLiteral("操作员"))
        return main().LoginName;
    return TemplatePrint::companyVariable(name);
}

void DocumentWindow::printTemplate(const QString& fileName, PrintMode mode, const QString& exportWord) {
    if (!commitLineEditor())
        return;
    TemplatePrint::run(
        fileName, mode, *MemTableEh1, [this](const QString& name) { return reportVariable(name); },
        exportWord + documentNumber() + QStringLiteral(".doc"));
}

QString DocumentWindow::storedLookupMode(db::Query& q) {
    q.Close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = '收银台查询方式' ORDER BY ID LIMIT 1"));
    q.Open();
    const QString mode = q.IsEmpty() ? QString() : q.asString(QStringLiteral("默认值"));
    q.Close();
    return mode;
}

void DocumentWindow::storeLookupMode(const QString& mode) {
    db::Query& q = *main().TEMPADO;
    try {
        q.ExecSQL(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :v WHERE 类别 = '收银台查询方式'"), {{"v", mode}});
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void DocumentWindow::layOutEntry(QToolBar* toolbar, QLayout* header, QLayout* footer, const std::vector<QWidget*>& left,
                                 const std::vector<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    if (footer)
        layout->addLayout(footer);
    layout->addLayout(row);
    // Tab goes through the fields as they are shown: the header, the lines, the footer, the
    // last row (a window that sets its own order afterwards keeps it).
    setTabChainInLayoutOrder();
}

QWidget* DocumentWindow::label(const char* text) {
    return FieldGrid::label(text);
}
