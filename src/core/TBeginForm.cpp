/*
 * Shows fixed starting instructions above a check box that is tied to one settings row. FormShow
 * reads the row into the box and a click writes the box back, so the database holds the lasting
 * value and the widget only a copy. Both use the login state's TEMPADO query, which the password
 * dialog shares, so each resets it before setting its own statement.
 */
#include "core/TBeginForm.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Both statements find the row by this ID. It must agree with the ID 21 entry of
// SettingsCatalogue::mainRows, which ticks this same box.
const int startupSettingId = 21; // 启动显示如何开始
}

TBeginForm::TBeginForm() {
    setObjectName(QStringLiteral("BeginForm"));
    setWindowTitle(QStringLiteral("如何开始"));
    resize(620, 520);
    setEscapeCloses();

    Label1 = new QLabel(QStringLiteral("第一次使用《小店进销存系统》时，如何开始操作？"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSize(13);
    f.setBold(true);
    Label1->setFont(f);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setHtml(instructions());

    RzCheckBox5 = new QCheckBox(QStringLiteral("启动软件时显示“如何开始”(&S)"), this);
    // mainRows looks the box up by this object name, so renaming it here alone would break that
    // link without a compile error.
    RzCheckBox5->setObjectName(QStringLiteral("RzCheckBox5"));
    // The starting state, which stays when the settings row is missing or cannot be read.
    RzCheckBox5->setChecked(true);
    // Only the user's click writes the setting, not the show step's tick.
    connect(RzCheckBox5, &QCheckBox::clicked, this, [this] { RzCheckBox5Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(RzCheckBox5);
}

QString TBeginForm::instructions() {
    return QStringLiteral(
        "<p>《小店进销存系统》帮助小型商店管理进货、销售、库存和资金：进货单入库后自动增加库存和应付款，"
        "销售单出库后自动减少库存并记入收款账户，库存、往来和资金随时可以查询、统计和打印。</p>"
        "<p>开始使用之前，建议先通过“帮助”菜单中的“更新软件主程序”把软件更新到最新版本。</p>"
        "<p><b>【第一步】：建立期初数据</b></p>"
        "<p>先在系统设置中设好仓库名称。然后整理开始使用时的库存数据：供应商编号、商品编号、品名、规格、数量、"
        "单位、进货价和销售价，录入期初库存；再录入期初的供应商和客户资料。已有的 Excel 数据可以直接复制，"
        "粘贴到各个期初建账窗口中。</p>"
        "<p><b>【第二步】：建立常用下拉选项</b></p>"
        "<p>在主窗口右侧的“自定义下拉选项”中，为进货、销售、库存、财务和系统五个模块填好常用的下拉选项，"
        "以后填写单据时直接选择即可。</p>"
        "<p><b>【第三步】：用户资料和权限设定</b></p>"
        "<p>在“系统设置”面板中录入员工资料（管理员账号为系统保留），再用“权限”按钮为每个操作员设定操作权限。</p>"
        "<p><b>【完  成】：</b></p>"
        "<p>期初数据全部录入并核对无误后，通过菜单中的“期初建账完成”确认期初建账完成，之后才能开始日常业务。"
        "建议随后在“库存管理”中做一次结存，保存开始时的库存和资金情况。</p>");
}

void TBeginForm::FormShow() {
    db::Query* q = LoginState::current()->TEMPADO;
    try {
        // The shared query can still hold an earlier statement, its parameters or an open result,
        // so it is closed and emptied before :str1 is bound.
        q->Close();
        q->clearSql();
        q->clearParams();
        q->setSql(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = :str1"));
        q->setParam(QStringLiteral("str1"), startupSettingId);
        q->Open();
        // A value of 是 ticks the box and another one, such as 否, unticks it.
        if (!q->IsEmpty())
            RzCheckBox5->setChecked(q->asString(QStringLiteral("默认值")) == QStringLiteral("是"));
        q->Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// This is an UPDATE and creates no row, so the setting's row has to exist already.
void TBeginForm::RzCheckBox5Click() {
    db::Query* q = LoginState::current()->TEMPADO;
    try {
        q->Close();
        q->clearSql();
        q->clearParams();
        q->setSql(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :str1 WHERE ID = :str2"));
        // The clicked signal comes after the box has changed, so isChecked() already gives the new
        // state.
        q->setParam(QStringLiteral("str1"), RzCheckBox5->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
        q->setParam(QStringLiteral("str2"), startupSettingId);
        q->ExecSQL();
        q->Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}
