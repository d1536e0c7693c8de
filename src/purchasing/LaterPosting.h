#pragma once
// "确定有效进账" of the purchase list on the document numbered number: refuses a
// posted one ("该订单已是有效状态！"), asks, posts (PurchasePosting::postLater) and
// shows "操作完毕!", then refreshes the low-stock status. Returns true when posted.
// Nothing happens for an empty number.
#include <QString>

bool runLaterPurchasePosting(const QString& number);
