/*
 * Keeps the caption and colour of the reminder entries up to date and shows the rows behind the
 * selected one in a read-only grid. One query, ADOQuery1, serves both the counts and the lists,
 * and the grid is bound to it, so whichever list was opened last is what the grid, the export and
 * the transfer to the purchase document work on. FormShow has to run before any click is handled,
 * because it gives the query its connection. An entry is identified by its row number when it is
 * written and by the start of its caption when it is opened, so both have to stay in step.
 */
#include "core/TTiXingorm.h"

#include "core/TForm1.h"
#include "core/frames/QuickEntryTarget.h"
#include "core/ledgers/StockReminders.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridExport.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order must match the Entry enum, since the index here is also the row in ListView1. Each
// name is six characters long, which ListView1Click relies on to cut the count off a caption.
const char* const entryNames[] = {"库存不足商品", "库存过多商品", "资金过低提醒", "欠款客户提醒", "最近生日员工"};

// Puts the count behind the name: entry 0 with count 12 gives "库存不足商品[12]".
QString entryCaption(int entry, int count) {
    return QString::fromUtf8(entryNames[entry]) + QStringLiteral("[%1]").arg(count);
}
} // namespace

TTiXingorm::TTiXingorm() {
    setObjectName(QStringLiteral("TiXingorm"));
    setWindowTitle(QStringLiteral("自动提醒"));
    resize(760, 460);

    // Created without a connection; FormShow sets it at each showing.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    Panel1 = new QLabel(QStringLiteral(" 自动提醒"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QFont f = Panel1->font();
    f.setPointSize(14);
    f.setBold(true);
    Panel1->setFont(f);

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    FlatButton1 = makeButton("FlatButton1", QStringLiteral("关 闭"));
    FlatButton3 = makeButton("FlatButton3", QStringLiteral("导出EXCEL"));
    FlatButton2 = makeButton("FlatButton2", QStringLiteral("加入进货单"));
    FlatButton4 = makeButton("FlatButton4", QStringLiteral("显示进货单"));
    // Both reach the purchase document by its registered name.
    const bool purchasing = Forms::isRegistered(QStringLiteral("TJinHuoDan"));
    // Decided once, at construction: nothing here enables the two buttons if TJinHuoDan is
    // registered later.
    FlatButton2->setEnabled(purchasing);
    FlatButton4->setEnabled(purchasing);
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    setEscapeCloses();

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The entries start in black with bare names; a count is added only once there is something to
    // report.
    for (const char* name : entryNames) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), ListView1);
        item->setForeground(QColor(Qt::black));
    }
    ListView1->setFixedWidth(150);
    // itemClicked comes from the mouse only, so code that selects a row has to call ListView1Click
    // itself, as FormShow does.
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1Click(); });

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setQuery(ADOQuery1);

    auto* title = new QHBoxLayout;
    title->addWidget(Panel1);
    title->addStretch();
    title->addWidget(FlatButton2);
    title->addWidget(FlatButton4);
    title->addWidget(FlatButton3);
    title->addWidget(FlatButton1);

    auto* body = new QHBoxLayout;
    body->addWidget(ListView1);
    body->addWidget(DBGridEh1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(body, 1);
}

// A row number outside the list gives a null item and so false.
bool TTiXingorm::isHighlighted(int entry) const {
    const QListWidgetItem* item = ListView1->item(entry);
    return item && item->foreground().color() == QColor(Qt::red);
}

// Unlike isHighlighted this does not test the item, so entry must be an existing row.
void TTiXingorm::setEntry(int entry, const QString& caption, bool highlighted) {
    QListWidgetItem* item = ListView1->item(entry);
    item->setText(caption);
    item->setForeground(highlighted ? QColor(Qt::red) : QColor(Qt::black));
}

void TTiXingorm::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    // An earlier showing may have left a list open, so the query is closed before its connection
    // is set.
    ADOQuery1->Close();
    ADOQuery1->setConnection(&f->connection());
    try {
        // Only a count above 0 renews an entry; the others keep their captions.
        const std::pair<Entry, int> counts[] = {
            {OverStock, StockReminders::overStockCount(*ADOQuery1)},
            {LowStock, StockReminders::lowStockCount(*ADOQuery1)},
            {Unpaid, StockReminders::unpaidSalesCount(*ADOQuery1)},
            {LowMoney, StockReminders::lowAccountCount(*ADOQuery1, f->MoneyLowLimit)},
        };
        // All four counts are finished before the first caption changes, so a db::Error in one of
        // them leaves every entry as it was. Each pair carries its own row number, so the order of
        // the pairs is free. Birthdays has no count and keeps its bare name.
        for (const auto& [entry, n] : counts)
            if (n > 0)
                setEntry(entry, entryCaption(entry, n), true);
        f->AddLog(QStringLiteral("显示自动提醒列表"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // With single selection this also selects the row, which ListView1Click requires before it
    // opens a list.
    ListView1->setCurrentRow(LowStock);
    ListView1Click();
}

void TTiXingorm::ListView1Click() {
    QListWidgetItem* item = ListView1->currentItem();
    // An item can be current without being selected, for example after a Ctrl+click that deselects
    // it.
    if (!item || !item->isSelected())
        return;
    const int entry = ListView1->row(item);
    // Turned plain before the query runs, so a failed query leaves the entry black with its old
    // caption. A list with rows turns it red again below.
    item->setForeground(QColor(Qt::black));
    // Drops the count: "库存不足商品[12]" becomes "库存不足商品", so the comparisons work with and without a
    // number.
    const QString name = item->text().left(6);
    TForm1* f = Forms::get<TForm1>();
    try {
        if (name == QStringLiteral("最近生日员工"))
            StockReminders::openBirthdays(*ADOQuery1, Clock::today());
        else if (name == QStringLiteral("库存过多商品"))
            StockReminders::openOverStock(*ADOQuery1);
        else if (name == QStringLiteral("库存不足商品"))
            StockReminders::openLowStock(*ADOQuery1);
        else if (name == QStringLiteral("欠款客户提醒"))
            StockReminders::openUnpaidSales(*ADOQuery1);
        else if (name == QStringLiteral("资金过低提醒"))
            StockReminders::openLowAccounts(*ADOQuery1, f->MoneyLowLimit);
        else
            return;
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // An empty list keeps the entry's old count but leaves it plain.
    if (entry != Birthdays && ADOQuery1->RecordCount() > 0)
        setEntry(entry, entryCaption(entry, ADOQuery1->RecordCount()), true);
    // The lists do not share one set of columns, so the columns are rebuilt for each. The widths
    // come after this because they apply to the new columns, and FlatButton2Click tests the first
    // of them to tell which kind of list is open.
    DBGridEh1->createColumnsFromSource();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->setColumnWidth(c, 55);
    ListView1->viewport()->update();
}

void TTiXingorm::FlatButton3Click() {
    // The heading passed is the window's title, the same for each of the lists.
    GridExport::exportGrid(*DBGridEh1, Panel1->text());
}

void TTiXingorm::FlatButton1Click() {
    close();
}

void TTiXingorm::FlatButton2Click() {
    // Only the two stock lists have the product code first.
    if (DBGridEh1->columnCount() == 0 || DBGridEh1->column(0).fieldName != QStringLiteral("商品编号"))
        return;
    const int row = DBGridEh1->currentRow();
    if (row < 0)
        return;
    // The cast gives null when the window does not take quick entries, and the click then does
    // nothing. Column 0 was found above to be 商品编号, so its text is the code to pass on.
    if (auto* target = dynamic_cast<QuickEntryTarget*>(Forms::byName(QStringLiteral("TJinHuoDan"))))
        target->quickEntry(QStringLiteral("商品编号"), DBGridEh1->cellText(row, 0));
}

void TTiXingorm::FlatButton4Click() {
    // The main window's "新建进货单" with its rights and opening-balance gates.
    if (QAbstractButton* b = Forms::get<TForm1>()->button(QStringLiteral("FlatButton6")))
        b->click();
}
