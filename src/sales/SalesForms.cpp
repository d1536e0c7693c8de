/*
 * Registers the sales windows under their class names, and uses the same names to find and close
 * the sale windows that must not stay open beside the one shown.
 */
#include "sales/SalesForms.h"

#include "platform/Forms.h"
#include "sales/TSalesBox.h"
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
}

void closeOtherSaleWindows(const QString& shown) {
    for (const char* name : {"TSalesTable", "TSalesBox", "TSalesTemp"}) {
        const QString n = QString::fromLatin1(name);
        // Skips unregistered names before the lookup; the test below covers a registered window
        // that does not exist or is hidden.
        if (n == shown || !Forms::isRegistered(n))
            continue;
        if (TForm* w = Forms::byName(n); w && w->isVisible())
            w->close();
    }
}
