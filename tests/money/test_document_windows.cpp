// Every document window as a keyboard user meets it: it starts in the field that is typed
// into first (never in the read-only number box), and its number boxes show an ordinary
// amount with its decimals whole.
#include "core/frames/DocumentWindow.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/Tpandian_add.h"
#include "money/TAdd_shouzhi.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <functional>

namespace {

struct Window {
    const char* name;
    std::function<DocumentWindow*()> get;
    std::function<QWidget*(DocumentWindow*)> first; // where it starts
};

template <class T> std::function<DocumentWindow*()> window() {
    return [] { return Forms::get<T>(); };
}

const std::vector<Window>& windows() {
    static const std::vector<Window> all = {
        {"TJinHuoDan", window<TJinHuoDan>(),
         [](DocumentWindow* w) { return static_cast<TJinHuoDan*>(w)->RzButtonEdit2; }},
        {"TJinHuoTuiBox", window<TJinHuoTuiBox>(),
         [](DocumentWindow* w) { return static_cast<TJinHuoTuiBox*>(w)->RzButtonEdit2; }},
        {"TSalesBox", window<TSalesBox>(), [](DocumentWindow* w) { return static_cast<TSalesBox*>(w)->RzButtonEdit2; }},
        {"TSalesTemp", window<TSalesTemp>(),
         [](DocumentWindow* w) { return static_cast<TSalesTemp*>(w)->RzButtonEdit2; }},
        {"TSalesTuiBox", window<TSalesTuiBox>(),
         [](DocumentWindow* w) { return static_cast<TSalesTuiBox*>(w)->RzButtonEdit2; }},
        {"TSalesTable", window<TSalesTable>(),
         [](DocumentWindow* w) { return static_cast<TSalesTable*>(w)->RzButtonEdit2; }},
        {"Tpandian_add", window<Tpandian_add>(),
         [](DocumentWindow* w) { return static_cast<Tpandian_add*>(w)->FlatComboBox1; }},
        {"TDiaobo_ADD", window<TDiaobo_ADD>(),
         [](DocumentWindow* w) { return static_cast<TDiaobo_ADD*>(w)->FlatComboBox2; }},
        {"TCaiZhuangForm", window<TCaiZhuangForm>(),
         [](DocumentWindow* w) { return static_cast<TCaiZhuangForm*>(w)->RzButtonEdit1; }},
        {"TAdd_shouzhi", window<TAdd_shouzhi>(),
         [](DocumentWindow* w) { return static_cast<TAdd_shouzhi*>(w)->FlatComboBox1; }},
    };
    return all;
}

// The widget with the focus in w, or within it (an editable box's own line edit).
bool holdsFocus(QWidget* expected, QWidget* w) {
    QWidget* f = w->focusWidget();
    return f && (f == expected || expected->isAncestorOf(f));
}

class DocumentWindows : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        // A product, so that the purchase document does not ask for one first.
        execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名) VALUES ('001', '苹果')"));
    }
};

} // namespace

TEST_F(DocumentWindows, StartInTheFieldTypedIntoFirstNeverInTheNumberBox) {
    for (const Window& d : windows()) {
        DocumentWindow* w = d.get();
        w->open();
        QWidget* expected = d.first(w);
        EXPECT_TRUE(holdsFocus(expected, w))
            << d.name << " starts in " << (w->focusWidget() ? qPrintable(w->focusWidget()->objectName()) : "nothing");
        w->close();
    }
    // Opened again after the user typed elsewhere, it starts there again.
    auto* purchase = Forms::get<TJinHuoDan>();
    purchase->open();
    purchase->DBNumberEditEh2->setFocus();
    purchase->close();
    purchase->open();
    EXPECT_TRUE(holdsFocus(purchase->RzButtonEdit2, purchase));
    // The read-only number box is out of the Tab order.
    EXPECT_EQ(purchase->RzEdit1->focusPolicy(), Qt::ClickFocus);
}

TEST_F(DocumentWindows, NumberBoxesShowAnOrdinaryAmountWithItsDecimals) {
    for (const Window& d : windows()) {
        DocumentWindow* w = d.get();
        w->open();
        w->layout()->activate();
        for (NumberBox* box : w->findChildren<NumberBox*>()) {
            const int decimals = box->decimals() == NumberBox::Shortest ? 3 : box->decimals();
            const QString sample = QStringLiteral("99999") + (decimals > 0 ? QStringLiteral(".") : QString()) +
                                   QString(decimals, QChar(u'0'));
            // The line edit draws its text two pixels in from each side.
            EXPECT_GE(box->findChild<QLineEdit*>()->width(), box->fontMetrics().horizontalAdvance(sample) + 4)
                << d.name << " " << qPrintable(box->objectName()) << " " << qPrintable(sample);
        }
        w->close();
    }
}
