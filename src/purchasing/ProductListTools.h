#pragma once
// The bulk tools of the product list, each over the products it is given by ID (the rows
// the list showed when the tool started) and run inside the caller's transaction: the
// default sale prices from the cost, the cost from the average purchase price, and the
// renumbering of the products with everything that names them by code.
#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace ProductListTools {

// Sets column (单价, 批发价 or 会员价) of every lot of each product to the lot's own 进价 ×
// rate, and the product's to its 进价 × rate, rounded to four decimals; a missing 进价
// gives a missing price.
void recalculatePrices(db::Query& q, const std::vector<qint64>& productIds, const QString& column, double rate);

// Sets 进价 of each product and of its lots to the product's average purchase price;
// a product never bought keeps its 进价.
void costToAveragePurchase(db::Query& q, const std::vector<qint64>& productIds);

// The code of the n-th product of a renumbering: n with leading zeros to digits digits.
QString renumberedCode(int n, int digits);

// Whether a product of the list shares its code with another product (its lots could
// not be told apart).
bool hasSharedCodes(db::Query& q, const std::vector<qint64>& productIds);

// Gives the products, in the order given, the codes renumberedCode(1, digits),
// renumberedCode(2, digits) ...; a code that anything outside the list names (a product,
// a lot, a document line, a ledger row: ProductCodes::held) is passed over, so no two
// products share a code and no product takes another's history. Every row naming a
// product by its code (ProductCodes::namings) takes its new code with it. Refused (false,
// nothing written) when hasSharedCodes.
bool renumber(db::Query& q, const std::vector<qint64>& productIds, int digits);

} // namespace ProductListTools
