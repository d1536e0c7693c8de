/*
 * Enters the window classes of the money folder in the form registry, each under a string equal to
 * its class name, and then hands the opening-balance commands to the main window.
 */
#include "money/MoneyForms.h"

#include "money/OpeningBalances.h"
#include "money/TAdd_Saomiao.h"
#include "money/TChengBenForm.h"
#include "money/TGudingForm.h"
#include "money/TLookSaomiao.h"
#include "money/TMoneyATMForm.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "money/TQCGongying.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "money/TQCShangPing.h"
#include "money/TSaoMiaoForm.h"
#include "platform/Forms.h"

void registerMoneyForms() {
    // The key is a plain string that the compiler does not compare with the type, so a renamed
    // class needs its key, and the code that uses the key, changed with it.
    Forms::add<TMoneyATMForm>(QStringLiteral("TMoneyATMForm"));
    Forms::add<TMoneySetForm>(QStringLiteral("TMoneySetForm"));
    Forms::add<TMoneyDiaobo>(QStringLiteral("TMoneyDiaobo"));
    Forms::add<TQCGongying>(QStringLiteral("TQCGongying"));
    Forms::add<TQCKuCun>(QStringLiteral("TQCKuCun"));
    Forms::add<TQCShangPing>(QStringLiteral("TQCShangPing"));
    Forms::add<TQCKeHu>(QStringLiteral("TQCKeHu"));
    Forms::add<TQCMoneyATM>(QStringLiteral("TQCMoneyATM"));
    Forms::add<TQCGuDing>(QStringLiteral("TQCGuDing"));
    Forms::add<TGudingForm>(QStringLiteral("TGudingForm"));
    Forms::add<TChengBenForm>(QStringLiteral("TChengBenForm"));
    Forms::add<TSaoMiaoForm>(QStringLiteral("TSaoMiaoForm"));
    Forms::add<TLookSaomiao>(QStringLiteral("TLookSaomiao"));
    Forms::add<TAdd_Saomiao>(QStringLiteral("TAdd_Saomiao"));
    // Registers no window: it passes the N31 and N42 handlers to TForm1.
    OpeningBalances::provideCommands();
}
