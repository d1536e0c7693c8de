/*
 * Fills the window registry for this folder and holds the creation order of the program's windows
 * as one list of class names. Each class is registered under a text name, and code elsewhere asks
 * the registry for the window by its type or by that name. The registration also ties windows to
 * code that works without them: the backup and schema upgrade code receives callbacks that look up
 * their window when they run, and the main window receives handlers for three of its entries.
 */
#include "core/CoreForms.h"

#include "core/TAdd_Data_Form.h"
#include "core/TBeginForm.h"
#include "core/TChangePWSForm.h"
#include "core/TClearHistory.h"
#include "core/TDaoRu.h"
#include "core/TForm1.h"
#include "core/THumanManger.h"
#include "core/TLOOK_DataForm.h"
#include "core/TLogForm.h"
#include "core/TLoginForm.h"
#include "core/TLookMemoForm.h"
#include "core/TPubDateSearch.h"
#include "core/TQuanXianForm.h"
#include "core/TSearchBox.h"
#include "core/TShowSQLTable.h"
#include "core/TSysSetForm.h"
#include "core/TTiXingorm.h"
#include "core/TTypeForm.h"
#include "core/TUpdateReport.h"
#include "core/database/Backup.h"
#include "core/database/SchemaUpgradeSteps.h"
#include "core/update/UpdateDownloads.h"
#include "platform/Forms.h"

QStringList formCreationOrder() {
    // The literals join into one text, so each line but the last ends in a space; without it, two
    // names would fuse into one. Use a single space between names, because split keeps empty parts
    // and a double space would add an empty name.
    return QStringLiteral(
               "TForm1 TLoginForm TChangePWSForm TTypeForm TGongYingForm TSearchBox TJinHuoDan TJinHuoManger "
               "TLookJinHuoDan TKuCunForm TJieCunForm TKuCunChuRu TPandianManger TKeHuForm TSalesBox TSalesTemp "
               "TDingdanManger TLookDingDan TSalesTuiBox TSelectKeHuForm TShouZhiManger TSalesDayReport TSalesTable "
               "TAdd_product_Form TEdit_product_Form TGudingForm TChengBenForm TBaoBiaoCenter TTiXingorm "
               "TLookMemoForm TSaoMiaoForm TLookSaomiao TAdd_Saomiao TMoneyAll_Form TMoneyATMForm TQuanXianForm "
               "TCaiWuInFo TMemberForm TTuiHuoManger TLookTuiHuoDan TSysSetForm TQCGongying TQCKeHu TQCMoneyATM "
               "TQCGuDing TAdd_Data_Form TLOOK_DataForm TSelectProduct2Tabel TShowSQLTable TLogForm TAdd_shouzhi "
               "TLook_shouzhi TBeginForm TBackMoney TMoneySetForm Tpandian_add TSelectProduct2Pandian TLook_Pandian "
               "TJinhuoPayMoney TJieCun_Add TJinhuoReport TKehuReport TGongYingPro TGongyingReport "
               "TSelectHuiYuanForm TSelectProForm TKuCunHuizongForm TJinhuohuizong TQCKuCun TJiaGeForm "
               "TJinhuo_SelectProduct TSales_SelectPro TJiaGe_Edit TSelectGongYingShang TSelectoneForm "
               "TLeibie_Form TMoneyDiaobo TSaleHuizong TKucunGZ TGongyingJZ TKehuJZ TJYForm TDiaoboManger "
               "TDiaobo_ADD TDiaobo_SelectPro TDiaobo_Look TDaoRu TPinMing_Form TQCShangPing THumanManger "
               "TShouZhiHuizong TClearHistory TCaiZhuangForm TSelectKucunPro TCaiZhuangMange TJinHuoTuiBox "
               "TJinHuoTuiManger TCaiZhuang_LOOK TJinHuoTui_Look TGYMoney TKHMoney TUpdateReport TPubDateSearch")
        .split(QLatin1Char(' '));
}

void registerCoreForms() {
    // The text must match the spelling used for lookups: LoginState::current, for example, asks
    // for "TForm1". The same spellings stand in formCreationOrder.
    Forms::add<TForm1>(QStringLiteral("TForm1"));
    Forms::add<TLoginForm>(QStringLiteral("TLoginForm"));
    Forms::add<TChangePWSForm>(QStringLiteral("TChangePWSForm"));
    Forms::add<TSysSetForm>(QStringLiteral("TSysSetForm"));
    Forms::add<TTiXingorm>(QStringLiteral("TTiXingorm"));
    Forms::add<TBeginForm>(QStringLiteral("TBeginForm"));
    Forms::add<TTypeForm>(QStringLiteral("TTypeForm"));
    Forms::add<TSearchBox>(QStringLiteral("TSearchBox"));
    Forms::add<TLookMemoForm>(QStringLiteral("TLookMemoForm"));
    Forms::add<TAdd_Data_Form>(QStringLiteral("TAdd_Data_Form"));
    Forms::add<TLOOK_DataForm>(QStringLiteral("TLOOK_DataForm"));
    Forms::add<TShowSQLTable>(QStringLiteral("TShowSQLTable"));
    Forms::add<TLogForm>(QStringLiteral("TLogForm"));
    Forms::add<TPubDateSearch>(QStringLiteral("TPubDateSearch"));
    Forms::add<TUpdateReport>(QStringLiteral("TUpdateReport"));
    // The settings window lists the backups.
    const auto backupsChanged = [] {
        // The lookup happens at each call, not at registration, so the callback holds no window
        // pointer that could outlive its window. When there is no settings window, there is no
        // list to refresh and the call does nothing.
        if (auto* settings = Forms::get<TSysSetForm>())
            settings->FlatButton5Click();
    };
    // The same callback goes to the backup code and, below, to the upgrade steps, so a change from
    // either side refreshes the one list.
    Backup::setBackupsChanged(backupsChanged);
    // The steps receive three actions in this order: download a URL to a target file, press the
    // update window's button, and report changed backups.
    SchemaUpgradeSteps::install(
        {[](const QUrl& url, const QString& target) { Forms::get<TUpdateReport>()->DownloadFile(url, target); },
         [] { Forms::get<TUpdateReport>()->FlatButton1Click(); }, backupsChanged});
    // The entry name is the key of the command, so it must stay equal to the name the main window
    // uses for that entry.
    TForm1::provideCommand(QStringLiteral("N21"), &UpdateDownloads::N21Click);
    TForm1::provideCommand(QStringLiteral("N401"), &SchemaUpgradeSteps::N401Click);
    TForm1::provideCommand(QStringLiteral("SpeedButton3"), &UpdateDownloads::SpeedButton3Click);
    Forms::add<THumanManger>(QStringLiteral("THumanManger"));
    Forms::add<TQuanXianForm>(QStringLiteral("TQuanXianForm"));
    Forms::add<TClearHistory>(QStringLiteral("TClearHistory"));
    Forms::add<TDaoRu>(QStringLiteral("TDaoRu"));
}
