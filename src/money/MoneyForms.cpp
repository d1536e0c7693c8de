#include "money/MoneyForms.h"

#include "money/TMoneyATMForm.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "platform/Forms.h"

void registerMoneyForms() {
    Forms::add<TMoneyATMForm>(QStringLiteral("TMoneyATMForm"));
    Forms::add<TMoneySetForm>(QStringLiteral("TMoneySetForm"));
    Forms::add<TMoneyDiaobo>(QStringLiteral("TMoneyDiaobo"));
}
