#include "purchasing/TSelectProForm.h"

#include "core/GridRoutines.h"
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString addSourceMode = QStringLiteral("添加商品来源");
}

TSelectProForm::TSelectProForm() {
    setWindowTitle(QStringLiteral("请选择一种商品来进行查询"));
    SqlText = new db::Query(nullptr, this);
    ADOQuery1 = new db::Query(nullptr, this);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    const std::pair<const char*, int> columns[] = {{"商品类别", 80}, {"商品编号", 90}, {"品名", 120}, {"规格", 70},
                                                   {"单位", 50},     {"单价", 60},     {"品牌", 70}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);

    Edit1 = new QLineEdit(this);
    FlatButton1 = new QPushButton(QStringLiteral("查询"), this);
    FlatButton2 = new QPushButton(QStringLiteral("选  择"), this);
    FlatButton3 = new QPushButton(QStringLiteral("关  闭"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    bar->addWidget(Edit1);
    bar->addWidget(FlatButton1);
    bar->addStretch();
    bar->addWidget(FlatButton2);
    bar->addWidget(FlatButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(bar);

    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
}

void TSelectProForm::FormShow() {
    db::Query& q = *ADOQuery1;
    q.setConnection(&Forms::get<TForm1>()->connection());
    try {
        q.Close();
        q.assignStatement(*SqlText);
        q.Open();
    } catch (const db::Error&) {
        // No message here: a failing statement leaves the list closed.
    }
}

void TSelectProForm::FormClose() {
    ADOQuery1->Close();
    Mode.clear();
}

void TSelectProForm::FlatButton1Click() {
    db::Query& q = *ADOQuery1;
    try {
        q.Close();
        q.clearParams();
        q.setSql(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 LIKE :t%1 OR 品名 LIKE :t%1 OR 规格 LIKE :t%1 "
                                "OR 条码 LIKE :t%1 OR 品牌 LIKE :t%1 OR 助记码 LIKE :t%1 ORDER BY ID")
                     .arg(GridRoutines::likeEscape()));
        q.setParam(QStringLiteral("t"), GridRoutines::containsPattern(GridRoutines::trimBlanks(Edit1->text())));
        q.Open();
    } catch (const db::Error&) {
    }
}

void TSelectProForm::FlatButton2Click() {
    db::Query& q = *ADOQuery1;
    if (!q.Active() || q.IsEmpty())
        return;
    if (Mode == addSourceMode) {
        db::Query ins(&Forms::get<TForm1>()->connection());
        ins.setSql(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 品名, 规格, 单位, 品牌, 备注, 数量) "
                                  "VALUES (:c, :k, :n, :g, :u, :b, :r, 1)"));
        ins.setParam(QStringLiteral("c"), ChengpinBianhao);
        const std::pair<const char*, const char*> values[] = {{"k", "商品编号"}, {"n", "品名"}, {"g", "规格"},
                                                              {"u", "单位"},     {"b", "品牌"}, {"r", "备注"}};
        for (const auto& [param, column] : values)
            ins.setParam(QString::fromUtf8(param), q.value(QString::fromUtf8(column)));
        try {
            ins.ExecSQL();
        } catch (const db::Error&) {
            return;
        }
    } else {
        if (TargetEdit) {
            TargetEdit->setText(q.asString(QStringLiteral("商品编号")));
            TargetEdit->setToolTip(q.asString(QStringLiteral("品名")));
            TargetEdit->setProperty(helpKeywordProperty(), q.asString(QStringLiteral("条码")));
        }
        if (CallerForm)
            CallerForm->open();
    }
    close();
}

void TSelectProForm::FlatButton3Click() {
    close();
}
