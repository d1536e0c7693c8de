#pragma once
#include <QStringList>
// The design's creation order of every window of the program.
QStringList formCreationOrder();
// Registers the windows of this folder with the window registry.
void registerCoreForms();
