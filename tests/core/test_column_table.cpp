// The column table of the list and settlement windows: each row's marks become the grid
// column's visibility, check box and footer.
#include "core/frames/ColumnTable.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnTable, EachMarkSetsItsOwnPartOfTheColumn) {
    using C = ColumnRow;
    using F = GridColumn::Footer;
    // The rows cover a lone mark, two marks combined with |, and no marks at all. Only the last
    // row gives a fourth value, so it alone expects a caption that differs from its field name;
    // the others fall back to the field.
    const std::vector<GridColumn> columns = columnTable({{"单号", 90, C::Totals},
                                                         {"摘要", 100, C::Hidden},
                                                         {"运费", 60, C::Hidden | C::Sum},
                                                         {"有效", 40, C::Check},
                                                         {"结存金额", 90, C::Plain, "结存总额"}});
    struct Expected {
        const char* field;
        int width;
        bool visible, checkBox;
        F footer;
        const char* footerText;
        const char* caption;
    };
    const Expected expected[] = {
        {"单号", 90, true, false, F::Text, "合计：", "单号"},   {"摘要", 100, false, false, F::None, "", "摘要"},
        {"运费", 60, false, false, F::Sum, "", "运费"},         {"有效", 40, true, true, F::None, "", "有效"},
        {"结存金额", 90, true, false, F::None, "", "结存总额"},
    };
    // This has to be an ASSERT, because the loop indexes expected by the size of columns and would
    // read past the array if the table returned extra columns.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns[i];
        const Expected& e = expected[i];
        // Names the field in a failure message, since the checks below run on the same lines for
        // each row.
        SCOPED_TRACE(e.field);
        EXPECT_EQ(c.fieldName, QString::fromUtf8(e.field));
        EXPECT_EQ(c.width, e.width);
        EXPECT_EQ(c.visible, e.visible);
        EXPECT_EQ(c.checkBox, e.checkBox);
        EXPECT_EQ(c.footer, e.footer);
        EXPECT_EQ(c.footerText, QString::fromUtf8(e.footerText));
        EXPECT_EQ(c.caption(), QString::fromUtf8(e.caption));
    }
}

} // namespace
