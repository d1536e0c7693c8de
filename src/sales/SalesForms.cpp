#include "sales/SalesForms.h"

#include "platform/Forms.h"
#include "sales/TSalesTable.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TSelectProduct2Tabel.h"

void registerSalesForms() {
    Forms::add<TSalesTable>(QStringLiteral("TSalesTable"));
    Forms::add<TSelectProduct2Tabel>(QStringLiteral("TSelectProduct2Tabel"));
    Forms::add<TSelectKeHuForm>(QStringLiteral("TSelectKeHuForm"));
}
