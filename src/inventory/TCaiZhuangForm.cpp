#include "inventory/TCaiZhuangForm.h"

#include "core/LoginState.h"
#include "core/frames/LineChecks.h"
#include "core/frames/LineFields.h"
#include "inventory/TSelectKucunPro.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

DocumentWindow::Design design() {
    DocumentWindow::Design d;
    d.headerTable = QStringLiteral("拆装记录表");
    d.gridSection = QStringLiteral("Caizhuang1");
    d.reserveOn = DocumentWindow::OnShow; // leaving the date box reserves nothing here
    return d;
}

const QString kAssemblySection = QStringLiteral("Caizhuang2");

GridColumn column(const char* field, const char* title, int width, bool editable = false, bool visible = true,
                  GridColumn::Footer footer = GridColumn::Footer::None) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width, QString::fromUtf8(title));
    c.readOnly = !editable;
    c.visible = visible;
    c.footer = footer;
    if (editable)
        c.color = GridColumn::editableColor();
    return c;
}

QLineEdit* display(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false);
    return e;
}

} // namespace

std::vector<GridColumn> TCaiZhuangForm::disassemblyColumns() {
    using F = GridColumn::Footer;
    std::vector<GridColumn> c = {column("商品编号", "商品编号", 90, false, true, F::Text),
                                 column(LineFields::pinming, "品名", 120),
                                 column(LineFields::guige, "规格", 70),
                                 column(LineFields::danwei, "单位", 50),
                                 column(LineFields::jinjia, "进价", 60, true),
                                 column(LineFields::danjia, "销售单价", 60),
                                 column(LineFields::shuliang, "数量", 60, true, true, F::Sum),
                                 column(LineFields::pinpai, "品牌", 70),
                                 column("xiaoji", "进价小计", 80, false, true, F::Sum),
                                 column(LineFields::beizhu, "备注", 90, false, false),
                                 column(LineFields::tiaoma, "条码", 80, false, false)};
    c[0].footerText = QStringLiteral("合计：");
    return c;
}

std::vector<GridColumn> TCaiZhuangForm::assemblyColumns() {
    using F = GridColumn::Footer;
    std::vector<GridColumn> c = {column("商品编号", "商品编号", 90, false, true, F::Text),
                                 column(LineFields::pinming, "品名", 120),
                                 column(LineFields::guige, "规格", 70),
                                 column(LineFields::danwei, "单位", 50),
                                 column(LineFields::jinjia, "进价", 60),
                                 column(LineFields::shuliang, "数量", 60, true, true, F::Sum),
                                 column(LineFields::pinpai, "品牌", 70),
                                 column(LineFields::beizhu, "备注", 90),
                                 column("xiaoji", "进价小计", 80, false, true, F::Sum),
                                 column(LineFields::tiaoma, "条码", 80, false, false)};
    c[0].footerText = QStringLiteral("合计：");
    return c;
}

QGridLayout* TCaiZhuangForm::labelledFields(std::initializer_list<std::pair<const char*, QWidget*>> fields) {
    auto* g = new QGridLayout;
    int i = 0;
    for (const auto& [label, w] : fields) {
        g->addWidget(new QLabel(QString::fromUtf8(label)), i / 4, (i % 4) * 2);
        g->addWidget(w, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    return g;
}

void TCaiZhuangForm::addSubtotal(LineTable& lines) {
    lines.addCalculated(QStringLiteral("xiaoji"), [](const LineTable& t, int row) {
        const auto n = [&](const char* f) { return t.number(row, QString::fromUtf8(f)).value_or(Currency()); };
        return QVariant::fromValue(n(LineFields::jinjia) * n(LineFields::shuliang));
    });
}

TCaiZhuangForm::TCaiZhuangForm() : DocumentWindow(design()) {
    setObjectName(QStringLiteral("CaiZhuangForm"));
    setWindowTitle(QStringLiteral("库存商品拆装"));
    resize(900, 600);
    addSubtotal(*MemTableEh1);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    RzEdit1 = named(new QLineEdit(this), "RzEdit1");
    RzDateTimeEdit1 = named(new QDateEdit(this), "RzDateTimeEdit1");
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = named(new QComboBox(this), "FlatComboBox1");
    FlatComboBox2 = named(new QComboBox(this), "FlatComboBox2");
    FlatComboBox2->setEditable(true);
    FlatComboBox2->setInsertPolicy(QComboBox::NoInsert);
    Label2 = named(new QLabel(this), "Label2");

    RzPageControl1 = named(new QTabWidget(this), "RzPageControl1");
    auto* tab1 = new QWidget;
    auto* tab2 = new QWidget;
    RzPageControl1->addTab(tab1, QStringLiteral("拆开库存商品"));
    RzPageControl1->addTab(tab2, QStringLiteral("组装多个商品"));

    RzNumericEdit1 = named(new NumberBox(tab1), "RzNumericEdit1");
    RzNumericEdit1->setValue(Currency::fromInt(1));
    RzButtonEdit1 = named(new QLineEdit(tab1), "RzButtonEdit1");
    RzButtonEdit1Button = named(new QPushButton(QStringLiteral("..."), tab1), "RzButtonEdit1Button");
    C_Name = display(tab1, "C_Name");
    C_Brand = display(tab1, "C_Brand");
    C_Guige = display(tab1, "C_Guige");
    C_Unit = display(tab1, "C_Unit");
    C_Quantity = display(tab1, "C_Quantity");
    C_Warehouse = display(tab1, "C_Warehouse");
    C_DBGridEh = named(new DBGridEh(tab1), "C_DBGridEh");

    RzButtonEdit2 = named(new QLineEdit(tab2), "RzButtonEdit2");
    RzButtonEdit2Button = named(new QPushButton(QStringLiteral("..."), tab2), "RzButtonEdit2Button");
    RzNumericEdit2 = named(new NumberBox(tab2), "RzNumericEdit2");
    RzNumericEdit2->setValue(Currency::fromInt(1));
    FlatEdit1 = named(new NumberBox(tab2, NumberBox::Shortest), "FlatEdit1");
    FlatEdit1->setText(QStringLiteral("0"));
    FlatEdit2 = named(new NumberBox(tab2, NumberBox::Shortest), "FlatEdit2");
    FlatEdit2->setText(QStringLiteral("0"));
    Z_Name = display(tab2, "Z_Name");
    Z_Brand = display(tab2, "Z_Brand");
    Z_Guige = display(tab2, "Z_Guige");
    Z_Unit = display(tab2, "Z_Unit");
    Z_DBGridEh = named(new DBGridEh(tab2), "Z_DBGridEh");

    bindHeader(RzEdit1, RzDateTimeEdit1, C_DBGridEh);
    Z_DBGridEh->setDataSource(MemTableEh1);
    C_DBGridEh->setColumns(disassemblyColumns());
    Z_DBGridEh->setColumns(assemblyColumns());
    for (DBGridEh* g : {C_DBGridEh, Z_DBGridEh})
        g->setReadOnly(false);

    SpeedButton1 = named(new QPushButton(QStringLiteral("确定添加"), this), "SpeedButton1");
    FlatButton1 = named(new QPushButton(QStringLiteral("废弃退出"), this), "FlatButton1");
    auto* toolbar = new QToolBar(this);
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "清空列表", [this] { ToolButton2Click(); });
    ToolButton8 = addToolButton(toolbar, "ToolButton8", "删除所选", [this] { ToolButton8Click(); });
    ToolButton10 = addToolButton(toolbar, "ToolButton10", "来源商品", [] {});
    ToolButton10->setEnabled(false); // the lines come from the bill of materials only
    toolbar->addSeparator();
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "打  印", [this] { ToolButton3Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "预  览", [this] { ToolButton5Click(); });
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "导  出", [this] { ToolButton1Click(); });

    // Layout.
    auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    auto* header = new QGridLayout;
    header->addWidget(label("单    号："), 0, 0);
    header->addWidget(RzEdit1, 0, 1);
    header->addWidget(label("拆装日期："), 0, 2);
    header->addWidget(RzDateTimeEdit1, 0, 3);
    header->addWidget(label("存放仓库："), 0, 4);
    header->addWidget(FlatComboBox1, 0, 5);
    header->addWidget(label("拆装说明："), 1, 0);
    header->addWidget(FlatComboBox2, 1, 1, 1, 3);
    header->addWidget(label("操作员："), 1, 4);
    header->addWidget(Label2, 1, 5);

    // The product edit with its button as one box.
    auto productBox = [](QLineEdit* edit, QPushButton* button) {
        auto* w = new QWidget;
        auto* box = new QHBoxLayout(w);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(edit, 1);
        box->addWidget(button);
        button->setFixedWidth(28);
        return w;
    };
    QGridLayout* fields1 = labelledFields({{"本次拆开几个：", RzNumericEdit1},
                                           {"拆开商品：", productBox(RzButtonEdit1, RzButtonEdit1Button)},
                                           {"品名：", C_Name},
                                           {"品牌：", C_Brand},
                                           {"规格：", C_Guige},
                                           {"单位：", C_Unit},
                                           {"库存数量：", C_Quantity},
                                           {"来源仓库：", C_Warehouse}});
    auto* page1 = new QVBoxLayout(tab1);
    page1->addLayout(fields1);
    page1->addWidget(C_DBGridEh, 1);

    QGridLayout* fields2 = labelledFields({{"组装商品：", productBox(RzButtonEdit2, RzButtonEdit2Button)},
                                           {"本次组装几个：", RzNumericEdit2},
                                           {"成品单价：", FlatEdit1},
                                           {"成品进价：", FlatEdit2},
                                           {"品名：", Z_Name},
                                           {"品牌：", Z_Brand},
                                           {"规格：", Z_Guige},
                                           {"单位：", Z_Unit}});
    auto* page2 = new QVBoxLayout(tab2);
    page2->addLayout(fields2);
    page2->addWidget(Z_DBGridEh, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(new QLabel(QStringLiteral("商品拆装单")), 0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addWidget(RzPageControl1, 1);
    layout->addLayout(buttons);

    // Events. A code set by the picker or by clearing is looked up at once; one typed by
    // hand when it is finished (leaving the box, Enter), so a half-typed code asks nothing.
    // A typed code is no lot the picker chose.
    auto watch = [this](QLineEdit* edit, void (TCaiZhuangForm::*lookup)()) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, lookup] {
            if (edit == RzButtonEdit1 && edit->isModified())
                edit->setProperty(TSelectKucunPro::tagProperty(), 0);
            if (!edit->isModified())
                (this->*lookup)();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, lookup] {
            if (edit->isModified()) {
                edit->setModified(false);
                (this->*lookup)();
            }
        });
    };
    watch(RzButtonEdit1, &TCaiZhuangForm::RzButtonEdit1Change);
    watch(RzButtonEdit2, &TCaiZhuangForm::RzButtonEdit2Change);
    connect(RzButtonEdit1Button, &QPushButton::clicked, this, [this] { RzButtonEdit1ButtonClick(); });
    connect(RzButtonEdit2Button, &QPushButton::clicked, this, [this] { RzButtonEdit2ButtonClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
}

bool TCaiZhuangForm::showDocument() {
    LoginState& f = main();
    try {
        db::Query& q = *f.TEMPADO;
        FlatComboBox1->clear();
        FlatComboBox1->addItems(ProductBoxes::optionList(q, QStringLiteral("仓库")));
        FlatComboBox1->setCurrentIndex(FlatComboBox1->count() > 0 ? 0 : -1);
        const QStringList notes = ProductBoxes::optionList(q, QStringLiteral("拆装说明"));
        FlatComboBox2->clear();
        FlatComboBox2->addItems(notes);
        FlatComboBox2->setCurrentText(notes.value(0));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    restoreGridLayout();
    Z_DBGridEh->restoreLayout(kAssemblySection);
    Label2->setText(f.LoginName);
    RzDateTimeEdit1->setDate(Clock::today());
    return true;
}

QWidget* TCaiZhuangForm::firstField() const {
    // The code box of the side being entered: the goods taken apart, or those put together.
    return disassembling() ? RzButtonEdit1 : RzButtonEdit2;
}

void TCaiZhuangForm::FormClose() {
    DocumentWindow::FormClose();
    Z_DBGridEh->saveLayout(kAssemblySection);
}

bool TCaiZhuangForm::disassembling() const {
    return RzPageControl1->currentIndex() == 0;
}

qint64 TCaiZhuangForm::chosenLot() const {
    return RzButtonEdit1->property(TSelectKucunPro::tagProperty()).toLongLong();
}

void TCaiZhuangForm::RzButtonEdit1ButtonClick() {
    auto* picker = Forms::get<TSelectKucunPro>();
    if (!picker)
        return;
    picker->TableName = QStringLiteral("库存表");
    picker->SqlText->setSql(QStringLiteral("SELECT * FROM 库存表 ORDER BY 商品编号"));
    picker->CallerForm = this;
    picker->TargetEdit = RzButtonEdit1;
    picker->open();
}

void TCaiZhuangForm::RzButtonEdit2ButtonClick() {
    auto* picker = Forms::get<TSelectKucunPro>();
    if (!picker)
        return;
    picker->TableName = QStringLiteral("商品表");
    picker->SqlText->setSql(QStringLiteral("SELECT * FROM 商品表 ORDER BY 商品编号"));
    picker->CallerForm = this;
    picker->TargetEdit = RzButtonEdit2;
    picker->open();
}

void TCaiZhuangForm::RzButtonEdit1Change() {
    const QString code = RzButtonEdit1->text();
    db::Query& q = *main().TEMPADO;
    try {
        m_lot = AssemblyPosting::firstLotOf(q, code);
        C_Quantity->setText(m_lot.quantity);
        C_Warehouse->setText(m_lot.warehouse);
        C_Name->setText(m_lot.name);
        C_Brand->setText(m_lot.brand);
        C_Guige->setText(m_lot.guige);
        C_Unit->setText(m_lot.unit);
        m_filled = Filled::Disassembly;
        // An emptied field (clearing) only empties the lines.
        if (!AssemblyPosting::fillDisassembly(q, code, *MemTableEh1) && !code.isEmpty())
            Prompt::current().message(AssemblyPosting::noBillMessage());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TCaiZhuangForm::RzButtonEdit2Change() {
    const QString code = RzButtonEdit2->text();
    db::Query& q = *main().TEMPADO;
    try {
        m_product = AssemblyPosting::productOf(q, code);
        Z_Name->setText(m_product.name);
        Z_Brand->setText(m_product.brand);
        Z_Guige->setText(m_product.guige);
        Z_Unit->setText(m_product.unit);
        FlatEdit1->setText(m_product.price);
        m_filled = Filled::Assembly;
        const auto warnings = AssemblyPosting::fillAssembly(q, code, FlatComboBox1->currentText(), *MemTableEh1);
        if (!warnings) {
            if (!code.isEmpty())
                Prompt::current().message(AssemblyPosting::noBillMessage());
            return;
        }
        for (const QString& w : *warnings)
            Prompt::current().message(w);
        FlatEdit2->setText(AssemblyPosting::costOf(AssemblyPosting::linesFrom(*MemTableEh1)).toString());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    } catch (const CurrencyOverflow&) {
        Prompt::current().message(CurrencyOverflow::message());
    }
}

void TCaiZhuangForm::ToolButton2Click() {
    clearForNextDocument();
}

void TCaiZhuangForm::resetDocumentFields() {
    RzButtonEdit1->setText(QString());
    RzButtonEdit1->setProperty(TSelectKucunPro::tagProperty(), 0);
    RzButtonEdit2->setText(QString());
    MemTableEh1->clear();
    m_filled = Filled::None;
}

void TCaiZhuangForm::FlatButton1Click() {
    clearForNextDocument(); // the window stays open
}

void TCaiZhuangForm::ToolButton8Click() {
    deleteCurrentLine();
}

AssemblyPosting::Disassembly TCaiZhuangForm::disassembly() const {
    AssemblyPosting::Disassembly d;
    d.number = documentNumber();
    d.date = documentDate();
    d.warehouse = FlatComboBox1->currentText();
    d.note = FlatComboBox2->currentText();
    d.count = RzNumericEdit1->number().value_or(Currency());
    d.code = RzButtonEdit1->text();
    d.name = C_Name->text();
    d.guige = C_Guige->text();
    d.unit = C_Unit->text();
    d.barcode = m_lot.barcode;
    d.category = m_lot.category;
    d.lines = AssemblyPosting::linesFrom(*MemTableEh1);
    d.lot = chosenLot();
    d.batch = m_lot.batch;
    d.supplier = m_lot.supplier;
    return d;
}

AssemblyPosting::Assembly TCaiZhuangForm::assembly() const {
    AssemblyPosting::Assembly a;
    a.number = documentNumber();
    a.date = documentDate();
    a.warehouse = FlatComboBox1->currentText();
    a.note = FlatComboBox2->currentText();
    a.count = RzNumericEdit2->number().value_or(Currency());
    a.code = RzButtonEdit2->text();
    a.name = Z_Name->text();
    a.guige = Z_Guige->text();
    a.unit = Z_Unit->text();
    a.barcode = m_product.barcode;
    a.category = m_product.category;
    a.lines = AssemblyPosting::linesFrom(*MemTableEh1);
    a.cost = FlatEdit2->number().value_or(Currency());
    a.price = FlatEdit1->number().value_or(Currency());
    a.product = m_product.id;
    return a;
}

bool TCaiZhuangForm::checkDocument() {
    auto fail = [](const QString& text) {
        Prompt::current().message(text);
        return false;
    };
    const QString otherTab = QStringLiteral("商品列表不是本页商品的来源材料，请在本页重新选择商品。");
    if (disassembling()) {
        if (!RzNumericEdit1->number())
            return fail(QStringLiteral("拆开数量不能为空。"));
        if (RzButtonEdit1->text().isEmpty())
            return fail(QStringLiteral("请选择拆开商品。"));
        if (MemTableEh1->rowCount() == 0)
            return fail(QStringLiteral("商品列表不能为空。"));
        // Only the picker names the lot to take apart.
        if (chosenLot() == 0)
            return fail(QStringLiteral("请点击拆开商品的按钮，从库存中选择要拆开的商品。"));
        if (m_filled != Filled::Disassembly)
            return fail(otherTab);
        return linesComplete();
    }
    if (!RzNumericEdit2->number())
        return fail(QStringLiteral("组装数量不能为空。"));
    if (RzButtonEdit2->text().isEmpty() || !m_product.found)
        return fail(QStringLiteral("请选择组装商品。"));
    if (MemTableEh1->rowCount() == 0)
        return fail(QStringLiteral("商品列表不能为空。"));
    if (FlatEdit1->text().trimmed().isEmpty())
        return fail(QStringLiteral("成品单价不能为空。"));
    if (FlatEdit2->text().trimmed().isEmpty())
        return fail(QStringLiteral("成品进价不能为空。"));
    if (!FlatEdit1->number())
        return fail(QStringLiteral("成品单价必须是数字。"));
    if (!FlatEdit2->number())
        return fail(QStringLiteral("成品进价必须是数字。"));
    if (m_filled != Filled::Assembly)
        return fail(otherTab);
    return linesComplete();
}

bool TCaiZhuangForm::linesComplete() const {
    // An emptied quantity cell would otherwise post as 0: a component moved in no quantity.
    const LineChecks::Result r =
        LineChecks::check(*MemTableEh1, {{}, {}, {{LineFields::shuliang, QStringLiteral("数量不能为空！")}}});
    return LineChecks::show(r);
}

QString TCaiZhuangForm::postingQuestion() const {
    return disassembling() ? QStringLiteral("确认执行拆开操作吗？") : QStringLiteral("确认执行组装操作吗？");
}

void TCaiZhuangForm::postDocument() {
    const LoginState& f = main();
    if (disassembling())
        AssemblyPosting::post(*f.TEMPADO, disassembly(), f.LoginName);
    else
        AssemblyPosting::post(*f.TEMPADO, assembly(), f.LoginName);
}

void TCaiZhuangForm::afterPosting() {
    Prompt::current().message(QStringLiteral("操作完毕!"));
}

void TCaiZhuangForm::SpeedButton1Click() {
    saveDocument();
}

std::optional<QString> TCaiZhuangForm::reportVariable(const QString& name) const {
    if (name == QStringLiteral("存放仓库"))
        return FlatComboBox1->currentText();
    if (name == QStringLiteral("拆装说明"))
        return FlatComboBox2->currentText();
    return DocumentWindow::reportVariable(name);
}

void TCaiZhuangForm::ToolButton3Click() {
    printTemplate(main().CaizhuangFile, PrintMode::Print, QStringLiteral("拆装单"));
}

void TCaiZhuangForm::ToolButton5Click() {
    printTemplate(main().CaizhuangFile, PrintMode::Preview, QStringLiteral("拆装单"));
}

void TCaiZhuangForm::ToolButton1Click() {
    printTemplate(main().CaizhuangFile, PrintMode::Export, QStringLiteral("拆装单"));
}
