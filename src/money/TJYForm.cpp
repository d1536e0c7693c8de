/*
 * Shows business figures for a date range and warehouse in labels that are built from one table of
 * sections. The period buttons set the two date boxes and then join the same private analyse(),
 * which reads its range from those boxes. Each label sits in the figures array at the index of its
 * Figure: the analysis writes through that index and the print preview reads the texts back, so
 * the page carries what the window shows and calculates nothing again.
 */
#include "money/TJYForm.h"

#include "core/LoginState.h"
#include "core/TForm1.h"
#include "core/frames/DateRange.h"
#include "money/MoneyOptions.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace FinanceFigures;

// One group box: its title, its figures with their captions in display order, and a note that may
// be null. The texts are UTF-8 literals and need fromUtf8 when shown.
struct Section {
    const char* title;
    std::vector<std::pair<Figure, const char*>> figures;
    const char* note = nullptr;
};

// Every Figure must be listed here exactly once. The constructor makes labels just for the listed
// ones, and analyse() and figureTexts() use the array's pointers unchecked, so a missing Figure
// would be a null pointer. A Figure listed twice would leave its first label standing at 0, since
// the second takes its place in the array.
const std::vector<Section>& sections() {
    static const std::vector<Section> s = {
        {"销售情况",
         {{SaleCount, "销售单数"},
          {SaleQuantity, "销售数量"},
          {SaleAmount, "销售金额"},
          {SaleReturnCount, "退货单数"},
          {SaleReturnQuantity, "退货数量"},
          {SaleReturnAmount, "退货金额"},
          {SaleNetCount, "合计"},
          {SaleNetQuantity, "总量"},
          {SaleTotal, "销售总额"}}},
        {"进货情况",
         {{PurchaseCount, "进货单数"},
          {PurchaseQuantity, "进货数量"},
          {PurchaseAmount, "进货金额"},
          {PurchaseReturnCount, "退货单数"},
          {PurchaseReturnQuantity, "退货数量"},
          {PurchaseReturnAmount, "退货金额"},
          {PurchaseNetCount, "合计"},
          {PurchaseNetQuantity, "总量"},
          {PurchaseTotal, "进货总额"}}},
        {"应付应收",
         {{ReceivableCount, "客户未收单数"},
          {ReceivableAmount, "客户未收金额"},
          {PayableCount, "供货商应付单数"},
          {PayableAmount, "供货商应付金额"}}},
        {"盘点报损",
         {{StocktakeCount, "盘点单数"},
          {LossQuantity, "报损数量"},
          {LossAmount, "报损金额"},
          {GainQuantity, "报溢数量"},
          {GainAmount, "报溢金额"}}},
        {"调拨和拆装", {{TransferCount, "调拨单数"}, {TransferOut, "调出数量"}, {TransferIn, "调入数量"}}},
        {"其它收支", {{OtherCount, "其它收入单数"}, {OtherIncome, "其它收入总额"}, {OtherExpense, "其它支出总额"}}},
        {"库存状况",
         {{StockQuantity, "库存总量"}, {StockCost, "库存总进价"}, {StockValue, "库存总单价"}},
         "提示：库存数量为负的计算在内"},
        {"财务状况",
         {{SalesCost, "销售成本"}, {SalesProfit, "销售总利润"}, {TotalProfit, "销售收支总利润"}},
         "提示：盘点盈亏没有计算在内"},
    };
    return s;
}

} // namespace

TJYForm::TJYForm() {
    setObjectName(QStringLiteral("JYForm"));
    setWindowTitle(QStringLiteral("营业分析"));
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The click lambda copies the member function pointer, since the parameter is gone by the time
    // a click comes.
    auto button = [this](const char* name, const char* text, void (TJYForm::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    FlatButton1 = button("FlatButton1", "统 计", &TJYForm::FlatButton1Click);
    FlatButton2 = button("FlatButton2", "今 天", &TJYForm::FlatButton2Click);
    FlatButton3 = button("FlatButton3", "本 月", &TJYForm::FlatButton3Click);
    FlatButton4 = button("FlatButton4", "上 月", &TJYForm::FlatButton4Click);
    FlatButton5 = button("FlatButton5", "打印预览", &TJYForm::FlatButton5Click);
    PrintDBGridEh1 = new PrintDBGridEh(nullptr, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    int at = 0;
    for (const Section& s : sections()) {
        auto* box = new QGroupBox(QString::fromUtf8(s.title), this);
        auto* form = new QGridLayout(box);
        int row = 0;
        for (const auto& [figure, caption] : s.figures) {
            form->addWidget(new QLabel(QString::fromUtf8(caption) + QStringLiteral("："), box), row / 3, (row % 3) * 2);
            auto* value = new QLabel(QStringLiteral("0"), box);
            value->setObjectName(QStringLiteral("Figure%1").arg(int(figure)));
            figures[size_t(figure)] = value;
            form->addWidget(value, row / 3, (row % 3) * 2 + 1);
            ++row;
        }
        // The number of figures divided by three and rounded up is the first free line: 3 figures
        // give 5 / 3 = 1, and 4 would give 2. The note spans all six cells.
        if (s.note)
            form->addWidget(new QLabel(QString::fromUtf8(s.note), box), (row + 2) / 3, 0, 1, 6);
        // Two boxes side by side: the third section has at = 2 and starts the second line on the
        // left.
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    layout->addLayout(grid);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("开始时间"), this));
    inputs->addWidget(RzDateTimeEdit1);
    inputs->addWidget(new QLabel(QStringLiteral("结束时间"), this));
    inputs->addWidget(RzDateTimeEdit2);
    inputs->addWidget(RzComboBox1);
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton3, FlatButton4, FlatButton5})
        inputs->addWidget(b);
    layout->addLayout(inputs);
}

// Resets the dates and the warehouse list but runs no analysis, so the figures stay as they were
// until a button is pressed, "0" at first.
void TJYForm::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    // The window can be shown again, and without this the warehouses would be added a second time.
    // The entry for all warehouses goes in before the query, so a failed read still leaves a valid
    // choice at index 0.
    RzComboBox1->clear();
    RzComboBox1->addItem(allWarehouses());
    try {
        RzComboBox1->addItems(MoneyOptions::values(*LoginState::current()->TEMPADO, QStringLiteral("仓库")));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    RzComboBox1->setCurrentIndex(0);
}

// An exception other than the two kinds caught in analyse() would skip the line that enables the
// button again; closing makes sure that none stays disabled.
void TJYForm::FormClose() {
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton3, FlatButton4})
        b->setEnabled(true);
}

// A null button is allowed and means that nothing is disabled during the run, as 统 计 does.
void TJYForm::analyse(QPushButton* busy) {
    if (busy)
        busy->setEnabled(false);
    const QDateTime now = Clock::now();
    Label2->setText(QStringLiteral("所选时间：") + Clock::canonical(now) + QStringLiteral("  ") +
                    TForm1::GetWeek(now.date()));
    // printHeader() reuses this text, so the page names the range of the last run even if the
    // dates have been edited since.
    Label1->setText(QStringLiteral("开始时间：") + RzDateTimeEdit1->text() + QStringLiteral(" -- ") +
                    RzDateTimeEdit2->text());
    // The figures arrive one by one through the callback. If an error ends the run, labels not yet
    // reached keep their earlier text, so old and new values can stand side by side after the
    // message.
    try {
        FinanceFigures::analyse(*LoginState::current()->TEMPADO, RzDateTimeEdit1->date(), RzDateTimeEdit2->date(),
                                RzComboBox1->currentText(),
                                [this](Figure f, Currency v) { figures[size_t(f)]->setText(text(v)); });
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    } catch (const CurrencyOverflow&) {
        Prompt::current().message(CurrencyOverflow::message());
    }
    if (busy)
        busy->setEnabled(true);
}

void TJYForm::FlatButton1Click() {
    analyse(nullptr);
}

// The dates must be set first, because analyse() takes them from the boxes. The chosen warehouse
// stays in force, here and for the two month buttons.
void TJYForm::FlatButton2Click() {
    RzDateTimeEdit1->setDate(Clock::today());
    RzDateTimeEdit2->setDate(Clock::today());
    analyse(FlatButton2);
}

void TJYForm::FlatButton3Click() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    analyse(FlatButton3);
}

void TJYForm::FlatButton4Click() {
    const auto [from, to] = lastMonth(Clock::today());
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    analyse(FlatButton4);
}

// The texts keep the order of Figure, not that of the sections on screen, so printLines can find
// each by its index.
std::array<QString, FigureCount> TJYForm::figureTexts() const {
    std::array<QString, FigureCount> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = figures[i]->text();
    return t;
}

QString TJYForm::printHeader() const {
    return QStringLiteral("营业分析 ") + Label1->text();
}

// Header and lines are handed over anew on every press, before Preview(), so a second preview does
// not repeat the page of an earlier run.
void TJYForm::FlatButton5Click() {
    PrintDBGridEh1->setWindowPreviewSettings(printHeader());
    PrintDBGridEh1->setTextLines(printLines(figureTexts()));
    PrintDBGridEh1->Preview();
}
