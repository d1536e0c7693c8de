// The header grid of labelled fields: each field's label and box at their places of the
// row, a field without a label taking the label's place too, wider fields, a button beside
// its box, and the boxes' columns stretched evenly only when asked.
#include "core/frames/FieldGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// "row,column,rowSpan,columnSpan" of w in grid, or "-" when the grid does not hold it.
QString placeOf(QGridLayout* grid, QWidget* w) {
    const int i = grid->indexOf(w);
    if (i < 0)
        return QStringLiteral("-");
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(i, &row, &column, &rows, &columns);
    return QStringLiteral("%1,%2,%3,%4").arg(row).arg(column).arg(rows).arg(columns);
}

} // namespace

TEST(FieldGrid, PutsEachFieldAtItsPlaceOfTheRow) {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* a = new QLineEdit;
    auto* b = new QLineEdit;
    auto* wide = new QLineEdit;
    auto* bare = new QLineEdit;
    auto* withButton = new QLineEdit;
    auto* button = new QPushButton;
    auto* last = new QLineEdit;
    QWidget* la = FieldGrid::label("甲：");
    QWidget* lb = FieldGrid::label("乙：");
    QWidget* lwide = FieldGrid::label("丙：");
    QWidget* lbutton = FieldGrid::label("丁：");
    QWidget* llast = FieldGrid::label("戊：");
    const int taken = FieldGrid::put(
        grid, {{la, a}, {lb, b}, {lwide, wide, 2}, {nullptr, bare}, {lbutton, withButton, 1, button}, {llast, last, 1}},
        3, false);
    EXPECT_EQ(taken, 7);
    const struct {
        QWidget* w;
        const char* place;
    } places[] = {{la, "0,0,1,1"},    {a, "0,1,1,1"},    {lb, "0,2,1,1"},   {b, "0,3,1,1"},
                  {lwide, "0,4,1,1"}, {wide, "0,5,1,3"}, {bare, "1,2,1,2"}, {lbutton, "1,4,1,1"},
                  {llast, "2,0,1,1"}, {last, "2,1,1,1"}, {withButton, "-"}, {button, "-"}};
    for (const auto& p : places)
        EXPECT_EQ(placeOf(grid, p.w), QString::fromLatin1(p.place)) << p.place;
    EXPECT_EQ(qobject_cast<QLabel*>(la)->text(), QStringLiteral("甲："));
    // The button sits beside its box in one row of the grid's place 5.
    QLayoutItem* item = grid->itemAtPosition(1, 5);
    ASSERT_TRUE(item && item->layout());
    auto* row = qobject_cast<QHBoxLayout*>(item->layout());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->itemAt(0)->widget(), withButton);
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_EQ(row->itemAt(1)->widget(), button);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid->columnStretch(c), 0) << c;
}

TEST(FieldGrid, EvenColumnsStretchEveryBoxColumnAlike) {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    FieldGrid::put(grid, {{FieldGrid::label("甲："), new QLineEdit}}, 4, true);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(grid->columnStretch(c), c % 2) << c;
}
