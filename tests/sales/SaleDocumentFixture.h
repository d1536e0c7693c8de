#pragma once
// A logged-in program with the lots, customers and accounts of the cash register's
// fixture, and one of the two sale documents (the cash sale or the credit sale) shown.
#include "CashRegisterFixture.h"

#include "platform/DropDownBox.h"
#include "platform/NumberBox.h"
#include "sales/SaleDocumentWindow.h"
#include "sales/TSelectKeHuForm.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

template <class Window> class SaleDocumentFixture : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 部门) VALUES ('小李', '销售部')"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户名称', '散客')"));
    }

    // Opens the window as the main window does: a picker handing back to it finds it open.
    Window* showDocument() {
        doc = Forms::get<Window>();
        doc->open();
        return doc;
    }
    LineTable& lt() { return *doc->MemTableEh1; }
    void quick(const QString& column, const QString& code) {
        doc->RzComboBox1->setCurrentIndex(doc->RzComboBox1->findText(column));
        doc->RzButtonEdit2->setText(code);
        doc->RzButtonEdit2ButtonClick();
    }
    // Sets a line's quantity and actual price as the user types them in the grid.
    void setLine(int r, const char* qty, const char* price) {
        lt().set(r, QStringLiteral("shuliang"), QString::fromUtf8(qty));
        lt().set(r, QStringLiteral("shijia"), QString::fromUtf8(price));
        lt().post(r);
    }
    // "商品编号 x 数量 @ 实收单价" of every line, joined by ", ".
    QString saleLines() {
        QStringList out;
        for (int r = 0; r < lt().rowCount(); ++r)
            out << lt().text(r, QStringLiteral("商品编号")) + QStringLiteral(" x ") +
                       lt().text(r, QStringLiteral("shuliang")) + QStringLiteral(" @ ") +
                       lt().text(r, QStringLiteral("shijia"));
        return out.join(QStringLiteral(", "));
    }
    // The number and the row of this operator's placeholder ("number#编号"), to see that a
    // number was not reserved again.
    QString placeholder() {
        return rows(QStringLiteral("SELECT 单号 || '#' || 编号 FROM 销售记录表 WHERE 仓库 IS NULL ORDER BY 编号"))
            .join(u',');
    }
    // Chooses the customer of that code in the customer picker, as the user does.
    void chooseCustomer(const QString& code) {
        doc->RzButtonEdit1ButtonClick();
        auto* k = Forms::get<TSelectKeHuForm>();
        ASSERT_TRUE(k->isVisible());
        db::Query& q = *k->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("客户编号"))).toString() == code) {
                q.setRecNo(r);
                k->FlatButton2Click();
                return;
            }
        FAIL() << "no customer " << code.toStdString();
    }

    // What a refused confirmation leaves as it was: the number and its placeholder, the
    // lines, and the rows of the saved sales, their lines, the ledgers, receipts and log.
    QString untouched() {
        return doc->documentNumber() + u'/' + placeholder() + u'/' + saleLines() + u'/' +
               row(QStringLiteral("SELECT (SELECT COUNT(*) FROM 销售记录表 WHERE 仓库 IS NOT NULL), "
                                  "(SELECT COUNT(*) FROM 销售记录明细表), (SELECT COUNT(*) FROM 库存明细账), "
                                  "(SELECT COUNT(*) FROM 钱流明细账), (SELECT COUNT(*) FROM 欠款明细记录表), "
                                  "(SELECT COUNT(*) FROM 日志表)"));
    }

    // A check of the confirmation: what makes it fail, what mends it, what it says.
    struct Check {
        std::function<void()> spoil, mend;
        QStringList messages;
    };
    // Confirms once per check, in their order, with that check failing and every later
    // one failing too: each time the failing check that comes first speaks, alone.
    void confirmFailingEachCheck(const std::vector<Check>& checks) {
        for (size_t i = 0; i < checks.size(); ++i) {
            SCOPED_TRACE(checks[i].messages.last().toStdString() + " #" + std::to_string(i));
            for (size_t later = checks.size() - 1; later > i; --later)
                checks[later].spoil();
            checks[i].spoil();
            for (const QString& m : checks[i].messages)
                prompt.expectMessage(m);
            doc->SpeedButton1Click();
            for (size_t later = i; later < checks.size(); ++later)
                checks[later].mend();
        }
    }

    // Lays the delivered template of that name into the test's data folder.
    void deliverTemplate(const char* name) {
        const QString from = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../data/") +
                             QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(from, dataFile(QString::fromUtf8(name)))) << name;
    }
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Window* doc = nullptr;
};
