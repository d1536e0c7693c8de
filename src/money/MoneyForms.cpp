#include "money/MoneyForms.h"

#include "platform/Forms.h"

void registerMoneyForms() {
}
