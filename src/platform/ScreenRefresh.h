#pragma once
// A dialog that closes before long work (a progress dialog, a message box, a question)
// would leave its image on the screen until that work returns to the event loop: the
// windows it covered draw again only then.
class QWidget;

namespace ScreenRefresh {

// Hides dialog, a top-level window, and draws the program's windows it covered again at
// once, before the caller goes on. No input and no timer is handled meanwhile.
void afterClosing(QWidget& dialog);

} // namespace ScreenRefresh
