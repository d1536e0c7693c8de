#pragma once
// "全款销售": the cash sale. A sale to a named customer, paid in full into the receiving
// account. With "直接过账" ticked the confirmation posts it at once (lots, stock ledger,
// points, account, money ledger); unticked it is only saved, to be posted later from
// the sales list. It prints the document through a chosen template, a quotation and a
// receipt.
#include "sales/ReceiptPrinting.h"
#include "sales/SaleDocumentWindow.h"

class TSalesBox : public SaleDocumentWindow {
    Q_OBJECT
public:
    TSalesBox();

    QLineEdit* FlatEdit1;      // 客户编号 (disabled): the customer box's hint
    NumberBox* RzNumericEdit2; // 应收总额 (read-only)
    QCheckBox* RzCheckBox2;    // 已收款 (disabled): follows 直接过账
    QComboBox* ComboBox1;      // 打印格式: the .fr3 files of the data folder
    QPushButton* FlatButton2;  // 生成报价单
    QPushButton* FlatButton3;  // 生成报价单 (the second one)
    QPushButton* FlatButton4;  // 打印小票

    void RzCheckBox1Click();               // 直接过账: 已收款 takes its state
    void FlatButton2Click();               // 生成报价单: BaojiaFile previewed
    void FlatButton4Click();               // 打印小票
    void RzButtonEdit1DropDown() override; // the customer code becomes "0"
    void RzButtonEdit1Exit() override;     // the code display follows the box's hint
    void RzButtonEdit1Change();

    // The raw receipt of the current lines, as "打印小票" sends it to the port.
    ReceiptPrinting::Receipt receipt() const;

    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    bool showDocument() override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void afterPosting() override;
    void resetDocumentFields() override;
    QString printFile() const override;
    void totalsShown() override;
};
