#include "inventory/InventoryForms.h"

#include "inventory/TJieCunForm.h"
#include "inventory/TJieCun_Add.h"
#include "inventory/TKuCunChuRu.h"
#include "inventory/TKuCunForm.h"
#include "inventory/TKuCunHuizongForm.h"
#include "inventory/TKucunGZ.h"
#include "inventory/TLook_Pandian.h"
#include "inventory/TPandianManger.h"
#include "inventory/TSelectKucunPro.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "platform/Forms.h"

void registerInventoryForms() {
    Forms::add<TJieCunForm>(QStringLiteral("TJieCunForm"));
    Forms::add<TJieCun_Add>(QStringLiteral("TJieCun_Add"));
    Forms::add<TKuCunForm>(QStringLiteral("TKuCunForm"));
    Forms::add<TKuCunHuizongForm>(QStringLiteral("TKuCunHuizongForm"));
    Forms::add<TKuCunChuRu>(QStringLiteral("TKuCunChuRu"));
    Forms::add<TKucunGZ>(QStringLiteral("TKucunGZ"));
    Forms::add<TSelectKucunPro>(QStringLiteral("TSelectKucunPro"));
    Forms::add<TPandianManger>(QStringLiteral("TPandianManger"));
    Forms::add<Tpandian_add>(QStringLiteral("Tpandian_add"));
    Forms::add<TSelectProduct2Pandian>(QStringLiteral("TSelectProduct2Pandian"));
    Forms::add<TLook_Pandian>(QStringLiteral("TLook_Pandian"));
}
