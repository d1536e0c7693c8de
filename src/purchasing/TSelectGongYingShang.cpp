#include "purchasing/TSelectGongYingShang.h"

#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSelectGongYingShang::TSelectGongYingShang() {
    setObjectName(QStringLiteral("SelectGongYingShang"));
    setWindowTitle(QStringLiteral("请选择一个供应商"));
    setWindowFlags(Qt::Dialog);

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    GridColumn first = GridColumn::make(QStringLiteral("商号"), 80);
    first.footer = GridColumn::Footer::Text;
    first.footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns({first, GridColumn::make(QStringLiteral("商名"), 140),
                           GridColumn::make(QStringLiteral("区域"), 70), GridColumn::make(QStringLiteral("联系人"), 70),
                           GridColumn::make(QStringLiteral("公司地址"), 160)});
    DBGridEh1->setReadOnly(true);
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, [this] { FlatButton1Click(); });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("选  择"), this);
    FlatButton2 = new QPushButton(QStringLiteral("取消"), this);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    search->addWidget(Edit1);
    search->addWidget(Button1);
    search->addStretch();
    search->addWidget(FlatButton1);
    search->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(search);
    resize(600, 420);
}

void TSelectGongYingShang::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    ADOQuery1->setConnection(&f->connection());
    try {
        f->OpenData(ADOQuery1, QStringLiteral("SELECT * FROM 供应商表"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TSelectGongYingShang::FormClose() {
    ADOQuery1->Close();
}

void TSelectGongYingShang::FlatButton1Click() {
    // An empty list writes an empty code and hint.
    const bool any = ADOQuery1->Active() && !ADOQuery1->IsEmpty();
    if (TargetEdit) {
        TargetEdit->setToolTip(any ? ADOQuery1->asString(QStringLiteral("商名")) : QString());
        TargetEdit->setText(any ? ADOQuery1->asString(QStringLiteral("商号")) : QString());
    }
    if (CallerForm)
        CallerForm->open();
    close();
}

void TSelectGongYingShang::FlatButton2Click() {
    close();
}

void TSelectGongYingShang::Button1Click() {
    Forms::get<TForm1>()->likesearch(ADOQuery1, QStringLiteral("供应商表"), Edit1->text(), QStringLiteral("商号"),
                                     QStringLiteral("商名"), QStringLiteral("区域"), QStringLiteral("联系人"),
                                     QStringLiteral("公司地址"));
}
