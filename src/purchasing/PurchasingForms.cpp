/*
 * Ties the window classes of the purchasing folder to the names under which the window registry
 * knows them. The single function is a flat run of registrations that keeps no state of its own;
 * it has to run before other code asks the registry for one of these windows by name.
 */
#include "purchasing/PurchasingForms.h"

#include "platform/Forms.h"
#include "purchasing/TAdd_product_Form.h"
#include "purchasing/TEdit_product_Form.h"
#include "purchasing/TGYMoney.h"
#include "purchasing/TGongyingJZ.h"
#include "purchasing/TJiaGeForm.h"
#include "purchasing/TJiaGe_Edit.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinhuoPayMoney.h"
#include "purchasing/TJinhuoReport.h"
#include "purchasing/TJinhuo_SelectProduct.h"
#include "purchasing/TJinhuohuizong.h"
#include "purchasing/TLeibie_Form.h"
#include "purchasing/TLookJinHuoDan.h"
#include "purchasing/TPinMing_Form.h"
#include "purchasing/TSales_SelectPro.h"
#include "purchasing/TSelectGongYingShang.h"
#include "purchasing/TSelectProForm.h"
#include "purchasing/TSelectoneForm.h"

void registerPurchasingForms() {
    // The name is a run-time string that the compiler does not compare with the class. The stock
    // list, for example, reaches TEdit_product_Form by name, so renaming a class means changing
    // its string and the callers' strings together.
    Forms::add<TJinHuoDan>(QStringLiteral("TJinHuoDan"));
    Forms::add<TJinHuoManger>(QStringLiteral("TJinHuoManger"));
    Forms::add<TLookJinHuoDan>(QStringLiteral("TLookJinHuoDan"));
    Forms::add<TJinhuoPayMoney>(QStringLiteral("TJinhuoPayMoney"));
    Forms::add<TGongyingJZ>(QStringLiteral("TGongyingJZ"));
    Forms::add<TJinhuoReport>(QStringLiteral("TJinhuoReport"));
    Forms::add<TJinhuohuizong>(QStringLiteral("TJinhuohuizong"));
    Forms::add<TGYMoney>(QStringLiteral("TGYMoney"));
    Forms::add<TAdd_product_Form>(QStringLiteral("TAdd_product_Form"));
    Forms::add<TEdit_product_Form>(QStringLiteral("TEdit_product_Form"));
    Forms::add<TJiaGeForm>(QStringLiteral("TJiaGeForm"));
    Forms::add<TJiaGe_Edit>(QStringLiteral("TJiaGe_Edit"));
    Forms::add<TSelectGongYingShang>(QStringLiteral("TSelectGongYingShang"));
    // This class and the next go through their own install() instead of a direct Forms::add here.
    TLeibie_Form::install();
    TPinMing_Form::install();
    Forms::add<TSelectProForm>(QStringLiteral("TSelectProForm"));
    Forms::add<TJinhuo_SelectProduct>(QStringLiteral("TJinhuo_SelectProduct"));
    Forms::add<TSales_SelectPro>(QStringLiteral("TSales_SelectPro"));
    Forms::add<TSelectoneForm>(QStringLiteral("TSelectoneForm"));
}
