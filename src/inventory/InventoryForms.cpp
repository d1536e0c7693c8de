#include "inventory/InventoryForms.h"

#include "inventory/TJieCun_Add.h"
#include "platform/Forms.h"

void registerInventoryForms() {
    Forms::add<TJieCun_Add>(QStringLiteral("TJieCun_Add"));
}
