/*
 * Edits one product and, in a panel that can be hidden, the list of components it is made from.
 * fillFromProduct loads the boxes and keeps the stored code in OldBianhao, by which the save, the
 * special price tick and the stock figures find the product. The product's fields are written by
 * the save button, but the tick and the component rows also go to the database on their own. An
 * edited component row is remembered in m_pendingComponent and written by postComponent when the
 * user turns to another row, and before a reload or closing. While m_loadingComponents is set,
 * changed values do not count as the user's edits.
 */
#include "purchasing/TJiaGe_Edit.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/database/ColumnTypes.h"
#include "core/frames/ListStep.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/TableRowSource.h"
#include "purchasing/ProductBoxes.h"
#include "purchasing/ProductEditing.h"
#include "purchasing/ProductLabel.h"
#include "purchasing/TJiaGeForm.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TSelectProForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace ProductBoxes;

const QString kCodeTaken = QStringLiteral("该商品编号已经存在");

// The components of the bill of materials; 数量 is edited as a number.
class ComponentRows : public TableRowSource {
public:
    using TableRowSource::TableRowSource;
    // An index outside the field list yields an empty name, so it counts as no number field.
    bool isNumberField(int field) const override { return fieldNames().value(field) == QStringLiteral("数量"); }
};

QLineEdit* readOnlyBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

// A figure that does not exist leaves its box empty, which keeps it apart from a real 0.
QString shown(const std::optional<Currency>& v) {
    return v ? v->toString() : QString();
}

// A number box's amount as a bound value; an empty box is NULL.
QVariant amount(const NumberBox* box) {
    const std::optional<Currency> v = box->number();
    return v ? db::money(*v) : QVariant();
}

// Text that is no amount becomes NULL just like an empty one, so runChecks has to refuse bad input
// before the values are built.
QVariant amount(const QLineEdit* box) {
    const std::optional<Currency> v = Currency::parse(box->text());
    return v ? db::money(*v) : QVariant();
}

} // namespace

// Dereferences the current login state, so there must be one before a handler that uses it runs.
LoginState& TJiaGe_Edit::main() {
    return *LoginState::current();
}

TJiaGe_Edit::TJiaGe_Edit() : ProductEditWindow(ProductLabel::BarcodeHolders::ProductsOfOtherName) {
    setObjectName(QStringLiteral("JiaGe_Edit"));
    setWindowTitle(QStringLiteral("更改商品资料"));

    auto* toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "上个", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "下个", [this] { ToolButton2Click(); });
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "保存修改", [this] { ToolButton3Click(); });
    ToolButton4 = addToolButton(toolbar, "ToolButton4", "加入进货单", [this] { ToolButton4Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "显示进货单", [this] { ToolButton5Click(); });
    ToolButton6 = addToolButton(toolbar, "ToolButton6", "关  闭", [this] { ToolButton6Click(); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The boxes take rows 0 to 9, so the panel ends just past the place where row 10 would start.
    panel->setFixedSize(900, rowY(10) + 10);

    // Prices keep their four decimals when the box is left.
    addEditBoxes(panel, NumberBox::Shortest);
    JinhuoJunjiaEdit = readOnlyBox(panel);
    JinhuoliangEdit = readOnlyBox(panel);
    KucunshuEdit = readOnlyBox(panel);
    XiaoshouJunjiaEdit = readOnlyBox(panel);
    XiaoliangEdit = readOnlyBox(panel);
    TuihuoEdit = readOnlyBox(panel);
    ZhibaoBox = dropDown(panel);
    BeizhuBox = dropDown(panel);
    ShanghaoEdit = new QLineEdit(panel);

    place("商品编号：", BianhaoEdit, 0, 0);
    place("商品类别：", LeibieBox, 0, 1);
    place("品    名：", PinmingBox, 0, 2);
    place("规    格：", GuigeBox, 1, 0);
    place("单    位：", DanweiBox, 1, 1);
    place("助 记 码：", ZjmaEdit, 1, 2);
    place("条    码：", TiaomaEdit, 2, 0);
    place("品    牌：", PinpaiBox, 2, 1);
    place("产    地：", ChandiBox, 2, 2);
    place("库存上限：", KucunMaxEdit, 3, 0);
    place("库存下限：", KucunMinEdit, 3, 1);
    place("进    价：", JinjiaEdit, 4, 0);
    place("销售单价：", DanjiaEdit, 4, 1);
    place("提 成 率：", TichengEdit, 4, 2);
    place("批 发 价：", PifajiaEdit, 5, 0);
    place("会 员 价：", HuiyuanjiaEdit, 5, 1);
    place("默认折扣：", ZhekouEdit, 5, 2);
    place("进货均价：", JinhuoJunjiaEdit, 6, 0);
    place("进 货 量：", JinhuoliangEdit, 6, 1);
    place("库 存 数：", KucunshuEdit, 6, 2);
    place("销售均价：", XiaoshouJunjiaEdit, 7, 0);
    place("销    量：", XiaoliangEdit, 7, 1);
    place("销售退货：", TuihuoEdit, 7, 2);
    place("质 保 期：", ZhibaoBox, 8, 0);
    place("备    注：", BeizhuBox, 8, 1);
    place("商    号：", ShanghaoEdit, 8, 2);
    addSupplierButton(panel, 8, 2);

    addSpecialPriceCheck(panel, 9, 0);
    addPrintButtons(panel, 9, 1);
    LaiyuanButton = new QPushButton(QStringLiteral("编辑来源商品"), panel);
    LaiyuanButton->setObjectName(QStringLiteral("LaiyuanButton"));
    LaiyuanButton->setGeometry(BoxX[2] + 120, rowY(9), 110, BoxHeight + 2);

    // The bill of materials.
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Starts without fields; FlatButton3Click sets them from the columns of its query.
    m_components = new ComponentRows({}, this);
    m_components->setEditable(true);
    DBGridEh2 = new DBGridEh(Panel2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSource(m_components);
    // 编号 is loaded with each row but has no column here. The user cannot edit it, and
    // postComponent and FlatButton4Click rely on it to find the row in the table.
    const std::pair<const char*, int> columns[] = {
        {"商品编号", 90}, {"品名", 140}, {"规格", 80}, {"单位", 60}, {"数量", 70}};
    for (const auto& [field, width] : columns)
        DBGridEh2->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    DBGridEh2->setReadOnly(false);
    DBGridEh2->setMinimumHeight(160);
    ADOQuery2 = new db::Query(nullptr, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    auto* bomButtons = new QHBoxLayout;
    // The handler is captured by value because the click comes long after this local function and
    // its parameters are gone.
    auto bomButton = [&](const char* name, const char* text, void (TJiaGe_Edit::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), Panel2);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        bomButtons->addWidget(b);
        return b;
    };
    FlatButton1 = bomButton("FlatButton1", "添加", &TJiaGe_Edit::FlatButton1Click);
    FlatButton2 = bomButton("FlatButton2", "保存", &TJiaGe_Edit::FlatButton2Click);
    FlatButton3 = bomButton("FlatButton3", "刷新", &TJiaGe_Edit::FlatButton3Click);
    FlatButton4 = bomButton("FlatButton4", "删除", &TJiaGe_Edit::FlatButton4Click);
    FlatButton5 = bomButton("FlatButton5", "隐藏", &TJiaGe_Edit::FlatButton5Click);
    bomButtons->addStretch(1);
    auto* bomLayout = new QVBoxLayout(Panel2);
    bomLayout->addWidget(new QLabel(QStringLiteral("来源(材料)商品的清单，用于商品拆装时自动导入。"), Panel2));
    bomLayout->addWidget(DBGridEh2, 1);
    bomLayout->addWidget(new QLabel(QStringLiteral("数量可直接双击修改，然后点保存。"), Panel2));
    bomLayout->addLayout(bomButtons);
    // Hidden at first, so the components are not read until LaiyuanButtonClick shows the panel.
    Panel2->hide();

    layOutProduct(toolbar, panel, "提示：默认折扣是在销售时采用的折扣价，库存上下限是用于库存提醒，不是限制数量。",
                  Panel2);

    // activated is sent for the user's own choice only, so filling the box from a product does not
    // reload the names.
    connect(LeibieBox, &QComboBox::activated, this, [this] { LeibieBoxSelect(); });
    connect(TejiaCheck, &QCheckBox::toggled, this, [this] { TejiaCheckClick(); });
    connect(LaiyuanButton, &QPushButton::clicked, this, [this] { LaiyuanButtonClick(); });
    // Remembers the edited row instead of writing it at once, so that several cells can be changed
    // before one update. If row 2 is pending and row 5 is edited, row 2 is handed to postComponent
    // before row 5 takes its place. Rows put in by the program are ignored, as they would
    // otherwise be written back as edits.
    connect(m_components, &RowSource::valuesChanged, this, [this](int row, int) {
        if (m_loadingComponents)
            return;
        if (m_pendingComponent >= 0 && m_pendingComponent != row)
            postComponent();
        m_pendingComponent = row;
    });
    // Moving to another row writes the edited one, so the save button is not needed for it. With
    // nothing pending, a move writes nothing.
    connect(m_components, &RowSource::currentChanged, this, [this](int row) {
        if (m_pendingComponent >= 0 && m_pendingComponent != row)
            postComponent();
    });
    // The drop-down hands its key events to its line edit directly, past any filter
    // there: the key release is seen on the drop-down.
    PinmingBox->installEventFilter(this);
    TiaomaEdit->installEventFilter(this);

    resize(900, rowY(10) + 60);
}

TJiaGe_Edit::~TJiaGe_Edit() = default;

void TJiaGe_Edit::FormShow() {
    db::Query& q = *main().TEMPADO;
    try {
        fillBox(LeibieBox, categories(q), QString());
        // The names filed under the category box's text, which has just been emptied.
        const QStringList names = namesOf(q, LeibieBox->currentText());
        // value(0) gives an empty text when there are no names, so an empty list leaves an empty
        // box.
        fillBox(PinmingBox, names, names.value(0));
        for (auto [box, kind] :
             {std::pair{GuigeBox, "规格"}, std::pair{DanweiBox, "单位"}, std::pair{ZhibaoBox, "质保期"},
              std::pair{BeizhuBox, "备注"}, std::pair{PinpaiBox, "品牌"}, std::pair{ChandiBox, "产地"}})
            fillBox(box, optionList(q, QString::fromUtf8(kind)), QString());
    } catch (const db::Error& e) {
        // The query belongs to the login state and serves other handlers too, so a failed read is
        // not left open in it.
        q.Close();
        db::showError(e);
    }
}

void TJiaGe_Edit::fillFromProduct(const db::Query& product, TJiaGeForm* list) {
    // Null when the product comes from editProduct; stepping to the previous or next product then
    // does nothing.
    m_list = list;
    // The window is opened before the boxes are filled: FormShow resets the texts of the
    // drop-downs and would wipe the product's values if it ran afterwards.
    open();
    const bool hasRow = product.Active() && !product.IsEmpty();
    // A column the query lacks, or no row at all, reads as empty text, so without a product the
    // boxes are cleared and not left with the previous one's values.
    auto text = [&](const char* column) {
        const QString name = QString::fromUtf8(column);
        return hasRow && product.hasField(name) ? product.asString(name) : QString();
    };
    // The stored code is kept apart from the box, where the user may type a new one. Without it
    // the save could not find the product after its code was changed.
    OldBianhao = text("商品编号");
    BianhaoEdit->setText(OldBianhao);
    LeibieBox->setCurrentText(text("商品类别"));
    PinmingBox->setCurrentText(text("品名"));
    ZjmaEdit->setText(text("助记码"));
    GuigeBox->setCurrentText(text("规格"));
    DanweiBox->setCurrentText(text("单位"));
    ZhibaoBox->setCurrentText(text("质保期"));
    TiaomaEdit->setText(text("条码"));
    JinjiaEdit->setText(text("进价"));
    // The tool tip keeps the cost as loaded, and the save compares the box with it to decide
    // whether to ask about the lots. A loaded 12.5 changed to 13 brings the question; retyped as
    // 12.50 it is the same amount and does not.
    JinjiaEdit->setToolTip(text("进价"));
    DanjiaEdit->setText(text("单价"));
    PifajiaEdit->setText(text("批发价"));
    HuiyuanjiaEdit->setText(text("会员价"));
    ZhekouEdit->setText(text("默认折扣"));
    TichengEdit->setText(text("提成率"));
    PinpaiBox->setCurrentText(text("品牌"));
    ChandiBox->setCurrentText(text("产地"));
    BeizhuBox->setCurrentText(text("备注"));
    ShanghaoEdit->setText(text("供应商编号"));
    KucunMaxEdit->setText(text("库存上限"));
    KucunMinEdit->setText(text("库存下限"));
    // Allows TejiaCheckClick to write. Without a product a tick has no row to go to.
    m_productLoaded = hasRow;

    db::Query& q = *main().TEMPADO;
    try {
        // The tick shows the product's flag as it is now (a tick given since the list was
        // read is not undone by stepping back to it); filling it writes nothing.
        bool special = hasRow && product.hasField(QStringLiteral("特价")) && product.asFlag(QStringLiteral("特价"));
        if (hasRow) {
            q.Open(QStringLiteral("SELECT 特价 FROM 商品表 WHERE 商品编号 = :code ORDER BY ID LIMIT 1"),
                   {{"code", OldBianhao}});
            // When the product is no longer in the table, the flag from the given row stands.
            if (!q.IsEmpty())
                special = q.asFlag(QStringLiteral("特价"));
            q.Close();
        }
        // Setting the tick would otherwise send toggled and make TejiaCheckClick write to the
        // database. The signals stay blocked until the end of this try block.
        const QSignalBlocker quiet(TejiaCheck);
        TejiaCheck->setChecked(special);
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    }
    // A separate try, so the figures are still read when the flag could not be.
    try {
        const ProductEditing::Figures f = ProductEditing::figures(q, OldBianhao);
        KucunshuEdit->setText(shown(f.stock));
        XiaoliangEdit->setText(shown(f.sold.sum));
        XiaoshouJunjiaEdit->setText(shown(f.sold.average));
        JinhuoliangEdit->setText(shown(f.bought.sum));
        JinhuoJunjiaEdit->setText(shown(f.bought.average));
        TuihuoEdit->setText(shown(f.returned));
    } catch (const std::exception& e) {
        q.Close();
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
    }
    // The panel shows the components of the product shown.
    if (!Panel2->isHidden())
        FlatButton3Click();
}

// Opens a product by its code for callers without a product list. If several products share the
// code, the one with the lowest ID is shown. An unknown code still opens the window, with empty
// boxes. The query may be local because fillFromProduct takes its values as text and does not keep
// it.
void TJiaGe_Edit::editProduct(const QString& code) {
    db::Query product(&main().connection());
    try {
        product.Open(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :code ORDER BY ID LIMIT 1"),
                     {{"code", code}});
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    fillFromProduct(product, nullptr);
}

// Moves the row in the product list and lets the list fill this window again through its own edit
// button, so a step takes the same path as opening a product.
void TJiaGe_Edit::step(int delta) {
    // Hidden before the step, so that fillFromProduct does not read the components of each product
    // passed on the way.
    Panel2->hide();
    // Only a window filled from the product list steps through it.
    if (!m_list || !ListStep::step(*m_list, delta))
        return;
    m_list->FlatButton2Click();
}

void TJiaGe_Edit::ToolButton1Click() {
    step(-1);
}

void TJiaGe_Edit::ToolButton2Click() {
    step(1);
}

// Stops at the first box that fails and shows its message. Empty boxes are tested before numbers:
// 批发价 and 默认折扣 are in both lists, so an empty one is reported as empty and not as a wrong number.
bool TJiaGe_Edit::runChecks() {
    auto fail = [](const QString& text) {
        Prompt::current().message(text);
        return false;
    };
    const std::pair<QString, const char*> required[] = {{PinmingBox->currentText(), "品名不能为空。"},
                                                        {BianhaoEdit->text(), "商品编号不能为空。"},
                                                        {PifajiaEdit->text(), "批发价不能为空。"},
                                                        {ZhekouEdit->text(), "默认折扣不能为空。"}};
    for (const auto& [text, message] : required)
        if (text.trimmed().isEmpty())
            return fail(QString::fromUtf8(message));
    // Each must be a number as a whole ("1a" holds a digit but is none); one too large
    // for an amount is refused as such.
    const std::pair<QString, const char*> numbers[] = {
        {PifajiaEdit->text(), "批发价必须为数字。"},    {DanjiaEdit->text(), "单价必须为数字。"},
        {KucunMaxEdit->text(), "库存上限必须为数字。"}, {KucunMinEdit->text(), "库存下限必须为数字。"},
        {HuiyuanjiaEdit->text(), "会员价必须为数字。"}, {ZhekouEdit->text(), "默认折扣必须为数字。"}};
    for (const auto& [text, message] : numbers) {
        // Asked before parsing, so that an amount too large for Currency is not reported as
        // something other than a number.
        if (Currency::isOutOfRange(text))
            return fail(CurrencyOverflow::message());
        if (!Currency::parse(text))
            return fail(QString::fromUtf8(message));
    }
    // 进价 and 提成率 may stay empty; what they hold must be a number.
    for (const auto& [box, message] :
         {std::pair{JinjiaEdit, "进价必须为数字。"}, std::pair{TichengEdit, "提成率必须为数字。"}}) {
        if (box->isOutOfRange())
            return fail(CurrencyOverflow::message());
        if (!box->text().trimmed().isEmpty() && !box->number())
            return fail(QString::fromUtf8(message));
    }
    return true;
}

void TJiaGe_Edit::ToolButton3Click() {
    if (!runChecks())
        return;
    LoginState& f = main();
    db::Query& q = *f.TEMPADO;
    Prompt& p = Prompt::current();
    try {
        // Tested ahead of the question about the lots, so the user is not asked for nothing. A
        // code taken between here and the save is still caught, since save reports CodeTaken
        // itself.
        if (ProductEditing::codeTaken(q, BianhaoEdit->text(), OldBianhao)) {
            p.message(kCodeTaken);
            return;
        }
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
        return;
    }
    // The lots' 进价 follows only when the user agrees to it.
    const bool syncCost =
        JinjiaEdit->number() != Currency::parse(JinjiaEdit->toolTip()) &&
        p.question(QStringLiteral("是否同步更新对应的库存商品进价？"), QStringLiteral("提示"), Prompt::Icon::Question);

    // The values are matched to productColumns() by position alone. Both must keep the same order,
    // and a column added there needs its value at the same place here, as the loop below goes by
    // the length of that list over these 21 entries. Only 商品编号 is trimmed.
    const QVariant values[] = {
        LeibieBox->currentText(), BianhaoEdit->text().trimmed(), PinmingBox->currentText(), ZjmaEdit->text(),
        GuigeBox->currentText(),  DanweiBox->currentText(),      ZhibaoBox->currentText(),  amount(DanjiaEdit),
        amount(JinjiaEdit),       BeizhuBox->currentText(),      TiaomaEdit->text(),        ShanghaoEdit->text(),
        amount(PifajiaEdit),      PinpaiBox->currentText(),      ChandiBox->currentText(),  TejiaCheck->isChecked(),
        amount(KucunMaxEdit),     amount(KucunMinEdit),          amount(HuiyuanjiaEdit),    amount(ZhekouEdit),
        amount(TichengEdit)};
    QVariantMap product;
    const QStringList& columns = ProductEditing::productColumns();
    for (int i = 0; i < columns.size(); ++i)
        product.insert(columns[i], values[i]);

    // This first value is not acted on: either the transaction replaces it or a handler below
    // returns.
    ProductEditing::SaveResult result = ProductEditing::SaveResult::NoSuchProduct;
    try {
        result = db::Transaction::run(&f.connection(), [&] {
            db::Transaction saved(&f.connection()); // a savepoint: kept only when the product was saved
            const ProductEditing::SaveResult r = ProductEditing::save(q, OldBianhao, product, syncCost);
            if (r == ProductEditing::SaveResult::Saved) {
                // Written inside the savepoint, so the log entry and the change to the product are
                // kept or dropped together. It names the old code, under which the product was
                // known until now.
                f.AddLog(QStringLiteral("修改商品资料，商品编号：") + OldBianhao);
                saved.commit();
            }
            return r;
        });
    } catch (const CurrencyOverflow&) {
        q.Close();
        p.message(CurrencyOverflow::message());
        return;
    } catch (const std::exception& e) {
        q.Close();
        p.message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        return;
    }
    // A refusal leaves the window open with what was typed, so the user can correct it. Only a
    // saved product goes on to the message and the closing.
    switch (result) {
    case ProductEditing::SaveResult::CodeTaken:
        p.message(kCodeTaken);
        return;
    case ProductEditing::SaveResult::NoSuchProduct:
        p.message(QStringLiteral("要修改的商品已不存在，商品编号：") + OldBianhao);
        return;
    case ProductEditing::SaveResult::Saved:
        break;
    }
    p.message(QStringLiteral("修改商品资料成功，请稍候3-5秒钟刷新。"));
    close();
}

void TJiaGe_Edit::ToolButton4Click() {
    // A line of quantity 1 through the purchase document's quick entry; the document stays
    // as it is, shown or not.
    Forms::get<TJinHuoDan>()->quickEntry(QStringLiteral("商品编号"), BianhaoEdit->text());
}

void TJiaGe_Edit::ToolButton5Click() {
    if (!Rights::check(main().LoginQuanxian, RightsTree::PurchaseEntry))
        return;
    Forms::get<TJinHuoDan>()->open();
}

void TJiaGe_Edit::ToolButton6Click() {
    close();
}

// A pending component edit is written on the way out. A false answer, after a missing quantity or
// a database error, keeps the window from closing, so the edit is not lost.
bool TJiaGe_Edit::FormCloseQuery() {
    return postComponent();
}

void TJiaGe_Edit::LeibieBoxSelect() {
    try {
        // The name now in the box is passed back in, so choosing another category replaces the
        // suggestions without erasing the name.
        fillBox(PinmingBox, namesOf(*main().TEMPADO, LeibieBox->currentText()), PinmingBox->currentText());
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void TJiaGe_Edit::PinmingBoxKeyUp() {
    // Runs at each key released in the name box and replaces the 助记码, including one typed by hand.
    // When pinyinCode gives no value, the present one stays.
    if (const std::optional<QString> code = pinyinCode(PinmingBox->currentText()))
        ZjmaEdit->setText(*code);
}

void TJiaGe_Edit::TiaomaEditExit() {
    const QString barcode = TiaomaEdit->text();
    // A blank box is not looked up, or products without a barcode would be reported as duplicates
    // of each other.
    if (barcode.trimmed().isEmpty())
        return;
    db::Query& q = *main().TEMPADO;
    try {
        // The product's own row counts too: a reminder, not a refusal.
        q.Open(QStringLiteral("SELECT ID FROM 商品表 WHERE 条码 = :code LIMIT 1"), {{"code", barcode}});
        const bool exists = !q.IsEmpty();
        // Closed before the message box, as other handlers can use this shared query while the box
        // is open.
        q.Close();
        if (exists)
            Prompt::current().message(QStringLiteral("提醒：条码已存在，这只是提醒，不影响保存。"));
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    }
}

// The tick is written at once under OldBianhao, without waiting for the save button, so a code
// typed but not saved does not matter here. The save writes the flag again with the other fields.
void TJiaGe_Edit::TejiaCheckClick() {
    if (!m_productLoaded)
        return;
    db::Query& q = *main().TEMPADO;
    try {
        ProductEditing::setSpecialPrice(q, OldBianhao, TejiaCheck->isChecked());
    } catch (const db::Error& e) {
        q.Close();
        db::showError(e);
    }
}

bool TJiaGe_Edit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PinmingBox && event->type() == QEvent::KeyRelease) {
        // By the time a key is released its character is in the text, so the code is built from
        // the new name.
        PinmingBoxKeyUp();
    } else if (watched == TiaomaEdit && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control; not when a message box takes the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TiaomaEditExit();
    }
    // The filter only watches. Both events go on to the base, and the boxes handle keys and focus
    // as usual.
    return TForm::eventFilter(watched, event);
}

// --- Bill of materials ---

void TJiaGe_Edit::LaiyuanButtonClick() {
    // isHidden tells the panel's own state, whereas isVisible would also be false while the window
    // itself is not on screen.
    Panel2->setVisible(Panel2->isHidden());
    // Runs on hiding as well as on showing: it writes a pending edit first, and then reads the
    // rows.
    FlatButton3Click();
}

void TJiaGe_Edit::FlatButton3Click() {
    // Reloading replaces the rows, so a waiting edit is written first. If that fails, the rows
    // stay as they are and the user can correct them.
    if (!postComponent())
        return;
    db::Query& q = *ADOQuery2;
    q.setConnection(&main().connection());
    m_loadingComponents = true;
    m_pendingComponent = -1;
    try {
        // Matches the code now in the box, the same text that FlatButton1Click hands to the picker
        // as the finished product.
        q.Open(QStringLiteral("SELECT 编号, 商品编号, 品名, 规格, 单位, 数量 FROM 商品来源表 WHERE 成品编号 = :code "
                              "ORDER BY 商品编号"),
               {{"code", BianhaoEdit->text()}});
        m_components->setFieldKinds(
            ColumnTypes::fieldKinds(main().connection(), QStringLiteral("商品来源表"), q.fieldNames()));
        // Set before the rows, whose values are appended by position in this same field order.
        m_components->setFields(q.fieldNames());
        for (int r = 0; r < q.RecordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < q.fieldNames().size(); ++c)
                row << q.value(r, c);
            m_components->appendRow(row);
        }
    } catch (const db::Error& e) {
        // Rows read before the error are dropped, since part of a list would look like the whole
        // one.
        m_components->clear();
        db::showError(e);
    }
    // Placed after the handler, so a database error clears the flag too. If it stayed set, later
    // edits would be ignored and never written.
    m_loadingComponents = false;
}

// Writes the pending row to the table; true means that nothing is left to write. The reload, the
// deletion and the closing go on only after true. On failure the row stays pending, so the next
// call tries it again.
bool TJiaGe_Edit::postComponent() {
    const int row = m_pendingComponent;
    // -1 stands for nothing pending. An index past the last row is forgotten, as there is no row
    // left to write.
    if (row < 0 || row >= m_components->rowCount()) {
        m_pendingComponent = -1;
        return true;
    }
    auto cell = [&](const char* field) {
        return m_components->value(row, m_components->fieldIndex(QString::fromUtf8(field)));
    };
    // The cell took only a number or nothing; a component needs its quantity.
    const std::optional<Currency> n = GridValue::toCurrency(cell("数量"));
    if (!n) {
        Prompt::current().message(QStringLiteral("数量必须为数字。"));
        return false;
    }
    try {
        db::Query q(&main().connection());
        // All the shown fields are written, not just the changed cell, because only the row is
        // remembered and not which of its cells changed.
        q.ExecSQL(QStringLiteral("UPDATE 商品来源表 SET 商品编号 = :k, 品名 = :n, 规格 = :g, 单位 = :u, 数量 = :q "
                                 "WHERE 编号 = :id"),
                  {{"k", cell("商品编号")},
                   {"n", cell("品名")},
                   {"g", cell("规格")},
                   {"u", cell("单位")},
                   {"q", db::money(*n)},
                   {"id", cell("编号")}});
    } catch (const db::Error& e) {
        // The row stays as edited.
        db::showError(e);
        return false;
    }
    m_pendingComponent = -1;
    return true;
}

void TJiaGe_Edit::FlatButton1Click() {
    auto* picker = Forms::get<TSelectProForm>();
    // The picker forgets its mode when it closes: it is set at every opening.
    picker->ChengpinBianhao = BianhaoEdit->text();
    picker->Mode = QStringLiteral("添加商品来源");
    picker->CallerForm = this;
    picker->TargetEdit = nullptr;
    // The picker's query is emptied before it opens: a result or bound values from an earlier use
    // do not belong to the new statement, which has no parameters.
    picker->SqlText->Close();
    picker->SqlText->clearParams();
    picker->SqlText->setSql(QStringLiteral("SELECT * FROM 商品表"));
    picker->open();
}

void TJiaGe_Edit::FlatButton2Click() {
    // The result is not needed: postComponent has already told the user of a failure and keeps the
    // row pending.
    postComponent();
}

void TJiaGe_Edit::FlatButton4Click() {
    const int shown = DBGridEh2->currentRow();
    if (shown < 0 || m_components->rowCount() == 0)
        return;
    // The grid may show the rows in another order than m_components holds them, so the position is
    // translated before a row is picked for deletion.
    const int row = DBGridEh2->sourceRow(shown);
    // An edit in the row to be deleted is dropped, since writing it would be pointless and a
    // missing quantity would block the deletion. An edit in another row is written first, and the
    // deletion stops if that fails.
    if (row == m_pendingComponent)
        m_pendingComponent = -1;
    else if (!postComponent())
        return;
    // The table comes first. The row leaves the grid only after the delete has worked, so on an
    // error the list still shows what is stored.
    try {
        db::Query q(&main().connection());
        q.ExecSQL(QStringLiteral("DELETE FROM 商品来源表 WHERE 编号 = :id"),
                  {{"id", m_components->value(row, m_components->fieldIndex(QStringLiteral("编号")))}});
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (m_pendingComponent > row)
        --m_pendingComponent;
    // Keeps value changes signalled during the removal from marking a row as edited.
    m_loadingComponents = true;
    m_components->removeRow(row);
    m_loadingComponents = false;
}

void TJiaGe_Edit::FlatButton5Click() {
    // An edit still pending is not written here; it waits for the next postComponent, such as the
    // one at closing.
    Panel2->hide();
}
