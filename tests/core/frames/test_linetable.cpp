// The document line table: shared and own columns, conversion to each kind, the save
// signal the totals follow, calculated fields, and the grid and report views of it.
#include "core/frames/LineTable.h"

#include "core/frames/LineFields.h"
#include "platform/grid/DBGridEh.h"
#include "support/RedrawSpy.h"

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

// Exercises the line table as code, a grid and a report see it. Code fills a line with append and
// set, which do not count as a save; post, an accepted change through setValue and addToQuantity
// do, and emit linePosted. The grid takes its columns, calculated ones included, from the table
// and sums them in its footer. Edits through setValue are checked and may be refused with a
// message, while set converts or throws. The last two tests move goods between lines, source rows
// and Stock::Goods.
TEST(LineTable, ColumnsKindsAndConversion) {
    LineTable t(
        {{QStringLiteral("scjinjia"), LineTable::Kind::Number, 0}, {QStringLiteral("ID"), LineTable::Kind::Text, 20}});
    // The shared columns come first, in this order, and the window's own are appended. ID is
    // declared again above but already exists, so it keeps its place and changes only its kind.
    const QStringList shared = {"ID",       "商品编号",     "pinming", "guige",  "tiaoma",    "danwei",
                                "shuliang", "jinhuodanhao", "danjia",  "jinjia", "gybianhao", "zjma",
                                "leibie",   "shijia",       "cangku",  "pinpai", "beizhu",    "tejia",
                                "pifajia",  "huiyuanjia",   "zhekou",  "ticheng"};
    EXPECT_EQ(t.fieldNames(), shared + QStringList{"scjinjia"});
    // Field names are found without regard to case: "id" reaches ID.
    EXPECT_EQ(t.kind(t.fieldIndex(QStringLiteral("id"))), LineTable::Kind::Text) << "a window's own kind replaces";

    const int r = t.append();
    // Blanks around a number are dropped before it is converted.
    t.set(r, QStringLiteral("shuliang"), QStringLiteral(" 2.5 "));
    t.set(r, QStringLiteral("shijia"), 1.23456);
    t.set(r, QStringLiteral("danjia"), QStringLiteral("abc"));
    t.set(r, QStringLiteral("pinming"), QString(60, u'x'));
    t.set(r, QStringLiteral("guige"), QString(30, u'y'));
    // A Currency's raw value counts ten-thousandths, so 2.5 is 25000. Below, 1.23456 would be
    // 12345.6 and is rounded to 12346.
    EXPECT_EQ(t.number(r, QStringLiteral("shuliang")), Currency::fromRaw(25000));
    EXPECT_EQ(t.number(r, QStringLiteral("shijia")), Currency::fromRaw(12346));
    EXPECT_FALSE(t.number(r, QStringLiteral("danjia"))) << "not a number is empty";
    // Text longer than its column is cut without an error: 60 characters to 50 here, 30 to 20 for
    // guige.
    EXPECT_EQ(t.text(r, QStringLiteral("pinming")).size(), 50);
    EXPECT_EQ(t.text(r, QStringLiteral("guige")).size(), 20);
    EXPECT_TRUE(t.trimmedText(r, QStringLiteral("beizhu")).isEmpty());
}

TEST(LineTable, SavesSignalAndCalculatedFieldsFollow) {
    LineTable t;
    // The amount is worked out from the line's own fields, an empty one counting as 0. It is added
    // before the grid builds its columns, so that it gets a column too.
    t.addCalculated(QStringLiteral("xiaoji"), [](const LineTable& lt, int row) {
        return QVariant::fromValue(lt.number(row, QStringLiteral("shuliang")).value_or(Currency()) *
                                   lt.number(row, QStringLiteral("shijia")).value_or(Currency()));
    });
    int posted = 0, changed = 0;
    QObject::connect(&t, &LineTable::linePosted, [&] { ++posted; });
    QObject::connect(&t, &LineTable::linesChanged, [&] { ++changed; });
    DBGridEh grid;
    grid.setDataSource(&t);
    grid.createColumnsFromSource();
    const int xiaoji = grid.columnByField(QStringLiteral("xiaoji"));
    grid.setFooterSum(xiaoji);

    for (const char* qty : {"2", "3"}) {
        const int r = t.append();
        t.set(r, QStringLiteral("shuliang"), QString::fromUtf8(qty));
        t.set(r, QStringLiteral("shijia"), QStringLiteral("1.5"));
        t.post(r);
    }
    EXPECT_EQ(posted, 2);
    // 2 × 1.5 + 3 × 1.5 = 7.5, raw 75000.
    EXPECT_EQ(grid.footerSum(xiaoji), Currency::fromRaw(75000));
    // An edit through the grid's source is a save of that line.
    EXPECT_TRUE(t.setValue(1, t.fieldIndex(QStringLiteral("shuliang")), QStringLiteral("1")));
    EXPECT_EQ(posted, 3);
    // The second line now holds 1 piece: 3 + 1.5 = 4.5. The footer follows the edit without a call
    // to post.
    EXPECT_EQ(grid.footerSum(xiaoji), Currency::fromRaw(45000));
    EXPECT_FALSE(t.setValue(0, t.fieldIndex(QStringLiteral("xiaoji")), QStringLiteral("9"))) << "calculated";
    t.setCurrentRow(1);
    t.removeRow(1);
    EXPECT_EQ(grid.rowCount(), 1);
    // Only the first line is left, 2 × 1.5.
    EXPECT_EQ(grid.footerSum(xiaoji), Currency::fromInt(3));
    t.clear();
    EXPECT_EQ(grid.rowCount(), 0);
    // Four matches the two appends, the removal and the clear; the three saves are counted by
    // linePosted instead.
    EXPECT_EQ(changed, 4);

    // The report sees the same table, "id" finding ID.
    const report::ReportDataSet& ds = t;
    EXPECT_EQ(ds.dataSetName(), "SalesMainDB");
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("id")), 0);
}

// A change to one field must also redraw the calculated cell that depends on it, and a refused or
// unchanged edit must neither redraw nor count as a save.
TEST(LineTable, AGridEditRedrawsItsWholeLineAndRefusesWhatIsNoNumber) {
    LineTable t;
    t.addCalculated(QStringLiteral("xiaoji"), [](const LineTable& lt, int row) {
        return QVariant::fromValue(lt.number(row, QStringLiteral("shuliang")).value_or(Currency()) *
                                   lt.number(row, QStringLiteral("shijia")).value_or(Currency()));
    });
    DBGridEh grid;
    grid.setDataSource(&t);
    grid.createColumnsFromSource();
    const int xiaoji = grid.columnByField(QStringLiteral("xiaoji"));
    for (int i = 0; i < 3; ++i) {
        const int r = t.append();
        t.set(r, QStringLiteral("shuliang"), QStringLiteral("1"));
        t.set(r, QStringLiteral("shijia"), QStringLiteral("2"));
        t.post(r);
    }
    // The current line is put at the end so that the edits below all fall on other lines.
    t.setCurrentRow(2);
    int posted = 0;
    QObject::connect(&t, &LineTable::linePosted, [&] { ++posted; });
    // Created after the lines are filled, so the redraws of the setup are not in its record.
    RedrawSpy redraw(grid);
    // A value set on a line that is not the current one: that line's 小计 is drawn again.
    t.set(0, QStringLiteral("shuliang"), QStringLiteral("4"));
    EXPECT_TRUE(redraw.covers(0, xiaoji));
    EXPECT_FALSE(redraw.covers(1, xiaoji));
    // 4 pieces at 2 each.
    EXPECT_EQ(grid.cellText(0, xiaoji), QStringLiteral("8"));

    const int qty = t.fieldIndex(QStringLiteral("shuliang"));
    EXPECT_TRUE(t.isNumberField(qty));
    EXPECT_FALSE(t.isNumberField(t.fieldIndex(QStringLiteral("pinming"))));
    // A calculated field is not a number field for editing, although its values are amounts.
    EXPECT_FALSE(t.isNumberField(t.fieldIndex(QStringLiteral("xiaoji"))));
    redraw.clear();
    EXPECT_FALSE(t.setValue(1, qty, QStringLiteral("abc")));
    // A lone minus may begin a number but is none when the edit ends.
    EXPECT_FALSE(t.setValue(1, qty, QStringLiteral("-")));
    // True means accepted, not changed: the value is the one already there, so no save is
    // signalled and nothing is redrawn.
    EXPECT_TRUE(t.setValue(1, qty, QStringLiteral("1"))) << "unchanged";
    EXPECT_EQ(posted, 0) << "nothing saved";
    EXPECT_FALSE(redraw.covers(1, xiaoji));
    EXPECT_EQ(t.text(1, QStringLiteral("shuliang")), QStringLiteral("1"));
    // Unlike "abc", a blank is a valid edit of a plain number field; it empties the cell and
    // counts as a save.
    EXPECT_TRUE(t.setValue(1, qty, QStringLiteral(" ")));
    EXPECT_TRUE(t.get(1, QStringLiteral("shuliang")).isNull()) << "an emptied cell is empty";
    EXPECT_EQ(posted, 1);
}

// A field whose refusal the window explains: every text reaches the check (its editor
// drops no key) and each refusal carries the message; a count field keeps its count when
// emptied or given one below 0, and takes 0.
TEST(LineTable, RefusalsWithTheWindowsMessagesAndCountsOfAtLeastZero) {
    LineTable t;
    const QString qty = QStringLiteral("shuliang"), price = QStringLiteral("danjia");
    // Both rules are set for the quantity only. The price has neither, which makes it the
    // counterexample in every check below.
    t.setNotANumberMessage(qty, QStringLiteral("数量必须为数字。"));
    t.setNonNegative(qty, QStringLiteral("数量不能小于0。"));
    QStringList refused;
    QObject::connect(&t, &LineTable::editRefused, [&](const QString& m) { refused << m; });
    const int r = t.append();
    t.set(r, qty, QStringLiteral("5"));
    t.set(r, price, QStringLiteral("2"));

    DBGridEh grid;
    grid.setDataSource(&t);
    grid.createColumnsFromSource();
    QTableView* view = grid.view();
    auto validatorOf = [&](const QString& field) {
        const QModelIndex cell = view->model()->index(0, grid.columnByField(field));
        // The editor comes from the view's own delegate, as in a real edit. Deleting it here is
        // fine although the view is its parent, since a destroyed widget leaves its parent's
        // children.
        std::unique_ptr<QWidget> editor(view->itemDelegateForIndex(cell)->createEditor(view, {}, cell));
        return qobject_cast<QLineEdit*>(editor.get())->validator() != nullptr;
    };
    // A validator would swallow the wrong keys, and setValue would never see the text it has to
    // explain.
    EXPECT_FALSE(validatorOf(qty));
    EXPECT_TRUE(validatorOf(price)) << "without a message the editor takes only what begins a number";

    // The cases run in order on one line, so each starts from the value the one before left: after
    // a refusal, "after" repeats the old value.
    const struct {
        const QString* field;
        const char* typed;
        bool taken;
        const char* refusal; // the message, nullptr: none
        const char* after;
    } cases[] = {{&qty, "abc", false, "数量必须为数字。", "5"},
                 {&qty, "", false, "数量必须为数字。", "5"},
                 {&qty, " ", false, "数量必须为数字。", "5"},
                 {&qty, "-2", false, "数量不能小于0。", "5"},
                 {&qty, "0", true, nullptr, "0"},
                 {&qty, "3", true, nullptr, "3"},
                 {&price, "abc", false, nullptr, "2"},
                 {&price, "-2", true, nullptr, "-2"},
                 {&price, "", true, nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        refused.clear();
        EXPECT_EQ(t.setValue(r, t.fieldIndex(*c.field), QString::fromUtf8(c.typed)), c.taken);
        // The refused price gives an empty list: without a message set for the field, editRefused
        // is not emitted for text that is no number.
        EXPECT_EQ(refused, c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        EXPECT_EQ(t.text(r, *c.field), QString::fromUtf8(c.after));
    }
}

// Currency holds a 64-bit count of ten-thousandths, so its largest whole amount is
// 922337203685477. Edits are tested against that limit both for the field itself and for the
// amounts calculated from it.
TEST(LineTable, AnAmountOutOfRangeIsRefusedNotSaturated) {
    LineTable t;
    t.addCalculated(QStringLiteral("xiaoji"), [](const LineTable& lt, int row) {
        return QVariant::fromValue(lt.number(row, QStringLiteral("shuliang")).value_or(Currency()) *
                                   lt.number(row, QStringLiteral("shijia")).value_or(Currency()));
    });
    QStringList refused;
    int posted = 0;
    QObject::connect(&t, &LineTable::editRefused, [&](const QString& m) { refused << m; });
    QObject::connect(&t, &LineTable::linePosted, [&] { ++posted; });
    const int r = t.append();
    t.set(r, QStringLiteral("shuliang"), QStringLiteral("1"));
    t.set(r, QStringLiteral("shijia"), QStringLiteral("1000000"));
    const int qty = t.fieldIndex(QStringLiteral("shuliang"));

    // Grid edits: the product or the number itself out of range; the line keeps 1.
    for (const char* typed : {"10000000000", "99999999999999999999", "-10000000000"}) {
        EXPECT_FALSE(t.setValue(r, qty, QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(t.text(r, QStringLiteral("shuliang")), QStringLiteral("1")) << typed;
    }
    EXPECT_EQ(refused, QStringList(3, QStringLiteral("数额超出范围。")));
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(t.setValue(r, qty, QStringLiteral("900000000")));
    // 900000000 × 1000000 = 9 × 10^14, just below the limit, so the edit is taken.
    EXPECT_EQ(t.number(r, QStringLiteral("xiaoji")), Currency::fromInt(900000000000000));

    // One more piece each time: refused at the edge, the line as it was.
    t.set(r, QStringLiteral("shijia"), QStringLiteral("1"));
    t.set(r, QStringLiteral("shuliang"), QStringLiteral("922337203685477"));
    EXPECT_FALSE(t.addToQuantity(r, Currency::fromInt(1)));
    EXPECT_EQ(t.text(r, QStringLiteral("shuliang")), QStringLiteral("922337203685477"));
    EXPECT_TRUE(t.addToQuantity(r, Currency::fromInt(-1)));
    // The two saves are the edit to 900000000 and the step down by one; the refused step and the
    // values written with set add nothing.
    EXPECT_EQ(posted, 2);

    // Written by code, an oversized line shows no amount; a total reading it is told.
    t.set(r, QStringLiteral("shijia"), QStringLiteral("1000000"));
    // The same field is read in two ways: get gives an empty value fit for display, while number
    // throws, so a sum cannot silently leave the line out.
    EXPECT_TRUE(t.get(r, QStringLiteral("xiaoji")).isNull());
    EXPECT_THROW(t.number(r, QStringLiteral("xiaoji")), CurrencyOverflow);
    // Code writing a number that is too large gets an exception, whereas text that is no number
    // merely leaves the field empty.
    EXPECT_THROW(t.set(r, QStringLiteral("danjia"), QStringLiteral("99999999999999999999")), CurrencyOverflow);

    // A footer whose sum does not fit says so instead of a number.
    DBGridEh grid;
    grid.setDataSource(&t);
    grid.createColumnsFromSource();
    const int column = grid.columnByField(QStringLiteral("shuliang"));
    grid.setFooterSum(column);
    // This is the quantity left by the step down above, one below the largest whole amount.
    EXPECT_EQ(grid.footerSum(column), Currency::fromInt(922337203685476));
    t.set(t.append(), QStringLiteral("shuliang"), QStringLiteral("2"));
    // 922337203685476 + 2 passes the limit although each line fits by itself; the sum is then
    // empty and footerValue carries the text.
    EXPECT_FALSE(grid.footerSum(column));
    EXPECT_EQ(grid.footerValue(column), QStringLiteral("数额超出范围。"));
}

// Each cell gets a different value, so two goods fields read from each other's columns would show
// in the comparison.
TEST(LineTable, GoodsOfALineByTheSharedFieldNames) {
    LineTable t;
    const int r = t.append();
    const std::pair<const char*, const char*> cells[] = {
        {LineFields::code, "P1"},    {LineFields::pinming, "苹果"}, {LineFields::guige, "大"},
        {LineFields::danwei, "个"},  {LineFields::tiaoma, "6901"},  {LineFields::leibie, "水果"},
        {LineFields::zjma, "PG"},    {LineFields::pinpai, "红牌"},  {LineFields::beizhu, "注"},
        {LineFields::shuliang, "3"}, {LineFields::cangku, "本仓库"}};
    for (const auto& [field, value] : cells)
        t.set(r, field, QString::fromUtf8(value));
    // Some names differ between the two sides: danwei becomes unit, tiaoma barcode, leibie
    // category, zjma pinyin, pinpai brand and beizhu remark. The quantity and the warehouse stay
    // with the line.
    const Stock::Goods g = LineFields::goodsAt(t, r);
    const QStringList got = {g.code, g.name, g.guige, g.unit, g.barcode, g.category, g.pinyin, g.brand, g.remark};
    EXPECT_EQ(got, (QStringList{"P1", "苹果", "大", "个", "6901", "水果", "PG", "红牌", "注"}));
    EXPECT_EQ(t.number(r, LineFields::shuliang), Currency::fromInt(3)) << "the constants name the table's fields";
}

TEST(LineTable, GoodsOfASourceRowGoIntoTheirFields) {
    LineTable t;
    const int r = t.append();
    // 数量 and 仓库 are in the source row on purpose, to show that they are not carried over.
    const QHash<QString, QVariant> row = {{"商品编号", "P1"}, {"品名", "苹果"},     {"规格", "大"},    {"单位", "个"},
                                          {"条码", "6901"},   {"商品类别", "水果"}, {"助记码", "PG"},  {"品牌", "红牌"},
                                          {"备注", "注"},     {"数量", "7"},        {"仓库", "本仓库"}};
    // setGoods asks for each value by its source column name through the function, so it needs no
    // particular kind of source; here a hash stands in for a record.
    LineFields::setGoods(t, r, [&row](const QString& column) { return row.value(column); });
    // Reading back with goodsAt checks both directions against each other, and the literal list
    // below keeps a shared mistake from passing.
    const Stock::Goods g = LineFields::goodsAt(t, r);
    EXPECT_EQ((QStringList{g.code, g.name, g.guige, g.unit, g.barcode, g.category, g.pinyin, g.brand, g.remark}),
              (QStringList{"P1", "苹果", "大", "个", "6901", "水果", "PG", "红牌", "注"}));
    EXPECT_FALSE(t.number(r, LineFields::shuliang)) << "only the goods are written";
    EXPECT_TRUE(t.text(r, LineFields::cangku).isEmpty());
}
