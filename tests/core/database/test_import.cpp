// Excel import: pairing, conversion by column type, row-numbered errors, locking.
#include "core/LocalSettings.h"
#include "core/RightsTree.h"
#include "core/TDaoRu.h"
#include "core/TForm1.h"
#include "core/TShowSQLTable.h"
#include "core/frames/ListWindow.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Progress.h"
#include "platform/db/Query.h"
#include "platform/grid/CompoundFile.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "platform/grid/XlsWriter.h"
#include "support/CellEditors.h"
#include "support/FullDisk.h"
#include "support/KeptCountsCheck.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>

namespace {
// Committed workbooks beside this file.
QString fixture(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/") + QString::fromLatin1(name);
}
QByteArray fixtureBytes(const char* name) {
    QFile f(fixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A cell that holds a formula with this stored result.
struct Formula {
    QVariant result;
};
QVariant formula(const QVariant& result) {
    return QVariant::fromValue(Formula{result});
}

using Rows = std::vector<QVariantList>;
} // namespace

Q_DECLARE_METATYPE(Formula)

class Import : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        w = Forms::get<TDaoRu>();
        w->open();
    }
    // Writes a workbook, each sheet first its titles, then its rows.
    QString workbook(const QString& file, const std::vector<std::pair<QString, Rows>>& sheets) {
        XlsWriter x;
        for (size_t i = 0; i < sheets.size(); ++i) {
            if (i == 0)
                x.setSheetName(sheets[i].first);
            else
                x.addSheet(sheets[i].first);
            const Rows& rows = sheets[i].second;
            for (int r = 0; r < int(rows.size()); ++r)
                for (int c = 0; c < rows[size_t(r)].size(); ++c) {
                    const QVariant& v = rows[size_t(r)][c];
                    if (v.canConvert<Formula>())
                        x.setFormula(r, c, v.value<Formula>().result);
                    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                        x.setNumber(r, c, v.toDouble());
                    else if (!v.isNull())
                        x.setText(r, c, v.toString());
                }
        }
        const QString path = folder() + u'/' + file + QStringLiteral(".xls");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(x.workbook());
        return path;
    }
    QString workbook(const QString& sheet, const Rows& rows) { return workbook(sheet, {{sheet, rows}}); }
    // What the 源数据字段 cell's drop-down offers, opened on the first mapping row as a user opens it.
    QStringList offered() {
        EXPECT_GT(w->Mapping->rowCount(), 0);
        auto* box = qobject_cast<QComboBox*>(CellEditors::open(*w->DBGridEh1, 0, 1));
        EXPECT_TRUE(box && box->isEditable()) << "an editable drop-down";
        const QStringList items = box ? CellEditors::items(*box) : QStringList{QStringLiteral("(no drop-down)")};
        CellEditors::close(*w->DBGridEh1);
        return items;
    }
    QStringList sheets() const {
        QStringList out;
        for (int i = 0; i < w->FlatComboBox1->count(); ++i)
            out << w->FlatComboBox1->itemText(i);
        return out;
    }
    void target(const QString& table) {
        w->FlatComboBox6->setCurrentText(table);
        w->FlatComboBox6Exit();
    }
    QStringList mapped() const {
        QStringList out;
        for (int r = 0; r < w->Mapping->rowCount(); ++r)
            out << w->Mapping->value(r, 0).toString();
        return out;
    }
    // Deletes the pairings whose target column is not in keep, as "删除所选" does.
    void keepOnly(const QStringList& keep) {
        for (int r = w->Mapping->rowCount() - 1; r >= 0; --r)
            if (!keep.contains(w->Mapping->value(r, 0).toString())) {
                w->DBGridEh1->setCurrentRow(r);
                w->FlatButton1Click();
            }
        EXPECT_EQ(mapped().size(), keep.size());
    }
    TDaoRu* w = nullptr;
};

TEST_F(Import, SameNameColumnsPairThemselvesAndAMissingOneStopsBeforeAnyRow) {
    const QString path = workbook(QStringLiteral("供应商"), {{"商号", "商名", "联系方式", "余额"},
                                                             {"G01", "甲公司", 13800138000.0, 120.5},
                                                             {"G02", "乙公司", QVariant(), 0.0}});
    target(QStringLiteral("供应商表"));
    EXPECT_EQ(mapped().first(), QStringLiteral("商号")); // no ID
    EXPECT_FALSE(mapped().contains(QStringLiteral("ID")));
    prompt.answerOpenFile(path, QStringLiteral("请选择一个将要导入的EXCEL文件"));
    w->FlatButton4Click();
    EXPECT_EQ(w->FlatComboBox1->currentText(), QStringLiteral("供应商"));
    EXPECT_EQ(offered(), QStringList({"余额", "联系方式", "商名", "商号"}));

    prompt.expectMessage(QStringLiteral("提示：[区域]源数据字段不存在，请更改或者删除！"));
    w->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 供应商表")), QStringLiteral("0"));

    keepOnly({"商号", "商名", "联系方式", "余额"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(商号 || '|' || 商名 || '|' || COALESCE(联系方式, 'NULL') || '|' "
                              "|| 余额, ';') FROM 供应商表")),
        QStringLiteral("G01|甲公司|13800138000|120.5;G02|乙公司|NULL|0.0"));
    EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("2/2"));

    // The viewer shows the table.
    w->FlatButton3Click();
    auto* v = Forms::get<TShowSQLTable>();
    EXPECT_EQ(v->RzPanel1->text(), QStringLiteral("供应商表"));
    EXPECT_EQ(v->ADOQuery1->RecordCount(), 2);
}

TEST_F(Import, ABadValueNamesItsRowAndKeepsTheRowsBefore) {
    const Rows rows = {{"商品编号", "品名", "进价"},
                       {"P1", "绿茶", 2.5},
                       {QVariant(), "跳过", "不是数字"}, // empty first column: skipped
                       {"P3", "红茶", "abc"},
                       {"P4", "可乐", 3.0}};
    const QString path = workbook(QStringLiteral("商品"), rows);
    target(QStringLiteral("商品表"));
    ASSERT_TRUE(w->chooseWorkbook(path));
    keepOnly({"商品编号", "品名", "进价"});
    prompt.expectMessage(
        QStringLiteral("第[3]行有错误，导入中止，第[3]行前的数据已导入。错误描述：字段[进价]的值[abc]不是数字。"));
    w->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(商品编号 || ':' || 进价) FROM 商品表")),
              QStringLiteral("P1:2.5"));

    // The first row wrong: its own message.
    const QString first = workbook(QStringLiteral("首行"), {{"商品编号", "品名", "进价"}, {"Q1", "x", "1,5"}});
    ASSERT_TRUE(w->chooseWorkbook(first));
    prompt.expectMessage(QStringLiteral("首行有错误，错误描述：字段[进价]的值[1,5]不是数字。"));
    w->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 商品表")), QStringLiteral("1"));

    // A sheet the workbook does not have.
    w->FlatComboBox1->setEditText(QStringLiteral("不存在"));
    prompt.expectMessage(QStringLiteral("找不到[ 不存在 ]表,请确认表名是否有误。"));
    w->FlatButton6Click();
}

TEST_F(Import, LotsKeepTheirFiguresAndARefusedRowLeavesTheRowsBeforeCommitted) {
    // Lots of two products, the second refused by the database at its second lot.
    const Rows lots = {{"仓库", "商品编号", "品名", "助记码", "数量", "库存下限", "入库时间"},
                       {"本仓库", "A01", "绿茶", "LC", 1.0, 2.0, "2024-05-01 09:00:00"},
                       {"二仓", "A01", "绿茶", "LC", 0.5, 2.0, "2024-04-01 09:00:00"},
                       {"本仓库", "B01", "饼干", "BG", 7.0, 2.0, "2024-05-02 09:00:00"},
                       {"本仓库", "B01", "拒绝", "BG", 1.0, 2.0, "2024-05-03 09:00:00"},
                       {"本仓库", "C01", "可乐", "KL", 1.0, 2.0, "2024-05-04 09:00:00"}};
    execute(QStringLiteral("CREATE TRIGGER 拒绝 BEFORE INSERT ON 库存表 WHEN new.品名 = '拒绝' BEGIN "
                           "SELECT RAISE(ABORT, '不接受此行'); END"));
    target(QStringLiteral("库存表"));
    ASSERT_TRUE(w->chooseWorkbook(workbook(QStringLiteral("库存"), lots)));
    keepOnly({"仓库", "商品编号", "品名", "助记码", "数量", "库存下限", "入库时间"});
    prompt.expectMessage(QStringLiteral("第[4]行有错误，导入中止，第[4]行前的数据已导入。错误描述：不接受此行"));
    w->FlatButton6Click();
    EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("3/5"));

    // Committed: another program reads them, and the figures the file keeps count them.
    db::Connection other;
    other.open(dataFile(QStringLiteral("data.mdb")), LocalSettings::load().databasePassword());
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 商品编号, 数量 FROM 库存表 ORDER BY ID"), &other),
              QStringList({"本仓库|A01|1", "二仓|A01|0.5", "本仓库|B01|7"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 助记码, 批次, 最早时间 FROM 助记码批次 WHERE 批次 > 0 ORDER BY 仓库, "
                                  "助记码"),
                   &other),
              QStringList({"二仓|LC|1|2024-04-01 09:00:00", "本仓库|BG|1|2024-05-02 09:00:00",
                           "本仓库|LC|1|2024-05-01 09:00:00"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = '库存不足商品'")), QStringLiteral("1"));
    EXPECT_EQ(KeptCountsCheck::differences(other), QStringList());
    other.close();

    // The rest, once the row is let in.
    execute(QStringLiteral("DROP TRIGGER 拒绝"));
    ASSERT_TRUE(w->chooseWorkbook(workbook(QStringLiteral("其余"), Rows{lots[0], lots[4], lots[5]})));
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(count(QStringLiteral("库存表")), 5);
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

class ImportOnAFullDisk : public Import {
protected:
    void SetUp() override {
        FullDisk::install(); // before the fixture's connection opens
        Import::SetUp();
    }
    void TearDown() override {
        FullDisk::setFull(false);
        Import::TearDown();
    }
};

// A data file that cannot grow is no refusal of a row: the import stops with the file's words,
// and nothing of the batch that met it is written.
TEST_F(ImportOnAFullDisk, StopsWithTheFilesWordsAndWritesNothingOfItsBatch) {
    const QString path = workbook(QStringLiteral("供应商"), {{"商号", "商名"}, {"G01", "甲公司"}, {"G02", "乙公司"}});
    target(QStringLiteral("供应商表"));
    ASSERT_TRUE(w->chooseWorkbook(path));
    keepOnly({"商号", "商名"});
    const QString folder = QDir::toNativeSeparators(QFileInfo(dataFile(QStringLiteral("data.mdb"))).absolutePath());
    prompt.expectMessage(QStringLiteral("首行有错误，错误描述：数据文件无法写入（磁盘已满）：") + folder +
                         QStringLiteral(" [database or disk is full]"));
    FullDisk::setFull(true);
    w->FlatButton6Click();
    FullDisk::setFull(false);
    EXPECT_EQ(count(QStringLiteral("供应商表")), 0);

    // The disk has room again: the same import goes through.
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(count(QStringLiteral("供应商表")), 2);
}

TEST_F(Import, WorkbookOfAnotherProgramConvertsByColumnType) {
    target(QStringLiteral("商品表"));
    ASSERT_TRUE(w->chooseWorkbook(fixture("products_libreoffice.xls")));
    EXPECT_EQ(sheets(), QStringList({"说明", "商品"}));
    w->FlatComboBox1->setCurrentText(QStringLiteral("商品"));
    w->FlatComboBox1Exit();
    EXPECT_EQ(offered(), QStringList({"创建时间", "特价", "进价", "条码", "品名", "商品编号"}));
    keepOnly({"商品编号", "品名", "条码", "进价", "特价", "创建时间"});
    Clock::set(QDateTime(QDate(2026, 5, 20), QTime(10, 0, 0)));
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    db::Query q(&connection());
    q.setSql(QStringLiteral("SELECT * FROM 商品表 ORDER BY ID"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    // A number into a text column keeps every digit; a flag becomes -1/0; a date cell its date.
    EXPECT_EQ(q.asString(QStringLiteral("条码")), QStringLiteral("6901234567890"));
    EXPECT_EQ(q.asFloat(QStringLiteral("进价")), 2.5);
    EXPECT_EQ(q.value(QStringLiteral("特价")).toLongLong(), -1);
    EXPECT_EQ(q.asString(QStringLiteral("创建时间")), QStringLiteral("2024-03-05"));
    q.Next();
    EXPECT_EQ(q.asString(QStringLiteral("品名")), QStringLiteral("红茶"));
    EXPECT_TRUE(q.isNull(QStringLiteral("条码"))); // an empty cell leaves its column unset
    EXPECT_EQ(q.value(QStringLiteral("特价")).toLongLong(), 0);
    EXPECT_EQ(q.asString(QStringLiteral("创建时间")), QStringLiteral("2026-05-20 10:00:00"));
}

// An older file declares its texts without their collation and its flags without their default:
// each column still takes a value of the kind the layout gives it. A text that looks like a date,
// and a number, come into a text column as the sheet shows them; "是" into a flag is -1; the date
// column takes the canonical text.
TEST_F(Import, AnOlderFilesColumnsConvertByTheKindTheLayoutGivesThem) {
    oldLayout(QStringLiteral("商品表"));
    ASSERT_FALSE(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '商品表'")).contains(u"NOCASE"));
    const Rows products = {{"商品编号", "品名", "规格", "条码", "特价", "创建时间"},
                           {"P1", "2024.5.1", "2024/5/1", 6901234567890.0, "是", "2024/5/1 8:30"},
                           {"P2", "红茶", "2024-05-01 00:00:00", "2024-5-1", "否", "2024-05-01 00:00:00"}};
    target(QStringLiteral("商品表"));
    ASSERT_TRUE(w->chooseWorkbook(workbook(QStringLiteral("商品"), products)));
    keepOnly({"商品编号", "品名", "规格", "条码", "特价", "创建时间"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 品名, 规格, 条码, 特价, 创建时间 FROM 商品表 ORDER BY ID")),
              QStringList({"P1|2024.5.1|2024/5/1|6901234567890|-1|2024-05-01 08:30:00",
                           "P2|红茶|2024-05-01 00:00:00|2024-5-1|0|2024-05-01"}));
}

TEST_F(Import, StaffComeInWithoutPasswordsOrRights) {
    target(QStringLiteral("员工资料表"));
    EXPECT_FALSE(mapped().contains(QStringLiteral("密码")));
    EXPECT_FALSE(mapped().contains(QStringLiteral("权限")));
    const QString path =
        workbook(QStringLiteral("员工"), {{"姓名", "可登录", "密码", "权限"}, {"王五", "是", "abc", "111"}});
    ASSERT_TRUE(w->chooseWorkbook(path));
    keepOnly({"姓名", "可登录"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 可登录 || '|' || COALESCE(密码, 'NULL') || '|' || 权限 FROM 员工资料表 "
                                    "WHERE 姓名 = '王五'")),
              QStringLiteral("-1|NULL|") + RightsTree::noRights());
}

TEST_F(Import, TheWindowIsLockedWhileItRuns) {
    Rows rows = {{"商品编号"}};
    for (int i = 0; i < 5; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i)});
    ASSERT_TRUE(w->chooseWorkbook(workbook(QStringLiteral("锁定"), rows)));
    target(QStringLiteral("商品表"));
    keepOnly({"商品编号"});
    bool sawRunning = false;
    // Served by the progress dialog's pass over the events: a second start and a close.
    ProgressRecorder shown;
    QTimer::singleShot(0, w, [this, &sawRunning] {
        sawRunning = w->isRunning() && !w->FlatButton6->isEnabled();
        w->FlatButton6Click();
        w->close();
    });
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FlatButton6->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 商品表")), QStringLiteral("5"));
}

// "开始导入" under its dialog "导入数据": the sheet read, then the rows written, each step shown
// in the dialog, and the message it ends with shown once the dialog is gone. A timer due in
// the meantime runs only after the import: it would run on the connection the import holds.
TEST_F(Import, ShowsTheSheetReadAndTheRowsWrittenAndHoldsTimersBackUntilItEnds) {
    const struct {
        const char* sheet;
        QVariant thirdCost;
        const char* message;
        int written;
    } cases[] = {
        {"全部", 3.0, "导入操作完毕!", 40},
        {"第三行错", "abc", "第[3]行有错误，导入中止，第[3]行前的数据已导入。错误描述：字段[进价]的值[abc]不是数字。",
         2},
    };
    target(QStringLiteral("商品表"));
    keepOnly({"商品编号", "品名", "进价"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        execute(QStringLiteral("DELETE FROM 商品表"));
        Rows rows = {{"商品编号", "品名", "进价"}};
        for (int i = 1; i <= 40; ++i)
            rows.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i), i == 3 ? c.thirdCost : 2.5});
        ASSERT_TRUE(w->chooseWorkbook(workbook(QString::fromUtf8(c.sheet), rows)));

        int fired = 0;
        bool firedWhileImporting = false;
        QTimer due;
        due.setSingleShot(true);
        QObject::connect(&due, &QTimer::timeout, [&] {
            ++fired;
            firedWhileImporting = w->isRunning() || Progress::running();
        });
        ProgressRecorder recorder;
        const size_t shownBefore = prompt.shown().size();
        prompt.expectMessage(QString::fromUtf8(c.message));
        due.start(0);
        w->FlatButton6Click();
        EXPECT_EQ(fired, 0);

        EXPECT_EQ(recorder.operations(), QStringList{QStringLiteral("导入数据")});
        EXPECT_EQ(recorder.stepTexts(), QStringList({"读取表格", "写入 商品表"}));
        EXPECT_TRUE(recorder.allShown());
        EXPECT_EQ(recorder.steps.back().title, QStringLiteral("导入数据"));
        EXPECT_EQ(recorder.steps.back().total, 40);
        EXPECT_EQ(Progress::dialog(), nullptr);
        ASSERT_EQ(prompt.shown().size(), shownBefore + 1);
        EXPECT_FALSE(prompt.shown().back().duringProgress);
        EXPECT_EQ(count(QStringLiteral("商品表")), c.written);
        EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("%1/40").arg(c.written));

        EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }));
        EXPECT_FALSE(firedWhileImporting);
    }
}

TEST_F(Import, FormulaCellsBringTheirStoredResults) {
    target(QStringLiteral("商品表"));
    const QString path = workbook(QStringLiteral("公式"),
                                  {{"商品编号", "品名", "进价", "特价", "条码"},
                                   {"P1", formula("绿茶"), formula(2.5), formula(true), formula(6901234567890.0)},
                                   {formula("P2"), "红茶", formula(3.0), formula(false), formula("")},
                                   {formula(""), "跳过", 1.0}, // empty result: skipped
                                   {"P4", "可乐", formula(false), formula(1.0)}});
    ASSERT_TRUE(w->chooseWorkbook(path));
    keepOnly({"商品编号", "品名", "进价", "特价", "条码"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 品名, 进价, 特价, COALESCE(条码, 'NULL') FROM 商品表 ORDER BY ID")),
              QStringList({"P1|绿茶|2.5|-1|6901234567890", "P2|红茶|3|0|NULL", "P4|可乐|0|-1|NULL"}));
    EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("4/4"));
}

TEST_F(Import, EveryReadableWorkbookListsItsSheets) {
    const QString path =
        workbook(QStringLiteral("四表"), {{"说明", {{"本簿有四张表"}}},
                                          {"供应商", {{"商号", "商名"}, {"G01", "甲公司"}}},
                                          {"商品", {{"商品编号", "品名"}, {"P1", "绿茶"}, {"P2", "红茶"}}},
                                          {"客户", {{"客户编号"}, {"K1"}}}});
    {
        // Other programs write an empty text as a LABEL record of no characters; put one
        // at the end of the last sheet, before its EOF, so that no sheet moves.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray stream = CompoundFile::readStream(f.readAll(), QStringLiteral("Workbook")).value();
        // LABEL, 9 bytes: row 1, column 1, cell format 15, no characters.
        stream.insert(stream.size() - 4, QByteArray::fromHex("04020900010001000f00000000"));
        f.resize(0);
        f.write(CompoundFile::withStream(QStringLiteral("Workbook"), stream));
    }
    target(QStringLiteral("商品表"));
    prompt.answerOpenFile(path, QStringLiteral("请选择一个将要导入的EXCEL文件"));
    w->FlatButton4Click();
    EXPECT_EQ(sheets(), QStringList({"说明", "供应商", "商品", "客户"}));
    EXPECT_EQ(w->FlatComboBox1->currentText(), QStringLiteral("说明"));
    EXPECT_EQ(offered(), QStringList({"本簿有四张表"}));

    // The third sheet's rows, not the first's.
    w->FlatComboBox1->setCurrentText(QStringLiteral("商品"));
    w->FlatComboBox1Exit();
    EXPECT_EQ(offered(), QStringList({"品名", "商品编号"}));
    keepOnly({"商品编号", "品名"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 品名 FROM 商品表 ORDER BY ID")),
              QStringList({"P1|绿茶", "P2|红茶"}));
}

// A file that cannot be read leaves no workbook chosen: "开始导入" then imports nothing,
// neither this file nor the one chosen before it.
TEST_F(Import, AWorkbookThatCannotBeReadSaysSoAndLeavesNoneChosen) {
    const QString good = workbook(QStringLiteral("商品"), {{"商品编号"}, {"P1"}});
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"文本.xls", "商品编号,品名\nP1,绿茶\n"},
        {"空文件.xls", {}},
        {"半个.xls", bytes.left(bytes.size() / 2)},
        {"无工作簿.xls", CompoundFile::withStream(QStringLiteral("Other"), bytes)},
        // Damaged containers of a readable workbook (data/make_workbooks.py): none is read by
        // anything else when the compound file's reader refuses it.
        {"分配表过长.xls", fixtureBytes("damaged_allocation_count.xls")},
        {"小扇区.xls", fixtureBytes("damaged_mini_sector_size.xls")},
        {"流过长.xls", fixtureBytes("damaged_stream_size.xls")},
        {"只有图表.xls",
         [] { // a workbook whose one sheet is a chart: no rows to import
             XlsWriter x;
             QByteArray b = x.workbook();
             const qsizetype at = b.indexOf(QByteArray("\x85\x00", 2));
             b[at + 4 + 5] = 2; // BOUNDSHEET's sheet type: chart
             return b;
         }()},
    };
    target(QStringLiteral("商品表"));
    keepOnly({"商品编号"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w->chooseWorkbook(good));
        const QString path = folder() + u'/' + QString::fromUtf8(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        prompt.answerOpenFile(path, QStringLiteral("请选择一个将要导入的EXCEL文件"));
        prompt.expectMessage(QStringLiteral("无法读取EXCEL文件[") + path + QStringLiteral("]。"));
        w->FlatButton4Click();
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_TRUE(w->FileName.isEmpty());
        EXPECT_TRUE(sheets().isEmpty());
        EXPECT_EQ(w->FlatComboBox1->currentText(), QStringLiteral("请选择EXCEL"));
        EXPECT_TRUE(offered().isEmpty());
        prompt.expectMessage(QStringLiteral("找不到[ 请选择EXCEL ]表,请确认表名是否有误。"));
        w->FlatButton6Click();
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 商品表")), QStringLiteral("0"));
    }
    // A readable workbook chosen afterwards imports as ever.
    ASSERT_TRUE(w->chooseWorkbook(good));
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(商品编号) FROM 商品表")), QStringLiteral("P1"));
}

// A sheet is read by the cells it holds: one that declares 65,536 rows and titles its 256th
// column gives the rows up to its last value, not 65,535 empty ones.
TEST_F(Import, ASheetIsReadByTheCellsItHoldsNotTheSizeItDeclares) {
    target(QStringLiteral("商品表"));
    ASSERT_TRUE(w->chooseWorkbook(fixture("declared_65536_rows.xls")));
    const QStringList columns = offered();
    ASSERT_EQ(columns.size(), 256);
    EXPECT_EQ(columns.first(), QStringLiteral("备注"));
    EXPECT_EQ(columns.mid(254), QStringList({"品名", "商品编号"}));
    keepOnly({"商品编号", "品名"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("2/2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, COALESCE(品名, 'NULL') FROM 商品表 ORDER BY ID")),
              QStringList({"P1|绿茶", "P2|NULL"}));
}

// Numbers no day of the years 1 to 9999 can be are refused by a date column, and NaN and the
// infinities (as texts or cells) by a number column, each with its column's message; the last
// days a date column holds come in.
TEST_F(Import, NumbersAColumnCannotHoldAreRefusedWithItsMessage) {
    const struct {
        const char* sheet;
        const char* refusal; // empty: taken, as stored
        const char* stored;
    } cases[] = {
        {"日期1e20", "字段[购置日期]的值[1E20]不是日期。", ""},
        {"日期1e11", "字段[购置日期]的值[100000000000]不是日期。", ""},
        {"日期inf", "字段[购置日期]的值[INF]不是日期。", ""},
        {"日期nan", "字段[购置日期]的值[NAN]不是日期。", ""},
        {"日期-1e6", "字段[购置日期]的值[-1000000]不是日期。", ""},
        {"日期进到10000年", "字段[购置日期]的值[2958466]不是日期。", ""},
        {"日期9999年末", "", "9999-12-31 12:00:00"},
        {"日期1年初", "", "0001-01-01"},
        {"数字nan", "字段[进价]的值[nan]不是数字。", ""},
        {"数字inf", "字段[进价]的值[inf]不是数字。", ""},
        {"数字-inf", "字段[进价]的值[ -inf]不是数字。", ""},
        {"数字NaN格", "字段[进价]的值[NAN]不是数字。", ""},
    };
    ASSERT_TRUE(w->chooseWorkbook(fixture("day_and_amount_numbers.xls")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const bool day = QString::fromUtf8(c.sheet).startsWith(u"日期");
        const QString table = day ? QStringLiteral("固定资产表") : QStringLiteral("商品表");
        const QString key = day ? QStringLiteral("资产编号") : QStringLiteral("商品编号");
        const QString column = day ? QStringLiteral("购置日期") : QStringLiteral("进价");
        target(table);
        keepOnly({key, column});
        w->FlatComboBox1->setCurrentText(QString::fromUtf8(c.sheet));
        w->FlatComboBox1Exit();
        prompt.expectMessage(*c.refusal ? QStringLiteral("首行有错误，错误描述：") + QString::fromUtf8(c.refusal)
                                        : QStringLiteral("导入操作完毕!"));
        w->FlatButton6Click();
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2").arg(column, table)),
                  *c.refusal ? QStringList() : QStringList{QString::fromUtf8(c.stored)});
        execute(QStringLiteral("DELETE FROM ") + table);
    }
}

// Stamps of every form a sheet can hold come in as the canonical text of their instant, so
// that "本月数据" (later than midnight of the first) leaves out midnight of the first in any
// form and takes the second after it; a day number is that day in any time zone.
TEST_F(Import, DateTextsOfEveryFormComeInAsTheCanonicalTextOfTheirInstant) {
    // A zone whose offset in 1899 (local mean time) was not whole minutes.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    struct ZoneBack {
        QByteArray zone;
        ~ZoneBack() {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        }
    } back{zone};
    Clock::set(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    const QString path = workbook(QStringLiteral("资产"), {{"资产编号", "时间", "购置日期"},
                                                           {"Z1", "2024-05-01 00:00:00", 45413.0},
                                                           {"Z2", "2024-05-01T00:00:00", 45413.75},
                                                           {"Z3", "2024-05-01 00:00:00.000", "2024/5/1"},
                                                           {"Z4", "2024-05-01 00:00:01", "2024-05-01T08:30:00"},
                                                           {"Z5", "2024/5/1 0:00:01", "见发票"},
                                                           {"Z6", "2024-04-30 23:59:59", "2024-05-01 08:30:00.5"}});
    target(QStringLiteral("固定资产表"));
    ASSERT_TRUE(w->chooseWorkbook(path));
    keepOnly({"资产编号", "时间", "购置日期"});
    prompt.expectMessage(QStringLiteral("导入操作完毕!"));
    w->FlatButton6Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 时间, 购置日期 FROM 固定资产表 ORDER BY ID")),
              QStringList({"Z1|2024-05-01|2024-05-01", "Z2|2024-05-01|2024-05-01 18:00:00", "Z3|2024-05-01|2024-05-01",
                           "Z4|2024-05-01 00:00:01|2024-05-01 08:30:00", "Z5|2024-05-01 00:00:01|见发票",
                           "Z6|2024-04-30 23:59:59|2024-05-01 08:30:00.5"}));

    ListWindow::Design d;
    d.table = QStringLiteral("固定资产表");
    d.title = QStringLiteral("资产");
    d.layoutSection = QStringLiteral("TestAssets");
    d.columns = {GridColumn::make(QStringLiteral("资产编号"), 80)};
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, QString()}};
    d.initialLoad = -1;
    d.idColumn = QStringLiteral("ID");
    ListWindow list(d);
    list.load(0);
    QStringList listed;
    for (int r = 0; r < list.ADOQuery1->RecordCount(); ++r)
        listed << list.ADOQuery1->value(r, list.ADOQuery1->fieldIndex(QStringLiteral("资产编号"))).toString();
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Z4", "Z5"}));
}
