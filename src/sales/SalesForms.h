#pragma once
// Registers the windows of the sales folder with the window registry.
void registerSalesForms();
