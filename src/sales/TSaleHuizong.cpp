/*
 * Collects a date range, a query mode and a filter and turns them into one sales summary statement
 * for the query viewer. The text of the mode box steers the rest: leaving that box rebuilds the
 * filter's list, the filter's button opens the picker that fits the mode, and the start button
 * builds a SalesReports::Request from the boxes. The pickers are handed the filter's line edit, so
 * list, picker and keyboard share one text, which FlatButton1Click reads. LoginState supplies the
 * shared query, the log and the rights.
 */
#include "sales/TSaleHuizong.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TShowSQLTable.h"
#include "core/frames/DateRange.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "purchasing/TSelectGongYingShang.h"
#include "purchasing/TSelectProForm.h"
#include "sales/SalesReports.h"
#include "sales/TSelectKeHuForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kAll = QStringLiteral("全部");
}

TSaleHuizong::TSaleHuizong() {
    setObjectName(QStringLiteral("SaleHuizong"));
    setWindowTitle(QStringLiteral("商品销量汇总查询"));
    resize(440, 300);
    RzPanel1 = new QLabel(QStringLiteral("商 品 销 量 汇 总 查 询"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setAlignment(Qt::AlignCenter);
    QFont title = RzPanel1->font();
    title.setBold(true);
    title.setPointSize(12);
    RzPanel1->setFont(title);
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");

    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // Made editable before lineEdit() is used below, because a QComboBox that is not editable has
    // no line edit and returns null. It also means that the mode is whatever text stands in the
    // box, which modeOf may not know.
    RzComboBox1->setEditable(true);
    for (const QString& mode : SalesReports::modeTexts())
        RzComboBox1->addItem(mode);
    RzComboBox1->setEditText(QStringLiteral("按商品编号"));
    RzComboBox1->installEventFilter(this);
    RzComboBox1->lineEdit()->installEventFilter(this);

    RzButtonEdit1 = new QComboBox(this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    RzButtonEdit1->setEditable(true);
    RzButtonEdit1->setEditText(kAll);
    QAction* pick = RzButtonEdit1->lineEdit()->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                         QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("选择"));
    connect(pick, &QAction::triggered, this, [this] { RzButtonEdit1EditButtons0Click(); });

    RzCheckBox1 = new QCheckBox(QStringLiteral("商品明细汇总"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox2 = new QCheckBox(QStringLiteral("以前的查询方式"), this);
    RzCheckBox2->setObjectName(QStringLiteral("RzCheckBox2"));
    FlatButton1 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    Label5 = new QLabel(QStringLiteral("临时保存"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    // Hidden and in no layout; it is there for the customer picker, which gets it as InfoLabel.
    Label5->hide();

    QFormLayout* form = DateRange::form(RzDateTimeEdit1, RzDateTimeEdit2);
    form->addRow(QStringLiteral("查询方式："), RzComboBox1);
    form->addRow(QStringLiteral("匹配范围："), RzButtonEdit1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(RzCheckBox1);
    boxes->addWidget(RzCheckBox2);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

// Focus can leave from the box or from its line edit, so both are watched and both are asked
// whether they still hold it; a move between the two is no exit. The event goes on to the base
// class in either case.
bool TSaleHuizong::eventFilter(QObject* watched, QEvent* event) {
    // The mode box is left when its focus goes to another control of this window, not when
    // its own list pops up.
    if ((watched == RzComboBox1 || watched == RzComboBox1->lineEdit()) && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !RzComboBox1->hasFocus() &&
        !RzComboBox1->lineEdit()->hasFocus())
        RzComboBox1Exit();
    return TForm::eventFilter(watched, event);
}

void TSaleHuizong::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    // Just the text is set back; the list stays as the last RzComboBox1Exit left it, and is empty
    // before the first one.
    RzButtonEdit1->setEditText(kAll);
}

void TSaleHuizong::RzComboBox1Exit() {
    // An unknown text gives no mode, which equals neither of the two below, so the list ends up
    // empty, as it does for the modes served by a picker.
    const std::optional<SalesReports::Mode> mode = SalesReports::modeOf(RzComboBox1->currentText());
    QStringList choices;
    if (mode == SalesReports::Mode::Salesperson || mode == SalesReports::Mode::Warehouse) {
        choices << kAll;
        // This query is shared through LoginState, so it is closed after success and after
        // failure. After a failure the names read so far stay in the list behind "全部".
        db::Query& q = *LoginState::current()->TEMPADO;
        try {
            if (mode == SalesReports::Mode::Salesperson)
                q.Open(QStringLiteral("SELECT 姓名 AS v FROM 员工资料表 ORDER BY ID"), {});
            else
                q.Open(QStringLiteral("SELECT 下拉值 AS v FROM 属性设置表 WHERE 类别 = '仓库' ORDER BY 编号"), {});
            for (; !q.Eof(); q.Next())
                choices << q.asString(QStringLiteral("v"));
            q.Close();
        } catch (const db::Error& e) {
            q.Close();
            db::showError(e);
        }
    }
    // Adding items to an empty box selects the first one, so the text is set last. Leaving the
    // mode box therefore drops a filter typed earlier, even when the mode is unchanged.
    RzButtonEdit1->clear();
    RzButtonEdit1->addItems(choices);
    RzButtonEdit1->setEditText(kAll);
}

void TSaleHuizong::RzButtonEdit1EditButtons0Click() {
    QLineEdit* target = RzButtonEdit1->lineEdit();
    // A text that names no mode is treated as Warehouse, whose branch opens nothing.
    switch (SalesReports::modeOf(RzComboBox1->currentText()).value_or(SalesReports::Mode::Warehouse)) {
    case SalesReports::Mode::Product:
        if (auto* picker = Forms::get<TSelectProForm>()) {
            picker->TargetEdit = target;
            picker->CallerForm = this;
            picker->Mode.clear();
            // Closed and stripped of its parameters before the new text, so that nothing bound for
            // an earlier statement goes into this one.
            picker->SqlText->Close();
            picker->SqlText->clearParams();
            picker->SqlText->setSql(QStringLiteral("select * from 商品表"));
            picker->open();
        }
        break;
    case SalesReports::Mode::Customer:
        if (auto* picker = Forms::get<TSelectKeHuForm>()) {
            picker->ForPos = 0;
            picker->TargetEdit = target;
            picker->CallerForm = this;
            picker->InfoLabel = Label5;
            picker->ZhekouEdit = nullptr;
            picker->open();
        }
        break;
    case SalesReports::Mode::Supplier:
        if (auto* picker = Forms::get<TSelectGongYingShang>()) {
            picker->TargetEdit = target;
            picker->CallerForm = this;
            picker->open();
        }
        break;
    case SalesReports::Mode::Warehouse:
    case SalesReports::Mode::Salesperson:
        break; // the drop-down list serves
    }
}

void TSaleHuizong::FlatButton1Click() {
    LoginState& f = *LoginState::current();
    // The log row comes first: if it cannot be written no statement is built, and an attempt
    // refused below has been logged as well.
    try {
        f.AddLog(QStringLiteral("商品销量汇总查询"));
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    const std::optional<SalesReports::Mode> mode = SalesReports::modeOf(RzComboBox1->currentText());
    if (!mode)
        return;
    if (*mode == SalesReports::Mode::Supplier && !Rights::allows(f.LoginQuanxian, RightsTree::SupplierDetails)) {
        Prompt::current().message(QStringLiteral("您没有查看供应商明细的权限!"));
        return;
    }
    SalesReports::Request r;
    r.mode = *mode;
    r.lineDetail = RzCheckBox1->isChecked();
    r.byWriteTime = RzCheckBox2->isChecked();
    // A missing purchase right does not refuse the query as the supplier right does; it just
    // clears the flag the statement is built with.
    r.costColumns = Rights::grantsExplicitly(f.LoginQuanxian, RightsTree::PurchaseDetails);
    r.filter = RzButtonEdit1->currentText();
    // Text and tooltip come from the line edit that the pickers get as TargetEdit.
    r.filterHint = RzButtonEdit1->lineEdit()->toolTip();
    r.start = RzDateTimeEdit1->date();
    r.end = RzDateTimeEdit2->date();
    const SalesReports::Statement s = SalesReports::summaryStatement(r);
    if (auto* viewer = Forms::get<TShowSQLTable>())
        viewer->showStatement(s.title, s.sql, s.params, s.sumColumns);
}
