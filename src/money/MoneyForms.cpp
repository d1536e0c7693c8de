#include "money/MoneyForms.h"

#include "money/OpeningBalances.h"
#include "money/TMoneyATMForm.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "money/TQCGongying.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "money/TQCShangPing.h"
#include "platform/Forms.h"

void registerMoneyForms() {
    Forms::add<TMoneyATMForm>(QStringLiteral("TMoneyATMForm"));
    Forms::add<TMoneySetForm>(QStringLiteral("TMoneySetForm"));
    Forms::add<TMoneyDiaobo>(QStringLiteral("TMoneyDiaobo"));
    Forms::add<TQCGongying>(QStringLiteral("TQCGongying"));
    Forms::add<TQCKuCun>(QStringLiteral("TQCKuCun"));
    Forms::add<TQCShangPing>(QStringLiteral("TQCShangPing"));
    Forms::add<TQCKeHu>(QStringLiteral("TQCKeHu"));
    Forms::add<TQCMoneyATM>(QStringLiteral("TQCMoneyATM"));
    Forms::add<TQCGuDing>(QStringLiteral("TQCGuDing"));
    OpeningBalances::provideCommands();
}
