// The supplier drop-downs of the purchase document and the purchase return, opened as a
// user opens them: the columns and their titles, the order, twelve rows in view, every
// column in full, and what choosing by the keyboard sets.
#include "PurchaseFixture.h"

#include "platform/Forms.h"
#include "purchasing/SupplierBox.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <functional>

namespace {

class SupplierBoxTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        // Thirteen more suppliers, entered against the order of their codes.
        for (int n = 13; n >= 1; --n)
            execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名, 区域, 联系人) VALUES (:p1, :p2, :p3, :p4)"),
                    {QStringLiteral("A%1").arg(n, 2, 10, QChar(u'0')), QStringLiteral("商行%1").arg(n),
                     QStringLiteral("区域%1").arg(n), QStringLiteral("联系人%1").arg(n)});
    }
    QStringList codes(const char* order) {
        return scalar(QStringLiteral("SELECT group_concat(商号) FROM (SELECT 商号 FROM 供应商表 ORDER BY ") +
                      QString::fromUtf8(order) + QStringLiteral(")"))
            .split(u',');
    }
};

struct BoxCase {
    const char* window;
    std::function<TForm*()> open;
    std::function<SupplierBox*()> box;
    std::function<QString()> name; // the 商名 box beside it
    bool titles;
    const char* order; // of the list
};

QStringList listed(const QTreeView* view, int column) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, column).data().toString();
    return out;
}

bool openList(SupplierBox* box) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    return QTest::qWaitFor([box] { return box->listView()->isVisible(); });
}

} // namespace

TEST_F(SupplierBoxTest, TheListShowsTheSuppliersColumnsAndChoosingSetsCodeAndName) {
    const BoxCase cases[] = {
        {"purchase document",
         [] {
             auto* w = Forms::get<TJinHuoDan>();
             w->open();
             return w;
         },
         [] { return Forms::get<TJinHuoDan>()->FlatComboBox1; },
         [] { return Forms::get<TJinHuoDan>()->FlatComboBox3->text(); }, false, "商号"},
        {"purchase return",
         [] {
             auto* w = Forms::get<TJinHuoTuiBox>();
             w->open();
             return w;
         },
         [] { return Forms::get<TJinHuoTuiBox>()->DBLookupComboboxEh1; },
         [] { return Forms::get<TJinHuoTuiBox>()->FlatDBEdit1->text(); }, true, "ID"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.window);
        TForm* w = c.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        SupplierBox* box = c.box();
        QTreeView* view = box->listView();
        // The table's first supplier is chosen on show.
        EXPECT_EQ(box->currentText(), "G01");
        EXPECT_EQ(c.name(), "甲商行");

        ASSERT_TRUE(openList(box));
        QStringList titles;
        for (int col = 0; col < view->model()->columnCount(); ++col)
            titles << view->model()->headerData(col, Qt::Horizontal).toString();
        EXPECT_EQ(titles.join(u','), "商号,商名,区域,联系人");
        EXPECT_EQ(view->header()->isVisible(), c.titles);
        const QStringList order = codes(c.order);
        EXPECT_EQ(listed(view, 0), order);
        EXPECT_EQ(listed(view, 3).at(int(order.indexOf(QStringLiteral("A05")))), "联系人5");
        // Twelve rows in view, each column in full.
        const QRect room = view->viewport()->rect();
        int inView = 0;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            inView += room.contains(view->visualRect(view->model()->index(r, 0))) ? 1 : 0;
        EXPECT_EQ(inView, 12);
        for (int col = 0; col < view->model()->columnCount(); ++col) {
            SCOPED_TRACE(col);
            const int at = view->header()->sectionViewportPosition(col);
            const int width = view->header()->sectionSize(col);
            EXPECT_GE(at, 0);
            EXPECT_LE(at + width, room.width());
            EXPECT_GE(width, static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(col));
        }

        // Down and Enter: the row below the chosen one, its code and its name.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
        EXPECT_EQ(box->currentText(), "G02");
        EXPECT_EQ(c.name(), "乙商行");

        // Esc closes the list and keeps the choice.
        ASSERT_TRUE(openList(box));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
        EXPECT_EQ(box->currentText(), "G02");

        // Typing a code in the closed box chooses it; Up steps back in the list's order.
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("A05"));
        EXPECT_EQ(box->currentText(), "A05");
        EXPECT_EQ(c.name(), "商行5");
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(box->currentText(), order.at(int(order.indexOf(QStringLiteral("A05"))) - 1));
        w->close();
    }
}

// With the list open, the pointer over it (on a supplier's name or contact, not its code) and
// the list scrolled by the wheel, a typed code moves the row shown as current to that
// supplier, and Enter chooses it: the row the pointer hovered is not the one chosen.
TEST_F(SupplierBoxTest, AfterTheWheelATypedCodeMovesTheCurrentRowAndEnterChoosesIt) {
    // Each box once (a list's typed search goes on from keys typed just before), the pointer on
    // the name in one and on the contact in the other.
    const struct {
        std::function<SupplierBox*()> open;
        int hovered; // the column the pointer rests on
    } cases[] = {
        {[] {
             auto* w = Forms::get<TJinHuoDan>();
             w->open();
             return w->FlatComboBox1;
         },
         1},
        {[] {
             auto* w = Forms::get<TJinHuoTuiBox>();
             w->open();
             return w->DBLookupComboboxEh1;
         },
         3},
    };
    for (const auto& [open, hovered] : cases) {
        SupplierBox* box = open();
        SCOPED_TRACE(box->objectName().toStdString() + " column " + std::to_string(hovered));
        ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
        ASSERT_TRUE(openList(box));
        QTreeView* view = box->listView();
        QWidget* list = view->viewport();
        const QAbstractItemModel* rows = view->model();

        // The pointer comes onto the list and rests two rows lower: that row is current.
        const int first = view->indexAt(QPoint(1, 1)).row();
        ASSERT_GE(first, 0);
        QTest::mouseMove(list, view->visualRect(rows->index(first, hovered)).center());
        const QPoint at = view->visualRect(rows->index(first + 2, hovered)).center();
        QTest::mouseMove(list, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentIndex().row() == first + 2; }));
        const QString hoveredCode = rows->index(first + 2, 0).data().toString();

        // A turn of the wheel over the list scrolls it (down, or up from its end).
        QScrollBar* bar = view->verticalScrollBar();
        const int top = bar->value();
        const bool down = top < bar->maximum();
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() != top; }));

        // Typed, a code moves the current row, shown selected, to its supplier.
        const int n = hoveredCode == "A05" ? 9 : 5;
        const QString code = QStringLiteral("A%1").arg(n, 2, 10, QChar(u'0'));
        QTest::keyClicks(view, code);
        ASSERT_TRUE(view->currentIndex().isValid());
        EXPECT_EQ(rows->index(view->currentIndex().row(), 0).data().toString(), code);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), view->currentIndex().row());

        // Enter chooses it, not the row hovered.
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
        EXPECT_EQ(box->currentText(), code) << "hovered " << hoveredCode.toStdString();
        EXPECT_EQ(box->supplierName(), QStringLiteral("商行%1").arg(n));
        box->window()->close();
    }
}
