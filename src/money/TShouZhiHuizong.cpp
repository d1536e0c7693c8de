/*
 * Lets the user choose a date range, a dimension and one of its values, then hands the matching
 * statement to the query result viewer. The radio buttons are the shared state: RzRadioButtonClick
 * reads them to fill the value box, and FlatButton1Click reads them again to pick the dimension.
 * Vouchers::summary supplies the SQL text with its parameters, and the viewer runs and displays
 * it.
 */
#include "money/TShouZhiHuizong.h"

#include "core/LoginState.h"
#include "core/TShowSQLTable.h"
#include "core/frames/DateRange.h"
#include "money/MoneyOptions.h"
#include "money/Vouchers.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TShouZhiHuizong::TShouZhiHuizong() {
    setObjectName(QStringLiteral("ShouZhiHuizong"));
    setWindowTitle(QStringLiteral("其它收支汇总查询"));
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    auto radio = [this](const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), this);
        r->setObjectName(QString::fromLatin1(name));
        // Qt emits clicked for the user's click but not for setChecked, so code that checks a
        // button has to call RzRadioButtonClick itself, as FormShow does.
        connect(r, &QRadioButton::clicked, this, [this] { RzRadioButtonClick(); });
        return r;
    };
    RzRadioButton1 = radio("RzRadioButton1", "按类别");
    RzRadioButton2 = radio("RzRadioButton2", "按单位");
    RzRadioButton3 = radio("RzRadioButton3", "按使用人");
    RzRadioButton1->setChecked(true);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // A value may also be typed and goes into the summary as it stands; NoInsert keeps Enter from
    // adding it to the list.
    RzComboBox1->setEditable(true);
    RzComboBox1->setInsertPolicy(QComboBox::NoInsert);
    FlatButton1 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(DateRange::form(RzDateTimeEdit1, RzDateTimeEdit2));
    auto* radios = new QHBoxLayout;
    radios->addWidget(RzRadioButton1);
    radios->addWidget(RzRadioButton2);
    radios->addWidget(RzRadioButton3);
    layout->addLayout(radios);
    layout->addWidget(RzComboBox1);
    layout->addWidget(FlatButton1);
    resize(340, 220);
}

void TShouZhiHuizong::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    // Checked before the refill, which looks at the buttons to choose its source.
    RzRadioButton1->setChecked(true);
    RzRadioButtonClick();
}

// Resets only the button and the text; the list itself is refilled by the next FormShow.
void TShouZhiHuizong::FormClose() {
    RzRadioButton1->setChecked(true);
    RzComboBox1->setEditText(Vouchers::allValues());
}

// Users come from 员工资料表, units and kinds from the option lists. An error is reported but does not
// end the method: the box is still rebuilt with at least its first entry, so it does not keep the
// values of another dimension.
void TShouZhiHuizong::RzRadioButtonClick() {
    db::Query& q = *LoginState::current()->TEMPADO;
    QStringList values;
    try {
        if (RzRadioButton3->isChecked()) {
            q.Open(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"), {});
            for (q.First(); !q.Eof(); q.Next())
                values << q.asString(QStringLiteral("姓名"));
            q.Close();
        } else {
            values = MoneyOptions::values(q, RzRadioButton2->isChecked() ? QStringLiteral("收支单位")
                                                                         : QStringLiteral("收支类别"));
        }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    // Sorting by text replaces the ID order of the statement. The entry for all values is added
    // afterwards and so stays on top.
    values.sort();
    RzComboBox1->clear();
    RzComboBox1->addItem(Vouchers::allValues());
    RzComboBox1->addItems(values);
    RzComboBox1->setCurrentIndex(0);
}

// The query is logged first; if that fails, the method ends before the viewer is touched.
void TShouZhiHuizong::FlatButton1Click() {
    try {
        LoginState::current()->AddLog(QStringLiteral("其它收支汇总查询"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    using Vouchers::Dimension;
    // Kind is the fallback, which matches 按类别, the button checked at each show.
    const Dimension d = RzRadioButton2->isChecked()   ? Dimension::Unit
                        : RzRadioButton3->isChecked() ? Dimension::User
                                                      : Dimension::Kind;
    const QString value = RzComboBox1->currentText();
    const Vouchers::Statement s = Vouchers::summary(d, value, RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
    auto* viewer = Forms::get<TShowSQLTable>();
    if (!viewer)
        return;
    viewer->RzPanel1->setText(QStringLiteral(" 收支汇总-") + value);
    db::Query& q = *viewer->SqlText;
    // The viewer's query may still hold an earlier statement, so its text and parameters are
    // cleared before the new ones go in; a leftover parameter would not belong to the new text.
    q.Close();
    q.clearSql();
    q.clearParams();
    q.setSql(s.sql);
    for (const auto& [name, v] : s.params)
        q.setParam(name, v);
    // 收入总额 and 支出总额 (columns 6 and 7).
    viewer->SumCol1 = 6;
    viewer->SumCol2 = 7;
    // The other five are set as well, so no column summed earlier stays in force.
    viewer->SumCol3 = viewer->SumCol4 = viewer->SumCol5 = viewer->SumCol6 = viewer->SumCol7 = 0;
    viewer->open();
}
