/*
 * Lets the user pick a report from a tree, runs it and shows the rows in a grid that can be
 * previewed or exported. The constructor builds the tree from ReportCentre::branches() and ties
 * the grid to ADOQuery1, the one query that all reports share. RzTreeView1Click closes that query,
 * reopens it for the chosen name and rebuilds the grid's columns from the fields it finds. A
 * stacked widget switches between the prompt and the result. FormShow has to supply the connection
 * before a report can run.
 */
#include "sales/TBaoBiaoCenter.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "sales/ReportCentre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TBaoBiaoCenter::TBaoBiaoCenter() {
    setObjectName(QStringLiteral("BaoBiaoCenter"));
    setWindowTitle(QStringLiteral("报表中心"));
    resize(900, 560);

    // Created without a connection; FormShow sets it.
    ADOQuery1 = new db::Query(nullptr, this);
    // A report over the whole history is read as the grid scrolls, never whole.
    ADOQuery1->setOnDemandInOrder();
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    for (const ReportCentre::Branch& b : ReportCentre::branches()) {
        auto* branch = new QTreeWidgetItem(RzTreeView1, QStringList{b.name});
        for (const QString& r : b.reports)
            new QTreeWidgetItem(branch, QStringList{r});
    }
    // Mouse and Enter key take the same path, which reads the tree's current item.
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this] { RzTreeView1Click(); });
    onEnterKey(RzTreeView1, [this] { RzTreeView1Click(); });
    RzTreeView1->setMaximumWidth(200);

    RzPanel2 = new QLabel(QStringLiteral("请从左侧选择一项报表名称。"), this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setAlignment(Qt::AlignCenter);
    RzPanel3 = new QWidget(this);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    RzPanel4 = new QLabel(RzPanel3);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    RzPanel4->setAlignment(Qt::AlignCenter);
    QFont title = RzPanel4->font();
    title.setBold(true);
    title.setPointSize(12);
    RzPanel4->setFont(title);
    DBGridEh1 = new DBGridEh(RzPanel3);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    auto* result = new QVBoxLayout(RzPanel3);
    result->setContentsMargins(0, 0, 0, 0);
    result->addWidget(RzPanel4);
    result->addWidget(DBGridEh1, 1);
    RzPanel1 = new QStackedWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // The prompt is added first, so the stack shows it until something else is brought to the
    // front.
    RzPanel1->addWidget(RzPanel2);
    RzPanel1->addWidget(RzPanel3);

    // Names and captions are plain literals: captions are decoded as UTF-8, object names as
    // Latin-1.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    FlatButton1 = button("FlatButton1", "报表目录");
    FlatButton2 = button("FlatButton2", "打印预览");
    FlatButton3 = button("FlatButton3", "导出到EXCEL");
    FlatButton4 = button("FlatButton4", "关  闭");
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton3, FlatButton4})
        buttons->addWidget(b);
    auto* body = new QHBoxLayout;
    body->addWidget(RzTreeView1);
    body->addWidget(RzPanel1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
}

void TBaoBiaoCenter::FormShow() {
    // Taken from the current login at every show. Closing the query next drops any report still
    // open.
    ADOQuery1->setConnection(&LoginState::current()->connection());
    ADOQuery1->Close();
    RzTreeView1->expandAll();
    // A failed log entry is reported, but the window still opens with the prompt in front.
    try {
        LoginState::current()->AddLog(QStringLiteral("查看报表中心"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
    RzPanel1->setCurrentWidget(RzPanel2);
}

void TBaoBiaoCenter::FormClose() {
    ADOQuery1->Close();
}

// The node's text is both the key passed to ReportCentre::open and the title of the result, so the
// tree must show the report names unaltered.
void TBaoBiaoCenter::RzTreeView1Click() {
    const QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node)
        return;
    const QString name = node->text(0);
    ADOQuery1->Close();
    // Has to be read before the tree is disabled, since that clears the focus.
    const bool focused = RzTreeView1->hasFocus();
    // The tree accepts no further choice while the report is being opened.
    RzTreeView1->setEnabled(false);
    try {
        ReportCentre::open(*ADOQuery1, name, Clock::today());
    } catch (const db::Error& e) {
        // Closing after a failure leaves Active() false, so the code below builds no columns and
        // the old report's columns do not stay under the new title.
        ADOQuery1->Close();
        db::showError(e);
    }
    RzTreeView1->setEnabled(true);
    if (focused) // disabling it took the focus away; the user goes on choosing reports
        RzTreeView1->setFocus();
    RzPanel4->setText(name);
    RzPanel1->setCurrentWidget(RzPanel3);
    std::vector<GridColumn> columns;
    // Fields differ from report to report, so the columns are made anew each time. A query that is
    // not open gives an empty list and thus a grid without columns.
    for (const QString& field : ADOQuery1->Active() ? ADOQuery1->fieldNames() : QStringList())
        columns.push_back(GridColumn::make(field, 55));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setTitleSort(true);
}

// Changes the panel in front and nothing else; the report stays open behind the prompt, and
// choosing a node brings the result panel back.
void TBaoBiaoCenter::FlatButton1Click() {
    RzPanel1->setCurrentWidget(RzPanel2);
}

void TBaoBiaoCenter::FlatButton2Click() {
    // The title is read from the label, so it names the node chosen last.
    PrintDBGridEh1->setWindowPreviewSettings(RzPanel4->text());
    PrintDBGridEh1->Preview();
}

void TBaoBiaoCenter::FlatButton3Click() {
    GridRoutines::ExportGrid(*DBGridEh1, RzPanel4->text());
}

void TBaoBiaoCenter::FlatButton4Click() {
    close();
}
