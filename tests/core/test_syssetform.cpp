// The basic settings window: the loader filling its controls, the show step, the
// save's checks and rows, and the receipt port map of the local settings.
#include "core/LocalSettings.h"
#include "core/SettingsCatalogue.h"
#include "core/TBeginForm.h"
#include "core/TForm1.h"
#include "core/TSysSetForm.h"
#include "platform/Forms.h"
#include "platform/IniFile.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QValidator>
#include <functional>

namespace {
// Gives a control's content as text, so that one comparison serves combo boxes, line edits, spin
// boxes and check boxes alike. A check box reads as 是 or 否 and a spin box as its decimal digits. A
// null pointer or another kind of widget fails each cast and gives an empty string.
QString textOf(const QWidget* w) {
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* s = qobject_cast<const QSpinBox*>(w))
        return QString::number(s->value());
    if (const auto* b = qobject_cast<const QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    return {};
}
// Returns only the entries of the drop-down list, in order. Text typed into the edit part is not
// among them, so a test checks the list here and the shown value through currentText().
QStringList itemsOf(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

// Fixture around the table 缺省值设定表: a test changes rows or controls, runs loadAtStart() or the save
// button, and then compares the table, the window's controls and the main form's fields. Both form
// pointers are borrowed and are not deleted here.
class SysSet : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        s = Forms::get<TSysSetForm>();
    }
    // What a start does with the settings: the login window's four rows, then the
    // main window's loader.
    void loadAtStart() {
        // The login rows are read straight from the table and stored before LoadSettings() runs,
        // so a test that edits rows has to do so before calling loadAtStart().
        for (const SettingRow& row : SettingsCatalogue::loginRows(*f))
            SettingsCatalogue::store(
                row, true, scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :p1"), {row.name}));
        f->LoadSettings();
    }
    // The list fills :p1 and then :p2, although :p2 stands first in the statement. An ID without a
    // row changes nothing and raises no SQL error, so a wrong number shows up only in a later
    // expectation.
    void setById(int id, const QString& v) {
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :p2 WHERE ID = :p1"), {id, v});
    }
    void setByName(const QString& name, const QString& v) {
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :p2 WHERE 类别 = :p1"), {name, v});
    }
    QString byId(int id) { return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = :p1"), {id}); }
    QString byName(const QString& name) {
        return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :p1"), {name});
    }
    // Flattens the table into one string such as 3=x|4=y, so that a single comparison notices a
    // change in any row. COALESCE is needed because joining a NULL gives NULL and group_concat
    // skips it, which would drop the row. A NULL and an empty value therefore look the same here.
    QString settingsTable() {
        return scalar(QStringLiteral("SELECT group_concat(ID || '=' || COALESCE(默认值, ''), '|') FROM "
                                     "(SELECT * FROM 缺省值设定表 ORDER BY ID)"));
    }
    // The count comes back as text, which is why callers compare it with "0" or "1".
    QString logCount(const QString& text) {
        return scalar(QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 = :p1"), {text});
    }
    TForm1* f = nullptr;
    TSysSetForm* s = nullptr;
};

// Writes rows, runs a start and then checks each value twice where it has two homes: in the
// control of the settings window and in the field of the main form. The control keeps the stored
// text, while the field may hold a converted number.
TEST_F(SysSet, LoaderFillsTheControlsAndTakesNumbersBackFromThem) {
    setById(20, QStringLiteral("否"));
    setById(21, QStringLiteral("是"));
    setById(22, QStringLiteral("是"));
    setById(31, QStringLiteral("3"));
    setById(33, QStringLiteral("250"));
    setByName(QStringLiteral("会员打折"), QStringLiteral(" 0.9 "));
    setByName(QStringLiteral("存货提醒上限"), QStringLiteral("25"));
    setByName(QStringLiteral("默认单价公式"), QStringLiteral("1.5"));
    setByName(QStringLiteral("商品编号基数"), QStringLiteral("12.7"));
    setByName(QStringLiteral("商品叠加"), QStringLiteral("是"));
    setByName(QStringLiteral("单号长度"), QStringLiteral("5"));
    setByName(QStringLiteral("收银台文件"), QStringLiteral("小票.fr3"));
    // These two boxes start opposite to the state expected after the load, so a loader that never
    // touched them would fail the test.
    s->RzCheckBox4->setChecked(true);
    TBeginForm* begin = Forms::get<TBeginForm>();
    begin->RzCheckBox5->setChecked(false);

    loadAtStart();

    EXPECT_FALSE(s->RzCheckBox4->isChecked());
    EXPECT_TRUE(s->RzCheckBox5->isChecked());
    EXPECT_TRUE(begin->RzCheckBox5->isChecked());
    EXPECT_TRUE(s->RzCheckBox1->isChecked());
    EXPECT_EQ(f->AutoPrintTicket, QStringLiteral("是"));
    EXPECT_EQ(s->RzSpinner1->value(), 3);
    EXPECT_EQ(f->BackupDays, 3);
    // The text 250 comes from row 33, written above, and reaches MoneyLowLimit as a number.
    EXPECT_EQ(s->FlatComboBox11->text(), QStringLiteral("250"));
    EXPECT_EQ(f->MoneyLowLimit, 250);
    EXPECT_EQ(s->FlatComboBox1->currentText(), QStringLiteral("0.9")); // the trimmed login field
    EXPECT_EQ(s->FlatComboBox5->currentText(), QStringLiteral("25"));
    // The test writes no row for this box, so the 1 does not come from the lines above. The same
    // holds for the texts 我的小店 and 本仓库 below.
    EXPECT_EQ(s->FlatComboBox6->currentText(), QStringLiteral("1"));
    EXPECT_EQ(s->FlatComboBox4->currentText(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(f->DanjiaRate, 1.5);
    EXPECT_EQ(s->RzNumericEdit1->text(), QStringLiteral("12.7"));
    // The fraction is cut off, not rounded: 12.7 stays in the edit box but gives 12, not 13.
    EXPECT_EQ(f->BianhaoBase, 12);
    EXPECT_TRUE(s->RzCheckBox6->isChecked());
    EXPECT_TRUE(f->MergeStock);
    EXPECT_EQ(s->RzSpinEdit1->value(), 5);
    // DanhaoLength is kept as text, unlike the spin box that shows the same setting as a number.
    EXPECT_EQ(f->DanhaoLength, QStringLiteral("5"));
    EXPECT_EQ(s->DBComboBoxEh[16]->currentText(), QStringLiteral("小票.fr3"));
    EXPECT_EQ(s->FlatComboBox2->currentText(), QStringLiteral("我的小店"));
    EXPECT_EQ(s->FlatComboBox9->currentText(), QStringLiteral("本仓库"));
    // A start has to leave this dataset of the main form closed.
    EXPECT_FALSE(f->TEMPADO->Active());
}

// Prepares files, table rows and control texts, opens the window once and checks what the show
// step fills, replaces or leaves alone.
TEST_F(SysSet, ShowListsTemplatesAccountsAndWarehouses) {
    // The names test sorting and filtering together. Byte order would put B.fr3 before a.fr3, so
    // the expected list a.fr3, B.fr3 needs a sort that ignores case, and x.txt must not be listed
    // at all.
    for (const char* name : {"B.fr3", "a.fr3", "x.txt"}) {
        QFile file(dataFile(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("sub"))));
    // A template in a subfolder must stay out of the lists, so the search may not descend.
    QFile inner(dataFile(QStringLiteral("sub/c.fr3")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行卡', 0)"));
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二号库')"));
    f->SalesFile = QStringLiteral("a.fr3");
    // No file of this name is created, yet the box has to show it below: the configured name is
    // displayed even when it is not among the entries.
    f->PosFile = QStringLiteral("收银小票-小.fr3");
    s->FlatComboBox21->setEditText(QStringLiteral("自定义帐户"));
    // The two typed texts meet different fates. The account text survives although it is not in
    // the refilled list, while 二号库 gives way to 本仓库 although it is a listed warehouse.
    s->FlatComboBox9->setEditText(QStringLiteral("二号库"));
    // Starts away from the first page, so that the return to page 0 can be seen.
    s->PageControl1->setCurrentIndex(3);

    s->open();

    for (QComboBox* box : s->DBComboBoxEh)
        EXPECT_EQ(itemsOf(box), (QStringList{QStringLiteral("a.fr3"), QStringLiteral("B.fr3")}));
    EXPECT_EQ(s->DBComboBoxEh[0]->currentText(), QStringLiteral("a.fr3"));
    EXPECT_EQ(s->DBComboBoxEh[16]->currentText(), QStringLiteral("收银小票-小.fr3"));
    EXPECT_EQ(itemsOf(s->FlatComboBox21), (QStringList{QStringLiteral("现金"), QStringLiteral("银行卡")}));
    EXPECT_EQ(s->FlatComboBox21->currentText(), QStringLiteral("自定义帐户"));
    EXPECT_EQ(itemsOf(s->FlatComboBox9), (QStringList{QStringLiteral("本仓库"), QStringLiteral("二号库")}));
    EXPECT_EQ(s->FlatComboBox9->currentText(), QStringLiteral("本仓库"));
    EXPECT_EQ(logCount(QStringLiteral("查看基础设置")), QStringLiteral("1"));
    // Only the database is listed, although the test has just put .fr3 and .txt files in place.
    // The count is asserted first because the next line uses the item at index 0.
    ASSERT_EQ(s->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(s->ListView1->topLevelItem(0)->text(0), QStringLiteral("data.mdb"));
    EXPECT_EQ(s->PageControl1->currentIndex(), 0);
    // Template boxes take bare names only.
    const QValidator* bare = s->DBComboBoxEh[0]->lineEdit()->validator();
    ASSERT_NE(bare, nullptr);
    struct Typed {
        const char* text;
        QValidator::State state;
    } typedNames[] = {
        {"销售单.fr3", QValidator::Acceptable}, {"../x.fr3", QValidator::Invalid}, {"C:\\x.fr3", QValidator::Invalid}};
    // validate() takes the text and the cursor position by reference and may change them, so each
    // round needs its own variables. Both kinds of slash have to be rejected, while Chinese
    // characters in a name are accepted.
    for (const Typed& t : typedNames) {
        QString text = QString::fromUtf8(t.text);
        int pos = 0;
        EXPECT_EQ(bare->validate(text, pos), t.state) << t.text;
    }
}

// Runs the save once per faulty input and expects exactly one message and an unchanged table each
// time.
TEST_F(SysSet, SaveChecksStopBeforeAnyRowIsWritten) {
    // The fault is a function, not a value, because it must be applied after the reload at the
    // start of each round.
    struct Case {
        std::function<void()> fault;
        const char* message;
    };
    // The first case puts a 0 at the 57th place of LoginQuanxian, where the loop's reset has a 1.
    // Blank and non-numeric input have separate messages: two spaces in FlatComboBox1 count as
    // empty, while abc counts as not a number.
    const Case cases[] = {
        {[this] { f->LoginQuanxian = QString(56, u'1') + u'0'; }, "您没有权限!"},
        {[this] { s->FlatComboBox1->setEditText(QStringLiteral("  ")); }, "会员折扣不能为空!"},
        {[this] { s->FlatComboBox12->setEditText(QStringLiteral(" ")); }, "最低折扣不能为空!"},
        {[this] { s->FlatComboBox3->setEditText(QStringLiteral("abc")); }, "商品编号位数必须为数字!"},
        {[this] { s->FlatComboBox11->setText(QStringLiteral("abc")); }, "资金过低提醒必须为数字!"},
        {[this] { s->FlatComboBox1->setEditText(QStringLiteral("abc")); }, "会员打折必须为数字!"},
        {[this] { s->FlatComboBox4->setEditText(QStringLiteral("x")); }, "默认单价设定必须为数字!"},
        {[this] { s->FlatComboBox12->setEditText(QStringLiteral("x")); }, "最低打折必须为数字!"},
        {[this] { s->FlatComboBox5->setEditText(QStringLiteral("x")); }, "存货提醒上限必须为数字!"},
        {[this] { s->FlatComboBox6->setEditText(QStringLiteral("x")); }, "存货提醒下限必须为数字!"},
        {[this] {
             // With the short date the limit is 4, so 5 fails here although it is within the
             // general limit of 8. The next case enters 9 and expects the general message, so it
             // depends on the reload clearing this check box again.
             s->RzCheckBox15->setChecked(true);
             s->RzSpinEdit1->setValue(5);
         },
         "所有单号加上短日期时，各种单号位数长度不能超过4，请修改。"},
        {[this] { s->RzSpinEdit1->setValue(9); }, "单号位数长度不能超过8，请修改。"},
        // Two faults: the earlier check speaks.
        {[this] {
             // FlatComboBox3 is checked before FlatComboBox1, whatever the order in which the
             // faults are set. Moving a check in the save code changes which message appears.
             s->FlatComboBox1->setEditText(QStringLiteral("abc"));
             s->FlatComboBox3->setEditText(QStringLiteral("abc"));
         },
         "商品编号位数必须为数字!"},
    };
    // Taken before the first load, so the comparisons in the loop also show that loading writes
    // nothing to the table.
    const QString before = settingsTable();
    for (const Case& c : cases) {
        loadAtStart();
        // Restores the rights that the first case takes away; otherwise the later cases could stop
        // at the rights check and never reach their own.
        f->LoginQuanxian = QString(60, u'1');
        c.fault();
        // Has to be announced before the click, because the message appears while the click is
        // being handled.
        prompt.expectMessage(QString::fromUtf8(c.message));
        s->FlatButton6Click();
        EXPECT_EQ(settingsTable(), before) << c.message;
    }
    // One message per case proves that a save stops at its first failed check. The cast avoids
    // comparing a signed size with an unsigned one.
    EXPECT_EQ(prompt.messages().size(), qsizetype(std::size(cases)));
    EXPECT_EQ(logCount(QStringLiteral("修改基础设置")), QStringLiteral("0"));
}

// Follows the values through a full cycle: typed into the controls, saved to rows, ignored by the
// running program, and loaded again at the next start.
TEST_F(SysSet, SaveWritesEveryRowAndTakesEffectAtTheNextStart) {
    loadAtStart();
    // The save has no business with this row, so its value is remembered and compared afterwards.
    const QString untouched = scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = '收银台查询方式'"));
    const QString salesFile = f->SalesFile;
    const QString companyName = f->CompanyName;

    // A distinct value in every control; neighbouring flags differ.
    std::vector<std::pair<QWidget*, QString>> typed;
    // The row number makes the values distinct: a combo box in row 7 gets 7值, a line edit v7, and
    // a check box is ticked in even rows only. Two neighbouring rows written to each other's place
    // would therefore be noticed.
    int i = 0;
    for (const TSysSetForm::SaveRow& row : s->saveRows()) {
        ++i;
        if (auto* box = qobject_cast<QCheckBox*>(row.control))
            box->setChecked(i % 2 == 0);
        else if (auto* combo = qobject_cast<QComboBox*>(row.control))
            combo->setEditText(QStringLiteral("%1值").arg(i));
        else if (auto* edit = qobject_cast<QLineEdit*>(row.control))
            edit->setText(QStringLiteral("v%1").arg(i));
        typed.push_back({row.control, textOf(row.control)});
    }
    s->FlatComboBox1->setEditText(QStringLiteral("9折abc")); // a digit is enough; stored as typed
    // These replace generated texts with plain numbers, because the fields compared after the
    // restart are numeric: 12.7 must give 12, 30 must give 30 and 250 must give 250.
    s->RzNumericEdit1->setText(QStringLiteral("12.7"));
    s->FlatComboBox5->setEditText(QStringLiteral("30"));
    s->FlatComboBox6->setEditText(QStringLiteral("3"));
    s->FlatComboBox11->setText(QStringLiteral("250"));
    s->RzCheckBox15->setChecked(true);
    s->RzSpinEdit1->setValue(4); // with the short date, 4 is the longest allowed
    s->RzSpinner1->setValue(5);
    // Must differ from the template in use, or the checks could not tell the saved name from the
    // running one.
    s->DBComboBoxEh[0]->setEditText(QStringLiteral("其它.fr3"));
    // The assignments above changed some controls after their text was recorded, so every text is
    // read again. Without this the round trip would be compared with outdated values.
    for (auto& [control, value] : typed)
        value = textOf(control);

    prompt.expectMessage(QStringLiteral("保存完毕,重启软件后，设置方可生效。"));
    s->FlatButton6Click();

    // Rows checked by name and ID here; the loader's round trip below checks the rest.
    EXPECT_EQ(byId(3), QStringLiteral("9折abc"));
    EXPECT_EQ(byId(4), s->FlatComboBox2->currentText());
    EXPECT_EQ(byId(19), s->FlatComboBox12->currentText());
    EXPECT_EQ(byName(QStringLiteral("存货提醒上限")), s->FlatComboBox5->currentText());
    // The upper and lower limit were given 30 and 3, so a save that swapped the two rows would
    // fail here.
    EXPECT_EQ(byName(QStringLiteral("存货提醒下限")), s->FlatComboBox6->currentText());
    EXPECT_EQ(byId(31), QStringLiteral("5"));
    EXPECT_EQ(byName(QStringLiteral("单号长度")), QStringLiteral("4"));
    EXPECT_EQ(byName(QStringLiteral("单号加上短日期")), QStringLiteral("是"));
    EXPECT_EQ(byName(QStringLiteral("商品编号基数")), QStringLiteral("12.7"));
    EXPECT_EQ(byName(QStringLiteral("销售单文件")), QStringLiteral("其它.fr3"));
    EXPECT_EQ(byName(QStringLiteral("收银台文件")), s->DBComboBoxEh[16]->currentText());
    EXPECT_EQ(byName(QStringLiteral("默认提成率")), s->FlatEdit1->text());
    EXPECT_EQ(byName(QStringLiteral("收银台查询方式")), untouched);
    EXPECT_EQ(logCount(QStringLiteral("修改基础设置")), QStringLiteral("1"));

    // The running program keeps its settings; the next opening shows the template of the start.
    EXPECT_EQ(f->CompanyName, companyName);
    // The saved name is already in the table, but the main form still holds the old one, and
    // FormShow() writes that old name back into the box.
    EXPECT_EQ(f->SalesFile, salesFile);
    EXPECT_FALSE(f->DanhaoWithDate);
    s->FormShow();
    EXPECT_EQ(s->DBComboBoxEh[0]->currentText(), salesFile);

    // The next start loads every saved value into its control and field.
    for (auto& [control, value] : typed) {
        // Moves every control away from its saved value: flags are flipped, texts emptied and spin
        // boxes set to 1, where 4 and 5 were saved. A control that the loader forgets then keeps
        // the wrong value and is reported by its object name.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setChecked(!box->isChecked());
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(QString());
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->clear();
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(1);
    }
    loadAtStart();
    for (const auto& [control, value] : typed)
        EXPECT_EQ(textOf(control), value) << control->objectName().toStdString();
    EXPECT_EQ(f->MemberDiscount, QStringLiteral("9折abc"));
    // The upper limit arrives as a number, while the discount above stays the text that was typed,
    // 9折abc included.
    EXPECT_DOUBLE_EQ(f->KucunMaxDefault, 30);
    EXPECT_EQ(f->CompanyName, s->FlatComboBox2->currentText());
    EXPECT_EQ(f->SalesFile, QStringLiteral("其它.fr3"));
    EXPECT_EQ(f->BackupDays, 5);
    EXPECT_EQ(f->BianhaoBase, 12);
    EXPECT_EQ(f->MoneyLowLimit, 250);
    EXPECT_TRUE(f->DanhaoWithDate);
    EXPECT_EQ(f->DanhaoLength, QStringLiteral("4"));
    // Compared with the box and not with a constant, because the generated flag depends on the
    // position of its row.
    EXPECT_EQ(f->PosShowTiaoma, s->RzCheckBox23->isChecked());
}

// Looks names up in the built-in map first, then in a map merged with entries from the settings
// file, and finally after a save and reload.
TEST_F(SysSet, ReceiptPortMapHasTheBuiltInNamesAndTheFilesEntries) {
    const Routines::PortMap builtIn = LocalSettings::defaultPortMap();
    EXPECT_EQ(Routines::portPath(QStringLiteral("COM1"), builtIn), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(Routines::portPath(QStringLiteral("usb001"), builtIn), QStringLiteral("/dev/usb/lp0"));
    // The literal stands for \\.\USB002, so the Windows device prefix has to be ignored in the
    // lookup; the line above shows that case is ignored too.
    EXPECT_EQ(Routines::portPath(QStringLiteral("\\\\.\\USB002"), builtIn), QStringLiteral("/dev/usb/lp1"));
    // Either path is accepted, since the test does not fix which of the two devices LPT1 stands
    // for.
    EXPECT_TRUE(Routines::portPath(QStringLiteral("LPT1"), builtIn) == QStringLiteral("/dev/usb/lp0") ||
                Routines::portPath(QStringLiteral("LPT1"), builtIn) == QStringLiteral("/dev/lp0"));
    // Every name the settings window offers has a path.
    for (int i = 0; i < s->FlatComboBox13->count(); ++i)
        EXPECT_FALSE(Routines::portPath(s->FlatComboBox13->itemText(i), builtIn).isEmpty())
            << s->FlatComboBox13->itemText(i).toStdString();

    // The INI's [PortMap] section replaces a name (any case) and adds new ones.
    IniFile ini(LocalSettings::filePath());
    ini.setValue(QStringLiteral("PortMap"), QStringLiteral("lpt1"), QStringLiteral("/tmp/receipt.fifo"));
    ini.setValue(QStringLiteral("PortMap"), QStringLiteral("POS"), QStringLiteral("/dev/ttyUSB0"));
    // LocalSettings::load() reads the file, so the entries have to be on disk before the next
    // line.
    ASSERT_TRUE(ini.save());
    LocalSettings settings = LocalSettings::load();
    const Routines::PortMap map = settings.portMap();
    EXPECT_EQ(Routines::portPath(QStringLiteral("LPT1"), map), QStringLiteral("/tmp/receipt.fifo"));
    EXPECT_EQ(Routines::portPath(QStringLiteral("pos"), map), QStringLiteral("/dev/ttyUSB0"));
    // COM2 has no entry in the file and keeps its built-in path. The numbers shift by one: COM1 is
    // ttyS0 and COM2 is ttyS1.
    EXPECT_EQ(Routines::portPath(QStringLiteral("COM2"), map), QStringLiteral("/dev/ttyS1"));
    // Something that is already a device path is no name in the map and comes back unchanged.
    EXPECT_EQ(Routines::portPath(QStringLiteral("/dev/usb/lp3"), map), QStringLiteral("/dev/usb/lp3"));

    // Saving keeps the entries and the other settings.
    const QString password = settings.databasePassword();
    settings.portMapEntries.insert(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB1"));
    ASSERT_TRUE(settings.save());
    const LocalSettings reread = LocalSettings::load();
    // The three are lpt1, POS and COM1. Built-in names are merged in by portMap() and do not count
    // as entries.
    EXPECT_EQ(reread.portMapEntries.size(), 3);
    EXPECT_EQ(Routines::portPath(QStringLiteral("COM1"), reread.portMap()), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(reread.databasePassword(), password);
}
