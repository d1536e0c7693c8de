// The generic record entry, view and memo dialogs.
#include "core/RightsTree.h"
#include "core/TAdd_Data_Form.h"
#include "core/TForm1.h"
#include "core/TLOOK_DataForm.h"
#include "core/TLookMemoForm.h"
#include "core/TTypeForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Each entry is name=type, and the order decides both the order of the controls and the checks:
// the first two fields are the code and the name, which must not be blank. A stringlist becomes a
// drop-down with its own 设定 button.
const QStringList supplierFields = {
    QStringLiteral("商号=string"),     QStringLiteral("商名=string"),        QStringLiteral("区域=stringlist"),
    QStringLiteral("联系人=string"),   QStringLiteral("联系方式=string"),    QStringLiteral("公司地址=stringlist"),
    QStringLiteral("公司传真=string"), QStringLiteral("邮编=string"),        QStringLiteral("银行名称=stringlist"),
    QStringLiteral("银行帐号=string"), QStringLiteral("公司网址=string"),    QStringLiteral("公司邮箱=string"),
    QStringLiteral("执照号码=string"), QStringLiteral("备注信息=stringlist")};

// Throws on an unknown name, so a misspelt field fails the test at once. The reference points into
// the dialog's own list, which closing the entry dialog empties, so look the field up again after
// reopening.
const RecordFields::Field& field(RecordFields& fields, const QString& name) {
    for (const RecordFields::Field& f : fields.fields())
        if (f.name == name)
            return f;
    throw std::runtime_error("no such field");
}
} // namespace

// The dialogs under test know no particular table: each gets a table name and field names from its
// caller. The helpers here set up the entry dialog and reach its controls by field name, while
// results are read back from the database.
class RecordDialogs : public ProgramFixture {
protected:
    // Everything is assigned before open(), which builds the controls from FieldList and proposes
    // a code because AutoCode is set. The caption matters too, since a save writes it to the log
    // as the operation.
    TAdd_Data_Form& entry(const QString& table, const QStringList& fieldList, const QString& caption) {
        TAdd_Data_Form* d = Forms::get<TAdd_Data_Form>();
        d->setWindowTitle(caption);
        d->FieldList = fieldList;
        d->TableName = table;
        d->AutoCode = 1;
        d->open();
        return *d;
    }
    QString text(RecordFields& fields, const QString& name) { return RecordFields::text(field(fields, name)); }
    // Sets the control through RecordFields, so a test need not know whether the field is a line
    // edit, a drop-down or a date.
    void set(RecordFields& fields, const QString& name, const QString& value) {
        RecordFields::setText(field(fields, name), value);
    }
    // Writes past the dialog, so neither its checks nor its log entry take part in the setup.
    void supplier(const QString& code, const QString& name) {
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES (:p1, :p2)"), {code, name});
    }
};

TEST_F(RecordDialogs, EntryProposesCodesChecksTheFirstTwoFieldsAndInsertsEveryField) {
    openAsLoggedIn(QStringLiteral("甲"));
    for (int i = 1; i <= 4; ++i)
        supplier(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商家%1").arg(i));
    // Leaves the codes 001, 003 and 004. Three rows make the proposal 3 + 1 = 004, which is taken,
    // so the duplicate check has something to find.
    execute(QStringLiteral("DELETE FROM 供应商表 WHERE ID = 2"));
    // Only 区域 gets list values; 公司地址 has none. That covers both starts of a drop-down: the first
    // value preselected, or empty.
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('区域', '北区'), ('区域', '南区')"));

    TAdd_Data_Form& d = entry(QStringLiteral("供应商表"), supplierFields, QStringLiteral("新建一个供应商"));
    RecordFields& f = d.fields();
    // Each of the 14 fields adds 30 to the base height.
    EXPECT_EQ(d.height(), RecordFields::baseHeight + 14 * 30);
    EXPECT_EQ(text(f, QStringLiteral("商号")), QStringLiteral("004")); // three rows: count + 1
    EXPECT_EQ(text(f, QStringLiteral("区域")), QStringLiteral("北区"));
    EXPECT_EQ(text(f, QStringLiteral("公司地址")), QString()); // an empty list starts empty

    // The count-based proposal names an existing code; the checks run in field order.
    prompt.expectMessage(QStringLiteral("该商号已经存在！"));
    // 商名 is still empty here, yet only the code is reported: the first check that fails ends the
    // save.
    d.FlatButton1Click();
    set(f, QStringLiteral("商号"), QStringLiteral(" 003 ")); // tested without its blanks
    prompt.expectMessage(QStringLiteral("该商号已经存在！"));
    d.FlatButton1Click();
    set(f, QStringLiteral("商号"), QStringLiteral("   "));
    // A code of blanks alone counts as missing and gets a different message from a taken one.
    prompt.expectMessage(QStringLiteral("请输入商号"));
    d.FlatButton1Click();
    set(f, QStringLiteral("商号"), QStringLiteral(" 010 "));
    prompt.expectMessage(QStringLiteral("商名不能为空!"));
    d.FlatButton1Click();
    // None of the four refused saves may have written a row, so the three suppliers from the setup
    // are all there is.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 供应商表")), QStringLiteral("3"));

    set(f, QStringLiteral("商名"), QStringLiteral("O'Brien 商行"));
    set(f, QStringLiteral("公司地址"), QStringLiteral("新地址"));
    prompt.expectMessage(QStringLiteral("保存成功!"));
    d.FlatButton1Click();
    // The code is stored with the blanks that the duplicate test ignored. The untouched 联系人 is
    // stored as empty text and not as NULL, which typeof shows. The row has ID 5 because the
    // highest ID before it was 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商号 || '|' || 商名 || '|' || 区域 || '|' || 公司地址 || '|' || "
                                    "联系人 || '|' || typeof(联系人) FROM 供应商表 WHERE ID = 5")),
              QStringLiteral(" 010 |O'Brien 商行|北区|新地址||text"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 FROM 日志表")), QStringLiteral("甲|新建一个供应商"));

    // The next code follows the highest ID; saving at once repeats the other values.
    EXPECT_EQ(text(f, QStringLiteral("商号")), QStringLiteral("006"));
    EXPECT_EQ(text(f, QStringLiteral("商名")), QStringLiteral("O'Brien 商行"));
    // Nothing is typed before this save: the dialog stays open after a success, with only the code
    // replaced.
    prompt.expectMessage(QStringLiteral("保存成功!"));
    d.FlatButton1Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商号 || '|' || 商名 FROM 供应商表 WHERE ID = 6")),
              QStringLiteral("006|O'Brien 商行"));

    // The "设定" button edits the list named like its field.
    field(f, QStringLiteral("区域")).setButton->click();
    EXPECT_EQ(Forms::get<TTypeForm>()->Leibie, QStringLiteral("区域"));
    EXPECT_TRUE(Forms::get<TTypeForm>()->isVisible());

    // Closing removes the controls and takes the window back to its base height, so the next
    // caller can build a different field list.
    d.close();
    EXPECT_EQ(d.height(), RecordFields::baseHeight);
    EXPECT_TRUE(d.fields().fields().empty());
}

TEST_F(RecordDialogs, EntryStartsInTheFirstFieldAndTabsThroughTheFieldsBeforeItsButtons) {
    openAsLoggedIn();
    const QStringList fields = {QStringLiteral("商号=string"), QStringLiteral("商名=string"),
                                QStringLiteral("区域=stringlist"), QStringLiteral("邮编=string")};
    // The second pass opens the dialog again after it was closed with the focus on its close
    // button, so a focus left over from the first pass would show.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        TAdd_Data_Form& d = entry(QStringLiteral("供应商表"), fields, QStringLiteral("新建一个供应商"));
        RecordFields& f = d.fields();
        auto* code = qobject_cast<QLineEdit*>(field(f, QStringLiteral("商号")).control);
        // Asserted because the pointer is used right away; a string field must be a line edit.
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(d.focusWidget(), code);
        EXPECT_EQ(code->selectedText(), QStringLiteral("001")); // typing replaces the proposed code

        // Tab from there: the fields in their order (a drop-down, then its 设定), then 保存 and 关闭.
        QStringList order;
        // Seven stops are four fields, the 设定 button and the two dialog buttons. The focus chain
        // is a ring that also holds widgets Tab skips, so those without tab focus are left out, as
        // is the line edit inside a drop-down. Field controls are listed as field name plus class,
        // because a drop-down and its button share the name; the dialog buttons have no FieldName
        // and give their caption.
        for (QWidget* w = code; order.size() < 7; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QComboBox*>(w->parentWidget()))
                order << (w->property("FieldName").isValid()
                              ? w->property("FieldName").toString() + w->metaObject()->className()
                              : qobject_cast<QPushButton*>(w)->text());
        EXPECT_EQ(order, (QStringList{QStringLiteral("商号QLineEdit"), QStringLiteral("商名QLineEdit"),
                                      QStringLiteral("区域QComboBox"), QStringLiteral("区域QPushButton"),
                                      QStringLiteral("邮编QLineEdit"), d.FlatButton1->text(), d.FlatButton2->text()}));
        // Closed from its button, the next opening is a new entry that starts in the first field again.
        d.FlatButton2->setFocus();
        // click() does not move the focus by itself, so the button was given it first, as a real
        // mouse click would do.
        d.FlatButton2->click();
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(RecordDialogs, EntryBindsNumbersAndDatesByTypeAndRefusesWhatDoesNotFit) {
    // Fixes today, because a date field starts with the current date.
    Clock::set(QDateTime(QDate(2009, 3, 5), QTime(10, 0)));
    openAsLoggedIn();
    // Six entries but five controls: remark is not a known type, so it adds neither a control nor
    // height.
    const QStringList fields = {QStringLiteral("资产编号=string"),  QStringLiteral("资产名称=string"),
                                QStringLiteral("资产数量=integer"), QStringLiteral("资产原价=float"),
                                QStringLiteral("购置日期=date"),    QStringLiteral("资产备注=remark")};
    TAdd_Data_Form& d = entry(QStringLiteral("固定资产表"), fields, QStringLiteral("新建固定资产"));
    RecordFields& f = d.fields();
    EXPECT_EQ(d.height(), RecordFields::baseHeight + 5 * 30); // the unknown type has no control
    EXPECT_EQ(text(f, QStringLiteral("资产编号")), QStringLiteral("001"));
    EXPECT_EQ(text(f, QStringLiteral("资产数量")), QStringLiteral("1"));
    EXPECT_EQ(text(f, QStringLiteral("资产原价")), QStringLiteral("0.0"));
    EXPECT_EQ(text(f, QStringLiteral("购置日期")), QStringLiteral("2009-03-05"));
    set(f, QStringLiteral("资产名称"), QStringLiteral("电脑"));

    // One bad value for each typed field: letters for an integer, a decimal comma for a float and
    // an incomplete date.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("资产数量"), QStringLiteral("abc")},
        {QStringLiteral("资产原价"), QStringLiteral("1,5")},
        {QStringLiteral("购置日期"), QStringLiteral("2009-1")},
    };
    for (const auto& [name, value] : refused) {
        // The good value is put back after each refusal, so every pass has exactly one bad field
        // and its refusal can come from that field alone.
        const QString before = text(f, name);
        set(f, name, value);
        prompt.expectMessage();
        d.FlatButton1Click();
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 固定资产表")), QStringLiteral("0")) << name.toStdString();
        set(f, name, before);
    }
    set(f, QStringLiteral("资产原价"), QStringLiteral("1234.56785"));
    prompt.expectMessage(QStringLiteral("保存成功!"));
    d.FlatButton1Click();
    // The fifth decimal is dropped: 1234.56785 is stored as 1234.5678, while rounding half up
    // would give 1234.5679. The value after the last bar must not be NULL, since joining a NULL
    // with || would make the whole result NULL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(资产数量) || '|' || 资产数量 || '|' || 资产原价 || '|' || 购置日期 "
                                    "|| '|' || 资产备注 FROM 固定资产表")),
              QStringLiteral("integer|1|1234.5678|2009-03-05|"));

    // A field name the table lacks stops the save before anything is written.
    d.close();
    // Put unchecked into an INSERT, the second name would close the column list, supply its own
    // values and turn the rest into a comment.
    entry(QStringLiteral("固定资产表"),
          {QStringLiteral("资产编号=string"), QStringLiteral("资产名称\" , 资产备注) "
                                                             "VALUES ('x','y') --=string")},
          QStringLiteral("x"));
    set(d.fields(), QStringLiteral("资产编号"), QStringLiteral("X9"));
    prompt.expectMessage();
    d.FlatButton1Click();
    // The one row is that of the earlier successful save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 固定资产表")), QStringLiteral("1"));
}

// A staff row made here holds no right, also when the field list offers 权限.
TEST_F(RecordDialogs, EntryOfAStaffRowWritesNoRights) {
    openAsLoggedIn();
    const QStringList lists[] = {
        {QStringLiteral("工号=string"), QStringLiteral("姓名=string")},
        {QStringLiteral("工号=string"), QStringLiteral("姓名=string"), QStringLiteral("权限=string")},
    };
    // Gives each pass its own number, E91 and then E92, as the first field must not repeat an
    // existing value.
    int n = 0;
    for (const QStringList& fields : lists) {
        TAdd_Data_Form& d = entry(QStringLiteral("员工资料表"), fields, QStringLiteral("新建员工"));
        const QString number = QStringLiteral("E9%1").arg(++n);
        set(d.fields(), QStringLiteral("工号"), number);
        set(d.fields(), QStringLiteral("姓名"), QStringLiteral("孙八"));
        // Only the second list has a 权限 control, and set() throws for a field that is absent. The
        // value 11 would grant the first two positions if it were written.
        if (fields.size() > 2)
            set(d.fields(), QStringLiteral("权限"), QStringLiteral("11"));
        prompt.expectMessage(QStringLiteral("保存成功!"));
        d.FlatButton1Click();
        // Both passes expect the same string, so what was typed into 权限 has no effect on the
        // stored rights.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 || '|' || 权限 FROM 员工资料表 WHERE 工号 = :p1"), {number}),
                  QStringLiteral("孙八|") + RightsTree::noRights())
            << fields.size();
        d.close();
    }
}

TEST_F(RecordDialogs, ViewStepsThroughTheCallersRowsAndSavesTheRowItShows) {
    openAsLoggedIn();
    // The dates differ on purpose: one plain, one with a time of day and one NULL.
    const QVariantList rows[] = {
        {QStringLiteral("A1"), QStringLiteral("电脑"), 1, QStringLiteral("2009-01-05")},
        {QStringLiteral("A2"), QStringLiteral("打印机"), 2, QStringLiteral("2009-02-06 10:30:00")},
        {QStringLiteral("A3"), QStringLiteral("桌子"), 3, QVariant()},
    };
    for (const QVariantList& r : rows)
        execute(QStringLiteral("INSERT INTO 固定资产表 (资产编号, 资产名称, 资产数量, 购置日期) "
                               "VALUES (:p1, :p2, :p3, :p4)"),
                r);
    // The view steps through this query by pointer and does not own it, so the query has to live
    // as long as the view uses it.
    db::Query list(&connection());
    list.setSql(QStringLiteral("SELECT * FROM 固定资产表 ORDER BY ID"));
    list.Open();
    // Row numbers count from 0, so 1 is the second row and the view has to open on ID 2, not on
    // the first record.
    list.setRecNo(1);

    TLOOK_DataForm* v = Forms::get<TLOOK_DataForm>();
    v->setWindowTitle(QStringLiteral("固定资产详细资料"));
    v->FieldList = {QStringLiteral("资产编号=string"), QStringLiteral("资产名称=string"),
                    QStringLiteral("资产数量=integer"), QStringLiteral("购置日期=date")};
    v->TableName = QStringLiteral("固定资产表");
    v->CallerData = &list;
    v->open();
    RecordFields& f = v->fields();
    EXPECT_EQ(v->RecId, QStringLiteral("2"));
    EXPECT_EQ(text(f, QStringLiteral("资产名称")), QStringLiteral("打印机"));
    // The control shows only the day; the time of 10:30:00 stays in the table.
    EXPECT_EQ(text(f, QStringLiteral("购置日期")), QStringLiteral("2009-02-06"));

    // FlatButton2 goes forward and FlatButton1 goes back. The step moves the caller's query and
    // refills the fields, RecId included.
    v->FlatButton2Click();
    EXPECT_EQ(v->RecId, QStringLiteral("3"));
    // A NULL date must show as blank. If it showed today's date, saving the record would store a
    // date nobody entered.
    EXPECT_TRUE(RecordFields::isBlankDate(field(f, QStringLiteral("购置日期"))));
    v->FlatButton2Click(); // on the last row it stays
    EXPECT_EQ(v->RecId, QStringLiteral("3"));
    // Three steps back from the third row give 2, then 1, then 1 again.
    v->FlatButton1Click();
    v->FlatButton1Click();
    v->FlatButton1Click(); // on the first row it stays
    EXPECT_EQ(v->RecId, QStringLiteral("1"));
    EXPECT_EQ(text(f, QStringLiteral("资产编号")), QStringLiteral("A1"));

    // The printout: one line per field, padded to 80 characters.
    const QStringList lines = v->printLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("资产编号: A1").leftJustified(80, u' '));
    // The answer is queued before the click that brings up the preview.
    prompt.answerExec(0, QStringLiteral("预览"));
    v->FlatButton4Click();

    set(f, QStringLiteral("资产名称"), QStringLiteral("  "));
    // The second field is mandatory here as in the entry dialog, and blanks alone do not count as
    // a name.
    prompt.expectMessage(QStringLiteral("资产名称不能为空!"));
    v->FlatButton3Click();

    // A cleared date keeps the stored one; the other fields are written to row 1 only.
    set(f, QStringLiteral("资产名称"), QStringLiteral("笔记本'电脑"));
    set(f, QStringLiteral("资产数量"), QStringLiteral("7"));
    set(f, QStringLiteral("购置日期"), QString());
    prompt.expectMessage(QStringLiteral("保存成功,请稍候，数据缓冲3-5秒才会刷新。"));
    v->FlatButton3Click();
    // A successful save closes this view, whereas the entry dialog stays open for the next record.
    EXPECT_FALSE(v->isVisible());
    // The inner ORDER BY fixes the order in which group_concat meets the rows, and coalesce keeps
    // the NULL date from swallowing its row. Row 1 has the new name and number with its old date;
    // row 2 still has its time of day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(资产名称 || ':' || 资产数量 || ':' || "
                                    "coalesce(购置日期, '-'), '|') FROM (SELECT * FROM 固定资产表 ORDER BY ID)")),
              QStringLiteral("笔记本'电脑:7:2009-01-05|打印机:2:2009-02-06 10:30:00|桌子:3:-"));
    // Unlike the entry dialog, changing a record through the view writes no log entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表")), QStringLiteral("0"));
}

TEST_F(RecordDialogs, MemoWritesOneColumnOfOneRowAndRefusesOtherNames) {
    openAsLoggedIn();
    // The second row is there to show that a save touches only the row in RecId.
    execute(QStringLiteral("INSERT INTO 固定资产表 (资产编号, 维修记录) VALUES ('A1', '暂无'), ('A2', '旧')"));
    TLookMemoForm* m = Forms::get<TLookMemoForm>();
    // Table, column and row ID together address the one cell to edit, and they are set before
    // open().
    m->TableName = QStringLiteral("固定资产表");
    m->FieldName = QStringLiteral("维修记录");
    m->RecId = QStringLiteral("1");
    m->open();
    // Holds a line break and quotes, which have to come back unchanged.
    m->FlatDBMemo1->setPlainText(QStringLiteral("2009-03-05 换硬盘\n'再' 修"));
    prompt.expectMessage(QStringLiteral("修改成功，请稍候，数据缓冲3-5秒才会刷新。"));
    m->FlatButton1Click();
    // The memo window stays open after a save, so the test can go on to save again with another
    // field name.
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(维修记录, '|') FROM (SELECT * FROM 固定资产表 ORDER BY ID)")),
              QStringLiteral("2009-03-05 换硬盘\n'再' 修|旧"));

    // Changed while the window is open, so the name must be checked at the save itself. Put into
    // an UPDATE as it stands, it would set two columns; instead the whole text is looked up as one
    // column name and refused.
    m->FieldName = QStringLiteral("维修记录 = 'x', 资产编号");
    prompt.expectMessage(QStringLiteral("表“固定资产表”中没有字段“维修记录 = 'x', 资产编号”。"));
    m->FlatButton1Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 资产编号 FROM 固定资产表 WHERE ID = 2")), QStringLiteral("A2"));
}
