/*
 * Gathers the registrations of five subsystems in one call, then hands the window registry their
 * creation order.
 */
#include "app/AllForms.h"

#include "core/CoreForms.h"
#include "inventory/InventoryForms.h"
#include "money/MoneyForms.h"
#include "platform/Forms.h"
#include "purchasing/PurchasingForms.h"
#include "sales/SalesForms.h"

// Runs before the first Forms::get, as the main program and the benchmarks do.
void registerAllForms() {
    registerCoreForms();
    registerPurchasingForms();
    registerSalesForms();
    registerInventoryForms();
    registerMoneyForms();
    Forms::setCreationOrder(formCreationOrder());
}
