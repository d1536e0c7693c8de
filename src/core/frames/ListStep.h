#pragma once
// Stepping a list window's current row one back or forward, in the order the grid shows
// the rows (a list sorted by a click on a column title steps as shown), for the detail
// windows whose "上个" and "下个" move through a list and refill themselves from it.
class ListWindow;

namespace ListStep {
// Moves list's cursor to the row shown before (delta -1) or after (delta 1) the current
// one. False, and nothing moves, when the list is closed, empty, or already at its first
// (last) shown row.
bool step(ListWindow& list, int delta);
} // namespace ListStep
