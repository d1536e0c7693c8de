#pragma once
// A shop with two lots of 苹果 (10: 5 at 6, 20: 10 at 4) in 一仓, 100 in 现金 and the member
// 张三 (M1, 10 points), and sales of lot 10 posted or saved on it, for the tests of what
// happens to a saved sale afterwards: the list's actions, the edit, receipts and settlement.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"
#include "sales/SalePosting.h"

#include <QDateTime>

class SaleBooksFixture : public ProgramFixture {
protected:
    static Currency cur(double v) { return Currency::fromDouble(v); }
    static inline const QString kToday = QStringLiteral("2024-05-06");

    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral(
            "INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 积分) VALUES ('M1', '张三', '会员', 10)"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 品名, 仓库, 数量, 进价, 单价) VALUES "
                               "(10, 'P1', '苹果', '一仓', 5, 6, 10), (20, 'P1', '苹果', '一仓', 10, 4, 10)"));
    }
    // A sale of qty pieces of lot 10 (and qty2 of lot 20) at 8 to 张三; received - debt goes
    // into 现金 when posted.
    void saveSale(const QString& number, double qty, bool posted, double debt = 0, double qty2 = 0) {
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES (:p1, :p2, :p3)"),
                {number, kToday, f->LoginName});
        SalePosting::Line l;
        l.lot = 10;
        l.code = QStringLiteral("P1");
        l.name = QStringLiteral("苹果");
        l.warehouse = QStringLiteral("一仓");
        l.quantity = cur(qty);
        l.jinjia = cur(6);
        l.shijia = cur(8);
        l.danjia = cur(10);
        l.zhekou = cur(1);
        l.ticheng = cur(0);
        SalePosting::Line l2 = l;
        l2.lot = 20;
        l2.quantity = cur(qty2);
        l2.jinjia = cur(4);
        SalePosting::Sale s;
        s.number = number;
        s.customerName = QStringLiteral("张三");
        s.customerCode = QStringLiteral("M1");
        s.warehouse = QStringLiteral("一仓");
        s.account = QStringLiteral("现金");
        s.received = cur(8 * (qty + qty2));
        s.debt = cur(debt);
        s.paid = debt == 0 && posted;
        s.posted = posted;
        s.summary = QStringLiteral("全款销售");
        s.lines = {l};
        if (qty2 != 0)
            s.lines.push_back(l2);
        SalePosting::Context c;
        c.operatorName = f->LoginName;
        c.moneyIn = cur(8 * (qty + qty2) - debt);
        c.receiptRow = posted;
        SalePosting::post(*f->TEMPADO, s, c);
    }
    double lot(qint64 id) { return scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}).toDouble(); }
    double cash() { return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble(); }
    double points() { return scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'M1'")).toDouble(); }
    QString snapshot() {
        return rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")).join(u',') + u'/' +
               row(QStringLiteral("SELECT (SELECT COUNT(*) FROM 库存明细账), (SELECT COUNT(*) FROM 钱流明细账), "
                                  "(SELECT COUNT(*) FROM 欠款明细记录表), (SELECT COUNT(*) FROM 日志表), "
                                  "(SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'), "
                                  "(SELECT 积分 FROM 客户表 WHERE 客户编号 = 'M1')")) +
               u'/' +
               rows(QStringLiteral("SELECT 单号, 已过账, 已清款, 欠款余额 FROM 销售记录表 ORDER BY 编号")).join(u',');
    }
    TForm1* f = nullptr;
};
