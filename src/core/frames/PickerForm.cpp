/*
 * Builds a picker window from its Options and runs the steps its derived windows share. On show
 * the list query gets its connection before loadList, and the tree is filled last; clicks and keys
 * then go to virtual handlers, which usually reopen the list through openList with a pattern from
 * searchPattern. On close the derived window's closing step runs before the layout is saved and
 * the query is closed. Controls left out by the Options stay nullptr, so code using them must test
 * for that.
 */
#include "core/frames/PickerForm.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

PickerForm::PickerForm(const Options& options, QWidget* parent) : TForm(parent), m_options(options) {
    setWindowTitle(options.caption);
    setWindowFlags(Qt::Dialog);
    setEscapeCloses(options.escapeCloses);

    m_list = new db::Query(nullptr, this);
    m_list->setObjectName(QStringLiteral("ADOQuery1"));
    m_grid = new DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setQuery(m_list);
    m_grid->setReadOnly(true);
    // The lambda calls the virtual handler at the time of the signal, so the derived window's
    // override runs although the connection is made in the base constructor.
    connect(m_grid, &DBGridEh::rowDoubleClicked, this, [this] { chooseClicked(); });
    if (options.enterChooses)
        m_grid->view()->installEventFilter(this);

    m_bar = new QHBoxLayout;
    if (options.search) {
        m_searchEdit = new QLineEdit(this);
        m_searchEdit->setObjectName(QStringLiteral("Edit1"));
        m_searchButton = new QPushButton(QStringLiteral("查询"), this);
        m_bar->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
        m_bar->addWidget(m_searchEdit);
        m_bar->addWidget(m_searchButton);
        connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { searchClicked(); });
        connect(m_searchButton, &QPushButton::clicked, this, [this] { searchClicked(); });
    }
    // The position of the stretch: 3 after the label, box and button of the search, 0 without a
    // search.
    m_stretchIndex = m_bar->count();
    m_bar->addStretch();
    if (!options.chooseText.isEmpty()) {
        m_chooseButton = new QPushButton(options.chooseText, this);
        m_bar->addWidget(m_chooseButton);
        connect(m_chooseButton, &QPushButton::clicked, this, [this] { chooseClicked(); });
    }
    if (!options.closeText.isEmpty()) {
        m_closeButton = new QPushButton(options.closeText, this);
        m_bar->addWidget(m_closeButton);
        connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });
    }

    auto* body = new QHBoxLayout;
    if (options.tree) {
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName(QStringLiteral("RzTreeView1"));
        m_tree->setHeaderHidden(true);
        m_tree->setToolTip(options.treeHint);
        body->addWidget(m_tree, 1);
        connect(m_tree, &QTreeWidget::itemClicked, this, [this] { treeClicked(); });
    }
    body->addWidget(m_grid, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(m_bar);
    resize(options.tree ? 760 : 600, 440);
}

void PickerForm::FormShow() {
    if (!m_options.layoutSection.isEmpty())
        m_grid->restoreLayout(m_options.layoutSection);
    // Must come before loadList, which opens the list on this connection, and before fillTree,
    // whose category query borrows it.
    m_list->setConnection(&LoginState::current()->connection());
    loadList();
    if (m_tree)
        fillTree();
}

void PickerForm::handBack(TForm* caller) {
    // Closing can run code that destroys the caller; the guarded pointer then turns null and the
    // open is skipped.
    const QPointer<TForm> keep(caller);
    close();
    if (keep)
        keep->open();
}

void PickerForm::FormClose() {
    // Runs while the list is still open, so an override can still read its current row.
    closing();
    if (!m_options.layoutSection.isEmpty())
        m_grid->saveLayout(m_options.layoutSection);
    m_list->Close();
}

bool PickerForm::hasRows() const {
    return m_list->Active() && !m_list->IsEmpty();
}

void PickerForm::addToBar(QWidget* w) {
    // Inserting at the stretch and moving the index on keeps the controls in the order added: with
    // a search the first lands at 3, the second at 4, and the stretch moves to 5.
    m_bar->insertWidget(m_stretchIndex++, w);
}

void PickerForm::addBeforeClose(QWidget* w) {
    // Without a close button the control goes to the end of the bar. Repeated calls keep their
    // order, since each one inserts directly before the close button.
    const int at = m_closeButton ? m_bar->indexOf(m_closeButton) : m_bar->count();
    m_bar->insertWidget(at, w);
}

bool PickerForm::openList(const QString& sql, const Params& params) {
    db::Query& q = *m_list;
    try {
        q.Close();
        // Parameters of the previous statement are dropped first, as the new one may use other
        // names.
        q.clearParams();
        q.setSql(sql);
        for (const auto& [name, value] : params)
            q.setParam(name, value);
        q.Open();
        return true;
    } catch (const db::Error&) {
        q.Close();
        return false;
    }
}

QVariant PickerForm::searchPattern() const {
    const QString text = m_searchEdit ? m_searchEdit->text() : QString();
    return GridRoutines::containsPattern(GridRoutines::trimBlanks(text));
}

// Each term uses the same parameter name, so one bound pattern serves all columns. The column
// names go into the SQL as they are, and the list must not be empty, or the result is just "()".
// The brackets let the condition be joined to others with AND.
QString PickerForm::containsCondition(const QStringList& columns, const QString& param) {
    QStringList parts;
    for (const QString& c : columns)
        parts << c + QStringLiteral(" LIKE :") + param + GridRoutines::likeEscape();
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

void PickerForm::fillCategoryTree() {
    if (!m_tree)
        return;
    // The tree is filled again on each show; without clearing, its nodes would double.
    m_tree->clear();
    m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{m_options.firstNode}));
    // A query of its own leaves the list and its current row untouched.
    db::Query q(m_list->connection());
    try {
        q.setSql(QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"));
        q.Open();
        for (; !q.Eof(); q.Next())
            m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{q.asString(QStringLiteral("类别名"))}));
    } catch (const db::Error&) {
    }
}

QTreeWidgetItem* PickerForm::selectedNode() const {
    if (!m_tree)
        return nullptr;
    QTreeWidgetItem* node = m_tree->currentItem();
    // The current item can be unselected, for instance after a Ctrl+click on it, so being current
    // is not enough.
    return node && node->isSelected() ? node : nullptr;
}

bool PickerForm::isFirstNode(const QTreeWidgetItem* node) const {
    // A child node gives index -1 and so never counts as the first. The cast is needed only
    // because the lookup takes a non-const pointer; the node is not changed.
    return m_tree && node && m_tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)) == 0;
}

bool PickerForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseClicked();
            // Consumes the key so that the table view does not act on it as well.
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}
