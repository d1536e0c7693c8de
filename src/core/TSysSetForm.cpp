/*
 * Edits the program's default settings, picks document templates and manages backup files of the
 * database. The constructor builds the tabs, and FormShow loads the templates, accounts and
 * warehouses; most other boxes are not filled here. Saving goes through saveRows, which pairs each
 * control with its row in 缺省值设定表, and saveValue, which turns a control into text. Backups made by
 * hand or by startupBackups run through Bakdata, which refreshes the file list afterwards because
 * the next manual backup uses its count.
 */
#include "core/TSysSetForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/database/Backup.h"
#include "core/routines/FileList.h"
#include "core/routines/TextChecks.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The template rows, in the order of the template boxes.
const char* const kTemplateRows[17] = {
    "销售单文件",   "报价单文件",   "进货单文件",     "进货月报表文件", "盘点单文件",       "收支单文件",
    "条码模板文件", "退货单文件",   "销售日报表文件", "客户交易表文件", "供应商交易表文件", "调拨单文件",
    "订货单文件",   "商品标签文件", "采购退货单文件", "拆装单文件",     "收银台文件"};

// Both ends are included: range(3, 6) gives "3", "4", "5" and "6".
QStringList range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

TSysSetForm::TSysSetForm() {
    setObjectName(QStringLiteral("SysSetForm"));
    setWindowTitle(QStringLiteral("基础设置"));

    auto combo = [this](const char* name, const QStringList& items = {}) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        // Adding items to an empty combo box selects the first one, so the text is cleared last to
        // leave the box blank. The items are suggestions; other text may be typed.
        c->setEditText(QString());
        return c;
    };
    auto edit = [this](const char* name, const QString& text = {}) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // The validator does double duty: it limits typing, and saveValue uses its presence to tell a
    // number edit from a plain text edit.
    auto numberEdit = [&edit](const char* name) {
        QLineEdit* e = edit(name);
        e->setValidator(new QDoubleValidator(e));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto spin = [this](const char* name, int min, int max, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        // The range comes first because setValue clamps to the range in force at that moment.
        s->setRange(min, max);
        s->setValue(value);
        return s;
    };
    auto label = [](const char* text) { return QString::fromUtf8(text); };

    // Title panel with its buttons.
    TitlePanel = new QLabel(QStringLiteral(" 基 础 设 置"), this);
    QFont big = TitlePanel->font();
    big.setPointSize(16);
    big.setBold(true);
    TitlePanel->setFont(big);
    FlatButton6 = button("FlatButton6", "保存修改");
    FlatButton2 = button("FlatButton2", "关闭");
    FlatButton13 = button("FlatButton13", "清空部分数据");
    auto* title = new QHBoxLayout;
    title->addWidget(TitlePanel);
    title->addStretch();
    title->addWidget(FlatButton6);
    title->addWidget(FlatButton13);
    title->addWidget(FlatButton2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page is created without a parent; addTab hands it to the tab widget, which then owns it.
    // Tabs appear in the order these calls run.
    auto page = [this](const char* caption) {
        auto* w = new QWidget;
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };

    // 基本设置
    FlatComboBox2 = combo("FlatComboBox2");
    FlatComboBox7 = combo("FlatComboBox7");
    FlatComboBox8 = combo("FlatComboBox8");
    FlatComboBox15 = combo("FlatComboBox15");
    FlatComboBox1 = combo("FlatComboBox1");
    FlatComboBox12 = combo("FlatComboBox12");
    FlatComboBox4 = combo("FlatComboBox4",
                          {QStringLiteral("1.2"), QStringLiteral("1.3"), QStringLiteral("1.5"), QStringLiteral("1.8")});
    FlatComboBox19 = combo("FlatComboBox19");
    FlatComboBox22 = combo("FlatComboBox22");
    FlatComboBox9 = combo("FlatComboBox9");
    FlatComboBox5 = combo("FlatComboBox5", range(1, 9));
    FlatComboBox6 = combo("FlatComboBox6", range(1, 9));
    // A line edit in spite of its name, so the save reads it with text() and saveValue writes it
    // as a number.
    FlatComboBox11 = numberEdit("FlatComboBox11");
    FlatComboBox3 = combo("FlatComboBox3", range(3, 6));
    RzNumericEdit1 = numberEdit("RzNumericEdit1");
    // Has no validator, so saveValue stores its text as typed.
    FlatEdit1 = edit("FlatEdit1", QStringLiteral("0"));
    RzCheckBox4 = check("RzCheckBox4", "启动软件时显示“自动提醒”");
    RzCheckBox5 = check("RzCheckBox5", "启动软件时显示“如何开始”");
    RzCheckBox10 = check("RzCheckBox10", "最小化时在任务栏添加小图标");
    RzCheckBox19 = check("RzCheckBox19", "启动软件后检查最新版本并自动下载");
    {
        // The controls were created with the form as parent; adding them to this layout moves them
        // onto the page.
        auto* form = new QFormLayout(page("基本设置"));
        form->addRow(label("单位名称："), FlatComboBox2);
        form->addRow(label("公司地址："), FlatComboBox7);
        form->addRow(label("公司备注信息："), FlatComboBox8);
        form->addRow(label("公司电话："), FlatComboBox15);
        form->addRow(label("会员打折："), FlatComboBox1);
        form->addRow(label("最低打折："), FlatComboBox12);
        form->addRow(label("新建商品.单 价 公式=  进价 * "), FlatComboBox4);
        form->addRow(label("新建商品.批发价公式 = 进价 * "), FlatComboBox19);
        form->addRow(label("新建商品.会员价公式 = 进价 * "), FlatComboBox22);
        form->addRow(label("默认前台仓库："), FlatComboBox9);
        form->addRow(label("库存提醒上限："), FlatComboBox5);
        form->addRow(label("库存提醒下限："), FlatComboBox6);
        form->addRow(label("资金过低提醒："), FlatComboBox11);
        form->addRow(label("商品编号位数："), FlatComboBox3);
        form->addRow(label("商品编号基数："), RzNumericEdit1);
        form->addRow(label("默认商品提成率："), FlatEdit1);
        form->addRow(RzCheckBox4);
        form->addRow(RzCheckBox5);
        form->addRow(RzCheckBox10);
        form->addRow(RzCheckBox19);
    }

    // 打印设置
    RzCheckBox1 = check("RzCheckBox1", "启动自动打印小票功能(不弹出确认提示)");
    {
        // Gives fourteen choices: the four USB ports in device path form, COM1 to COM4, LPT1 and
        // LPT2, then the four USB ports by plain name. The escaped literal stands for \\.\USB001
        // and so on.
        QStringList ports;
        for (int i = 1; i <= 4; ++i)
            ports << QStringLiteral("\\\\.\\USB00%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            ports << QStringLiteral("COM%1").arg(i);
        ports << QStringLiteral("LPT1") << QStringLiteral("LPT2");
        for (int i = 1; i <= 4; ++i)
            ports << QStringLiteral("USB00%1").arg(i);
        FlatComboBox13 = combo("FlatComboBox13", ports);
    }
    FlatEdit23 = edit("FlatEdit23");
    FlatEdit22 = edit("FlatEdit22");
    FlatEdit5 = edit("FlatEdit5");
    FlatEdit4 = edit("FlatEdit4");
    FlatEdit6 = edit("FlatEdit6");
    FlatEdit7 = edit("FlatEdit7");
    RzCheckBox3 = check("RzCheckBox3", "使用普通打印机方式打印小票");
    RzCheckBox16 = check("RzCheckBox16", "打印小票后自动打开钱箱");
    RzCheckBox17 = check("RzCheckBox17", "全款销售和欠款销售在确定后自动打印。");
    {
        auto* form = new QFormLayout(page("打印设置"));
        form->addRow(RzCheckBox1);
        form->addRow(label("热敏打印机端口："), FlatComboBox13);
        form->addRow(label("顶  一："), FlatEdit23);
        form->addRow(label("顶  二："), FlatEdit22);
        form->addRow(label("顶  三："), FlatEdit5);
        form->addRow(label("底  一："), FlatEdit4);
        form->addRow(label("底  二："), FlatEdit6);
        form->addRow(label("底  三："), FlatEdit7);
        form->addRow(RzCheckBox3);
        form->addRow(RzCheckBox16);
        form->addRow(RzCheckBox17);
    }

    // 备份设置
    RzSpinner1 = spin("RzSpinner1", 0, 9999, 1);
    FlatButton4 = button("FlatButton4", "手动 备份");
    FlatButton1 = button("FlatButton1", "删除  所选");
    FlatButton5 = button("FlatButton5", "刷      新");
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("文件大小"), QStringLiteral("备份时间")});
    // The columns as wide as what they hold: a file name is never cut.
    ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    {
        auto* layout = new QVBoxLayout(page("备份设置"));
        auto* interval = new QHBoxLayout;
        interval->addWidget(new QLabel(label("间隔几天自动备份："), this));
        interval->addWidget(RzSpinner1);
        interval->addWidget(new QLabel(label("天"), this));
        interval->addStretch();
        interval->addWidget(FlatButton4);
        layout->addLayout(interval);
        auto* listRow = new QHBoxLayout;
        listRow->addWidget(ListView1, 1);
        auto* side = new QVBoxLayout;
        side->addWidget(FlatButton1);
        side->addWidget(FlatButton5);
        side->addStretch();
        listRow->addLayout(side);
        layout->addLayout(listRow);
        auto* hint = new QLabel(label("提示：备份时间为启动软件的时候，建议设置为间隔>2天，防止出现发现问题的时候，"
                                      "数据库却已经备份的情况。"),
                                this);
        hint->setWordWrap(true);
        layout->addWidget(hint);
        layout->addWidget(new QLabel(label("备份的文件名为：自动备份.mdb 文件"), this));
    }

    // 单据设置: the template boxes take bare file names only.
    {
        auto* grid = new QGridLayout(page("单据设置"));
        // Excludes both kinds of slash, so a typed name cannot point into another folder. An empty
        // name is allowed.
        const QRegularExpression bare(QStringLiteral("[^/\\\\]*"));
        for (int i = 0; i < int(DBComboBoxEh.size()); ++i) {
            auto* c = new QComboBox(this);
            c->setObjectName(QStringLiteral("DBComboBoxEh%1").arg(i));
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->lineEdit()->setValidator(new QRegularExpressionValidator(bare, c));
            // Box i belongs to entry i of kTemplateRows. FormShow and saveRows rely on the same
            // index, so a new template must take the same place in all three.
            DBComboBoxEh[size_t(i)] = c;
            QString document = QString::fromUtf8(kTemplateRows[i]);
            // Drops the last two characters for the label: "销售单文件" becomes "销售单". Each entry of
            // the table must therefore end in these two characters.
            document.chop(2); // "文件"
            grid->addWidget(new QLabel(document + QStringLiteral("："), this), i / 2, (i % 2) * 2);
            grid->addWidget(c, i / 2, (i % 2) * 2 + 1);
        }
        RzCheckBox15 = check("RzCheckBox15", "所有单号生成时加上短日期格式");
        RzSpinEdit1 = spin("RzSpinEdit1", 1, 99, 6);
        const int row = (int(DBComboBoxEh.size()) + 1) / 2;
        grid->addWidget(RzCheckBox15, row, 0, 1, 4);
        grid->addWidget(new QLabel(label("各种单号的位数长度："), this), row + 1, 0);
        grid->addWidget(RzSpinEdit1, row + 1, 1);
    }

    // 价格设置
    const QStringList priceCols{QStringLiteral("单价"), QStringLiteral("会员价"), QStringLiteral("批发价")};
    // The three boxes offer the same price columns, one for each way of selling.
    FlatComboBox16 = combo("FlatComboBox16", priceCols);
    FlatComboBox17 = combo("FlatComboBox17", priceCols);
    FlatComboBox18 = combo("FlatComboBox18", priceCols);
    RzCheckBox2 = check("RzCheckBox2", "当价格过低时进货单的销售单价自动改为默认单价(&J)");
    RzCheckBox7 = check("RzCheckBox7", "销售单的实收总额取整数(&S)");
    RzCheckBox14 = check("RzCheckBox14", "销售时实价为零的商品备注改为'赠送'");
    RzCheckBox18 = check("RzCheckBox18", "销售时可对每个商品单独折扣");
    RzCheckBox25 = check("RzCheckBox25", "会员客户使用不同的折扣。");
    {
        auto* form = new QFormLayout(page("价格设置"));
        form->addRow(label("【销售订单】使用："), FlatComboBox16);
        form->addRow(label("【欠款销售】使用："), FlatComboBox17);
        form->addRow(label("【收 银 台】使用："), FlatComboBox18);
        form->addRow(RzCheckBox2);
        form->addRow(RzCheckBox7);
        form->addRow(RzCheckBox14);
        form->addRow(RzCheckBox18);
        form->addRow(RzCheckBox25);
    }

    // 其它设定
    RzCheckBox6 = check("RzCheckBox6", "进货时重叠库存(不按批次保存)");
    RzCheckBox8 = check("RzCheckBox8", "收银台可以修改实收金额(&T)");
    RzCheckBox9 = check("RzCheckBox9", "销售单显示[销售提示]按钮");
    RzCheckBox11 = check("RzCheckBox11", "销售时库存数量小于1的商品不显示");
    RzCheckBox12 = check("RzCheckBox12", "收银台允许直接更改实价、数量、折扣。");
    RzCheckBox13 = check("RzCheckBox13", "新建商品的品名全部下拉出来显示");
    RzCheckBox20 = check("RzCheckBox20", "收银台不需要打印功能");
    RzCheckBox21 = check("RzCheckBox21", "收银台显示销售单价。");
    RzCheckBox22 = check("RzCheckBox22", "收银台显示默认折扣(用于打折)");
    RzCheckBox23 = check("RzCheckBox23", "收银台显示商品条码。");
    RzCheckBox24 = check("RzCheckBox24", "收银台找不到数据时自动弹出模糊查询");
    RzCheckBox26 = check("RzCheckBox26", "快速录入遇到相同条码/助记码的商品弹出选择框");
    FlatComboBox21 = combo("FlatComboBox21");
    {
        auto* form = new QFormLayout(page("其它设定"));
        // The order of this list is only the order on the page; what each box is saved as is
        // decided in saveRows.
        for (QCheckBox* c : {RzCheckBox6, RzCheckBox8, RzCheckBox9, RzCheckBox11, RzCheckBox12, RzCheckBox13,
                             RzCheckBox20, RzCheckBox21, RzCheckBox22, RzCheckBox23, RzCheckBox24, RzCheckBox26})
            form->addRow(c);
        form->addRow(label("收银台的资金帐号："), FlatComboBox21);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(PageControl1);
    resize(720, 560);

    connect(FlatButton6, &QPushButton::clicked, this, [this] { FlatButton6Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton13, &QPushButton::clicked, this, [this] { FlatButton13Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton5, &QPushButton::clicked, this, [this] { FlatButton5Click(); });

    // Created without a connection. FormShow supplies it, and uses this query for its lists, while
    // the save runs on the login state's TEMPADO.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
}

QString TSysSetForm::dataFolder() const {
    return Backup::dataFolder();
}

QString TSysSetForm::databaseFile() const {
    return Backup::databaseFile(*LoginState::current());
}

// Refreshes the lists each time the window is shown. The database part may fail without stopping
// the rest: the template boxes are filled before it, and the backup list after it.
void TSysSetForm::FormShow() {
    LoginState* f = LoginState::current();

    // Template boxes: every .fr3 file of the data folder, by its bare name.
    QStringList templates;
    for (const QString& path : Routines::GetFileList(dataFolder(), QStringLiteral(".fr3")))
        templates << QFileInfo(path).fileName();
    // Must follow the order of kTemplateRows, since box i shows the string at position i and saves
    // it under the name at position i.
    const QString* loaded[17] = {&f->SalesFile,       &f->BaojiaFile,     &f->JinhuoFile,         &f->JinhuoYuebaoFile,
                                 &f->PandianFile,     &f->ShouzhiFile,    &f->TiaomaFile,         &f->TuihuoFile,
                                 &f->SalesReportFile, &f->KehuJiaoyiFile, &f->GongyingReportFile, &f->DiaoboFile,
                                 &f->DinghuoFile,     &f->BiaoqianFile,   &f->JinhuoTuiFile,      &f->CaizhuangFile,
                                 &f->PosFile};
    for (size_t i = 0; i < DBComboBoxEh.size(); ++i) {
        DBComboBoxEh[i]->clear();
        DBComboBoxEh[i]->addItems(templates);
        // Set after the items, and shown even when no file of that name is in the folder.
        DBComboBoxEh[i]->setEditText(*loaded[i]);
    }

    ADOQuery1->setConnection(&f->connection());
    try {
        // The cash register's account: the names of 现金银行表; the text stays.
        const QString account = FlatComboBox21->currentText();
        ADOQuery1->Close();
        ADOQuery1->clearSql();
        ADOQuery1->clearParams();
        ADOQuery1->setSql(QStringLiteral("SELECT \"帐号名称\" FROM \"现金银行表\" ORDER BY \"编号\""));
        ADOQuery1->Open();
        // Cleared only after the query has opened, so a failed open leaves the old choices in
        // place.
        FlatComboBox21->clear();
        for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
            FlatComboBox21->addItem(ADOQuery1->asString(QStringLiteral("帐号名称")));
        // Puts back the text that clear() removed, even if the account is no longer among the
        // names.
        FlatComboBox21->setEditText(account);

        // The warehouse box: the option list 仓库, its first value as the text.
        ADOQuery1->Close();
        ADOQuery1->clearSql();
        ADOQuery1->clearParams();
        ADOQuery1->setSql(
            QStringLiteral("SELECT \"下拉值\" FROM \"属性设置表\" WHERE \"类别\" = :str1 ORDER BY \"编号\""));
        // Uses the same option table as the search window's value boxes, here with a fixed
        // category.
        ADOQuery1->setParam(QStringLiteral("str1"), QStringLiteral("仓库"));
        ADOQuery1->Open();
        FlatComboBox9->clear();
        for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
            FlatComboBox9->addItem(ADOQuery1->asString(QStringLiteral("下拉值")));
        FlatComboBox9->setEditText(FlatComboBox9->count() > 0 ? FlatComboBox9->itemText(0) : QString());
        ADOQuery1->Close();

        // Inside the try, so the viewing is logged only when both lists were read.
        f->AddLog(QStringLiteral("查看基础设置"));
    } catch (const db::Error& e) {
        ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    // Outside the try, so the backup files are listed even after a database error.
    FlatButton5Click();
    PageControl1->setCurrentIndex(0);
}

// The single map between controls and stored settings. A row is found by number or by category
// name, and a control left out here is not saved. Together there are 25 + 17 + 30 = 72 rows,
// written in this order, so after a failure those before the failing row have already been sent.
std::vector<TSysSetForm::SaveRow> TSysSetForm::saveRows() const {
    auto id = [](int n, QWidget* c) { return SaveRow{n, QString(), c}; };
    // The zero marks a row found by name; FlatButton6Click tests for it, so 0 cannot be used as a
    // real ID.
    auto name = [](const char* n, QWidget* c) { return SaveRow{0, QString::fromUtf8(n), c}; };
    std::vector<SaveRow> rows{
        id(4, FlatComboBox2),
        id(17, FlatComboBox7),
        id(18, FlatComboBox8),
        id(3, FlatComboBox1),
        id(19, FlatComboBox12),
        name("默认单价公式", FlatComboBox4),
        name("默认批发价公式", FlatComboBox19),
        name("默认会员价公式", FlatComboBox22),
        id(13, FlatComboBox9),
        name("存货提醒上限", FlatComboBox5),
        name("存货提醒下限", FlatComboBox6),
        id(20, RzCheckBox4),
        id(21, RzCheckBox5),
        id(31, RzSpinner1),
        id(22, RzCheckBox1),
        id(23, FlatComboBox13),
        id(25, FlatEdit23),
        id(26, FlatEdit22),
        id(27, FlatEdit5),
        id(28, FlatEdit4),
        id(29, FlatEdit6),
        id(30, FlatEdit7),
        id(33, FlatComboBox11),
        id(34, FlatComboBox15),
        name("进货实价过高时自动改单价", RzCheckBox2),
    };
    // Template boxes are saved under the names in kTemplateRows, so renaming an entry there
    // changes both the label and the row it is written to.
    for (size_t i = 0; i < DBComboBoxEh.size(); ++i)
        rows.push_back(name(kTemplateRows[i], DBComboBoxEh[i]));
    const std::vector<SaveRow> rest{
        name("一般方式打印小票", RzCheckBox3),
        name("商品叠加", RzCheckBox6),
        name("商品编号位数", FlatComboBox3),
        name("销售订单使用", FlatComboBox16),
        name("欠款销售使用", FlatComboBox17),
        name("收银台使用", FlatComboBox18),
        name("销售总额取整", RzCheckBox7),
        name("收银台可改应收", RzCheckBox8),
        name("显示利润", RzCheckBox9),
        name("最小化图标", RzCheckBox10),
        name("库存数量过低不显示", RzCheckBox11),
        name("品名全部显示", RzCheckBox13),
        name("零单价备注为赠送", RzCheckBox14),
        name("商品编号基数", RzNumericEdit1),
        name("单号加上短日期", RzCheckBox15),
        name("收银台的资金帐号", FlatComboBox21),
        name("单号长度", RzSpinEdit1),
        name("收银台实价数量直接改", RzCheckBox12),
        name("销售时商品单独折扣", RzCheckBox18),
        name("自动更新", RzCheckBox19),
        name("收银台不用打印", RzCheckBox20),
        name("收银台显示单价", RzCheckBox21),
        name("收银台显示折扣", RzCheckBox22),
        name("收银台显示条码", RzCheckBox23),
        name("收银台自动查询", RzCheckBox24),
        name("会员不同折扣", RzCheckBox25),
        name("自动打开钱箱", RzCheckBox16),
        name("相同条码提示", RzCheckBox26),
        name("销售单自动打印", RzCheckBox17),
        name("默认提成率", FlatEdit1),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// Chooses the text by the actual widget class, not by the member's name. Ticks become 是 or 否, a
// spin box its whole number, a combo box its current text; a widget of another class yields an
// empty string.
QString TSysSetForm::saveValue(const QWidget* control) {
    if (const auto* c = qobject_cast<const QCheckBox*>(control))
        return c->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    if (const auto* s = qobject_cast<const QSpinBox*>(control))
        return QString::number(s->value());
    if (const auto* e = qobject_cast<const QLineEdit*>(control)) {
        // A number edit writes its number; a text it cannot read goes as typed.
        bool ok = false;
        const double v = e->text().trimmed().toDouble(&ok);
        // Only an edit with a validator is rewritten as a number. A receipt line such as "001" has
        // none and stays "001", while an empty number edit fails to parse and is stored empty.
        return e->validator() && ok ? formatNumber(v) : e->text();
    }
    if (const auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    return {};
}

// Checks the right first, then the inputs, and writes only after all of them pass, so a refused
// value leaves the table unchanged. The first failing check is the one reported.
void TSysSetForm::FlatButton6Click() {
    LoginState* f = LoginState::current();
    // Returns nothing, so "return refuse(...)" can show the message and leave this void method in
    // one statement.
    auto refuse = [](const QString& text) {
        Prompt::current().message(text);
        return;
    };
    // Saving the settings is allowed by the position of 盘点单明细.
    if (!Rights::check(f->LoginQuanxian, RightsTree::StocktakingDetails))
        return;
    // Blank discounts are tested before the digit checks so that an empty box gets its own
    // message; both boxes are checked again for digits further down.
    if (FlatComboBox1->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("会员折扣不能为空!"));
    if (FlatComboBox12->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("最低折扣不能为空!"));
    if (!Routines::HasDigit(FlatComboBox3->currentText()))
        return refuse(QStringLiteral("商品编号位数必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox11->text()))
        return refuse(QStringLiteral("资金过低提醒必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox1->currentText()))
        return refuse(QStringLiteral("会员打折必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox4->currentText()))
        return refuse(QStringLiteral("默认单价设定必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox12->currentText()))
        return refuse(QStringLiteral("最低打折必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox5->currentText()))
        return refuse(QStringLiteral("存货提醒上限必须为数字!"));
    if (!Routines::HasDigit(FlatComboBox6->currentText()))
        return refuse(QStringLiteral("存货提醒下限必须为数字!"));
    // The short date lowers the limit from 8 to 4. The starting value 6 passes without the date
    // and is refused with it; 10 with the date ticked gets this message, since this test comes
    // first.
    if (RzCheckBox15->isChecked() && RzSpinEdit1->value() > 4)
        return refuse(QStringLiteral("所有单号加上短日期时，各种单号位数长度不能超过4，请修改。"));
    if (RzSpinEdit1->value() > 8)
        return refuse(QStringLiteral("单号位数长度不能超过8，请修改。"));

    // One update per row, each on its own: a failure stops the save where it stands.
    db::Query* q = f->TEMPADO;
    try {
        for (const SaveRow& row : saveRows()) {
            // The same query object serves all rows, so the statement and parameters of the
            // previous row are removed each time.
            q->Close();
            q->clearSql();
            q->clearParams();
            // Both forms use :str2 for the key, bound as a number or as a name. FlatComboBox2
            // updates the row with ID 4, RzSpinEdit1 the row whose 类别 is 单号长度.
            if (row.id != 0) {
                q->setSql(QStringLiteral("UPDATE \"缺省值设定表\" SET \"默认值\" = :str1 WHERE \"ID\" = :str2"));
                q->setParam(QStringLiteral("str2"), row.id);
            } else {
                // An UPDATE that matches no row changes nothing and is no error in SQL, so a new
                // setting also needs its row in the table.
                q->setSql(QStringLiteral("UPDATE \"缺省值设定表\" SET \"默认值\" = :str1 WHERE \"类别\" = :str2"));
                q->setParam(QStringLiteral("str2"), row.name);
            }
            q->setParam(QStringLiteral("str1"), saveValue(row.control));
            q->ExecSQL();
            q->Close();
        }
        // Reached only after the last row was written, so an interrupted save leaves no such log
        // entry.
        f->AddLog(QStringLiteral("修改基础设置"));
    } catch (const db::Error& e) {
        q->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        // Leaves before the message that the save is complete.
        return;
    }
    Prompt::current().message(QStringLiteral("保存完毕,重启软件后，设置方可生效。"));
}

void TSysSetForm::FlatButton2Click() {
    close();
}

void TSysSetForm::FlatButton13Click() {
    // The clearing-data window belongs to the administration windows; it is opened by name.
    if (TForm* w = Forms::byName(QStringLiteral("TClearHistory")))
        w->open();
}

// The name counts only for an automatic backup. A manual one is given the number of files in the
// list instead, so the list has to be current when this runs; the refresh below keeps it so,
// whether or not the backup succeeded.
bool TSysSetForm::Bakdata(bool automatic, const QString& name) {
    LoginState& f = *LoginState::current();
    // Both are written under another name and take theirs only when whole.
    const bool ok = automatic ? Backup::automatic(f, name) : Backup::manual(f, ListView1->topLevelItemCount());
    FlatButton5Click();
    return ok;
}

// Keeps two automatic files of different age: with an interval of 3 days the first is checked
// against 3 days and the second against 6. The interval is whatever RzSpinner1 holds at the call;
// the constructor starts it at 1.
bool TSysSetForm::startupBackups() {
    const int days = RzSpinner1->value();
    // Read once so that both files are judged against the same moment.
    const QDateTime now = Clock::now();
    // Stays false once a backup has failed. Bakdata stands to the left of && below, so the second
    // file is still attempted after a failure of the first.
    bool ok = true;
    if (Backup::isDue(dataFolder() + QStringLiteral("/自动备份.mdb"), days, now))
        ok = Bakdata(true, QStringLiteral("自动备份.mdb")) && ok;
    if (Backup::isDue(dataFolder() + QStringLiteral("/自动备份2.mdb"), 2 * days, now))
        ok = Bakdata(true, QStringLiteral("自动备份2.mdb")) && ok;
    return ok;
}

void TSysSetForm::FlatButton4Click() {
    // A backup the user asked for is made or said not to be.
    if (!Bakdata(false, QString()))
        Prompt::current().message(QStringLiteral("备份数据库失败，没有生成备份文件。"), {}, Prompt::Icon::Error);
}

// Rebuilds the list from disk. FormShow, Bakdata and the delete button call it too, so the list
// and its count follow the folder after each of these steps.
void TSysSetForm::FlatButton5Click() {
    ListView1->clear();
    for (const QString& path : Routines::GetFileList(dataFolder(), QStringLiteral(".mdb"))) {
        const QFileInfo info(path);
        QDateTime written = info.lastModified();
        // Cuts the time to whole seconds before it is formatted: 10:15:30.250 becomes
        // 10:15:30.000.
        written = written.addMSecs(-written.time().msec());
        // Passing the tree as parent appends the item and gives the tree ownership, so clear()
        // deletes it on the next refresh.
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, info.fileName());
        item->setText(1, QString::number(Routines::GetFileSize(path) / 1024) + u'K');
        item->setText(2, Clock::canonical(written));
    }
}

void TSysSetForm::FlatButton1Click() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // A tree can have a current item that is not selected; both are required so that nothing is
    // deleted without a visible choice.
    if (!item || !item->isSelected())
        return;
    // Copied here because the refresh at the end deletes the item.
    const QString name = item->text(0);
    if (!Prompt::current().question(QStringLiteral("确认要删除[") + name +
                                        QStringLiteral("]数据库吗？如该数据库在使用中则不能删除。"),
                                    QStringLiteral("提示")))
        return;
    // The file in use is never deleted: an unlinked open database would lose every later write.
    const QString path = dataFolder() + u'/' + name;
    // Two comparisons, because the configured database file and the file the open connection uses
    // are looked up separately and need not be the same. If either matches, the file stays and
    // simply appears again in the refreshed list.
    const db::Connection& live = LoginState::current()->connection();
    if (!Backup::sameFile(path, databaseFile()) && !(live.isOpen() && Backup::sameFile(path, live.path())))
        QFile::remove(path);
    // The list shows what is on disk, and the next manual backup's name counts that.
    FlatButton5Click();
}
