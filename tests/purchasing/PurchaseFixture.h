/*
 * Gives a purchase test a logged-in main form and a small shop with known suppliers, products and
 * cash, and lets it save documents without opening a window. SetUp has to run before the helpers,
 * because they take the operator's name from f, which is null until then. saveDocument writes a
 * placeholder row first and then posts a document under the same number. The other helpers read
 * back cash and stock, or point a query at one document.
 */
#pragma once
// A logged-in program with two suppliers, products and the cash account holding 1000,
// for the purchase window and posting tests.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"
#include "purchasing/PurchasePosting.h"

#include <QDateTime>
#include <functional>
#include <vector>

class PurchaseFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->DanhaoLength = QStringLiteral("4");
        f->DanjiaRate = 1.3;
        f->KucunMaxDefault = 100;
        f->KucunMinDefault = 2;
        // Tests compare document dates with fixed texts, so the program's date must agree with the
        // 2024-03-05 that placeholder and saveDocument write themselves.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲商行'), ('G02', '乙商行')"));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二仓')"));
        addProduct("P1", "苹果", "PG", "6901");
        addProduct("P2", "梨", "LI", "6900");
        // Shares barcode 6900 with P2, so a lookup by that barcode finds two products, while 6901
        // finds P1 alone.
        addProduct("P3", "桃", "TAO", "6900");
    }
    void addProduct(const char* code, const char* name, const char* pinyin, const char* barcode) {
        execute(
            QStringLiteral(
                "INSERT INTO 商品表 (商品编号, 品名, 助记码, 条码, 规格, 单位, 进价, 单价, 批发价, 会员价, "
                "默认折扣, 提成率, 供应商编号, 质保期, 产地) VALUES (:p1, :p2, :p3, :p4, '大', '个', 5, 8, 7, "
                "7.5, 1, 0, 'G09', '12个月', '山东')"),
            {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(pinyin), QString::fromUtf8(barcode)});
    }
    // A placeholder of this operator in 采购明细表.
    void placeholder(const QString& number) {
        execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 操作员) VALUES (:p1, '2024-03-05', :p2)"),
                {number, f->LoginName});
    }
    // Saves document number into warehouse with one line per (code, quantity) at 实价 10,
    // from supplier G01 and the account 现金; adjust changes the document before the save.
    void saveDocument(const QString& number, const QString& warehouse, bool post, Currency total, Currency paid,
                      const std::vector<std::pair<const char*, int>>& lines = {{"P1", 4}},
                      const std::function<void(PurchasePosting::Document&)>& adjust = {}) {
        placeholder(number);
        PurchasePosting::Document d;
        d.number = number;
        d.date = QStringLiteral("2024-03-05");
        d.supplier = QStringLiteral("G01");
        d.supplierName = QStringLiteral("甲商行");
        d.warehouse = warehouse;
        d.account = QStringLiteral("现金");
        // Total and paid are stored as given and are not added up from the lines: the default
        // line, 4 pieces at 10, agrees with a total of 40.
        d.total = total;
        d.paid = paid;
        d.post = post;
        for (const auto& [code, qty] : lines) {
            PurchasePosting::Line l;
            l.code = QString::fromUtf8(code);
            l.quantity = Currency::fromInt(qty);
            l.shijia = l.danjia = l.jinjia = Currency::fromInt(10);
            d.lines.push_back(l);
        }
        if (adjust)
            adjust(d);
        db::Query q(&connection());
        PurchasePosting::save(q, d, {f->LoginName, false, 100, 2});
    }
    // Sets a list's cursor on the one document, as other windows do.
    static void positionOn(db::Query& cursor, const QString& number) {
        // The query is closed and emptied before it gets its new text, so nothing of its former
        // statement or parameters stays behind. A number that no row has leaves it open with no
        // rows.
        cursor.Close();
        cursor.clearSql();
        cursor.clearParams();
        cursor.setSql(QStringLiteral("SELECT * FROM 采购明细表 WHERE 单号 = :n"));
        cursor.setParam(QStringLiteral("n"), number);
        cursor.Open();
    }
    double cash() { return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble(); }
    QString lotQuantity(qint64 id) { return scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}); }
    TForm1* f = nullptr;
};
