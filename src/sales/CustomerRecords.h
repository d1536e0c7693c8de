#pragma once
// What the windows that keep customers share: the record dialogs' field lists of 客户表,
// the new-customer dialog as the customer list and the customer picker open it, and the
// customers' balance journal.
#include "core/ledgers/BalanceJournal.h"

#include <QStringList>

class QWidget;

namespace CustomerRecords {

// "新建一个客户": 客户编号 first (proposed and required unique), then 客户名称 (required).
QStringList newFields();
// "客户资料": 客户编号 first (a code another customer holds is refused), then 客户类型
// (required).
QStringList viewFields();

// Opens the record entry dialog on 客户表 with its next code proposed; button (the caller's
// "新增") is disabled while it is set up.
void openNewCustomerDialog(QWidget* button);

// 客户表.余额 and its journal 客户余额调整表.
const BalanceJournal::Ledger& balanceLedger();

} // namespace CustomerRecords
