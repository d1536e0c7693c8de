#pragma once
// Registers the windows of the inventory folder with the window registry.
void registerInventoryForms();
