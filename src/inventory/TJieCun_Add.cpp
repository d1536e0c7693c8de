#include "inventory/TJieCun_Add.h"

#include "core/MonthEndSnapshot.h"
#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <vector>

TJieCun_Add::TJieCun_Add() {
    setObjectName(QStringLiteral("JieCun_Add"));
    setWindowTitle(QStringLiteral("新建结存"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(
        QStringLiteral("结存会把当前的库存数据和所有资金账户的余额保存下来，便于以后按月快速对比资金和库存的变化。\n"
                       "建议在每个月的月底做一次结存。结存只是保存一份记录，不会改动任何账目。\n"
                       "月度报表使用最新的一次结存数据。"));

    FlatButton6 = new QPushButton(QStringLiteral("开始处理"), this);
    FlatButton6->setObjectName(QStringLiteral("FlatButton6"));
    FlatButton1 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton6, &QPushButton::clicked, this, [this] { FlatButton6Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("结存名称："), this));
    name->addWidget(Edit1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton6);
    buttons->addWidget(FlatButton1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(420, 300);
}

void TJieCun_Add::FormShow() {
    ADOQuery1->Close();
    ADOQuery1->setConnection(&Forms::get<TForm1>()->connection());
    Edit1->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("结存"));
}

bool TJieCun_Add::FlatButton6Click() {
    const QDate today = Clock::today();
    db::Query& q = *ADOQuery1;
    bool exists = false;
    try {
        db::Transaction t(q.connection());
        exists = MonthEndSnapshot::snapshotExists(q, today);
        if (!exists) {
            q.clearSql();
            q.clearParams();
            q.setSql(QStringLiteral("SELECT ID FROM 库存表 ORDER BY ID"));
            q.Open();
            std::vector<qint64> lots;
            lots.reserve(size_t(q.RecordCount()));
            for (int r = 0; r < q.RecordCount(); ++r)
                lots.push_back(q.value(r, 0).toLongLong());
            q.Close();

            q.clearSql();
            q.setSql(QStringLiteral("SELECT 金额 FROM 现金银行表 ORDER BY 编号"));
            q.Open();
            Currency total;
            for (q.First(); !q.Eof(); q.Next())
                total += q.asCurrency(QStringLiteral("金额"));
            q.Close();

            q.clearSql();
            q.setSql(QStringLiteral("INSERT INTO 结存表 (结存日期, 结存名称, 结存金额, 商品数) "
                                    "VALUES (:str1, :str2, :str3, :str4)"));
            q.setParam(QStringLiteral("str1"), today);
            q.setParam(QStringLiteral("str2"), Edit1->text());
            q.setParam(QStringLiteral("str3"), QVariant::fromValue(total.roundedTo(0)));
            q.setParam(QStringLiteral("str4"), qint64(lots.size()));
            q.ExecSQL();

            // Each lot copied by the database itself, so every value keeps its stored form.
            q.clearSql();
            q.clearParams();
            q.setSql(QStringLiteral("INSERT INTO 结存明细表 (日期, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, "
                                    "助记码, 备注, 质保期, 条码, 品牌, 单价, 进价) "
                                    "SELECT :str1, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, 备注, "
                                    "质保期, 条码, 品牌, 单价, 进价 FROM 库存表 WHERE ID = :str2"));
            q.setParam(QStringLiteral("str1"), today);
            ProgressBar1->setValue(0);
            for (size_t i = 0; i < lots.size(); ++i) {
                q.setParam(QStringLiteral("str2"), lots[i]);
                q.ExecSQL();
                ProgressBar1->setValue(int((i + 1) * 100 / lots.size()));
            }
            q.Close();
            t.commit();
        }
    } catch (const db::Error& e) {
        q.Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    } catch (const CurrencyOverflow&) {
        // The accounts' sum does not fit: nothing was written.
        q.Close();
        Prompt::current().message(CurrencyOverflow::message());
        return false;
    }
    if (exists) {
        // Also in silent mode: the caller learns why nothing was written.
        Prompt::current().message(QStringLiteral("结存列表中已存在今天的记录，请先删除今天的结存记录。"));
        return false;
    }
    if (FlatButton6Tag != 1)
        Prompt::current().message(QStringLiteral("结存数据保存完毕!"));
    // The snapshot list shows the new row, whether it is open or not.
    if (TForm* list = Forms::byName(QStringLiteral("TJieCunForm")))
        list->FormShow();
    return true;
}

void TJieCun_Add::FlatButton1Click() {
    close();
}

void TJieCun_Add::FormClose() {
    ADOQuery1->Close();
    FlatButton6Tag = 0;
}
