// Every document window as a user meets it: its number boxes show an ordinary amount with
// its decimals whole.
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

#include <QLayout>
#include <QLineEdit>
#include <functional>

namespace {

struct Window {
    const char* name;
    std::function<DocumentWindow*()> get;
};

template <class T> std::function<DocumentWindow*()> window() {
    return [] { return Forms::get<T>(); };
}

const std::vector<Window>& windows() {
    static const std::vector<Window> all = {
        {"TJinHuoDan", window<TJinHuoDan>()},         {"TJinHuoTuiBox", window<TJinHuoTuiBox>()},
        {"TSalesBox", window<TSalesBox>()},           {"TSalesTemp", window<TSalesTemp>()},
        {"TSalesTuiBox", window<TSalesTuiBox>()},     {"TSalesTable", window<TSalesTable>()},
        {"Tpandian_add", window<Tpandian_add>()},     {"TDiaobo_ADD", window<TDiaobo_ADD>()},
        {"TCaiZhuangForm", window<TCaiZhuangForm>()}, {"TAdd_shouzhi", window<TAdd_shouzhi>()},
    };
    return all;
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
