#pragma once
// Registers the windows of the money folder with the window registry.
void registerMoneyForms();
