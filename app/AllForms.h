#pragma once
// Registers every window of the program with the window registry, subsystem by
// subsystem, and sets the design's creation order. The program and the test fixture
// both start from this one list.
void registerAllForms();
