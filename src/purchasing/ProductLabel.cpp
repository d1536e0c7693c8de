/*
 * Supplies the product windows' texts to report templates and opens the previews for labels and
 * barcodes. The texts are fetched through the callback at each lookup, so a template sees the
 * boxes as they are at that moment. Both print actions end in preview, which loads the template,
 * installs the variable lookup and then shows the report.
 */
#include "purchasing/ProductLabel.h"

#include "core/LoginState.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/report/Report.h"

#include <utility>

ProductLabel::ProductLabel(std::function<Texts()> texts)
    : m_texts(std::move(texts)), m_report(std::make_unique<report::Report>()) {}

// Defined here because unique_ptr needs the complete report::Report to delete it, and the header
// only declares that class.
ProductLabel::~ProductLabel() = default;

std::optional<QString> ProductLabel::variable(const QString& name) const {
    const Texts t = m_texts();
    // The table points into the local t, so the matching text is returned as a copy.
    const std::pair<const char*, const QString*> values[] = {
        {"商品类别", &t.leibie}, {"商品编号", &t.bianhao}, {"品名", &t.pinming},  {"助记码", &t.zjma},
        {"规格", &t.guige},      {"单位", &t.danwei},      {"质保期", &t.zhibao}, {"进价", &t.jinjia},
        {"批发价", &t.pifajia},  {"单价", &t.danjia},      {"条码", &t.tiaoma},   {"品牌", &t.pinpai},
        {"产地", &t.chandi},     {"备注", &t.beizhu},
    };
    for (const auto& [variable, value] : values)
        if (name == QString::fromUtf8(variable))
            return *value;
    return std::nullopt;
}

void ProductLabel::preview(const QString& fileName) {
    report::Report& r = *m_report;
    // Only a bare file name of the data folder is loaded; anything else, like a
    // missing file, gives an empty report.
    r.loadFromData(fileName);
    // The lambda keeps this, which ties the report's lookup to this object; the class is not
    // copyable and owns the report.
    r.setVariables([this](const QString& name) { return variable(name); });
    r.preview();
}

void ProductLabel::printLabel() {
    preview(LoginState::current()->BiaoqianFile);
}

void ProductLabel::printBarcodes(BarcodeHolders holders) {
    const Texts t = m_texts();
    const QString barcode = t.tiaoma.trimmed();
    if (!barcode.isEmpty()) {
        QString sql = holders == BarcodeHolders::ProductsOfOtherName
                          ? QStringLiteral("SELECT 商品编号 FROM 商品表 WHERE 条码 = :code")
                          : QStringLiteral("SELECT 商品编号 FROM 库存表 WHERE 条码 = :code");
        // COALESCE makes a missing 品名 count as an empty one; a plain comparison with NULL would
        // drop that holder from the search.
        if (holders != BarcodeHolders::AnyLot)
            sql += QStringLiteral(" AND COALESCE(品名, '') <> :name");
        db::Query& q = *LoginState::current()->TEMPADO;
        try {
            q.Open(sql + QStringLiteral(" ORDER BY ID LIMIT 1"), {{"code", barcode}, {"name", t.pinming}});
            const std::optional<QString> holder =
                q.IsEmpty() ? std::nullopt : std::optional(q.asString(QStringLiteral("商品编号")));
            q.Close();
            if (holder)
                Prompt::current().message(QStringLiteral("该条码已经存在。商品编号为：") + *holder);
        } catch (const db::Error& e) {
            // A failed search is shown but does not stop the barcode preview below.
            q.Close();
            db::showError(e);
        }
    }
    preview(LoginState::current()->TiaomaFile);
}
