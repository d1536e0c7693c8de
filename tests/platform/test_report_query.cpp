// A query result as a report's data set: a header table left-joined with its lines,
// columns of both tables reached with or without the table's name, a header
// without lines printed once with empty line fields.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/QueryDataSet.h"
#include "platform/report/Report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

// Runs a real joined query through QueryDataSet into a grouped report, then closes the query and
// prepares again to show that the report reads the query's present state and not a copy of its
// rows.
TEST(ReportQueryTest, JoinedQueryFeedsGroupsAndSums) {
    QTemporaryDir dir;
    db::Connection conn;
    conn.open(dir.filePath(QStringLiteral("data.mdb")), QStringLiteral("k"), true);
    conn.exec(
        QStringLiteral("CREATE TABLE 采购明细表 (编号 INTEGER PRIMARY KEY, 单号 TEXT, 商名 TEXT, 本次总额 REAL)"));
    conn.exec(QStringLiteral(
        "CREATE TABLE 采购明细记录表 (编号 INTEGER PRIMARY KEY, 单号 TEXT, 品名 TEXT, 数量 REAL, 实价 REAL)"));
    conn.exec(QStringLiteral("INSERT INTO 采购明细表 (单号, 商名, 本次总额) VALUES ('JH001', '甲公司', 16), "
                             "('JH002', '乙公司', 0)"));
    conn.exec(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 品名, 数量, 实价) VALUES ('JH001', '可乐', 2, 3.5), "
                             "('JH001', '雪碧', 3, 3)"));
    db::Query q(&conn);
    // Both tables have 编号 and 单号, so SELECT * yields these names twice and the template has to say
    // 采购明细表.单号 to get the header's. The order keeps the lines of one document next to each other,
    // as a group ends when its condition changes.
    q.setSql(
        QStringLiteral("SELECT * FROM 采购明细表 LEFT JOIN 采购明细记录表 ON 采购明细表.单号 = 采购明细记录表.单号 "
                       "ORDER BY 采购明细表.编号, 采购明细记录表.编号"));
    q.Open();
    // Two rows for JH001 with its two lines, and one for JH002, whose line columns are null.
    ASSERT_EQ(q.RecordCount(), 3);

    // Attributes holding field names are in single quotes, so the double quotes around the names
    // need no escaping; the angle brackets in the sum still do.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxGroupHeader Name="G" Height="20" Top="0" Width="718" Condition='SalesMainDB."采购明细表.单号"'>
      <TfrxMemoView Name="Doc" Left="0" Top="0" Width="400" Height="20" Text='[SalesMainDB."采购明细表.单号"] [SalesMainDB."商名"] [SalesMainDB."本次总额"]'/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Top="40" Width="718" DataSetName="SalesMainDB">
      <TfrxMemoView Name="Line" Left="0" Top="0" Width="400" Height="20" Text='[SalesMainDB."品名"]|[SalesMainDB."数量"]'/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="F" Height="20" Top="80" Width="718">
      <TfrxMemoView Name="Sum" Left="0" Top="0" Width="400" Height="20" DisplayFormat.FormatStr="0.00" DisplayFormat.Kind="fkNumeric" Text='[SUM(&lt;SalesMainDB."数量"&gt; * &lt;SalesMainDB."实价"&gt;,MasterData1)]'/>
    </TfrxGroupFooter>
  </TfrxReportPage>
</TfrxReport>)")
                               .toUtf8();
    Report r;
    ASSERT_TRUE(r.loadFromXml(xml));
    const QueryDataSet lines(q);
    r.addDataSet(lines);
    const ReportDocument& doc = r.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    // The first group sums 2 * 3.5 + 3 * 3 = 16, printed as 16.00 by the memo's format. JH002 has
    // no lines: its row prints only the bar between two empty fields, and its sum is 0.00 and not
    // empty.
    EXPECT_EQ(doc.pages[0].texts(),
              QStringList({QStringLiteral("JH001 甲公司 16"), QStringLiteral("可乐|2"), QStringLiteral("雪碧|3"),
                           QStringLiteral("16.00"), QStringLiteral("JH002 乙公司 0"), QStringLiteral("|"),
                           QStringLiteral("0.00")}));

    // Once the query is closed the data set is empty and the report prints no rows.
    q.Close();
    // The page itself remains, with no texts on it: neither the group's header nor its footer
    // prints without rows.
    EXPECT_TRUE(r.prepare().pages[0].texts().isEmpty());
}
