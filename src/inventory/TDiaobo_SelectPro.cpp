/*
 * Lists stock lots that could be moved and copies the chosen ones into the lines of the open
 * TDiaobo_ADD. Both list queries leave out the target warehouse, which is asked from that window
 * each time and not stored here. loadList gives the first, unfiltered list, FlatButton1Click a
 * narrowed one, and the two add buttons then work on the rows of ADOQuery1. A chosen lot goes
 * through addCurrent into the entry window's MemTableEh1.
 */
#include "inventory/TDiaobo_SelectPro.h"

#include "core/LoginState.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TransferPosting.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一种商品 添加到调拨列表");
    o.chooseText = QStringLiteral("添  加");
    return o;
}

// Empty when there is no entry window; the condition 仓库 <> '' then leaves out no named warehouse.
QString target() {
    auto* w = Forms::get<TDiaobo_ADD>();
    return w ? w->targetWarehouse() : QString();
}
} // namespace

TDiaobo_SelectPro::TDiaobo_SelectPro() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("Diaobo_SelectPro"));
    resize(820, 480);
    // These members only point at controls the base class has made, so the names used in this
    // class and the base's own reach the same objects.
    DBGridEh1 = grid();
    ADOQuery1 = listQuery();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    auto* label = new QLabel(QStringLiteral("来源仓库："), this);
    label->setBuddy(FlatComboBox1);
    addToBar(label);
    addToBar(FlatComboBox1);
    FlatButton4 = new QPushButton(QStringLiteral("全部添加"), this);
    FlatButton4->setObjectName(QStringLiteral("FlatButton4"));
    addBeforeClose(FlatButton4);
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });

    std::vector<GridColumn> columns;
    for (auto [field, width] : std::initializer_list<std::pair<const char*, int>>{{"仓库", 70},
                                                                                  {"商品类别", 70},
                                                                                  {"商品编号", 90},
                                                                                  {"助记码", 60},
                                                                                  {"品名", 120},
                                                                                  {"规格", 70},
                                                                                  {"单位", 50},
                                                                                  {"数量", 60},
                                                                                  {"单价", 60},
                                                                                  {"批发价", 60}})
        columns.push_back(GridColumn::make(QString::fromUtf8(field), width));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setTitleSort(true);
}

// Kept in one place because FormShow puts the text into the box and FlatButton1Click compares with
// it; if the two differed, the entry would be searched as a warehouse name.
QString TDiaobo_SelectPro::allWarehouses() {
    return QStringLiteral("所有仓库");
}

// Refills the source box on each show, so a warehouse chosen last time doesn't carry over.
void TDiaobo_SelectPro::FormShow() {
    QStringList items{allWarehouses()};
    LoginState& f = *LoginState::current();
    try {
        items << ProductBoxes::optionList(*f.TEMPADO, QStringLiteral("仓库"));
    } catch (const db::Error& e) {
        // The message doesn't end the show: items still holds 所有仓库, so index 0 below is valid and
        // the picker can be used without a choice of source.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    FlatComboBox1->clear();
    FlatComboBox1->addItems(items);
    FlatComboBox1->setCurrentIndex(0);
    PickerForm::FormShow();
}

void TDiaobo_SelectPro::loadList() {
    // The first list always shows every warehouse but the target.
    openList(QStringLiteral("SELECT * FROM 库存表 WHERE COALESCE(仓库, '') <> '' AND 仓库 <> :t ORDER BY 商品编号, ID"),
             {{QStringLiteral("t"), target()}});
}

// Builds condition and params side by side: each placeholder added to the text needs its value
// added in the same branch. With target A, source B and no search text the filter is 仓库 <> 'A' AND
// 仓库 = 'B'. Choosing A itself as source gives an empty list, as the target's exclusion always
// stays.
void TDiaobo_SelectPro::FlatButton1Click() {
    Params params{{QStringLiteral("t"), target()}};
    // COALESCE turns NULL into '', so lots without a warehouse drop out along with those holding
    // an empty name.
    QString condition = QStringLiteral("COALESCE(仓库, '') <> '' AND 仓库 <> :t");
    if (FlatComboBox1->currentText() != allWarehouses()) {
        condition += QStringLiteral(" AND 仓库 = :from");
        params.emplace_back(QStringLiteral("from"), FlatComboBox1->currentText());
    }
    // Blanks alone count as no search. Otherwise one pattern, bound as p, serves all five columns.
    if (!Edit1->text().trimmed().isEmpty()) {
        condition += QStringLiteral(" AND ") +
                     containsCondition({QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                        QStringLiteral("条码"), QStringLiteral("助记码")},
                                       QStringLiteral("p"));
        params.emplace_back(QStringLiteral("p"), searchPattern());
    }
    openList(QStringLiteral("SELECT * FROM 库存表 WHERE ") + condition + QStringLiteral(" ORDER BY 商品编号 DESC, ID"),
             params);
}

// The window is tested first, as its line table is dereferenced right after. A false from
// addPickedLot means the lot is already among the lines.
void TDiaobo_SelectPro::addCurrent() {
    auto* w = Forms::get<TDiaobo_ADD>();
    if (!w || !TransferPosting::addPickedLot(*w->MemTableEh1, *ADOQuery1))
        Prompt::current().message(QStringLiteral("该商品已存在调拨商品列表中"));
}

void TDiaobo_SelectPro::FlatButton2Click() {
    if (hasRows())
        addCurrent();
}

// Moves the list's own cursor, since addCurrent takes the lot from the current row. Lots added
// earlier are skipped, each with its own message, and the loop goes on.
void TDiaobo_SelectPro::FlatButton4Click() {
    if (!hasRows())
        return;
    for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
        addCurrent();
    // The loop ends behind the last row; going back leaves a current lot for the next 添  加.
    ADOQuery1->First();
}
