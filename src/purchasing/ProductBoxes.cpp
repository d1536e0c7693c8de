/*
 * Builds and places the boxes of the product windows and reads the lists that fill them. The list
 * readers share one path: column opens the statement, readColumn walks it and the query is closed
 * again, so the caller's q is free for the next list.
 */
#include "purchasing/ProductBoxes.h"

#include "core/routines/Pinyin.h"
#include "platform/Gbk.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

namespace ProductBoxes {

QComboBox* dropDown(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLabel* place(const char* caption, QWidget* box, int row, int column) {
    auto* label = new QLabel(QString::fromUtf8(caption), box->parentWidget());
    label->setGeometry(LabelX[column], rowY(row), LabelWidth, BoxHeight);
    box->setGeometry(BoxX[column], rowY(row), BoxWidth, BoxHeight);
    return label;
}

// The text is set last because clearing the box and adding items to it also change the current
// text; a text missing from the list is still shown, as the box is editable.
void fillBox(QComboBox* box, QStringList values, const QString& text) {
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return Gbk::encode(a) < Gbk::encode(b); });
    box->clear();
    box->addItems(values);
    box->setCurrentText(text);
}

QStringList readColumn(db::Query& q, const QString& column) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.asString(column);
    return out;
}

namespace {
QStringList column(db::Query& q, const QString& sql, const QString& name, db::Query::Values values = {}) {
    q.Open(sql, values);
    QStringList out = readColumn(q, name);
    q.Close();
    return out;
}
} // namespace

QStringList optionList(db::Query& q, const QString& kind) {
    return column(q, QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"),
                  QStringLiteral("下拉值"), {{"kind", kind}});
}

QStringList categories(db::Query& q) {
    return column(q, QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"), QStringLiteral("类别名"));
}

QStringList namesOf(db::Query& q, const QString& category) {
    return column(q, QStringLiteral("SELECT 品名 FROM 品名表 WHERE 类别名 = :category ORDER BY ID"),
                  QStringLiteral("品名"), {{"category", category}});
}

std::optional<QString> pinyinCode(const QString& name) {
    // GBK takes two bytes for a Chinese character, so one such character plus a letter (3 bytes)
    // gives no code, while two characters (4 bytes) do.
    if (Gbk::encode(name).size() <= 3)
        return std::nullopt;
    return Routines::get_pym(name).toLower();
}

} // namespace ProductBoxes
