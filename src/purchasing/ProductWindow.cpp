/*
 * Builds the controls and the layout shared by the product windows and passes label and barcode
 * printing on to ProductLabel. The helpers depend on an order of calls: ShanghaoEdit must exist
 * before addSupplierButton, and addSupplierButton and addPrintButtons must both have run before
 * layOutProduct, which connects their three buttons. The texts to print are not stored here; a
 * callback reads them from the boxes.
 */
#include "purchasing/ProductWindow.h"

#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "purchasing/ProductBoxes.h"
#include "purchasing/TSelectGongYingShang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ProductBoxes;

ProductWindow::ProductWindow(std::function<ProductLabel::Texts()> texts, ProductLabel::BarcodeHolders holders)
    : m_label(std::make_unique<ProductLabel>(std::move(texts))), m_holders(holders) {}

ProductWindow::~ProductWindow() = default;

report::Report& ProductWindow::frxReport1() {
    return m_label->report();
}

std::optional<QString> ProductWindow::reportVariable(const QString& name) const {
    return m_label->variable(name);
}

// The target box and the calling window are set on each click before open(), so the picker opens
// already knowing where its choice goes.
void ProductWindow::ShanghaoButtonClick() {
    auto* picker = Forms::get<TSelectGongYingShang>();
    picker->TargetEdit = ShanghaoEdit;
    picker->CallerForm = this;
    picker->open();
}

void ProductWindow::BiaoqianButtonClick() {
    m_label->printLabel();
}

void ProductWindow::TiaomaButtonClick() {
    m_label->printBarcodes(m_holders);
}

void ProductWindow::addSupplierButton(QWidget* panel, int row, int column) {
    // The supplier box leaves room for its button.
    ShanghaoEdit->resize(BoxWidth - 26, BoxHeight);
    ShanghaoButton = named(new QPushButton(QStringLiteral("..."), panel), "ShanghaoButton");
    // The box was narrowed by 26 and the button is 24 wide, starting at BoxWidth - 24: that leaves
    // a gap of 2, and the button ends where a box of full width in this column would.
    ShanghaoButton->setGeometry(BoxX[column] + BoxWidth - 24, rowY(row), 24, BoxHeight);
}

void ProductWindow::addPrintButtons(QWidget* panel, int row, int column) {
    BiaoqianButton = named(new QPushButton(QStringLiteral("商品标签打印"), panel), "BiaoqianButton");
    BiaoqianButton->setGeometry(BoxX[column], rowY(row), 110, BoxHeight + 2);
    TiaomaButton = named(new QPushButton(QStringLiteral("批量打印条码"), panel), "TiaomaButton");
    // This uses the next column, so column + 1 must still be a valid index of BoxX.
    TiaomaButton->setGeometry(BoxX[column + 1], rowY(row), 110, BoxHeight + 2);
}

void ProductWindow::addSpecialPriceCheck(QWidget* panel, int row, int column) {
    TejiaCheck = named(new QCheckBox(QStringLiteral("特价商品(销售时不打折)"), panel), "TejiaCheck");
    TejiaCheck->setGeometry(BoxX[column], rowY(row), 200, BoxHeight);
}

// The order of the addWidget calls is the order from top to bottom. Without below, no widget is
// given a stretch factor.
void ProductWindow::layOutProduct(QToolBar* toolbar, QWidget* panel, const char* status, QWidget* below) {
    StatusBar1 = named(new QLabel(QString::fromUtf8(status), this), "StatusBar1");
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(panel);
    if (below)
        layout->addWidget(below, 1);
    layout->addWidget(StatusBar1);
    connect(ShanghaoButton, &QPushButton::clicked, this, [this] { ShanghaoButtonClick(); });
    connect(BiaoqianButton, &QPushButton::clicked, this, [this] { BiaoqianButtonClick(); });
    connect(TiaomaButton, &QPushButton::clicked, this, [this] { TiaomaButtonClick(); });
}

// The callback is handed to the base before this class's own box pointers are initialised. That
// works because it only captures this and reads the boxes when called, so it must not be called
// until all of them exist. BeizhuBox and ZhibaoBox are not made by addEditBoxes; the concrete
// window has to create them.
ProductEditWindow::ProductEditWindow(ProductLabel::BarcodeHolders holders)
    : ProductWindow(
          [this] {
              // The values are matched to the fields of Texts by position, so a change of order
              // there must be made here too.
              return ProductLabel::Texts{LeibieBox->currentText(), BianhaoEdit->text(),     PinmingBox->currentText(),
                                         ZjmaEdit->text(),         GuigeBox->currentText(), DanweiBox->currentText(),
                                         ZhibaoBox->currentText(), JinjiaEdit->text(),      PifajiaEdit->text(),
                                         DanjiaEdit->text(),       TiaomaEdit->text(),      PinpaiBox->currentText(),
                                         ChandiBox->currentText(), BeizhuBox->currentText()};
          },
          holders) {}

// Qt's default tab order follows the order in which widgets are created, so moving a line here
// also moves the keyboard focus.
void ProductEditWindow::addEditBoxes(QWidget* panel, int priceDecimals) {
    BianhaoEdit = new QLineEdit(panel);
    LeibieBox = dropDown(panel);
    PinmingBox = dropDown(panel);
    GuigeBox = dropDown(panel);
    DanweiBox = dropDown(panel);
    ZjmaEdit = new QLineEdit(panel);
    TiaomaEdit = new QLineEdit(panel);
    PinpaiBox = dropDown(panel);
    ChandiBox = dropDown(panel);
    KucunMaxEdit = new QLineEdit(panel);
    KucunMinEdit = new QLineEdit(panel);
    // priceDecimals applies to all six number boxes, 提成率 and 默认折扣 included.
    JinjiaEdit = new NumberBox(panel, priceDecimals);
    DanjiaEdit = new NumberBox(panel, priceDecimals);
    TichengEdit = new NumberBox(panel, priceDecimals);
    PifajiaEdit = new NumberBox(panel, priceDecimals);
    HuiyuanjiaEdit = new NumberBox(panel, priceDecimals);
    ZhekouEdit = new NumberBox(panel, priceDecimals);
}
