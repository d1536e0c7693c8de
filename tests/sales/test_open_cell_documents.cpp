// The document windows whose lines are typed into in their grid (the purchase, the purchase
// return, the cash sale and the sales return), clicked while a cell is still open: the cell's
// text goes into its line before the button acts, so the export prints it and the quick entry's
// next line leaves it in place; a text the cell refuses stops the button with the cell's message
// alone, nothing asked and nothing written.
#include "CashRegisterFixture.h"

#include "core/LoginState.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridDelegate.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTuiBox.h"
#include "support/CellEditors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The template every window's export loads here: one text per line, "code:quantity".
const QString kTemplate = QStringLiteral("明细.fr3");
const QByteArray kTemplateXml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxMasterData Name="MasterData1" Height="20" Top="0" Width="718" DataSetName="SalesMainDB">
      <TfrxMemoView Name="Line" Left="0" Top="0" Width="400" Height="20" Text='[SalesMainDB."商品编号"]:[SalesMainDB."shuliang"]'/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)")
                                    .toUtf8();

// The parts of a document window the user meets here, which every one of them names alike.
struct Document {
    const char* caption;
    DocumentWindow* window = nullptr;
    QComboBox* lookup = nullptr; // the quick entry's lookup column
    QLineEdit* code = nullptr;   // the quick entry's code box
    DBGridEh* grid = nullptr;
    QAbstractButton* exportButton = nullptr; // 导  出
    QAbstractButton* save = nullptr;         // 确定添加
    const char* linesTable;                  // where the save writes its lines
};

template <class W> Document document(const char* caption, const char* linesTable) {
    W* w = Forms::get<W>();
    return {caption, w, w->RzComboBox1, w->RzButtonEdit2, w->DBGridEh1, w->ToolButton1, w->SpeedButton1, linesTable};
}

class OpenCellDocuments : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        f->JianzhangDone = true;
        f->LoginQuanxian = QString(100, u'1');
        f->JinhuoFile = f->JinhuoTuiFile = f->SalesFile = f->TuihuoFile = kTemplate;
        QFile file(dataFile(kTemplate));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kTemplateXml) > 0);
        file.close();
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲商行')"));
        execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 部门) VALUES ('小李', '销售部')"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户名称', '散客')"));
        for (const char* code : {"P1", "P2"}) {
            execute(
                QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 单位, 进价, 单价) VALUES (:p1, '货', '个', 5, 8)"),
                {QString::fromUtf8(code)});
            addLot(code, "货", "", "", "10", "8");
        }
    }
    static std::vector<Document> documents() {
        return {document<TJinHuoDan>("新的进货单", "采购明细记录表"),
                document<TJinHuoTuiBox>("采购退货单", "采购退货明细表"),
                document<TSalesBox>("全款销售", "销售记录明细表"),
                document<TSalesTuiBox>("销售退货单", "退货明细记录表")};
    }
    // Shows the window, the active one, with one line of P1 from its quick entry.
    static void openWithALine(const Document& d) {
        d.window->open();
        d.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window));
        quickEntry(d, QStringLiteral("P1"));
        ASSERT_EQ(lines(d), QStringLiteral("P1:1"));
    }
    // Clicks the button inside the code box with code typed there.
    static void quickEntry(const Document& d, const QString& code) {
        d.lookup->setCurrentIndex(d.lookup->findText(QStringLiteral("商品编号")));
        d.code->setText(code);
        QToolButton* button = nullptr;
        for (QToolButton* b : d.code->findChildren<QToolButton*>())
            if (b->isVisible())
                button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Opens the first line's quantity and types text over it.
    static QWidget* typeQuantity(const Document& d, const QString& text) {
        QWidget* editor = CellEditors::open(*d.grid, 0, d.grid->columnByField(QStringLiteral("shuliang")));
        if (!editor)
            return nullptr;
        CellEditors::type(editor, text);
        EXPECT_EQ(GridDelegate::editorText(editor), text);
        return editor;
    }
    // "code:quantity" of every line, joined by ", ".
    static QString lines(const Document& d) {
        const LineTable& t = *d.window->MemTableEh1;
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.text(r, QStringLiteral("商品编号")) + u':' + t.text(r, QStringLiteral("shuliang"));
        return out.join(QStringLiteral(", "));
    }
    QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// 导  出 with a quantity still in its cell exports that quantity; the quick entry's button with
// one still in its cell adds the next line and leaves the quantity in the first.
TEST_F(OpenCellDocuments, AButtonClickedWithAQuantityOpenTakesItFirst) {
    for (const Document& d : documents()) {
        SCOPED_TRACE(d.caption);
        openWithALine(d);
        ASSERT_TRUE(typeQuantity(d, QStringLiteral("37")));
        const QString out = folder() + QStringLiteral("/export.doc");
        QFile::remove(out);
        prompt.answerSaveFile(out);
        QTest::mouseClick(d.exportButton, Qt::LeftButton);
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(lines(d), QStringLiteral("P1:37"));
        EXPECT_TRUE(fileBytes(out).contains("P1:37")) << fileBytes(out).toStdString();
        EXPECT_FALSE(CellEditors::current(*d.grid)) << "handed on, the cell closes";

        ASSERT_TRUE(typeQuantity(d, QStringLiteral("5")));
        quickEntry(d, QStringLiteral("P2"));
        EXPECT_EQ(lines(d), QStringLiteral("P1:5, P2:1"));
        d.window->close();
    }
}

// 确定添加 with a quantity its cell refuses (out of the range of an amount): the cell's message
// once, and the save neither asks nor writes anything; the line keeps its quantity.
TEST_F(OpenCellDocuments, SavingWithARefusedQuantityOpenDoesNothing) {
    for (const Document& d : documents()) {
        SCOPED_TRACE(d.caption);
        openWithALine(d);
        const QString number = d.window->documentNumber();
        ASSERT_TRUE(typeQuantity(d, QStringLiteral("12345678901234567890")));
        const size_t before = prompt.shown().size();
        prompt.expectMessage(QStringLiteral("数额超出范围。"));
        QTest::mouseClick(d.save, Qt::LeftButton);
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(prompt.shown().size(), before + 1);
        EXPECT_EQ(lines(d), QStringLiteral("P1:1"));
        EXPECT_EQ(d.window->documentNumber(), number);
        EXPECT_EQ(count(QString::fromUtf8(d.linesTable)) + count(QStringLiteral("库存明细账")) +
                      count(QStringLiteral("钱流明细账")),
                  0);
        CellEditors::close(*d.grid);
        d.window->close();
    }
}
