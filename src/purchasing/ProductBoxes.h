#pragma once
// What the product windows share of their boxes: the places of the labelled boxes in
// rows of three, drop-downs that accept typed text and show their lists sorted, the
// lists they load (option lists, categories, product names) and the pinyin code that
// follows a typed product name.
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QWidget;
namespace db {
class Query;
}

namespace ProductBoxes {

// Left edges of the boxes and of their labels per column; rows are 30 px apart.
constexpr int BoxX[3] = {88, 307, 528};
constexpr int LabelX[3] = {15, 234, 454};
constexpr int BoxWidth = 140;
constexpr int BoxHeight = 22;
constexpr int LabelWidth = 72;
constexpr int rowY(int row) {
    return 10 + row * 30;
}

// A drop-down that accepts typed text and adds nothing to its list.
QComboBox* dropDown(QWidget* parent);
// Puts caption and box at their design place (row from 0, column 0..2) on the box's
// parent; returns the label.
QLabel* place(const char* caption, QWidget* box, int row, int column);
// Replaces the box's list by values sorted in GBK order (pinyin order for the common
// characters) and sets its text.
void fillBox(QComboBox* box, QStringList values, const QString& text);

// The column of every row of an open query, from the first row.
QStringList readColumn(db::Query& q, const QString& column);
// The values of an option list (属性设置表) in their order.
QStringList optionList(db::Query& q, const QString& kind);
// Every category name (类别表) in its order.
QStringList categories(db::Query& q);
// The product names (品名表) filed under category, in their order.
QStringList namesOf(db::Query& q, const QString& category);

// The pinyin code of a typed product name: the lower-cased initials once the name is
// longer than 3 GBK bytes (two Chinese characters or four single-byte ones).
std::optional<QString> pinyinCode(const QString& name);

} // namespace ProductBoxes
