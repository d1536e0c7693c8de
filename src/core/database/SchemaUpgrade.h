#pragma once
// The in-place schema upgrade: an ordered list of steps run on the main window's
// shared query. Each step guards what it may ignore; an error that escapes a step
// ends the upgrade. The steps run within one progress dialog named after the upgrade,
// but for those that show a message or ask a question: the dialog ends before them.
// The steps in a row that write the database share one transaction, committed before the
// next step that does not; an error that ends the upgrade rolls it back whole.
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class LoginState;

namespace SchemaUpgrade {

// The upgrade's name, as its menu item and its progress dialog show it.
QString title();

struct Step {
    // Whether the step runs within the progress dialog; a step that shows a message or asks
    // a question runs without it (and opens a dialog of its own for work after its prompt).
    enum class Dialog { Within, Without };
    // Whether the step writes within the upgrade's transaction or runs outside any (a backup,
    // a download, a prompt).
    enum class Writes { Outside, InTransaction };

    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, LoginState&>>>
    Step(F fn, Dialog d = Dialog::Within, Writes w = Writes::Outside) : run(std::move(fn)), dialog(d), writes(w) {}

    std::function<void(LoginState&)> run;
    Dialog dialog;
    Writes writes;
};

std::vector<Step>& steps();
void run(LoginState& f);

} // namespace SchemaUpgrade
