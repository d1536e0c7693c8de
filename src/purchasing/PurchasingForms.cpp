#include "purchasing/PurchasingForms.h"

#include "platform/Forms.h"
#include "purchasing/TJinHuoDan.h"

void registerPurchasingForms() {
    Forms::add<TJinHuoDan>(QStringLiteral("TJinHuoDan"));
}
