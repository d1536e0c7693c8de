/*
 * Lists one supplier's products and passes the chosen one to the purchase document. Both the full
 * list and the search extend the same base statement, kProducts, with Shanghao bound as :s, so
 * neither leaves the supplier. Shanghao must therefore be set before the window opens, since the
 * initial load is FlatButton2Click.
 */
#include "purchasing/TGongYingPro.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "purchasing/TJinHuoDan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

ListWindow::Design design() {
    ListWindow::Design d;
    d.table = QStringLiteral("商品表");
    d.title = QStringLiteral("供应商的商品");
    d.printTitle = QStringLiteral("供 应 商 商 品");
    for (const char* field : {"商品类别", "商品编号", "品名", "规格", "单位", "单价", "进价", "创建时间"})
        d.columns.push_back(GridColumn::make(QString::fromUtf8(field), 90));
    d.initialLoad = -1;
    d.keyColumn = QStringLiteral("商品编号");
    d.idColumn = QStringLiteral("ID");
    // The window's standard search is declared absent here; the constructor wires the search box
    // and button to FlatButton8Click instead.
    d.lacks = ListWindow::LacksNew | ListWindow::LacksDelete | ListWindow::LacksSearch;
    return d;
}

// Ends inside the WHERE clause, so anything appended must start with a space and then AND or ORDER
// BY.
const QString kProducts = QStringLiteral("SELECT * FROM 商品表 WHERE 供应商编号 = :s");

} // namespace

TGongYingPro::TGongYingPro() : ListWindow(design()) {
    setObjectName(QStringLiteral("GongYingPro"));
    resize(800, 500);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    // The search stays within the supplier's products.
    disconnect(FlatButton8, &QPushButton::clicked, this, nullptr);
    disconnect(FlatComboBox4->lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    // Connected after the old handlers are dropped; in the reverse order the disconnect would
    // remove these as well.
    connect(FlatButton8, &QPushButton::clicked, this, [this] { FlatButton8Click(); });
    connect(FlatComboBox4->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton8Click(); });
    FlatButton8->setEnabled(true);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("放到进货单"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("显示全部"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("显示进货单"), [this] { FlatButton3Click(); });
}

void TGongYingPro::FlatButton2Click() {
    loadStatement(kProducts + QStringLiteral(" ORDER BY 商品编号"), {{QStringLiteral("s"), Shanghao}});
}

void TGongYingPro::FlatButton8Click() {
    const QString text = FlatComboBox4->currentText().trimmed();
    QStringList any;
    for (const char* column : {"商品编号", "品名", "规格", "助记码", "备注"})
        any << QString::fromUtf8(column) + QStringLiteral(" LIKE :t") + GridRoutines::likeEscape();
    // The brackets matter: AND binds tighter than OR, so without them a match on 品名 would bring in
    // other suppliers' products. All five LIKE terms share the single parameter :t.
    loadStatement(kProducts + QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) +
                      QStringLiteral(") ORDER BY 商品编号"),
                  {{QStringLiteral("s"), Shanghao}, {QStringLiteral("t"), GridRoutines::containsPattern(text)}});
}

void TGongYingPro::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    // The purchase document's quick entry adds the product as a line of its own; the
    // document is not brought forward.
    Forms::get<TJinHuoDan>()->quickEntry(QStringLiteral("商品编号"), currentKey());
}

void TGongYingPro::FlatButton3Click() {
    Forms::get<TJinHuoDan>()->open();
}
