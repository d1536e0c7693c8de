#pragma once
// Whether the machine has a network connection (the update check and the hourly refresh
// ask before they start). Qt's network information answers when a backend is available;
// without one, or while it cannot tell, an interface that is up, running, not loopback and
// has a routable address counts. A setting may force the answer on or off.
#include <QString>
#include <optional>

namespace Reachability {

// Forces the answer (true / false) or, with nullopt, lets the system answer.
void setForced(std::optional<bool> forced);
std::optional<bool> forced();

// The forced answer, else the system's.
bool isConnected();
// The system's answer, ignoring the forced setting.
bool systemConnected();

// Reads a forcing setting's text: "是", "1", "true", "on", "yes" force on; "否", "0",
// "false", "off", "no" force off (without regard to case); anything else, the empty text
// included, forces nothing.
std::optional<bool> parseForced(const QString& text);

} // namespace Reachability
