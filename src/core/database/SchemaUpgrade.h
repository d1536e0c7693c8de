#pragma once
// The in-place schema upgrade: an ordered list of steps run on the main window's
// shared query. Each step guards what it may ignore; an error that escapes a step
// ends the upgrade.
#include <functional>
#include <vector>

class LoginState;

namespace SchemaUpgrade {
using Step = std::function<void(LoginState&)>;
std::vector<Step>& steps();
void run(LoginState& f);
} // namespace SchemaUpgrade
