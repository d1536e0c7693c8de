#include "sales/SalesForms.h"

#include "platform/Forms.h"
#include "sales/Shifts.h"
#include "sales/TBackMoney.h"
#include "sales/TBaoBiaoCenter.h"
#include "sales/TDingdanManger.h"
#include "sales/TKHMoney.h"
#include "sales/TKeHuForm.h"
#include "sales/TKehuJZ.h"
#include "sales/TKehuReport.h"
#include "sales/TLookDingDan.h"
#include "sales/TLookTuiHuoDan.h"
#include "sales/TMemberForm.h"
#include "sales/TSaleHuizong.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesDayReport.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"
#include "sales/TTuiHuoManger.h"

void registerSalesForms() {
    Forms::add<TSalesBox>(QStringLiteral("TSalesBox"));
    Forms::add<TSalesTemp>(QStringLiteral("TSalesTemp"));
    Forms::add<TSalesTable>(QStringLiteral("TSalesTable"));
    Forms::add<TSelectProduct2Tabel>(QStringLiteral("TSelectProduct2Tabel"));
    Forms::add<TSelectKeHuForm>(QStringLiteral("TSelectKeHuForm"));
    Forms::add<TSalesTuiBox>(QStringLiteral("TSalesTuiBox"));
    Forms::add<TTuiHuoManger>(QStringLiteral("TTuiHuoManger"));
    Forms::add<TLookTuiHuoDan>(QStringLiteral("TLookTuiHuoDan"));
    Forms::add<TKeHuForm>(QStringLiteral("TKeHuForm"));
    Forms::add<TKHMoney>(QStringLiteral("TKHMoney"));
    Forms::add<TKehuReport>(QStringLiteral("TKehuReport"));
    Forms::add<TMemberForm>(QStringLiteral("TMemberForm"));
    Forms::add<TSalesDayReport>(QStringLiteral("TSalesDayReport"));
    Forms::add<TSaleHuizong>(QStringLiteral("TSaleHuizong"));
    Forms::add<TBaoBiaoCenter>(QStringLiteral("TBaoBiaoCenter"));
    Shifts::provideCommands();
    Forms::add<TDingdanManger>(QStringLiteral("TDingdanManger"));
    Forms::add<TLookDingDan>(QStringLiteral("TLookDingDan"));
    Forms::add<TBackMoney>(QStringLiteral("TBackMoney"));
    Forms::add<TKehuJZ>(QStringLiteral("TKehuJZ"));
}

void closeOtherSaleWindows(const QString& shown) {
    for (const char* name : {"TSalesTable", "TSalesBox", "TSalesTemp"}) {
        const QString n = QString::fromLatin1(name);
        if (n == shown || !Forms::isRegistered(n))
            continue;
        if (TForm* w = Forms::byName(n); w && w->isVisible())
            w->close();
    }
}
