/*
 * Turns setting texts into control contents and login state fields, driven by two lists of rows
 * instead of separate code for each setting. An entry carries the row's address, its kind and raw
 * pointers to its field and control. store() takes one entry with its loaded text and fills the
 * control before the field, because some fields are read back from the control. Some entries also
 * carry an after step, which store() leaves to its caller. Those steps copy fields filled by the
 * login rows, so the login rows have to be stored before the main rows.
 */
#include "core/SettingsCatalogue.h"

#include "core/LoginState.h"
#include "core/TSysSetForm.h"
#include "platform/Forms.h"
#include "platform/NumberFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>

namespace SettingsCatalogue {

using K = SettingRow::Kind;

// These entries name no control and no after step, so store() only reaches the fields. Each one
// points into f, which must outlive the list.
std::vector<SettingRow> loginRows(LoginState& f) {
    return {
        {QStringLiteral("存货提醒上限"), 0, K::Integer, &f.KucunMaxDefault},
        {QStringLiteral("存货提醒下限"), 0, K::Integer, &f.KucunMinDefault},
        {QStringLiteral("会员打折"), 0, K::TrimmedText, &f.MemberDiscount},
        {QStringLiteral("最低打折"), 0, K::TrimmedText, &f.MinDiscount},
    };
}

// Without a settings window the control pointers taken from it are null, and the fields can still
// be loaded. The entries and their after steps hold bare pointers to f and to the widgets, so a
// list must not be used once either is gone.
std::vector<SettingRow> mainRows(LoginState& f) {
    TSysSetForm* s = Forms::get<TSysSetForm>();
    // A control of the settings window, or null without one.
    auto c = [s](auto member) -> QWidget* { return s ? s->*member : nullptr; };
    // The rows below use the indexes 0 to 16, so the array must hold at least 17 entries.
    auto t = [s](int i) -> QWidget* { return s ? s->DBComboBoxEh[size_t(i)] : nullptr; };
    using S = TSysSetForm;
    // The field parameter is generic so that each pointer type, or monostate, selects its own
    // alternative of the variant. store() chooses the conversion from that type together with the
    // kind.
    auto byId = [](int id, K kind, auto field, QWidget* control) {
        return SettingRow{QString(), id, kind, field, control};
    };
    // The id stays 0, which marks the row as addressed by name and keeps it out of the id tests in
    // the loop further down.
    auto byName = [](const char* name, K kind, auto field, QWidget* control) {
        return SettingRow{QString::fromUtf8(name), 0, kind, field, control};
    };
    // For rows whose value lives in a control alone: store() fills the control, then finds no
    // field to write.
    const std::monostate none;

    // The getting-started window carries its own copy of the ID 21 check box.
    QWidget* beginBox = nullptr;
    // Either lookup can come back empty, when the window is not registered or has no such child.
    // beginBox then stays null and store() skips the second check box.
    if (TForm* begin = Forms::byName(QStringLiteral("TBeginForm")))
        beginBox = begin->findChild<QCheckBox*>(QStringLiteral("RzCheckBox5"));

    // The kind has to suit the field's type, not the control's. Row 22 is Text beside a check box:
    // the box is ticked for 是, while the string field receives the text itself.
    std::vector<SettingRow> rows{
        byId(32, K::OnlySetsTrue, &f.JianzhangDone, nullptr),
        byId(4, K::Text, &f.CompanyName, c(&S::FlatComboBox2)),
        byId(17, K::Text, &f.CompanyAddr, c(&S::FlatComboBox7)),
        byId(18, K::Text, &f.CompanyMemo, c(&S::FlatComboBox8)),
        byName("默认单价公式", K::Factor, &f.DanjiaRate, c(&S::FlatComboBox4)),
        byName("默认批发价公式", K::Factor, &f.PifajiaRate, c(&S::FlatComboBox19)),
        byName("默认会员价公式", K::Factor, &f.HuiyuanjiaRate, c(&S::FlatComboBox22)),
        byId(13, K::Text, &f.PosCangku, c(&S::FlatComboBox9)),
        byId(20, K::Flag, none, c(&S::RzCheckBox4)), // reminder window at start: only the check box holds it
        byId(21, K::Flag, none, c(&S::RzCheckBox5)), // getting-started window at start: likewise
        byId(31, K::Integer, &f.BackupDays, c(&S::RzSpinner1)),
        byId(22, K::Text, &f.AutoPrintTicket, c(&S::RzCheckBox1)),
        byId(23, K::Text, &f.TicketPort, c(&S::FlatComboBox13)),
        byId(25, K::Text, &f.TicketTop1, c(&S::FlatEdit23)),
        byId(26, K::Text, &f.TicketTop2, c(&S::FlatEdit22)),
        byId(27, K::Text, &f.TicketTop3, c(&S::FlatEdit5)),
        byId(28, K::Text, &f.TicketBottom1, c(&S::FlatEdit4)),
        byId(29, K::Text, &f.TicketBottom2, c(&S::FlatEdit6)),
        byId(30, K::Text, &f.TicketBottom3, c(&S::FlatEdit7)),
        byId(33, K::Integer, &f.MoneyLowLimit, c(&S::FlatComboBox11)),
        byId(34, K::Text, &f.CompanyTel, c(&S::FlatComboBox15)),
        byName("销售单文件", K::Text, &f.SalesFile, t(0)),
        byName("报价单文件", K::Text, &f.BaojiaFile, t(1)),
        byName("进货单文件", K::Text, &f.JinhuoFile, t(2)),
        byName("进货月报表文件", K::Text, &f.JinhuoYuebaoFile, t(3)),
        byName("盘点单文件", K::Text, &f.PandianFile, t(4)),
        byName("收支单文件", K::Text, &f.ShouzhiFile, t(5)),
        byName("条码模板文件", K::Text, &f.TiaomaFile, t(6)),
        byName("退货单文件", K::Text, &f.TuihuoFile, t(7)),
        byName("销售日报表文件", K::Text, &f.SalesReportFile, t(8)),
        byName("客户交易表文件", K::Text, &f.KehuJiaoyiFile, t(9)),
        byName("供应商交易表文件", K::Text, &f.GongyingReportFile, t(10)),
        byName("调拨单文件", K::Text, &f.DiaoboFile, t(11)),
        byName("一般方式打印小票", K::Flag, &f.PlainTicketPrint, c(&S::RzCheckBox3)),
        byName("进货实价过高时自动改单价", K::Flag, &f.AutoFixDanjia, c(&S::RzCheckBox2)),
        byName("商品叠加", K::Flag, &f.MergeStock, c(&S::RzCheckBox6)),
        byName("商品编号位数", K::Text, &f.BianhaoDigits, c(&S::FlatComboBox3)),
        byName("销售订单使用", K::Text, &f.DingdanPriceCol, c(&S::FlatComboBox16)),
        byName("欠款销售使用", K::Text, &f.QiankuanPriceCol, c(&S::FlatComboBox17)),
        byName("收银台使用", K::Text, &f.PosPriceCol, c(&S::FlatComboBox18)),
        byName("销售总额取整", K::Flag, &f.TruncSaleTotal, c(&S::RzCheckBox7)),
        byName("订货单文件", K::Text, &f.DinghuoFile, t(12)),
        byName("商品标签文件", K::Text, &f.BiaoqianFile, t(13)),
        byName("采购退货单文件", K::Text, &f.JinhuoTuiFile, t(14)),
        byName("拆装单文件", K::Text, &f.CaizhuangFile, t(15)),
        byName("收银台文件", K::Text, &f.PosFile, t(16)),
        byName("收银台可改应收", K::Flag, &f.PosEditPaid, c(&S::RzCheckBox8)),
        byName("显示利润", K::Flag, &f.ShowProfit, c(&S::RzCheckBox9)),
        byName("最小化图标", K::Flag, &f.TrayIcon, c(&S::RzCheckBox10)),
        byName("商品编号基数", K::WholeOfReal, &f.BianhaoBase, c(&S::RzNumericEdit1)),
        byName("库存数量过低不显示", K::Flag, &f.HideLowStock, c(&S::RzCheckBox11)),
        byName("品名全部显示", K::Flag, &f.ShowAllPinming, c(&S::RzCheckBox13)),
        byName("零单价备注为赠送", K::Flag, &f.ZeroPriceZengsong, c(&S::RzCheckBox14)),
        byName("单号加上短日期", K::Flag, &f.DanhaoWithDate, c(&S::RzCheckBox15)),
        byName("收银台实价数量直接改", K::Flag, &f.PosDirectEdit, c(&S::RzCheckBox12)),
        byName("收银台的资金帐号", K::Text, &f.PosAccount, c(&S::FlatComboBox21)),
        byName("单号长度", K::Text, &f.DanhaoLength, c(&S::RzSpinEdit1)),
        byName("销售时商品单独折扣", K::Flag, &f.ItemZhekou, c(&S::RzCheckBox18)),
        byName("自动更新", K::Flag, &f.AutoUpdate, c(&S::RzCheckBox19)),
        byName("收银台不用打印", K::Flag, &f.PosNoPrint, c(&S::RzCheckBox20)),
        byName("收银台显示单价", K::Flag, &f.PosShowDanjia, c(&S::RzCheckBox21)),
        byName("收银台显示折扣", K::Flag, &f.PosShowZhekou, c(&S::RzCheckBox22)),
        byName("收银台显示条码", K::Flag, &f.PosShowTiaoma, c(&S::RzCheckBox23)),
        byName("收银台自动查询", K::Flag, &f.PosAutoSearch, c(&S::RzCheckBox24)),
        byName("会员不同折扣", K::Flag, &f.MemberDiffZhekou, c(&S::RzCheckBox25)),
        byName("相同条码提示", K::Flag, &f.SameCodePrompt, c(&S::RzCheckBox26)),
        byName("自动打开钱箱", K::Flag, &f.AutoOpenQianxiang, c(&S::RzCheckBox16)),
        byName("销售单自动打印", K::Flag, &f.AutoPrintSale, c(&S::RzCheckBox17)),
        byName("默认提成率", K::Text, &f.DefaultTicheng, c(&S::FlatEdit1)),
    };

    // The entries are found by id and not by position, so adding or moving rows above does not
    // detach these extras.
    for (SettingRow& row : rows) {
        if (row.id == 18 && s) {
            // Rows 3 and 4, loaded at login, go into their controls after 公司备注信息.
            row.after = [s, &f] {
                // Both fields are read when the step runs, not when the list is built, because f
                // is captured by reference.
                setControlText(s->FlatComboBox1, f.MemberDiscount);
                setControlText(s->FlatComboBox12, f.MinDiscount);
            };
        } else if (row.id == 13 && s) {
            // Rows 1 and 2 likewise, as the texts of their numbers, after the warehouse.
            row.after = [s, &f] {
                setControlText(s->FlatComboBox5, formatNumber(f.KucunMaxDefault));
                setControlText(s->FlatComboBox6, formatNumber(f.KucunMinDefault));
            };
        } else if (row.id == 21) {
            // This needs no settings window: the getting-started window's box is set even when the
            // row's own control is null.
            row.alsoControl = beginBox;
        }
    }
    return rows;
}

namespace {
// Unticked first, then ticked when on (the order the check box's handlers see).
void setCheck(QWidget* control, bool on) {
    // The cast gives null for a null pointer or another widget type, and the call then does
    // nothing.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // A check box emits toggled only when its state changes. Going through unticked makes a
        // value that is on emit it even if the box was ticked before.
        box->setChecked(false);
        if (on)
            box->setChecked(true);
    }
}
} // namespace

// A null control, or a widget of some other type, is left alone without an error.
void setControlText(QWidget* control, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // This sets the edit line of an editable combo box and selects no list item, so a text
        // that is not in the list can be shown too.
        combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        bool ok = false;
        // A text of " 12 " gives 12, while "3.5" or an empty text does not convert and leaves the
        // spinner as it was. setValue also clamps the number to the spinner's range.
        const int v = text.trimmed().toInt(&ok);
        if (ok)
            spin->setValue(v);
    }
}

// A missing row still acts on the control: a check box is unticked and a combo box or edit is
// emptied. A string field becomes empty as well, whereas a number field without a spinner keeps
// the default it had.
void store(const SettingRow& row, bool present, const QString& value) {
    const bool on = present && isTrue(value);
    const QString text = present ? value : QString();
    // Null when the row has no control or one of another type. The field step below uses it again
    // to decide where a flag is read from.
    auto* box = qobject_cast<QCheckBox*>(row.control);
    if (box)
        setCheck(box, on);
    else if (row.control)
        setControlText(row.control, row.kind == SettingRow::Kind::TrimmedText ? text.trimmed() : text);
    if (row.alsoControl) {
        // Another window's copy: set without running its handlers (they would write the row back).
        const QSignalBlocker block(row.alsoControl);
        setCheck(row.alsoControl, on);
    }

    // Numbers that do not parse (or a missing row) leave the field as it was.
    std::visit(
        [&](auto field) {
            using P = decltype(field);
            // The test is made at compile time because the other branch dereferences field, which
            // monostate does not allow.
            if constexpr (std::is_same_v<P, std::monostate>) {
                return; // a row without a field of the login state
            } else {
                using T = std::remove_pointer_t<P>;
                // An ordinary flag is read back from its box after the box's handlers have run, so
                // a handler that changes the tick also decides the field. Without a box the loaded
                // value is used directly.
                if constexpr (std::is_same_v<T, bool>) {
                    // With the field already true, a value of 否 or a missing row leaves it true.
                    if (row.kind == SettingRow::Kind::OnlySetsTrue) {
                        if (on)
                            *field = true;
                    } else {
                        *field = box ? box->isChecked() : on;
                    }
                } else if constexpr (std::is_same_v<T, QString>) {
                    *field = row.kind == SettingRow::Kind::TrimmedText ? text.trimmed() : text;
                } else {
                    // A spinner's or a number edit's field is taken back from the control.
                    if (const auto* spin = qobject_cast<const QSpinBox*>(row.control)) {
                        *field = static_cast<T>(spin->value());
                        // This comes before the test for a missing row, so the field then takes
                        // the number the spinner already shows. With a range up to 30, a loaded 99
                        // gives 30 in both places.
                        return;
                    }
                    QString source = value;
                    if (row.kind == SettingRow::Kind::WholeOfReal) {
                        // The edit has just received the text, so the field follows what the edit
                        // really holds. Without an edit the loaded value is used.
                        if (const auto* edit = qobject_cast<const QLineEdit*>(row.control))
                            source = edit->text();
                    }
                    bool ok = false;
                    const double d = source.trimmed().toDouble(&ok);
                    if (!present || !ok)
                        return;
                    // For an Integer row "12.0" gives 12, and "12.5" leaves the field unchanged. A
                    // WholeOfReal row cuts "100.7" down to 100, and a Factor row keeps 1.35 as it
                    // is.
                    if (row.kind == SettingRow::Kind::Integer && d != std::trunc(d))
                        return; // an integer row holding a fraction is not a whole number
                    *field = static_cast<T>(row.kind == SettingRow::Kind::Factor ? d : std::trunc(d));
                }
            }
        },
        row.field);
}

} // namespace SettingsCatalogue
