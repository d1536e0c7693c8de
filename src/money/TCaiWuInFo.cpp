/*
 * Fills a read-only grid with named totals and lets its footer add them up. Showing the window
 * runs the refresh handler, which empties the row source, asks FinanceFigures for the current rows
 * and then logs the look. The export hands over the grid as it stands, so it contains the figures
 * of the last refresh and reads nothing new.
 */
#include "money/TCaiWuInFo.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "money/FinanceFigures.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TCaiWuInFo::TCaiWuInFo() {
    setObjectName(QStringLiteral("CaiWuInFo"));
    setWindowTitle(QStringLiteral("财务概况"));
    MemTableEh1 = new TableRowSource({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("总值")}, this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn number = GridColumn::make(QStringLiteral("序号"), 50);
    // This column's footer is a caption, since a sum of row numbers would mean nothing; it labels
    // the sum under 总值.
    number.footer = GridColumn::Footer::Text;
    number.footerText = QStringLiteral("合计：");
    GridColumn total = GridColumn::make(QStringLiteral("总值"), 120);
    total.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({number, GridColumn::make(QStringLiteral("名称"), 200, QStringLiteral("资产名称")), total});
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSource(MemTableEh1);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    FlatButton1 = button("FlatButton1", "刷新");
    FlatButton2 = button("FlatButton2", "导出到EXCEL");
    FlatButton3 = button("FlatButton3", "关  闭");
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    buttons->addWidget(FlatButton3);
    layout->addLayout(buttons);
    resize(460, 320);
}

void TCaiWuInFo::FormShow() {
    FlatButton1Click();
}

void TCaiWuInFo::FlatButton1Click() {
    // Emptied before the read, so that a failing query leaves an empty grid beside the error
    // message and not old totals that look current.
    MemTableEh1->clear();
    LoginState& f = *LoginState::current();
    try {
        int n = 0;
        // overview() has returned its whole result before the first append, so an error in it adds
        // no rows. The pre-increment numbers them from 1.
        for (const FinanceFigures::OverviewRow& r : FinanceFigures::overview(*f.TEMPADO))
            MemTableEh1->appendRow({++n, r.name, QVariant::fromValue(r.total)});
        // Reached only after the rows are in; a failed read is not logged as a look.
        f.AddLog(QStringLiteral("查看") + windowTitle());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TCaiWuInFo::FlatButton2Click() {
    GridRoutines::ExportGrid(*DBGridEh1, windowTitle());
}
