#pragma once
// Registers the windows of the money folder with the window registry and gives the main
// window the opening-balance completion and return.
void registerMoneyForms();
