#include "money/MoneyForms.h"

#include "money/OpeningBalances.h"
#include "money/TAdd_Saomiao.h"
#include "money/TAdd_shouzhi.h"
#include "money/TCaiWuInFo.h"
#include "money/TChengBenForm.h"
#include "money/TGudingForm.h"
#include "money/TJYForm.h"
#include "money/TLookSaomiao.h"
#include "money/TLook_shouzhi.h"
#include "money/TMoneyATMForm.h"
#include "money/TMoneyAll_Form.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "money/TQCGongying.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "money/TQCShangPing.h"
#include "money/TSaoMiaoForm.h"
#include "money/TShouZhiHuizong.h"
#include "money/TShouZhiManger.h"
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
    Forms::add<TGudingForm>(QStringLiteral("TGudingForm"));
    Forms::add<TChengBenForm>(QStringLiteral("TChengBenForm"));
    Forms::add<TSaoMiaoForm>(QStringLiteral("TSaoMiaoForm"));
    Forms::add<TLookSaomiao>(QStringLiteral("TLookSaomiao"));
    Forms::add<TAdd_Saomiao>(QStringLiteral("TAdd_Saomiao"));
    Forms::add<TShouZhiManger>(QStringLiteral("TShouZhiManger"));
    Forms::add<TMoneyAll_Form>(QStringLiteral("TMoneyAll_Form"));
    Forms::add<TCaiWuInFo>(QStringLiteral("TCaiWuInFo"));
    Forms::add<TAdd_shouzhi>(QStringLiteral("TAdd_shouzhi"));
    Forms::add<TLook_shouzhi>(QStringLiteral("TLook_shouzhi"));
    Forms::add<TJYForm>(QStringLiteral("TJYForm"));
    Forms::add<TShouZhiHuizong>(QStringLiteral("TShouZhiHuizong"));
    OpeningBalances::provideCommands();
}
