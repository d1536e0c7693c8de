#pragma once
// The main window's commands: one row per menu entry, panel or toolbar button,
// drop-down entry, status-bar button and tray entry, with the rights position it
// tests, its opening-balance gate and what it runs. TForm1::runCommand() is the one
// engine that reads this table: rights first, then the gate, then the action.
#include <QString>
#include <vector>

class TForm1;

namespace MainCommands {

enum class Gate {
    None,
    After,  // refused until the opening balances are complete (the entry's own message)
    Before, // refused once they are complete ("建账已经完成，无法再更改!")
};

enum class Kind {
    Show,     // opens the window named by target
    New,      // calls the "新增" handler of the window named by target (NewRecordTarget)
    Alias,    // runs the command of the entry named by target
    Own,      // an action of the main window itself (action)
    Provided, // a handler another part of the program provides (TForm1::provideCommand)
    Nothing,  // no action; a menu entry only closes its menu
};

struct Entry {
    const char* name; // the component's name; its handler is name + "Click"
    int right;        // rights position tested first; 0: none
    Gate gate;
    const char* gateMessage; // Gate::After
    Kind kind;
    const char* target = nullptr;      // Show, New: window name; Alias: entry name
    void (*action)(TForm1&) = nullptr; // Own
};

inline constexpr const char* kBeforeGate = "建账已经完成，无法再更改!";

// Every entry, in the order of the menus, the five panels, the status bar and the tray.
const std::vector<Entry>& entries();
const Entry* find(const QString& name);
// The entry whose command an entry finally runs (itself, or the end of its aliases).
const Entry* resolve(const Entry* e);

} // namespace MainCommands
