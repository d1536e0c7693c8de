/*
 * Builds the new-product window, derives some boxes from others while the user types, and writes
 * the result to the database. FormShow loads proposals, settings and lists; edit signals then keep
 * the barcode, sale prices and names in step. Both save buttons run runChecks, then savepro,
 * optionally addToPurchase, and end in FormShow, which prepares the next product. The methods
 * share the login state's query TEMPADO, so each closes it before another uses it. The barcode
 * prefix lives in the barcode box's tooltip, and m_savedId carries the new row's ID from savepro
 * to addToPurchase.
 */
#include "purchasing/TAdd_product_Form.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/LineFields.h"
#include "core/routines/TextChecks.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/ProductBoxes.h"
#include "purchasing/ProductLabel.h"
#include "purchasing/TJinHuoDan.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

using namespace ProductBoxes;
// A move "left by one column" of the gap rules.
constexpr int ColumnStep = 221;

// The caption shown in the menu and the 类别 value that identifies the field's row in 缺省值设定表.
struct OptionalDesign {
    const char* menuText;
    const char* setting;
};
// Indexed by Optional, so the rows must stay in the order of that enum; the array size alone does
// not catch two swapped rows.
constexpr OptionalDesign Optionals[TAdd_product_Form::OptionalCount] = {
    {"商品类别", "显示商品类别"}, {"规格", "显示规格"},     {"单位", "显示单位"},     {"助记码", "显示助记码"},
    {"条码", "显示条码"},         {"品牌", "显示品牌"},     {"产地", "显示产地"},     {"库存上限", "显示库存上限"},
    {"库存下限", "显示库存下限"}, {"批发价", "显示批发价"}, {"会员价", "显示会员价"}, {"默认折扣", "显示默认折扣"},
    {"质保期", "显示质保期"},     {"提成率", "显示提成率"},
};

// Text that is no number, or an empty box, becomes 0 here. runChecks has already refused bad text
// by the time a save calls this, so in a save the fallback stands for an empty box.
QVariant money(const NumberBox* box) {
    return QVariant::fromValue(box->number().value_or(Currency()));
}

QVariant money(const QLineEdit* box) {
    return QVariant::fromValue(Currency::parse(box->text()).value_or(Currency()));
}

} // namespace

// Dereferences the current login state without a test, so a login state must exist before any
// method that uses it runs.
LoginState& TAdd_product_Form::main() {
    return *LoginState::current();
}

QString TAdd_product_Form::settingName(Optional o) {
    return QString::fromUtf8(Optionals[o].setting);
}

// Translates menu order into field order by position. The two enums differ: Ticheng is last among
// the optional fields, while FTicheng stands between FDanjia and FPifajia, so a cast would pick
// the wrong field.
TAdd_product_Form::FieldId TAdd_product_Form::fieldOf(Optional o) {
    static constexpr FieldId ids[OptionalCount] = {FLeibie,     FGuige,  FDanwei,   FZjma,     FTiaoma,
                                                   FPinpai,     FChandi, FKucunMax, FKucunMin, FPifajia,
                                                   FHuiyuanjia, FZhekou, FZhibao,   FTicheng};
    return ids[o];
}

TAdd_product_Form::TAdd_product_Form() : ProductEditWindow(ProductLabel::BarcodeHolders::AnyLot) {
    setObjectName(QStringLiteral("Add_product_Form"));
    setWindowTitle(QStringLiteral("新建一种商品"));

    auto* toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "关  闭", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "保存并加入到进货单", [this] { ToolButton2Click(); });
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "保  存", [this] { ToolButton3Click(); });
    ToolButton4 = addToolButton(toolbar, "ToolButton4", "显示进货单", [this] { ToolButton4Click(); });
    ToolButton5 = addToolButton(toolbar, "ToolButton5", "自定义显示", [this] { ToolButton5Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (int i = 0; i < OptionalCount; ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(Optionals[i].menuText));
        a->setCheckable(true);
        a->setChecked(true);
        // The menu flips the tick itself before it reports the click; the handler does
        // the flip, as it does when called directly.
        connect(a, &QAction::triggered, this, [this, a, i](bool checked) {
            // Undoes Qt's flip. Clicking a ticked item arrives with checked = false; the tick is
            // set back to true, and ColumnItemClick turns it to false and hides the field.
            // setChecked does not emit triggered, so this does not call itself again.
            a->setChecked(!checked);
            ColumnItemClick(Optional(i));
        });
        m_items[i] = a;
    }

    // The fields sit at fixed places on Panel1, which spans the window's width from x 0.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedSize(900, rowY(9) + 10);

    // Must come before the addField calls, which size and place the boxes through their pointers.
    // The three boxes created below it are the ones this window makes for itself.
    addEditBoxes(panel);
    BeizhuBox = dropDown(panel);
    ShanghaoEdit = new QLineEdit(panel);
    ZhibaoBox = dropDown(panel);

    addField(FBianhao, "商品编号：", BianhaoEdit, 0, 0);
    addField(FLeibie, "商品类别：", LeibieBox, 0, 1);
    addField(FPinming, "品    名：", PinmingBox, 0, 2);
    addField(FGuige, "规    格：", GuigeBox, 1, 0);
    addField(FDanwei, "单    位：", DanweiBox, 1, 1);
    addField(FZjma, "助 记 码：", ZjmaEdit, 1, 2);
    addField(FTiaoma, "条    码：", TiaomaEdit, 2, 0);
    addField(FPinpai, "品    牌：", PinpaiBox, 2, 1);
    addField(FChandi, "产    地：", ChandiBox, 2, 2);
    addField(FKucunMax, "库存上限：", KucunMaxEdit, 3, 0);
    addField(FKucunMin, "库存下限：", KucunMinEdit, 3, 1);
    addField(FJinjia, "进    价：", JinjiaEdit, 4, 0);
    addField(FDanjia, "销售单价：", DanjiaEdit, 4, 1);
    addField(FTicheng, "提 成 率：", TichengEdit, 4, 2);
    addField(FPifajia, "批 发 价：", PifajiaEdit, 5, 0);
    addField(FHuiyuanjia, "会 员 价：", HuiyuanjiaEdit, 5, 1);
    addField(FZhekou, "默认折扣：", ZhekouEdit, 5, 2);
    addField(FBeizhu, "备    注：", BeizhuBox, 6, 0);
    addField(FShanghao, "商    号：", ShanghaoEdit, 6, 1);
    addField(FZhibao, "质 保 期：", ZhibaoBox, 6, 2);

    // The supplier box's button moves with it; 提成率 is followed by "%".
    addSupplierButton(panel, 6, 1);
    // The second number is the distance from the left edge of the field's box, not from the panel,
    // so the widget keeps its place beside the box wherever the box moves. Extras can be added
    // only after addField, which stores the field with an empty list.
    field(FShanghao).extras.push_back({ShanghaoButton, BoxWidth - 24});
    auto* percent = new QLabel(QStringLiteral("%"), panel);
    percent->setGeometry(BoxX[2] + BoxWidth + 3, rowY(4), 16, BoxHeight);
    field(FTicheng).extras.push_back({percent, BoxWidth + 3});
    auto* discountHint = new QLabel(QStringLiteral("提示：1表示不打折，0.9表示九折"), panel);
    discountHint->setGeometry(BoxX[2] + BoxWidth + 6, rowY(5), 220, BoxHeight);
    field(FZhekou).extras.push_back({discountHint, BoxWidth + 6});

    addSpecialPriceCheck(panel, 7, 0);
    addPrintButtons(panel, 7, 1);
    auto* priceHint = new QLabel(QStringLiteral("提示：如果用不上批发价、会员价，可以输入为0。"), panel);
    priceHint->setGeometry(LabelX[0], rowY(8), 500, BoxHeight);

    layOutProduct(toolbar, panel, "提示：商品数量请在进货单中输入，库存上下限是用于库存提醒，不是限制数量。");

    // The number boxes at program start.
    for (NumberBox* b : {JinjiaEdit, DanjiaEdit, PifajiaEdit, HuiyuanjiaEdit, TichengEdit})
        b->setValue(Currency());
    ZhekouEdit->setValue(Currency::fromInt(1));

    connect(BianhaoEdit, &QLineEdit::textChanged, this, [this] { BianhaoEditChange(); });
    connect(LeibieBox, &QComboBox::currentTextChanged, this, [this] { LeibieBoxChange(); });
    // activated reports the user's own choice, while currentTextChanged above also follows changes
    // made by code. The name list is therefore reloaded on a choice, and the barcode prefix on
    // every unblocked change of text.
    connect(LeibieBox, &QComboBox::activated, this, [this] { LeibieBoxSelect(); });
    connect(JinjiaEdit, &NumberBox::textChanged, this, [this] { JinjiaEditChange(); });
    // The drop-down hands its key events to its line edit directly, past any filter
    // there: the key release is seen on the drop-down.
    PinmingBox->installEventFilter(this);
    BianhaoEdit->installEventFilter(this);
    TiaomaEdit->installEventFilter(this);

    resize(900, rowY(9) + 90);
}

TAdd_product_Form::~TAdd_product_Form() = default;

// The label is created on the box's parent, so the box must already sit on the panel. Row and
// column are kept so that placeAtDesign can restore the place later.
void TAdd_product_Form::addField(FieldId id, const char* caption, QWidget* box, int row, int column) {
    auto* label = new QLabel(QString::fromUtf8(caption), box->parentWidget());
    label->resize(LabelWidth, BoxHeight);
    box->resize(BoxWidth, BoxHeight);
    m_fields[id] = Field{box, label, {}, column, row};
    placeAtDesign(id);
}

QWidget* TAdd_product_Form::fieldBox(Optional o) const {
    return m_fields[fieldOf(o)].box;
}

QLabel* TAdd_product_Form::fieldLabel(Optional o) const {
    return m_fields[fieldOf(o)].label;
}

// Sets absolute positions from the stored row and column, which cancels earlier moves by moveBy
// and moveTo.
void TAdd_product_Form::placeAtDesign(FieldId id) {
    Field& f = field(id);
    const int y = rowY(f.row);
    f.box->move(BoxX[f.column], y);
    f.label->move(LabelX[f.column], y);
    for (auto& [w, dx] : f.extras)
        w->move(BoxX[f.column] + dx, y);
}

void TAdd_product_Form::moveBy(FieldId id, int dx) {
    Field& f = field(id);
    f.box->move(f.box->x() + dx, f.box->y());
    f.label->move(f.label->x() + dx, f.label->y());
    for (auto& [w, offset] : f.extras)
        w->move(w->x() + dx, w->y());
}

// Turns the target into a distance for the box, so the label and the extras travel the same way
// and keep their spacing. x is the box's left edge, not the label's.
void TAdd_product_Form::moveTo(FieldId id, int x) {
    moveBy(id, x - field(id).box->x());
}

void TAdd_product_Form::setFieldShown(FieldId id, bool shown) {
    Field& f = field(id);
    f.box->setVisible(shown);
    f.label->setVisible(shown);
    for (auto& [w, dx] : f.extras)
        w->setVisible(shown);
}

// isHidden tells whether the box itself was hidden. isVisible would also be false while the window
// is not on screen, and every gap rule would then apply.
bool TAdd_product_Form::isHidden(FieldId id) const {
    return m_fields[id].box->isHidden();
}

// The tooltip is the storage for the prefix, not just a hint: giving the box another tooltip would
// change the barcodes built from it.
QString TAdd_product_Form::barcodePrefix() const {
    return TiaomaEdit->toolTip();
}

// Replaces whatever is in the box, including a barcode typed by hand. With prefix "01" and code
// "0005" the result is "010005".
void TAdd_product_Form::setBarcode() {
    TiaomaEdit->setText(barcodePrefix() + BianhaoEdit->text());
}

// Runs at each show and again after each successful save. Prices, discount, mnemonic code and
// supplier are not reset here, so they carry over to the next product. A database error ends the
// loading at that step and leaves the remaining boxes as they were.
void TAdd_product_Form::FormShow() {
    LoginState& f = main();
    db::Query& q = *f.TEMPADO;
    try {
        // The proposed code: the highest ID plus the base, zero-padded.
        q.setStatement(QStringLiteral("SELECT MAX(ID) AS top FROM 商品表"));
        q.Open();
        const qint64 top = q.asInteger(QStringLiteral("top"));
        q.Close();
        // Text that is no number gives 0 digits, which means no padding; the clamp also bounds
        // negative and very large settings.
        const int digits = std::clamp(f.BianhaoDigits.trimmed().toInt(), 0, 20);
        // With a highest ID of 41, a base of 1 and 5 digits the proposal is "00042". A number
        // already longer than the setting is not cut. Setting the text also runs
        // BianhaoEditChange, which builds a barcode with the old prefix; setBarcode further down
        // replaces it.
        BianhaoEdit->setText(QString::number(top + f.BianhaoBase).rightJustified(digits, u'0'));

        KucunMaxEdit->setText(formatNumber(f.KucunMaxDefault));
        KucunMinEdit->setText(formatNumber(f.KucunMinDefault));

        // Visibility from the settings rows, then the gaps closed.
        for (int id = 0; id < FieldCount; ++id)
            placeAtDesign(FieldId(id));
        for (int i = 0; i < OptionalCount; ++i) {
            q.setStatement(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :kind ORDER BY ID LIMIT 1"));
            q.setParam(QStringLiteral("kind"), settingName(Optional(i)));
            q.Open();
            // A field stays visible unless its stored value is exactly 否; a missing row counts as
            // shown.
            const bool shown = q.IsEmpty() || q.asString(QStringLiteral("默认值")) != QStringLiteral("否");
            q.Close();
            setFieldShown(fieldOf(Optional(i)), shown);
            // Changes the tick without emitting triggered, so loading does not write the setting
            // back.
            m_items[i]->setChecked(shown);
        }
        ChangePosition();

        // Categories: the first row read gives the category and the barcode prefix.
        q.setStatement(QStringLiteral("SELECT 类别名, 类别码 FROM 类别表 ORDER BY ID"));
        q.Open();
        const QStringList categories = readColumn(q, QStringLiteral("类别名"));
        // Returns to the first row, so that the prefix belongs to the same category that is chosen
        // below.
        q.First();
        const QString prefix = q.IsEmpty() ? QString() : q.asString(QStringLiteral("类别码"));
        q.Close();
        {
            // Without the blocker, filling the box would run LeibieBoxChange and query the
            // category code again, although the prefix has just been read.
            const QSignalBlocker block(LeibieBox);
            fillBox(LeibieBox, categories, categories.value(0));
        }
        TiaomaEdit->setToolTip(prefix);
        setBarcode();

        // Comes after the category box is filled, because the names are read for the category it
        // shows unless all names are wanted.
        loadNames(f.ShowAllPinming);

        for (auto [box, kind] :
             {std::pair{GuigeBox, "规格"}, std::pair{DanweiBox, "单位"}, std::pair{ZhibaoBox, "质保期"},
              std::pair{BeizhuBox, "备注"}, std::pair{PinpaiBox, "品牌"}, std::pair{ChandiBox, "产地"}}) {
            const QStringList values = optionList(q, QString::fromUtf8(kind));
            // value(0) gives an empty string for an empty list, so an option kind without entries
            // needs no special case.
            fillBox(box, values, values.value(0));
        }

        TichengEdit->setNumberText(f.DefaultTicheng);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Expects every field at its design place and its visibility already set. The rules add up: with
// 规格 hidden, 单位 goes to the first column and 助记码 to the second; if 单位 is hidden too, 助记码 moves one
// more step left. Because of this, the absolute moves for 规格 have to come before the relative one
// for 单位.
void TAdd_product_Form::ChangePosition() {
    if (isHidden(FLeibie))
        moveTo(FPinming, BoxX[1]);
    if (isHidden(FGuige)) {
        moveTo(FDanwei, BoxX[0]);
        moveTo(FZjma, BoxX[1]);
    }
    if (isHidden(FDanwei))
        moveBy(FZjma, -ColumnStep);
    if (isHidden(FTiaoma)) {
        moveTo(FPinpai, BoxX[0]);
        moveBy(FChandi, -ColumnStep);
    }
    if (isHidden(FPinpai))
        moveTo(FChandi, BoxX[1]);
    if (isHidden(FKucunMax))
        moveTo(FKucunMin, BoxX[0]);
    if (isHidden(FPifajia)) {
        moveTo(FHuiyuanjia, BoxX[0]); // its label lands at x 15
        moveBy(FZhekou, -ColumnStep);
    }
    if (isHidden(FHuiyuanjia))
        moveBy(FZhekou, -ColumnStep);
}

// Lets db::Error pass to the caller, and both callers catch it. The first name found replaces the
// current one, or an empty text does when there is none.
void TAdd_product_Form::loadNames(bool all) {
    db::Query& q = *main().TEMPADO;
    QStringList names;
    if (all) {
        q.setStatement(QStringLiteral("SELECT 品名 FROM 品名表 ORDER BY 品名"));
        q.Open();
        names = readColumn(q, QStringLiteral("品名"));
        q.Close();
    } else {
        names = namesOf(q, LeibieBox->currentText());
    }
    fillBox(PinmingBox, names, names.value(0));
}

void TAdd_product_Form::BianhaoEditChange() {
    setBarcode();
}

void TAdd_product_Form::LeibieBoxChange() {
    db::Query& q = *main().TEMPADO;
    try {
        q.setStatement(QStringLiteral("SELECT 类别码 FROM 类别表 WHERE 类别名 = :name ORDER BY ID LIMIT 1"));
        q.setParam(QStringLiteral("name"), LeibieBox->currentText());
        q.Open();
        // A category text that is not in the table gives an empty prefix, so the barcode becomes
        // the product code alone.
        TiaomaEdit->setToolTip(q.IsEmpty() ? QString() : q.asString(QStringLiteral("类别码")));
        q.Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        // After a failed query the old prefix and barcode both stay, so the two still agree.
        return;
    }
    setBarcode();
}

void TAdd_product_Form::LeibieBoxSelect() {
    // With all names listed, the list does not depend on the category, so a reload would only
    // throw away the name already entered.
    if (main().ShowAllPinming)
        return;
    try {
        loadNames(false);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TAdd_product_Form::JinjiaEditChange() {
    const std::optional<Currency> cost = JinjiaEdit->number();
    // An empty, unreadable, zero or negative cost leaves the sale prices alone. This also lets the
    // close button set the cost to 0 without triggering a calculation.
    if (!cost || *cost <= Currency())
        return;
    const LoginState& f = main();
    // Gives text with two decimals: a cost of 10 and a rate of 1.2 become "12.00". Each valid
    // change of the cost overwrites sale prices typed by hand, so the cost should be entered
    // first.
    auto price = [&](double rate) { return QString::number(roundHalfEven(cost->toDouble() * rate, 2), 'f', 2); };
    DanjiaEdit->setText(price(f.DanjiaRate));
    PifajiaEdit->setText(price(f.PifajiaRate));
    HuiyuanjiaEdit->setText(price(f.HuiyuanjiaRate));
}

void TAdd_product_Form::PinmingBoxKeyUp() {
    if (main().ShowAllPinming)
        return;
    // When no code can be made from the name, the mnemonic box keeps its text.
    if (const std::optional<QString> code = pinyinCode(PinmingBox->currentText()))
        ZjmaEdit->setText(*code);
}

// An early notice while the user is still typing. It does not replace the check in savepro,
// because another user can take the code between leaving the box and saving.
void TAdd_product_Form::BianhaoEditExit() {
    db::Query& q = *main().TEMPADO;
    try {
        q.setStatement(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号 = :code LIMIT 1"));
        q.setParam(QStringLiteral("code"), BianhaoEdit->text());
        q.Open();
        const bool exists = !q.IsEmpty();
        q.Close();
        if (exists) {
            Prompt::current().message(QStringLiteral("该商品编号已经存在，请更改。"));
            BianhaoEdit->setFocus();
        }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Unlike the product code, a repeated barcode is allowed: the focus is not taken back and savepro
// does not test for it.
void TAdd_product_Form::TiaomaEditExit() {
    db::Query& q = *main().TEMPADO;
    try {
        // An empty box matches the products without a barcode.
        q.setStatement(QStringLiteral("SELECT ID FROM 商品表 WHERE COALESCE(条码, '') = :code LIMIT 1"));
        q.setParam(QStringLiteral("code"), TiaomaEdit->text());
        q.Open();
        const bool exists = !q.IsEmpty();
        q.Close();
        if (exists)
            Prompt::current().message(QStringLiteral("提醒：条码已存在，这只是提醒，不影响保存。"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

bool TAdd_product_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PinmingBox && event->type() == QEvent::KeyRelease) {
        PinmingBoxKeyUp();
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the box for another control of the window; not when a message box
        // or a drop-down takes the focus for a moment.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == BianhaoEdit)
                BianhaoEditExit();
            else if (watched == TiaomaEdit)
                TiaomaEditExit();
        }
    }
    // The event is passed on in every case, so the boxes still do their own key and focus
    // handling.
    return TForm::eventFilter(watched, event);
}

// Stops at the first failure and shows one message. Hidden fields are checked like visible ones,
// since their values are saved too. Sale price, commission rate and discount may be empty and are
// then stored as 0.
bool TAdd_product_Form::runChecks() {
    auto fail = [](const QString& text) {
        Prompt::current().message(text);
        return false;
    };
    if (PinmingBox->currentText().trimmed().isEmpty())
        return fail("请输入品名。");
    if (BianhaoEdit->text().trimmed().isEmpty())
        return fail("商品编号不能为空。");
    if (JinjiaEdit->text().trimmed().isEmpty())
        return fail("进价不能为空。");
    if (PifajiaEdit->text().trimmed().isEmpty())
        return fail("批发价不能为空，如果用不上，请改为和单价一样。");
    if (HuiyuanjiaEdit->text().trimmed().isEmpty())
        return fail("会员价不能为空，如果用不上，请改为和单价一样。");
    // A limit must hold a digit and be a number as a whole ("1a" holds a digit); a
    // number too large for an amount is refused as such.
    for (const auto& [box, message] :
         {std::pair{KucunMaxEdit, "库存上限必须为数字。"}, std::pair{KucunMinEdit, "库存下限必须为数字。"}}) {
        const QString t = box->text();
        // Tested before the digit and parse checks, so that an amount that is too large gets its
        // own message rather than the one about not being a number.
        if (Currency::isOutOfRange(t))
            return fail(CurrencyOverflow::message());
        if (!Routines::HasDigit(t) || !Currency::parse(t))
            return fail(message);
    }
    // A number box may hold a text set as no number; an empty one counts as 0.
    const std::pair<NumberBox*, const char*> numbers[] = {
        {JinjiaEdit, "进价必须为数字。"},       {DanjiaEdit, "销售单价必须为数字。"},
        {TichengEdit, "提成率必须为数字。"},    {PifajiaEdit, "批发价必须为数字。"},
        {HuiyuanjiaEdit, "会员价必须为数字。"}, {ZhekouEdit, "默认折扣必须为数字。"}};
    for (const auto& [box, message] : numbers) {
        if (box->isOutOfRange())
            return fail(CurrencyOverflow::message());
        if (!box->text().trimmed().isEmpty() && !box->number())
            return fail(message);
    }
    return true;
}

// Expects runChecks to have passed, as money() would otherwise turn bad text into 0 without
// notice. The duplicate flag lives outside the transaction, so the message can wait until the
// transaction has ended and no dialog holds it open.
bool TAdd_product_Form::savepro() {
    LoginState& f = main();
    db::Query& q = *f.TEMPADO;
    const QString code = BianhaoEdit->text();
    bool duplicate = false;
    try {
        db::Transaction::run(&f.connection(), [&] {
            // The lookup runs in the same transaction as the insert. A duplicate is not an error
            // here: the callback simply ends without writing.
            q.setStatement(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号 = :code LIMIT 1"));
            q.setParam(QStringLiteral("code"), code);
            q.Open();
            duplicate = !q.IsEmpty();
            q.Close();
            if (!duplicate) {
                q.setStatement(
                    QStringLiteral("INSERT INTO 商品表 (商品类别, 商品编号, 品名, 助记码, 规格, 单位, 质保期, 备注, "
                                   "进价, 单价, 条码, 供应商编号, 批发价, 品牌, 产地, 特价, 创建时间, 库存上限, "
                                   "库存下限, 会员价, 默认折扣, 提成率) VALUES (:leibie, :code, :pinming, :zjma, "
                                   ":guige, :danwei, :zhibao, :beizhu, :jinjia, :danjia, :tiaoma, :gys, :pifajia, "
                                   ":pinpai, :chandi, :tejia, :created, :kmax, :kmin, :huiyuan, :zhekou, "
                                   ":ticheng)"));
                // Each name must match a placeholder in the statement above; a new column needs an
                // entry in the column list, in VALUES and here.
                const std::pair<const char*, QVariant> values[] = {
                    {"leibie", LeibieBox->currentText()},
                    {"code", code},
                    {"pinming", PinmingBox->currentText()},
                    {"zjma", ZjmaEdit->text()},
                    {"guige", GuigeBox->currentText()},
                    {"danwei", DanweiBox->currentText()},
                    {"zhibao", ZhibaoBox->currentText()},
                    {"beizhu", BeizhuBox->currentText()},
                    {"jinjia", money(JinjiaEdit)},
                    {"danjia", money(DanjiaEdit)},
                    {"tiaoma", TiaomaEdit->text()},
                    {"gys", ShanghaoEdit->text()},
                    {"pifajia", money(PifajiaEdit)},
                    {"pinpai", PinpaiBox->currentText()},
                    {"chandi", ChandiBox->currentText()},
                    {"tejia", TejiaCheck->isChecked()},
                    {"created", Clock::now()},
                    {"kmax", money(KucunMaxEdit)},
                    {"kmin", money(KucunMinEdit)},
                    {"huiyuan", money(HuiyuanjiaEdit)},
                    {"zhekou", money(ZhekouEdit)},
                    {"ticheng", money(TichengEdit)},
                };
                for (const auto& [name, v] : values)
                    q.setParam(QString::fromUtf8(name), v);
                q.ExecSQL();
                // Read directly after the insert, before the log call can insert a row of its own.
                // addToPurchase uses it to link the purchase line to the product.
                m_savedId = q.lastInsertId();
                q.Close();
                f.AddLog(windowTitle() + QStringLiteral(",商品编号") + code);
            }
        });
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    if (duplicate) {
        Prompt::current().message(QStringLiteral("该商品编号已经存在，请更改。"));
        BianhaoEdit->setFocus();
        return false;
    }
    return true;
}

void TAdd_product_Form::ToolButton3Click() {
    if (!runChecks() || !savepro())
        return;
    Prompt::current().message(QStringLiteral("保存成功!"));
    // The new row raises the highest ID, so this reload proposes a fresh code for the next
    // product.
    FormShow();
}

void TAdd_product_Form::ToolButton2Click() {
    if (!runChecks() || !savepro())
        return;
    // Must run before FormShow, which replaces the code, category, name and other boxes that the
    // purchase line is copied from.
    addToPurchase();
    Prompt::current().message(QStringLiteral("保存并添加成功!"));
    FormShow();
}

void TAdd_product_Form::addToPurchase() {
    auto* purchase = Forms::get<TJinHuoDan>();
    // The purchase document loads as when shown, but stays hidden.
    purchase->runShowStep();
    LineTable& t = *purchase->MemTableEh1;
    const int row = t.append();
    const std::pair<const char*, QVariant> values[] = {
        {LineFields::code, BianhaoEdit->text()},
        {LineFields::pinming, PinmingBox->currentText()},
        {LineFields::guige, GuigeBox->currentText()},
        {LineFields::tiaoma, TiaomaEdit->text()},
        {LineFields::danwei, DanweiBox->currentText()},
        {LineFields::shuliang, QVariant::fromValue(Currency::fromInt(1))},
        {LineFields::jinjia, money(JinjiaEdit)},
        {LineFields::shijia, money(JinjiaEdit)},
        {LineFields::danjia, money(DanjiaEdit)},
        {LineFields::pifajia, money(PifajiaEdit)},
        {LineFields::gybianhao, ShanghaoEdit->text()},
        {LineFields::leibie, LeibieBox->currentText()},
        {LineFields::zjma, ZjmaEdit->text()},
        {LineFields::pinpai, PinpaiBox->currentText()},
        {LineFields::beizhu, BeizhuBox->currentText()},
        {LineFields::huiyuanjia, money(HuiyuanjiaEdit)},
        {LineFields::zhekou, money(ZhekouEdit)},
        {LineFields::ticheng, money(TichengEdit)},
    };
    for (const auto& [name, v] : values)
        t.set(row, QString::fromUtf8(name), v);
    // Uses the ID from the savepro call just before, so this method must not run without a
    // successful save.
    t.set(row, TJinHuoDan::productField(), m_savedId);
    t.post(row);
}

void TAdd_product_Form::ToolButton4Click() {
    // Without the purchase entry right the document is not opened.
    if (!Rights::check(main().LoginQuanxian, RightsTree::PurchaseEntry))
        return;
    Forms::get<TJinHuoDan>()->open();
}

void TAdd_product_Form::ToolButton5Click() {
    // Places the menu at the button's lower left corner, in screen coordinates. popup returns at
    // once, and the choice arrives later through triggered.
    PopupMenu1->popup(ToolButton5->mapToGlobal(QPoint(0, ToolButton5->height())));
}

// Empties boxes before closing so that old values do not wait in the window. Code, category and
// name are left, since FormShow fills them anew; commission rate and discount are not touched here
// either.
void TAdd_product_Form::ToolButton1Click() {
    for (NumberBox* b : {JinjiaEdit, DanjiaEdit, PifajiaEdit, HuiyuanjiaEdit})
        b->setValue(Currency());
    TiaomaEdit->clear();
    BeizhuBox->setCurrentText(QString());
    GuigeBox->setCurrentText(QString());
    ZhibaoBox->setCurrentText(QString());
    close();
}

// Flips the tick, applies it to the field and stores it. The neighbours do not move now: FormShow
// closes the gap the next time it runs.
void TAdd_product_Form::ColumnItemClick(Optional o) {
    QAction* item = m_items[o];
    item->setChecked(!item->isChecked());
    const bool shown = item->isChecked();
    setFieldShown(fieldOf(o), shown);
    db::Query& q = *main().TEMPADO;
    try {
        q.setStatement(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :value WHERE 类别 = :kind"));
        q.setParam(QStringLiteral("value"), shown ? QStringLiteral("是") : QStringLiteral("否"));
        q.setParam(QStringLiteral("kind"), settingName(o));
        q.ExecSQL();
        q.Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}
