// The mapping of a picked lot (or product) onto a document line: the columns each
// kind of document writes, the price column settings with their fall-back to 单价,
// and the quantity of an existing line of the same ID growing instead.
#include "support/ProgramFixture.h"

#include "core/frames/LineTable.h"
#include "core/frames/LotLineMapping.h"
#include "platform/db/Query.h"

namespace {

class LotLineMappingTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Every price differs, so each line price shows which column it came from.
        execute(QStringLiteral(
            "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 规格, 条码, 单位, 助记码, 商品类别, 品牌, 备注, "
            "供应商编号, 数量, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 特价) VALUES ('二仓', 'J001', 'P1', "
            "'苹果', '大', '6901', '个', 'PG', '水果', '红星', '甜', 'G01', 3, 6, 10, 8, 9, 0.9, 0.05, -1)"));
        lot.setConnection(&connection());
        lot.setSql(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID"));
        lot.Open();
        ASSERT_EQ(lot.RecordCount(), 1);
    }
    // A line column as text: numbers in their shortest form, empty for nothing written.
    static QString cell(const LineTable& t, int row, const char* field) {
        const QString name = QString::fromUtf8(field);
        if (t.kind(t.fieldIndex(name)) == LineTable::Kind::Number) {
            const auto n = t.number(row, name);
            return n ? n->toString() : QString();
        }
        return t.text(row, name);
    }
    db::Query lot;
};

LotLineMapping::Settings settings(const char* dingdan, const char* qiankuan, const char* pos, bool merge = false) {
    LotLineMapping::Settings s;
    s.dingdanPriceCol = QString::fromUtf8(dingdan);
    s.qiankuanPriceCol = QString::fromUtf8(qiankuan);
    s.posPriceCol = QString::fromUtf8(pos);
    s.mergeStock = merge;
    s.posCangku = QStringLiteral("本仓库");
    return s;
}

TEST_F(LotLineMappingTest, EachModeWritesItsColumnsAndLeavesTheOthersEmpty) {
    const auto usual = settings("会员价", "批发价", "批发价");
    struct Case {
        const char* mode;
        LotLineMapping::Settings settings;
        const char *danjia, *shijia, *jinhuodanhao, *cangku, *tejia, *huiyuanjia;
    };
    const Case cases[] = {
        {"全款销售", usual, "9", "9", "J001", "二仓", "-1", ""},
        {"欠款销售", usual, "8", "8", "J001", "二仓", "-1", ""},
        {"销售退货", usual, "9", "9", "J001", "二仓", "-1", "9"},
        {"采购退货", usual, "10", "6", "J001", "二仓", "-1", ""},
        {"收银台", usual, "8", "8", "J001", "二仓", "-1", ""},
        // Merged stock: the cash register's lines carry its own warehouse.
        {"收银台", settings("批发价", "批发价", "会员价", true), "9", "9", "J001", "本仓库", "-1", ""},
        {"新进货单", usual, "10", "6", "", "", "", "9"},
        // Anything but the three price columns reads as 单价.
        {"全款销售", settings("进价", "", "单价"), "10", "10", "J001", "二仓", "-1", ""},
        {"欠款销售", settings("进价", "批发价 ", "单价"), "10", "10", "J001", "二仓", "-1", ""},
        {"收银台", settings("会员价", "会员价", "\"进价\""), "10", "10", "J001", "二仓", "-1", ""},
    };
    const std::pair<const char*, const char*> common[] = {
        {"ID", "1"},          {"商品编号", "P1"}, {"pinming", "苹果"}, {"guige", "大"},
        {"tiaoma", "6901"},   {"danwei", "个"},   {"shuliang", "1"},   {"jinjia", "6"},
        {"gybianhao", "G01"}, {"zjma", "PG"},     {"leibie", "水果"},  {"pinpai", "红星"},
        {"beizhu", "甜"},     {"pifajia", "8"},   {"zhekou", "0.9"},   {"ticheng", "0.05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.settings.posPriceCol.toStdString());
        LineTable t;
        const auto r = LotLineMapping::addLine(t, lot, QString::fromUtf8(c.mode), c.settings);
        ASSERT_EQ(t.rowCount(), 1);
        EXPECT_TRUE(r.added);
        EXPECT_EQ(r.row, 0);
        for (const auto& [field, value] : common)
            EXPECT_EQ(cell(t, 0, field), QString::fromUtf8(value)) << field;
        const std::pair<const char*, const char*> own[] = {
            {"danjia", c.danjia}, {"shijia", c.shijia}, {"jinhuodanhao", c.jinhuodanhao},
            {"cangku", c.cangku}, {"tejia", c.tejia},   {"huiyuanjia", c.huiyuanjia}};
        for (const auto& [field, value] : own)
            EXPECT_EQ(cell(t, 0, field), QString::fromUtf8(value)) << field;
    }
}

TEST_F(LotLineMappingTest, AnUnknownModeWritesNothing) {
    LineTable t;
    const auto r = LotLineMapping::addLine(t, lot, QStringLiteral("调拨"), settings("单价", "单价", "单价"));
    EXPECT_EQ(r.row, -1);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST_F(LotLineMappingTest, TheSameIdRaisesOnlyTheFirstLineThatHoldsIt) {
    const auto s = settings("单价", "单价", "单价");
    // The purchase document keeps ID as text; the comparison is by text either way.
    for (LineTable::Kind idKind : {LineTable::Kind::Integer, LineTable::Kind::Text}) {
        SCOPED_TRACE(int(idKind));
        LineTable t({{QStringLiteral("ID"), idKind, 20}});
        int posted = 0;
        QObject::connect(&t, &LineTable::linePosted, [&posted] { ++posted; });
        LotLineMapping::addLine(t, lot, QStringLiteral("全款销售"), s);
        const auto again = LotLineMapping::addLine(t, lot, QStringLiteral("全款销售"), s);
        ASSERT_EQ(t.rowCount(), 1);
        EXPECT_FALSE(again.added);
        EXPECT_EQ(cell(t, 0, "shuliang"), QStringLiteral("2"));
        EXPECT_EQ(posted, 2);

        // A line of another lot, then a second line of this lot typed to 5.
        const int other = t.append();
        t.set(other, QStringLiteral("ID"), 2);
        t.set(other, QStringLiteral("shuliang"), QStringLiteral("7"));
        const int second = t.append();
        t.set(second, QStringLiteral("ID"), QStringLiteral("1"));
        t.set(second, QStringLiteral("shuliang"), QStringLiteral("5"));
        const auto third = LotLineMapping::addLine(t, lot, QStringLiteral("收银台"), s);
        EXPECT_EQ(third.row, 0);
        EXPECT_EQ(cell(t, 0, "shuliang"), QStringLiteral("3"));
        EXPECT_EQ(cell(t, other, "shuliang"), QStringLiteral("7"));
        EXPECT_EQ(cell(t, second, "shuliang"), QStringLiteral("5"));
        EXPECT_EQ(t.rowCount(), 3);
    }
}

} // namespace
