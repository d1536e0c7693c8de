// Every kind of posting saved after its lines were picked and another program then changed
// product codes (the renumbering, which here swaps two codes, or the product editor's
// change of one code) and committed: each row the posting writes names the code its
// product holds at the save, each product's stock still equals its ledger, and a line
// whose lot or product is gone by then refuses the save with nothing written.
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "inventory/TSelectKucunPro.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/ProductEditing.h"
#include "purchasing/ProductListTools.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/TDingdanManger.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"
#include "sales/TSelectKeHuForm.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <string_view>

namespace {

// The products, their lots (one each, in 本仓库) and the bill of materials of the basket.
constexpr qint64 Apple = 11, Pear = 12, Basket = 13;
constexpr qint64 AppleLot = 1, BasketLot = 3;

// A list as the failure message shows it, one item a line.
std::string text(const QStringList& items) {
    return items.join(u'\n').toStdString();
}

// Who changes the codes on the other connection.
enum class Carrier {
    Renumbering,   // 全部重新编号 of apple, pear, basket: 002, 001, 004 become 001, 002, 003
    ProductEditor, // the product editor gives the apple 102
};

class CodeChangePostings : public ProgramFixture {
public:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->DanhaoLength = QStringLiteral("4");
        f->PosCangku = QStringLiteral("本仓库");
        f->PosPriceCol = f->DingdanPriceCol = f->QiankuanPriceCol = QStringLiteral("单价");
        f->MinDiscount = QStringLiteral("0.5");
        f->PosNoPrint = true;
        f->JianzhangDone = true;
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二仓'), ('客户名称', '散客')"));
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲商行')"));
        execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 会员折扣, 积分) VALUES "
                               "('C01', '甲店', '批发', 1, 0)"));
        execute(QStringLiteral(
            "INSERT INTO 商品表 (ID, 商品编号, 品名, 条码, 助记码, 规格, 单位, 商品类别, 进价, 单价, 批发价, 会员价, "
            "默认折扣, 提成率, 供应商编号) VALUES "
            "(11, '002', '苹果', '6901', 'PG', '大', '个', '水果', 5, 8, 7, 7.5, 1, 0, 'G01'), "
            "(12, '001', '梨', '6902', 'LI', '大', '个', '水果', 2, 4, 3, 3.5, 1, 0, 'G01'), "
            "(13, '004', '果篮', '6904', 'GL', '', '个', '礼盒', 12, 20, 18, 19, 1, 0, 'G01')"));
        execute(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 品名, 数量) VALUES "
                               "('004', '002', '苹果', 2), ('004', '001', '梨', 1)"));
        // Each lot with its 入库 row, so that every product's stock equals its ledger.
        execute(QStringLiteral(
            "INSERT INTO 库存表 (ID, 仓库, 进货单号, 供应商编号, 商品编号, 品名, 条码, 助记码, 规格, 单位, "
            "商品类别, 数量, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 入库时间) "
            "SELECT ID - 10, '本仓库', 'JH' || ID, 'G01', 商品编号, 品名, 条码, 助记码, 规格, 单位, 商品类别, 10, "
            "进价, 单价, 批发价, 会员价, 1, 0, '2024-01-01' FROM 商品表 ORDER BY ID"));
        db::Query q(&connection());
        db::Transaction t(&connection());
        Stock::Record opening;
        opening.kind = QStringLiteral("入库");
        opening.summary = QStringLiteral("期初");
        opening.operatorName = f->LoginName;
        Stock::recordLots(q, opening);
        t.commit();
    }

    // Runs write in a transaction of a connection of its own to the file, committed there:
    // another program at work on the file.
    void elsewhere(const std::function<void(db::Query&)>& write) {
        db::Connection other;
        other.open(dataFile(QStringLiteral("data.mdb")), LocalSettings::load().databasePassword());
        db::Query q(&other);
        db::Transaction t(&other);
        write(q);
        t.commit();
    }
    // The codes change elsewhere.
    void carry(Carrier carrier) {
        elsewhere([carrier](db::Query& q) { change(q, carrier); });
    }
    static void change(db::Query& q, Carrier carrier) {
        if (carrier == Carrier::Renumbering) {
            ASSERT_TRUE(ProductListTools::renumber(q, {Apple, Pear, Basket}, 3));
        } else {
            QVariantMap values;
            const QStringList& columns = ProductEditing::productColumns();
            q.Open(QStringLiteral("SELECT %1 FROM 商品表 WHERE ID = :id").arg(columns.join(u',')), {{"id", Apple}});
            for (const QString& c : columns)
                values.insert(c, q.value(c));
            q.Close();
            values.insert(QStringLiteral("商品编号"), QStringLiteral("102"));
            ASSERT_EQ(ProductEditing::save(q, QStringLiteral("002"), values, false), ProductEditing::SaveResult::Saved);
        }
    }
    static QString appleCode(Carrier c) {
        return c == Carrier::Renumbering ? QStringLiteral("001") : QStringLiteral("102");
    }

    // Every row naming a product by code whose code no product holds, or (where the row
    // carries the name) names a product under another product's code: "table: code name".
    QStringList strayRows() {
        QStringList out;
        for (const ProductCodes::Naming& n : ProductCodes::namings()) {
            const QString name =
                n.table == QStringLiteral("库存明细账") ? QStringLiteral("商品品名") : QStringLiteral("品名");
            const bool named = n.column == QStringLiteral("商品编号") && n.table != QStringLiteral("结存明细表");
            for (const QString& r :
                 rows(QStringLiteral("SELECT '%1: ' || t.%2 || ' ' || %3 FROM %1 t WHERE t.%2 IS NOT NULL AND NOT "
                                     "EXISTS (SELECT 1 FROM 商品表 p WHERE p.商品编号 = t.%2%4)")
                          .arg(n.table, n.column,
                               named ? QStringLiteral("COALESCE(t.") + name + QStringLiteral(", '')")
                                     : QStringLiteral("''"),
                               named ? QStringLiteral(" AND p.品名 = t.") + name : QString())))
                out << r;
        }
        return out;
    }
    // The products whose lots do not hold what their ledger rows add up to: "code lots ledger".
    QStringList unbalanced() {
        return rows(QStringLiteral(
            "SELECT 商品编号 || ' ' || s || ' ' || l FROM (SELECT p.商品编号, "
            "(SELECT COALESCE(SUM(数量), 0) FROM 库存表 WHERE 商品编号 = p.商品编号) AS s, "
            "(SELECT COALESCE(SUM(操作数量), 0) FROM 库存明细账 WHERE 商品编号 = p.商品编号) AS l FROM 商品表 p) "
            "WHERE round(s - l, 4) <> 0"));
    }
    // The last rowid of every naming table, to tell the rows a posting adds.
    std::map<QString, qint64> lastRows() {
        std::map<QString, qint64> out;
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            out[n.table] = scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(n.table)).toLongLong();
        return out;
    }
    // The tables with rows added since before that name a product, with how many: "table×n"
    // (a new placeholder names none).
    QStringList added(const std::map<QString, qint64>& before) {
        QStringList out;
        for (const auto& [table, last] : before)
            if (const int n = count(table, QStringLiteral("rowid > %1 AND 商品编号 IS NOT NULL").arg(last)))
                out << table + QStringLiteral("×") + QString::number(n);
        out.sort();
        return out;
    }
    // The added rows' codes, in table order then row order.
    QStringList addedCodes(const std::map<QString, qint64>& before) {
        QStringList out;
        for (const auto& [table, last] : before)
            for (const QString& code :
                 rows(QStringLiteral("SELECT 商品编号 FROM %1 WHERE rowid > %2 AND 商品编号 IS NOT NULL ORDER BY rowid")
                          .arg(table)
                          .arg(last)))
                out << table + QStringLiteral(": ") + code;
        return out;
    }

    // Stands a list on its row whose column holds value (a picker's row of that ID).
    static void standOn(db::Query& list, const QVariant& value, const QString& column = QStringLiteral("ID")) {
        for (int r = 0; r < list.RecordCount(); ++r)
            if (list.value(r, list.fieldIndex(column)).toString() == value.toString()) {
                list.setRecNo(r);
                return;
            }
        FAIL() << "no row of " << column.toStdString() << " " << value.toString().toStdString();
    }
    template <class Window> static void typeCode(Window* w, const char* column, const char* code) {
        w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QString::fromUtf8(column)));
        w->RzButtonEdit2->setText(QString::fromUtf8(code));
    }

    // A kind of posting: its lines picked in its window, then its save as the user confirms it.
    // kinds() holds them in the order of kindNames.
    struct Kind {
        std::function<void()> pick, save;
        QStringList added; // the tables the save adds rows to, with how many
    };
    std::vector<Kind> kinds();
    Kind kind(std::string_view name) {
        const auto at = std::find(std::begin(kindNames), std::end(kindNames), name);
        return kinds().at(size_t(at - std::begin(kindNames)));
    }
    static constexpr std::string_view kindNames[] = {"Register",       "CashSale",    "CashSaleSavedThenPosted",
                                                     "LaterPosting",   "CreditSale",  "Purchase",
                                                     "PurchaseReturn", "SalesReturn", "Transfer",
                                                     "Stocktaking",    "Disassembly", "Assembly"};

protected:
    // The cash sale with one apple at its price, posted at once or saved for later.
    TSalesBox* cashSale(bool posted) {
        auto* w = Forms::get<TSalesBox>();
        w->open();
        typeCode(w, "条码", "6901");
        w->RzButtonEdit2ButtonClick();
        w->RzCheckBox1->setChecked(posted);
        w->RzCheckBox1Click();
        return w;
    }
    // The window's save as the user confirms it, with its closing message (none: empty).
    template <class Window> std::function<void()> confirmed(const QString& done) {
        return [this, done] {
            prompt.answerQuestion(true);
            if (!done.isEmpty())
                prompt.expectMessage(done);
            EXPECT_TRUE(Forms::get<Window>()->saveDocument());
        };
    }
    void saveCashSale() { confirmed<TSalesBox>(QStringLiteral("操作完成!"))(); }
    // The sales list's later posting of the sale saved last.
    void postSaleLater() {
        auto* list = Forms::get<TDingdanManger>();
        list->open();
        standOn(*list->ADOQuery1, m_saleNumber, QStringLiteral("单号"));
        prompt.answerQuestion(true).expectMessage(QStringLiteral("操作完毕!,请稍候，数据缓冲3-5秒才会刷新。"));
        list->FlatButton5Click();
    }
    QString m_saleNumber;

    TForm1* f = nullptr;
};

std::vector<CodeChangePostings::Kind> CodeChangePostings::kinds() {
    const QString done = QStringLiteral("操作完成!");
    return {
        {[] {
             auto* w = Forms::get<TSalesTable>();
             w->FormShow();
             typeCode(w, "条码", "6901");
             w->RzButtonEdit2KeyPressEnter();
         },
         confirmed<TSalesTable>(QString()),
         {"库存明细账×1", "销售记录明细表×1"}},
        {[this] { cashSale(true); }, [this] { saveCashSale(); }, {"库存明细账×1", "销售记录明细表×1"}},
        // Saved without posting after the change, then posted from the sales list.
        {[this] { m_saleNumber = cashSale(false)->RzEdit1->text(); },
         [this] {
             saveCashSale();
             postSaleLater();
         },
         {"库存明细账×1", "销售记录明细表×1"}},
        // Saved without posting before the change, posted from the sales list after it.
        {[this] {
             m_saleNumber = cashSale(false)->RzEdit1->text();
             saveCashSale();
         },
         [this] { postSaleLater(); },
         {"库存明细账×1"}},
        {[] {
             auto* w = Forms::get<TSalesTemp>();
             w->open();
             typeCode(w, "条码", "6901");
             w->RzButtonEdit2ButtonClick();
         },
         confirmed<TSalesTemp>(done),
         {"库存明细账×1", "销售记录明细表×1"}},
        {[] {
             auto* w = Forms::get<TJinHuoDan>();
             w->open();
             w->RzComboBox1->setCurrentText(QStringLiteral("条码"));
             w->RzButtonEdit2->setText(QStringLiteral("6901"));
             w->RzButtonEdit2ButtonClick();
             w->DBNumberEditEh2->setText(QStringLiteral("0"));
             w->DBNumberEditEh1->setText(QStringLiteral("0"));
         },
         confirmed<TJinHuoDan>(done),
         {"库存明细账×1", "库存表×1", "采购明细记录表×1"}},
        {[] {
             auto* w = Forms::get<TJinHuoTuiBox>();
             w->open();
             typeCode(w, "条码", "6901");
             w->RzButtonEdit2ButtonClick();
         },
         confirmed<TJinHuoTuiBox>(QStringLiteral("操作完成。")),
         {"库存明细账×1", "采购退货明细表×1"}},
        {[] {
             auto* w = Forms::get<TSalesTuiBox>();
             w->open();
             w->RzButtonEdit1ButtonClick();
             auto* customers = Forms::get<TSelectKeHuForm>();
             standOn(*customers->ADOQuery1, QStringLiteral("C01"), QStringLiteral("客户编号"));
             customers->FlatButton2Click();
             typeCode(w, "条码", "6901");
             w->RzButtonEdit2ButtonClick();
         },
         confirmed<TSalesTuiBox>(done),
         {"库存明细账×1", "退货明细记录表×1"}},
        {[] {
             auto* w = Forms::get<TDiaobo_ADD>();
             w->open();
             w->FlatComboBox2->setCurrentText(QStringLiteral("二仓"));
             w->ToolButton9Click();
             auto* picker = Forms::get<TDiaobo_SelectPro>();
             standOn(*picker->ADOQuery1, AppleLot);
             picker->FlatButton2Click();
             picker->close();
         },
         confirmed<TDiaobo_ADD>(done),
         {"库存明细账×2", "库存表×1", "调拨明细表×1"}},
        {[] {
             auto* w = Forms::get<Tpandian_add>();
             w->open();
             w->ToolButton9Click();
             auto* picker = Forms::get<TSelectProduct2Pandian>();
             standOn(*picker->ADOQuery1, AppleLot);
             picker->FlatButton2Click();
             picker->close();
             LineTable& t = *w->MemTableEh1;
             ASSERT_TRUE(t.setValue(0, t.fieldIndex(QStringLiteral("pandianshu")), QStringLiteral("12")));
         },
         confirmed<Tpandian_add>(done),
         {"库存明细账×1", "盘点明细记录表×1"}},
        {[] {
             auto* w = Forms::get<TCaiZhuangForm>();
             w->open();
             w->RzPageControl1->setCurrentIndex(0);
             w->RzButtonEdit1ButtonClick();
             auto* picker = Forms::get<TSelectKucunPro>();
             standOn(*picker->ADOQuery1, BasketLot);
             picker->FlatButton2Click();
             ASSERT_EQ(w->MemTableEh1->rowCount(), 2);
         },
         confirmed<TCaiZhuangForm>(QStringLiteral("操作完毕!")),
         {"库存明细账×3", "库存表×2", "拆装记录明细表×2"}},
        {[] {
             auto* w = Forms::get<TCaiZhuangForm>();
             w->open();
             w->RzPageControl1->setCurrentIndex(1);
             w->RzButtonEdit2ButtonClick();
             auto* picker = Forms::get<TSelectKucunPro>();
             standOn(*picker->ADOQuery1, Basket);
             picker->FlatButton2Click();
             ASSERT_EQ(w->MemTableEh1->rowCount(), 2);
         },
         confirmed<TCaiZhuangForm>(QStringLiteral("操作完毕!")),
         {"库存明细账×3", "库存表×1", "拆装记录明细表×2"}},
    };
}

} // namespace

class EveryKind : public CodeChangePostings, public ::testing::WithParamInterface<std::tuple<Carrier, int>> {};

// Lines picked, the codes changed and committed on the other connection, then the save:
// the rows it adds name the product's code as it is then, the apple's new code among them,
// and every product's stock still equals its ledger.
TEST_P(EveryKind, RowsNameTheCodeTheProductHoldsAtTheSave) {
    const auto [carrier, index] = GetParam();
    const std::vector<Kind> all = kinds();
    ASSERT_EQ(all.size(), std::size(kindNames));
    const Kind& k = all[size_t(index)];
    k.pick();
    carry(carrier);
    ASSERT_EQ(text(strayRows()), "") << "the change carried every row";
    ASSERT_EQ(text(unbalanced()), "");
    const auto before = lastRows();
    k.save();
    EXPECT_EQ(text(added(before)), text(k.added));
    EXPECT_EQ(text(strayRows()), "");
    EXPECT_EQ(text(unbalanced()), "");
    const QStringList codes = addedCodes(before);
    EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&](const QString& c) {
        return c.endsWith(QStringLiteral(": ") + appleCode(carrier));
    })) << text(codes);
}

INSTANTIATE_TEST_SUITE_P(PostingKinds, EveryKind,
                         ::testing::Combine(::testing::Values(Carrier::Renumbering, Carrier::ProductEditor),
                                            ::testing::Range(0, int(std::size(CodeChangePostings::kindNames)))),
                         [](const ::testing::TestParamInfo<EveryKind::ParamType>& info) {
                             return std::string(CodeChangePostings::kindNames[std::get<1>(info.param)]) +
                                    (std::get<0>(info.param) == Carrier::Renumbering ? "_Renumbering"
                                                                                     : "_ProductEditor");
                         });

// Lines of the apple picked at the register and on a purchase, then on the other connection
// the apple's lot taken out as the stock list does and the apple itself deleted: each save is
// refused naming the code, writes nothing, and keeps its lines to be mended.
TEST_F(CodeChangePostings, ALineWhoseProductIsGoneRefusesTheSave) {
    kind("Register").pick();
    kind("Purchase").pick();
    elsewhere([this](db::Query& q) {
        ASSERT_TRUE(Stock::removeLot(q, AppleLot, QStringLiteral("删除库存"), f->LoginName));
        q.ExecSQL(QStringLiteral("DELETE FROM 商品表 WHERE ID = :id"), {{"id", Apple}});
    });
    const auto before = lastRows();
    const QStringList lots = rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID"));
    const QString gone = QStringLiteral("商品编号“002”的商品已不存在（已被删除或改了编号），本单没有写入。");
    auto* sale = Forms::get<TSalesTable>();
    prompt.answerQuestion(true).expectMessage(gone);
    EXPECT_FALSE(sale->saveDocument());
    auto* purchase = Forms::get<TJinHuoDan>();
    prompt.answerQuestion(true).expectMessage(gone);
    EXPECT_FALSE(purchase->saveDocument());

    EXPECT_EQ(text(added(before)), "");
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")), lots);
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
    EXPECT_EQ(sale->MemTableEh1->rowCount(), 1);
    EXPECT_EQ(purchase->MemTableEh1->rowCount(), 1);
}
