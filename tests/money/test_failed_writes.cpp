// Every window that saves a document under a reserved number, on a file that refuses the
// write: a full disk, a read-only file, another program holding it. The save says what
// failed in one message, writes nothing and keeps the document on the screen; once the
// cause is gone the same save posts it. A number that could not be reserved (clearing for
// the next document) is said once and leaves the number box empty; the save then reserves
// before it asks anything, says the cause alone while it lasts, and afterwards shows the
// number it reserved before its question and stores the document under that number.
#include "core/LocalSettings.h"
#include "core/frames/DocumentWindow.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "inventory/TransferPosting.h"
#include "money/TAdd_shouzhi.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/CashRegisterFixture.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"
#include "sales/TSelectKeHuForm.h"
#include "support/FullDisk.h"
#include "support/InterleavedPrompt.h"
#include "support/KeptCountsCheck.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>
#include <optional>

namespace {

// A posting window: how it is opened, how one line is entered into it, the table its
// header goes into (with the column a save fills) and what it says when saved.
struct Kind {
    const char* name;
    std::function<DocumentWindow*()> open;
    std::function<void(DocumentWindow*)> enterLine;
    const char* header;
    const char* completion;
    const char* done; // empty: the window says nothing when it has saved
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

// Moves a picker's list to the row whose column holds value.
void chooseRow(db::Query& q, const char* column, const QVariant& value) {
    for (q.First(); !q.Eof(); q.Next())
        if (q.value(q.RecNo(), q.fieldIndex(QString::fromUtf8(column))) == value)
            return;
    ADD_FAILURE() << "no row with " << column << " " << value.toString().toStdString();
}

template <class W> std::function<DocumentWindow*()> opened() {
    return [] {
        W* w = Forms::get<W>();
        w->open();
        // Opened from the main window: the window is also brought forward.
        w->FormActivate();
        return w;
    };
}

class FailedWrites;

// A cause that makes the file refuse writes, and what the save and a reservation then say.
struct Cause {
    const char* name;
    std::function<void(FailedWrites&, bool)> set;
    QString save;        // the save's message
    QString reservation; // after "未能取得单号："
};

class FailedWrites : public CashRegisterFixture, public ::testing::WithParamInterface<Kind> {
public:
    void SetUp() override {
        FullDisk::install();
        CashRegisterFixture::SetUp();
        connection().setBusyLimit(200);
        f->JianzhangDone = true;
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲商行')"));
        addCustomer("C01", "甲店", "批发", "1");
        // P1 is bought and sold, from lot 1; X is made of one P1.
        ASSERT_EQ(addLot("P1", "苹果", "6901", "PG", "100", "8"), 1);
        execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 助记码, 条码, 规格, 单位, 进价, 单价, 批发价, "
                               "会员价, 默认折扣, 提成率) VALUES ('P1', '苹果', 'PG', '6901', '大', '个', 5, 8, 7, "
                               "7.5, 1, 0), ('X', '礼盒', 'LH', '6911', '盒', '个', 20, 30, 25, 28, 1, 0)"));
        execute(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 数量) VALUES ('X', 'P1', 1)"));
        const QString folder = QDir::toNativeSeparators(QFileInfo(dataFile(QStringLiteral("data.mdb"))).absolutePath());
        const QString full =
            QStringLiteral("数据文件无法写入（磁盘已满）：") + folder + QStringLiteral(" [database or disk is full]");
        const QString readOnly = QStringLiteral("数据文件无法写入（只读）：") + folder +
                                 QStringLiteral(" [attempt to write a readonly database]");
        causes = {
            {"full", [](FailedWrites&, bool on) { FullDisk::setFull(on); }, full, full},
            {"read-only",
             [](FailedWrites& t, bool on) {
                 t.connection().exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0));
             },
             readOnly, readOnly},
            // Another program keeps the file for a write of its own.
            {"busy",
             [](FailedWrites& t, bool on) {
                 if (on) {
                     t.other.open(t.dataFile(QStringLiteral("data.mdb")), LocalSettings::load().databasePassword());
                     t.other.exec(QStringLiteral("BEGIN IMMEDIATE"));
                 } else {
                     t.other.close();
                 }
             },
             QStringLiteral("数据库正忙，本单未保存，请稍后重试。"), QStringLiteral("数据库正忙，请稍后重试。")},
        };
    }
    void TearDown() override {
        FullDisk::setFull(false);
        other.close();
        CashRegisterFixture::TearDown();
    }

    // Every row of every table, to see that nothing was written.
    QStringList everything() { return KeptCountsCheck::everyRow(connection()); }
    int saved(const Kind& k) {
        return count(QString::fromUtf8(k.header),
                     QStringLiteral("%1 IS NOT NULL").arg(QString::fromUtf8(k.completion)));
    }
    // Saves with the question answered Yes: the window's completion message, and true.
    // Returns what the number box showed when the posting question was asked.
    QString saveExpectingSuccess(const Kind& k, DocumentWindow* doc) {
        std::optional<QString> asked;
        InterleavedPrompt watch(prompt, {}, [&] {
            if (!asked)
                asked = doc->documentNumber();
        });
        Prompt* previous = Prompt::install(&watch);
        prompt.answerQuestion(true);
        if (*k.done)
            prompt.expectMessage(QString::fromUtf8(k.done));
        EXPECT_TRUE(doc->saveDocument());
        Prompt::install(previous);
        EXPECT_TRUE(asked) << "the posting question was asked";
        return asked.value_or(QString());
    }
    // The 单号 of the header row saved last (its placeholder is the newest filled row).
    QString lastSaved(const Kind& k) {
        return scalar(QStringLiteral("SELECT 单号 FROM %1 WHERE %2 IS NOT NULL ORDER BY 编号 DESC LIMIT 1")
                          .arg(QString::fromUtf8(k.header), QString::fromUtf8(k.completion)));
    }
    void expectPromptsDone() {
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join(u'\n').toStdString();
    }

    db::Connection other;
    std::vector<Cause> causes;
};

TEST_P(FailedWrites, OneMessageNothingWrittenAndSavedOnceTheCauseIsGone) {
    const Kind& k = GetParam();
    DocumentWindow* doc = k.open();
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.name);
        // The window holds its number; the save meets the cause.
        k.enterLine(doc);
        const int lines = doc->MemTableEh1->rowCount();
        ASSERT_GT(lines, 0);
        const QString number = doc->documentNumber();
        const int before = saved(k);
        QStringList rows = everything();
        c.set(*this, true);
        prompt.answerQuestion(true).expectMessage(c.save);
        EXPECT_FALSE(doc->saveDocument());
        c.set(*this, false);
        expectPromptsDone();
        EXPECT_EQ(everything(), rows) << "nothing written";
        EXPECT_EQ(doc->MemTableEh1->rowCount(), lines) << "the document stays on the screen";
        EXPECT_EQ(doc->documentNumber(), number) << "the number held stays shown";
        EXPECT_EQ(saveExpectingSuccess(k, doc), number);
        expectPromptsDone();
        EXPECT_EQ(saved(k), before + 1);
        EXPECT_EQ(count(QString::fromUtf8(k.header),
                        QStringLiteral("单号 = '%1' AND %2 IS NOT NULL").arg(number, QString::fromUtf8(k.completion))),
                  1);

        // The next number cannot be reserved: said once, however often the window tries, and
        // the number box shows no number meanwhile (neither the saved one nor another).
        c.set(*this, true);
        prompt.expectMessage(QStringLiteral("未能取得单号：") + c.reservation);
        doc->clearForNextDocument();
        EXPECT_EQ(doc->documentNumber(), QString());
        doc->FormActivate();
        doc->clearForNextDocument();
        expectPromptsDone();
        EXPECT_EQ(doc->documentNumber(), QString());
        k.enterLine(doc);
        rows = everything();
        // The save reserves before it asks: the cause alone, no question.
        prompt.expectMessage(c.save);
        EXPECT_FALSE(doc->saveDocument());
        c.set(*this, false);
        expectPromptsDone();
        EXPECT_EQ(everything(), rows) << "nothing written";
        EXPECT_EQ(doc->MemTableEh1->rowCount(), lines);
        EXPECT_EQ(doc->documentNumber(), QString());
        // The number the save reserves is in the box when it asks, and the document is stored
        // under it.
        const QString asked = saveExpectingSuccess(k, doc);
        expectPromptsDone();
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_NE(asked, number);
        EXPECT_EQ(saved(k), before + 2);
        EXPECT_EQ(lastSaved(k), asked) << "stored under the number shown at the question";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT 单号) FROM %1 WHERE %2 IS NOT NULL AND 单号 <> ''")
                             .arg(QString::fromUtf8(k.header), QString::fromUtf8(k.completion)))
                      .toInt(),
                  before + 2)
            << "each saved under a number of its own";
    }
    doc->close();
    EXPECT_EQ(doc->documentNumber(), QString()) << "the number released with the window";
}

template <class W> void quickP1(DocumentWindow* w) {
    static_cast<W*>(w)->quickEntry(QStringLiteral("商品编号"), QStringLiteral("P1"));
}
// The customer C01 chosen in the window's customer picker, then P1.
template <class W> void customerAndP1(DocumentWindow* w) {
    auto* d = static_cast<W*>(w);
    d->RzButtonEdit1ButtonClick();
    auto* k = Forms::get<TSelectKeHuForm>();
    chooseRow(*k->ADOQuery1, "客户编号", QStringLiteral("C01"));
    k->FlatButton2Click();
    quickP1<W>(w);
}

const Kind kinds[] = {
    {"CashRegister", opened<TSalesTable>(), quickP1<TSalesTable>, "销售记录表", "仓库", ""},
    {"CashSale", opened<TSalesBox>(), customerAndP1<TSalesBox>, "销售记录表", "仓库", "操作完成!"},
    {"CreditSale", opened<TSalesTemp>(), customerAndP1<TSalesTemp>, "销售记录表", "仓库", "操作完成!"},
    {"SalesReturn", opened<TSalesTuiBox>(), customerAndP1<TSalesTuiBox>, "退货明细记录", "收货仓库", "操作完成!"},
    {"Purchase", opened<TJinHuoDan>(),
     [](DocumentWindow* w) {
         // A fresh window holds no freight and no paid amount: the user types them.
         auto* d = static_cast<TJinHuoDan*>(w);
         d->DBNumberEditEh2->setText(QStringLiteral("0"));
         d->DBNumberEditEh1->setText(QStringLiteral("0"));
         quickP1<TJinHuoDan>(w);
     },
     "采购明细表", "仓库", "操作完成!"},
    {"PurchaseReturn", opened<TJinHuoTuiBox>(),
     [](DocumentWindow* w) {
         auto* d = static_cast<TJinHuoTuiBox*>(w);
         d->RzComboBox1->setCurrentIndex(d->RzComboBox1->findText(QStringLiteral("商品编号")));
         d->RzButtonEdit2->setText(QStringLiteral("P1"));
         d->RzButtonEdit2ButtonClick();
     },
     "采购退货表", "退货仓库", "操作完成。"},
    {"Stocktaking", opened<Tpandian_add>(),
     [](DocumentWindow* w) {
         auto* d = static_cast<Tpandian_add*>(w);
         d->ToolButton9Click();
         auto* picker = Forms::get<TSelectProduct2Pandian>();
         chooseRow(*picker->ADOQuery1, "ID", 1);
         picker->FlatButton2Click();
         LineTable& t = *d->MemTableEh1;
         // A count that differs from the book every time, so that every save changes the lot.
         static int counted = 50;
         t.setValue(t.rowCount() - 1, t.fieldIndex(QStringLiteral("pandianshu")), QString::number(++counted));
     },
     "盘点记录表", "盘点仓库", "操作完成!"},
    {"Transfer", opened<TDiaobo_ADD>(),
     [](DocumentWindow* w) {
         auto* d = static_cast<TDiaobo_ADD*>(w);
         d->FlatComboBox2->setCurrentText(QStringLiteral("二仓"));
         d->ToolButton9Click();
         auto* picker = Forms::get<TDiaobo_SelectPro>();
         chooseRow(*picker->ADOQuery1, "ID", 1);
         picker->FlatButton2Click();
         LineTable& t = *d->MemTableEh1;
         t.set(t.rowCount() - 1, TransferPosting::movedField(), 1);
         t.post(t.rowCount() - 1);
     },
     "调拨表", "目标仓库", "操作完成!"},
    {"Assembly", opened<TCaiZhuangForm>(),
     [](DocumentWindow* w) {
         auto* d = static_cast<TCaiZhuangForm*>(w);
         d->RzPageControl1->setCurrentIndex(1);
         d->FlatComboBox1->setCurrentText(QStringLiteral("本仓库"));
         d->RzButtonEdit2->setText(QString());
         d->RzButtonEdit2->setText(QStringLiteral("X"));
     },
     "拆装记录表", "存放仓库", "操作完毕!"},
    {"Voucher", opened<TAdd_shouzhi>(),
     [](DocumentWindow* w) {
         auto* d = static_cast<TAdd_shouzhi*>(w);
         d->FlatComboBox1->setEditText(QStringLiteral("房租"));
         d->ToolButton1Click();
         LineTable& t = *d->MemTableEh1;
         const int row = t.rowCount() - 1;
         t.set(row, QStringLiteral("pinming"), QStringLiteral("房租"));
         t.set(row, QStringLiteral("jinjia"), 50);
         t.post(row);
     },
     "临时收支表", "操作账户", "操作完成!"},
};

INSTANTIATE_TEST_SUITE_P(EveryPostingWindow, FailedWrites, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

} // namespace
