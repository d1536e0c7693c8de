#pragma once
// "供应商结帐": the effective, not fully paid purchase documents of one supplier. The user
// selects some with the mouse and pays what each owes from one account in one go
// ("所选记录结帐": PurchasePayment::settle after the question and the automatic backup);
// the list prints and exports, and a detailed report of the supplier's open documents
// with their lines previews and exports. The caller sets the caption, SqlText (the
// statement with its bound 商号), Shanghao and Shangming, then opens it.
#include "core/frames/SettlementWindow.h"

class TGongyingJZ : public SettlementWindow {
    Q_OBJECT
    Q_PROPERTY(QString Shanghao MEMBER Shanghao)
    Q_PROPERTY(QString Shangming MEMBER Shangming)
public:
    TGongyingJZ();

    QString Shanghao;  // the supplier's 商号
    QString Shangming; // the supplier's 商名

    // The supplier's settlement as the purchase list and the supplier list hand it over: the
    // caption, Shanghao, Shangming and SqlText (the supplier's effective, unpaid documents,
    // 商号 bound), then the window opened.
    void openForSupplier(const QString& code, const QString& name) { openForParty(code, name); }

protected:
    void setParty(const QString& code, const QString& name) override;
    void settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                const QString& date) override;
    // The supplier of the list's current row.
    std::optional<Detail> detailFor(TemplatePrint::Mode mode) const override;
    QString detailTemplate() const override;
};
