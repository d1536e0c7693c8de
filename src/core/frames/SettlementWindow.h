#pragma once
// The base of the settlement windows ("供应商结帐", "客户结帐"): one party's posted, not fully
// paid documents in a grid where a click selects a row or takes it back; "所选记录结帐" pays
// what each selected document owes through one account in one go (after the question and
// the automatic backup), the list prints and exports, and a detailed report of the
// party's open documents with their lines previews and exports through a template. The
// caller sets the caption, SqlText (the statement with its bound values) and the party,
// then opens it. A window describes its documents in a Design and settles them in
// settle().
#include "core/frames/TemplatePrint.h"
#include "platform/TForm.h"
#include "platform/grid/GridColumn.h"

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class DBGridEh;
class PrintDBGridEh;
class SettlementSelection;
class LoginState;
namespace db {
class Query;
}

class SettlementWindow : public TForm {
    Q_OBJECT
public:
    struct Design {
        QString objectName; // "GongyingJZ"
        // "供应商结帐": the caption is the title, the party's name column and "：", followed
        // by the party's name once opened; the detailed report exports as title + "明细.doc".
        QString title;
        QString account; // "付款账户": its label, and the refusal of an empty account
        // The list shows 日期, 单号, the amount, 欠款余额, 件数, the staff member, 仓库 and the
        // party's name, after the column "选择"; these name the side's own.
        struct Columns {
            QString amount, staff, partyName; // 本次总额, 采购员, 商名
        } columns;
        // The documents: the header table (its lines table joined on 单号 in the detailed
        // report), its posted flag, the column naming the party and the completion column
        // that placeholders leave empty.
        struct Documents {
            QString headerTable, linesTable, postedColumn, partyColumn; // 采购明细表, 采购明细记录表, 有效, 商号
            QString completionColumn = QStringLiteral("仓库");
        } documents;
    };
    explicit SettlementWindow(const Design& design);

    db::Query* SqlText;  // the list's statement and bound values, set by the caller
    QString HuizongText; // the detailed report's 汇总信息

    db::Query* ADOQuery1; // the open documents
    db::Query* ADOQuery2; // the detailed report's rows
    DBGridEh* DBGrideh1;
    PrintDBGridEh* PrintDBGridEh1;
    QPushButton* FlatButton3;  // 全  选
    QPushButton* FlatButton4;  // 清 除
    QLineEdit* FlatEdit4;      // 所选应付总额：
    QComboBox* FlatComboBox6;  // the account
    QPushButton* FlatButton6;  // 所选记录结帐
    QPushButton* FlatButton1;  // 刷  新
    QPushButton* SpeedButton1; // 打印预览
    QPushButton* FlatButton89; // 导出EXCEL
    QPushButton* FlatButton5;  // 预览明细
    QPushButton* FlatButton2;  // 明细导出
    QStatusBar* StatusBar1;

    // Show: the list opened from SqlText, the caption written as a log row, the accounts
    // with the first chosen. Close: both queries closed, "所选记录结帐" enabled again.
    void FormShow() override;
    void FormClose() override;

    // A click on a row selects it or takes the selection back.
    void DBGrideh1CellClick(int row);
    // The selected rows of ADOQuery1 in the order they were selected.
    const std::vector<int>& selectedRows() const { return m_selected; }
    bool isSelected(int row) const;

    void FlatButton3Click();  // 全  选
    void FlatButton4Click();  // 清 除
    void FlatButton6Click();  // 所选记录结帐
    void FlatButton1Click();  // 刷  新
    void SpeedButton1Click(); // 打印预览
    void FlatButton89Click(); // 导出EXCEL, proposing the caption made a bare file name
    void FlatButton5Click();  // 预览明细
    void FlatButton2Click();  // 明细导出

protected:
    // The hand-over of the callers: the caption with the party's name, SqlText set to the
    // party's posted documents not yet paid, and the window opened (a visible one reloads).
    // The window keeps the party through setParty.
    void openForParty(const QString& code, const QString& name);
    virtual void setParty(const QString& code, const QString& name) = 0;
    // Settles the documents numbers from account on date inside the caller's transaction.
    // Throws db::Error.
    virtual void settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                        const QString& date) = 0;
    // The party of the detailed report and its 汇总信息 for mode; nullopt: no report.
    struct Detail {
        QString party, summary;
    };
    virtual std::optional<Detail> detailFor(TemplatePrint::Mode mode) const = 0;
    // The template file of the detailed report (a setting).
    virtual QString detailTemplate() const = 0;
    static LoginState& main();

private:
    void openList();
    void selectionChanged(int row);
    // HuizongText and ADOQuery2 for the report of mode; false when there is none.
    bool prepareDetail(TemplatePrint::Mode mode);
    void printDetail(TemplatePrint::Mode mode);
    QString caption() const;
    Design m_design;
    std::vector<int> m_selected;
    SettlementSelection* m_source;
};
