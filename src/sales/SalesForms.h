#pragma once
// Registers the windows of the sales folder with the window registry.
#include <QString>

void registerSalesForms();

// The three sale windows (the cash register TSalesTable, the cash sale TSalesBox and the
// credit sale TSalesTemp) reserve their numbers in one header table for one operator:
// showing one closes the other two when they are open.
void closeOtherSaleWindows(const QString& shown);
