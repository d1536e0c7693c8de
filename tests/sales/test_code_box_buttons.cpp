// The button inside the quick-entry code box of the document windows: a click runs the
// quick entry as Enter in the box does, on the shown window.
#include "CashRegisterFixture.h"

#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

class CodeBoxButtonTest : public CashRegisterFixture {};

QToolButton* buttonOf(QLineEdit* box) {
    for (QToolButton* b : box->findChildren<QToolButton*>())
        if (b->isVisible())
            return b;
    return nullptr;
}

struct Window {
    const char* name;
    TForm* form;
    LineTable* lines;
    QComboBox* lookupColumn;
    QLineEdit* codeBox;
};

template <class W> Window window(const char* name) {
    W* w = Forms::get<W>();
    return {name, w, w->MemTableEh1, w->RzComboBox1, w->RzButtonEdit2};
}

} // namespace

TEST_F(CodeBoxButtonTest, RunsTheQuickEntryAsEnterDoes) {
    // A product (the purchase document looks products up) and its lot in the first warehouse
    // (the sale and return windows look lots up).
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率) "
                           "VALUES ('P1', '苹果', 5, 8, 7, 7.5, 1, 0)"));
    addLot("P1", "苹果", "6901", "PG", "10", "8");
    const Window windows[] = {
        window<TJinHuoDan>("新的进货单"), window<TJinHuoTuiBox>("采购退货单"), window<TSalesBox>("全款销售"),
        window<TSalesTemp>("欠款销售"),   window<TSalesTuiBox>("销售退货单"),
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        w.form->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form));
        w.lines->clear();
        w.lookupColumn->setCurrentIndex(w.lookupColumn->findText(QStringLiteral("商品编号")));
        QToolButton* button = buttonOf(w.codeBox);
        if (!button) {
            ADD_FAILURE() << "the code box has no button";
            w.form->close();
            continue;
        }
        QTest::keyClicks(w.codeBox, QStringLiteral("P1"));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(w.lines->rowCount(), 1);
        EXPECT_EQ(w.lines->text(0, QStringLiteral("商品编号")), "P1");
        EXPECT_EQ(w.codeBox->text(), "");
        // Enter in the box: the same quick entry, a line of its own.
        QTest::keyClicks(w.codeBox, QStringLiteral("P1"));
        QTest::keyClick(w.codeBox, Qt::Key_Return);
        EXPECT_EQ(w.lines->rowCount(), 2);
        EXPECT_EQ(w.codeBox->text(), "");
        w.lines->clear();
        w.form->close();
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}
