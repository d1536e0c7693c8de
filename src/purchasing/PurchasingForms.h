#pragma once
// Registers the windows of the purchasing folder with the window registry.
void registerPurchasingForms();
