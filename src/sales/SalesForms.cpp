#include "sales/SalesForms.h"

#include "platform/Forms.h"

void registerSalesForms() {
}
