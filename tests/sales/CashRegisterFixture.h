/*
 * Builds the state the register tests start from: settings on the main form, a pinned clock, 1000
 * in 现金 and a second warehouse name, on top of what ProgramFixture prepares. A test then adds lots
 * and customers by SQL, shows the register, feeds codes through scan() and reads the result back
 * as one string from lines(). t(), scan() and lines() go through w, which is null until
 * showRegister() has run, so that call comes first.
 */
#pragma once
// A logged-in program with the cash-register warehouse 本仓库, a second warehouse, stock
// lots, customers and the cash account holding 1000, for the cash register and its
// pickers.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "sales/TSalesTable.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

class CashRegisterFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->DanhaoLength = QStringLiteral("4");
        f->PosCangku = QStringLiteral("本仓库");
        f->PosPriceCol = QStringLiteral("单价");
        f->MinDiscount = QStringLiteral("0.5");
        f->AutoPrintTicket = QStringLiteral("是");
        f->PosNoPrint = true;
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二仓')"));
    }

    // A stock lot; returns its ID. Lots entered later are younger (入库时间 one day on).
    qint64 addLot(const char* code, const char* name, const char* barcode, const char* pinyin, const char* qty,
                  const char* danjia, const char* jinjia = "5", bool tejia = false, const char* warehouse = "本仓库",
                  const char* category = "水果") {
        // Raised before the insert, so the first lot gets JH1 and 2024-01-02, the second JH2 and
        // 2024-01-03.
        ++m_lots;
        // 会员价 is derived as 单价 minus 1, so a lot at 3.5 has a member price of 2.5. 特价 is stored as
        // -1 for true and 0 for false.
        execute(QStringLiteral(
                    "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 条码, 助记码, 规格, 单位, 商品类别, "
                    "品牌, 备注, 供应商编号, 数量, 进价, 单价, 会员价, 批发价, 默认折扣, 提成率, 特价, 入库时间) "
                    "VALUES (:p1, :p2, :p3, :p4, :p5, :p6, '大', '个', :p7, '牌', '注', 'G01', :p8, :p9, :p10, "
                    ":p11, 6, 1, 0.1, :p12, :p13)"),
                {QString::fromUtf8(warehouse), QStringLiteral("JH%1").arg(m_lots), QString::fromUtf8(code),
                 QString::fromUtf8(name), QString::fromUtf8(barcode), QString::fromUtf8(pinyin),
                 QString::fromUtf8(category), QString::fromUtf8(qty), QString::fromUtf8(jinjia),
                 QString::fromUtf8(danjia), QString::fromUtf8(danjia).toDouble() - 1, tejia ? -1 : 0,
                 QDate(2024, 1, 1).addDays(m_lots).toString(QStringLiteral("yyyy-MM-dd"))});
        // Relies on IDs growing with each insert: the highest one is then the lot just added.
        return scalar(QStringLiteral("SELECT max(ID) FROM 库存表")).toLongLong();
    }
    void addCustomer(const char* code, const char* name, const char* type, const char* discount,
                     const char* points = "0") {
        // An empty discount string is stored as NULL, not as 0. Address and phone are built from
        // name and code, so M01 gets 555-M01.
        execute(
            QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 客户区域, 客户地址, 联系方式, 联系人, "
                           "会员折扣, 积分) VALUES (:p1, :p2, :p3, '城东', :p4, :p5, '王', :p6, :p7)"),
            {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(type),
             QString::fromUtf8(name) + QStringLiteral("路1号"), QStringLiteral("555-") + QString::fromUtf8(code),
             *discount ? QVariant(QString::fromUtf8(discount).toDouble()) : QVariant(),
             QString::fromUtf8(points).toDouble()});
    }

    TSalesTable* showRegister() {
        w = Forms::get<TSalesTable>();
        // Settings changed on f after this point need another FormShow() before a test can expect
        // them on the window.
        w->FormShow();
        return w;
    }
    LineTable& t() { return *w->MemTableEh1; }
    void scan(const QString& mode, const QString& code) {
        // The mode must equal an item's text: findText() gives -1 otherwise, and the box is left
        // without a selection.
        w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(mode));
        w->RzButtonEdit2->setText(code);
        w->RzButtonEdit2KeyPressEnter();
    }
    // "商品编号 x 数量 @ 实价" of every line, joined by ", ".
    QString lines() {
        QStringList out;
        for (int r = 0; r < t().rowCount(); ++r)
            out << t().text(r, QStringLiteral("商品编号")) + QStringLiteral(" x ") +
                       t().text(r, QStringLiteral("shuliang")) + QStringLiteral(" @ ") +
                       t().text(r, QStringLiteral("shijia"));
        return out.join(QStringLiteral(", "));
    }

    TForm1* f = nullptr;
    TSalesTable* w = nullptr;

private:
    int m_lots = 0;
};
