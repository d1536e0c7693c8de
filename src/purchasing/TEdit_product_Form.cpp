/*
 * Shows one stock lot in read-only boxes and steps along the stock list. A query row enters
 * through fillFromLot, which copies it column by column into the boxes, and the label callback
 * given to ProductWindow reads those same boxes. Both ask costCovered about the cover over 进价, and
 * FormShow sets that cover from the operator's rights, so the cover has to be settled before a
 * fill. The step buttons and Ctrl with an arrow key meet in step, which moves the list and has it
 * view its new row.
 */
#include "purchasing/TEdit_product_Form.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ListStep.h"
#include "core/frames/ListWindow.h"
#include "platform/Forms.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "purchasing/ProductBoxes.h"
#include "purchasing/ProductLabel.h"
#include "purchasing/TJiaGe_Edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace ProductBoxes;

const QString kStockList = QStringLiteral("TKuCunForm");

QLineEdit* readOnlyBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

// Only typing is blocked: the list still drops down and an entry can be picked, which is why the
// 商品类别 box has a handler for a choice.
QComboBox* readOnlyDropDown(QWidget* parent) {
    QComboBox* box = dropDown(parent);
    box->lineEdit()->setReadOnly(true);
    return box;
}

} // namespace

// The callback is handed to the base before any box exists and reads the members through this, so
// it must not run until the constructor body has created them.
TEdit_product_Form::TEdit_product_Form()
    : ProductWindow(
          [this] {
              // The cost prints only for an operator who sees it.
              return ProductLabel::Texts{LeibieBox->currentText(),  BianhaoEdit->text(),
                                         PinmingBox->currentText(), ZjmaEdit->text(),
                                         GuigeEdit->text(),         DanweiEdit->text(),
                                         ZhibaoEdit->text(),        costCovered() ? QString() : JinjiaEdit->text(),
                                         PifajiaEdit->text(),       DanjiaEdit->text(),
                                         TiaomaEdit->text(),        PinpaiEdit->text(),
                                         ChandiEdit->text(),        BeizhuEdit->text()};
          },
          ProductLabel::BarcodeHolders::LotsOfOtherName) {
    setObjectName(QStringLiteral("Edit_product_Form"));
    setWindowTitle(QStringLiteral("查看库存商品资料"));

    auto* toolbar = new QToolBar(this);
    ToolButton1 = addToolButton(toolbar, "ToolButton1", "上个", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(toolbar, "ToolButton2", "下个", [this] { ToolButton2Click(); });
    ToolButton3 = addToolButton(toolbar, "ToolButton3", "更改商品资料", [this] { ToolButton3Click(); });
    ToolButton4 = addToolButton(toolbar, "ToolButton4", "关  闭", [this] { ToolButton4Click(); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedSize(900, rowY(9) + 10);

    BianhaoEdit = readOnlyBox(panel);
    LeibieBox = readOnlyDropDown(panel);
    PinmingBox = readOnlyDropDown(panel);
    GuigeEdit = readOnlyBox(panel);
    DanweiEdit = readOnlyBox(panel);
    ZjmaEdit = readOnlyBox(panel);
    TiaomaEdit = readOnlyBox(panel);
    PinpaiEdit = readOnlyBox(panel);
    ChandiEdit = readOnlyBox(panel);
    DanjiaEdit = readOnlyBox(panel);
    JinjiaEdit = readOnlyBox(panel);
    PifajiaEdit = readOnlyBox(panel);
    HuiyuanjiaEdit = readOnlyBox(panel);
    ZhekouEdit = readOnlyBox(panel);
    RukuEdit = readOnlyBox(panel);
    ShuliangEdit = readOnlyBox(panel);
    DanhaoEdit = readOnlyBox(panel);
    CangkuEdit = readOnlyBox(panel);
    ZhibaoEdit = readOnlyBox(panel);
    BeizhuEdit = readOnlyBox(panel);
    ShanghaoEdit = readOnlyBox(panel);

    place("商品编号：", BianhaoEdit, 0, 0);
    place("商品类别：", LeibieBox, 0, 1);
    place("品    名：", PinmingBox, 0, 2);
    place("规    格：", GuigeEdit, 1, 0);
    place("单    位：", DanweiEdit, 1, 1);
    place("助 记 码：", ZjmaEdit, 1, 2);
    place("条    码：", TiaomaEdit, 2, 0);
    place("品    牌：", PinpaiEdit, 2, 1);
    place("产    地：", ChandiEdit, 2, 2);
    place("单    价：", DanjiaEdit, 3, 0);
    place("进    价：", JinjiaEdit, 3, 1);
    place("批 发 价：", PifajiaEdit, 4, 0);
    place("会 员 价：", HuiyuanjiaEdit, 4, 1);
    place("默认折扣：", ZhekouEdit, 4, 2);
    place("入库时间：", RukuEdit, 5, 0);
    place("数    量：", ShuliangEdit, 5, 1);
    place("进货单号：", DanhaoEdit, 6, 0);
    place("仓    库：", CangkuEdit, 6, 1);
    place("质 保 期：", ZhibaoEdit, 7, 0);
    place("备    注：", BeizhuEdit, 7, 1);
    place("商    号：", ShanghaoEdit, 7, 2);
    addSupplierButton(panel, 7, 2);

    // The cover lies over the 进价 box.
    Panel2 = new QLabel(panel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setToolTip(QStringLiteral("有权限的用户可见"));
    Panel2->setAutoFillBackground(true);
    Panel2->setFrameShape(QFrame::Panel);
    // Taken after place() has positioned the 进价 box; both share the panel as parent, so the
    // coordinates match. Moving this above the place() calls would leave the cost exposed.
    Panel2->setGeometry(JinjiaEdit->geometry());
    Panel2->raise();

    addPrintButtons(panel, 8, 0);
    addSpecialPriceCheck(panel, 8, 2);
    TejiaCheck->setEnabled(false);

    layOutProduct(toolbar, panel, "提示：默认折扣是在销售时采用的折扣价，库存上下限是用于库存提醒，不是限制数量。");

    // activated fires for the user's choice only, so the setCurrentText calls in fillFromLot do
    // not run the name query on every step.
    connect(LeibieBox, &QComboBox::activated, this, [this] { LeibieBoxSelect(); });
    // The window sees Ctrl with the arrow keys before its boxes do.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    resize(900, rowY(9) + 60);
}

TEdit_product_Form::~TEdit_product_Form() = default;

// Asks for the label's own hidden flag rather than isVisible(), which would also be false while
// the window itself is not on screen and would then report a covered cost as open.
bool TEdit_product_Form::costCovered() const {
    return !Panel2->isHidden();
}

void TEdit_product_Form::FormShow() {
    const QString& rights = LoginState::current()->LoginQuanxian;
    // Rights positions count from 1 and string indexes from 0, so position 1 is character 0. A
    // rights string too short to hold the position leaves the cover as it is.
    const int at = RightsTree::ProductManagement - 1;
    if (rights.size() <= at)
        return;
    if (rights.at(at) == u'1')
        Panel2->hide();
    else if (rights.at(at) == u'0')
        Panel2->show();
}

void TEdit_product_Form::setLot(qint64 kucunId, const QString& shangpinBianhao) {
    KucunId = kucunId;
    ShangpinBianhao = shangpinBianhao;
}

// Refills every box from the query's current row. With a closed or empty query, or a column the
// statement did not select, the text is empty, so nothing of the previous lot stays on screen.
void TEdit_product_Form::fillFromLot(const db::Query& lots) {
    const bool hasRow = lots.Active() && !lots.IsEmpty();
    auto text = [&](const char* column) {
        const QString name = QString::fromUtf8(column);
        return hasRow && lots.hasField(name) ? lots.asString(name) : QString();
    };
    // 进价 is left out of this table because it depends on the cover. The 商号 box is fed from the
    // lot's 供应商编号 column.
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {DanhaoEdit, "进货单号"},   {BianhaoEdit, "商品编号"},   {CangkuEdit, "仓库"},   {ZjmaEdit, "助记码"},
        {GuigeEdit, "规格"},        {DanweiEdit, "单位"},        {TiaomaEdit, "条码"},   {DanjiaEdit, "单价"},
        {HuiyuanjiaEdit, "会员价"}, {ShuliangEdit, "数量"},      {ZhibaoEdit, "质保期"}, {BeizhuEdit, "备注"},
        {RukuEdit, "入库时间"},     {PifajiaEdit, "批发价"},     {PinpaiEdit, "品牌"},   {ChandiEdit, "产地"},
        {ZhekouEdit, "默认折扣"},   {ShanghaoEdit, "供应商编号"}};
    for (const auto& [box, column] : boxes)
        box->setText(text(column));
    LeibieBox->setCurrentText(text("商品类别"));
    PinmingBox->setCurrentText(text("品名"));
    // A covered cost never reaches the box, where it could still be read.
    JinjiaEdit->setText(costCovered() ? QString() : text("进价"));
    // A missing row or column unticks the box, so the mark of the lot shown before cannot linger.
    TejiaCheck->setChecked(hasRow && lots.hasField(QStringLiteral("特价")) && lots.asFlag(QStringLiteral("特价")));
}

// Does nothing when the stock list is not registered, is not open as a ListWindow, or ListStep
// reports no move; the window then keeps its present lot. Otherwise the list's viewCurrent is what
// brings the new row here.
void TEdit_product_Form::step(int delta) {
    if (!Forms::isRegistered(kStockList))
        return;
    auto* list = dynamic_cast<ListWindow*>(Forms::byName(kStockList));
    if (list && ListStep::step(*list, delta))
        list->viewCurrent();
}

void TEdit_product_Form::ToolButton1Click() {
    step(-1);
}

void TEdit_product_Form::ToolButton2Click() {
    step(1);
}

void TEdit_product_Form::ToolButton3Click() {
    // The right that opens the product list.
    if (!Rights::check(LoginState::current()->LoginQuanxian, RightsTree::ProductManagement))
        return;
    // Passes the number displayed in the box, not ShangpinBianhao, so the editor gets the product
    // the operator is looking at.
    Forms::get<TJiaGe_Edit>()->editProduct(BianhaoEdit->text());
}

void TEdit_product_Form::ToolButton4Click() {
    close();
}

// Loads the names belonging to the chosen category into the 品名 box, passing along the name it
// shows now. It works on the login state's shared TEMPADO query, so anything else open on that
// query is lost.
void TEdit_product_Form::LeibieBoxSelect() {
    db::Query& q = *LoginState::current()->TEMPADO;
    try {
        fillBox(PinmingBox, namesOf(q, LeibieBox->currentText()), PinmingBox->currentText());
    } catch (const db::Error& e) {
        // The query is shared, so it is closed before the message appears and is not left half
        // open for its next user.
        q.Close();
        db::showError(e);
    }
}

// Tests only that Ctrl is among the modifiers, so Ctrl+Shift+Left also gives -1, while Left alone
// gives 0 and stays an ordinary key.
int TEdit_product_Form::stepOf(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

bool TEdit_product_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (const int delta = stepOf(static_cast<QKeyEvent*>(event))) {
            step(delta);
            // Consumes the key even when the list could not move; otherwise a line edit would also
            // take Ctrl+Left as a jump by one word.
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// The filter sits on the child widgets only, so this covers keys that reach the window itself. A
// key consumed by the filter does not arrive here, so one press makes one step.
void TEdit_product_Form::keyPressEvent(QKeyEvent* event) {
    if (const int delta = stepOf(event)) {
        step(delta);
        return;
    }
    TForm::keyPressEvent(event);
}
