#include "sales/SalesForms.h"

#include "platform/Forms.h"
#include "sales/Shifts.h"
#include "sales/TBaoBiaoCenter.h"
#include "sales/TSaleHuizong.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesDayReport.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"

void registerSalesForms() {
    Forms::add<TSalesBox>(QStringLiteral("TSalesBox"));
    Forms::add<TSalesTemp>(QStringLiteral("TSalesTemp"));
    Forms::add<TSalesTable>(QStringLiteral("TSalesTable"));
    Forms::add<TSelectProduct2Tabel>(QStringLiteral("TSelectProduct2Tabel"));
    Forms::add<TSelectKeHuForm>(QStringLiteral("TSelectKeHuForm"));
    Forms::add<TSalesDayReport>(QStringLiteral("TSalesDayReport"));
    Forms::add<TSaleHuizong>(QStringLiteral("TSaleHuizong"));
    Forms::add<TBaoBiaoCenter>(QStringLiteral("TBaoBiaoCenter"));
    Shifts::provideCommands();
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
