#include "inventory/InventoryForms.h"

#include "inventory/TJieCunForm.h"
#include "inventory/TJieCun_Add.h"
#include "inventory/TKuCunChuRu.h"
#include "inventory/TKuCunForm.h"
#include "inventory/TKuCunHuizongForm.h"
#include "inventory/TKucunGZ.h"
#include "platform/Forms.h"

void registerInventoryForms() {
    Forms::add<TJieCunForm>(QStringLiteral("TJieCunForm"));
    Forms::add<TJieCun_Add>(QStringLiteral("TJieCun_Add"));
    Forms::add<TKuCunForm>(QStringLiteral("TKuCunForm"));
    Forms::add<TKuCunHuizongForm>(QStringLiteral("TKuCunHuizongForm"));
    Forms::add<TKuCunChuRu>(QStringLiteral("TKuCunChuRu"));
    Forms::add<TKucunGZ>(QStringLiteral("TKucunGZ"));
}
