// Buttons of list windows that show an entry window as it stands: the purchase and return
// lists' "新增" and the supplier products' "显示进货单" test no right and no opening-balance
// state.
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "purchasing/TGongYingPro.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "purchasing/TJinHuoTuiManger.h"
#include "sales/TSalesTuiBox.h"
#include "sales/TTuiHuoManger.h"
#include "support/ProgramFixture.h"

#include <functional>

namespace {

class EntryButtonsTest : public ProgramFixture {};

} // namespace

TEST_F(EntryButtonsTest, ShowTheEntryWindowWithNoRightAndBeforeTheOpeningBalances) {
    TForm1& f = openAsLoggedIn();
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名) VALUES ('P1', '苹果')"));
    const struct {
        const char* button;
        TForm* list;
        std::function<void()> click;
        TForm* entry;
    } cases[] = {
        {"进货单明细 新增", Forms::get<TJinHuoManger>(), [] { Forms::get<TJinHuoManger>()->ToolButton3Click(); },
         Forms::get<TJinHuoDan>()},
        {"采购退货单明细 新增", Forms::get<TJinHuoTuiManger>(),
         [] { Forms::get<TJinHuoTuiManger>()->ToolButton3Click(); }, Forms::get<TJinHuoTuiBox>()},
        {"销售退货单明细 新增", Forms::get<TTuiHuoManger>(), [] { Forms::get<TTuiHuoManger>()->ToolButton3Click(); },
         Forms::get<TSalesTuiBox>()},
        {"显示进货单", Forms::get<TGongYingPro>(), [] { Forms::get<TGongYingPro>()->FlatButton3Click(); },
         Forms::get<TJinHuoDan>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        f.LoginQuanxian.clear();
        c.list->open();
        // Every right refused and the opening balances not complete.
        f.LoginQuanxian = QString(100, u'0');
        f.JianzhangDone = false;
        ASSERT_FALSE(c.entry->isVisible());
        c.click();
        EXPECT_TRUE(c.entry->isVisible());
        EXPECT_TRUE(prompt.shown().empty());
        c.entry->close();
        c.list->close();
    }
}
