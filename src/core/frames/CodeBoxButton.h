#pragma once
// The button inside a document window's quick-entry code box (RzButtonEdit2): a click runs
// the window's quick entry, as Enter in the box does. The purchase document, the sale
// documents and the return windows share it.
#include <functional>

class QAction;
class QLineEdit;

namespace CodeBoxButton {

// Adds the button at the box's right end; a click runs quickEntry. Returns the button's
// action.
QAction* add(QLineEdit* codeBox, std::function<void()> quickEntry);

} // namespace CodeBoxButton
