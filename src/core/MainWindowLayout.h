#pragma once
// What the main window shows: its menus, the five module panels with their big
// buttons and toolbars, and the option-list views. Names are the components'
// names; the commands behind them are bound by name.
#include <QStringList>
#include <vector>

namespace MainWindowLayout {

struct Item {
    const char* name;
    const char* caption;
    const char* shortcut = nullptr;
    std::vector<Item> menu = {}; // a drop-down menu (toolbar buttons) or right-click menu (big buttons)
};

struct Menu {
    const char* title;
    std::vector<Item> items; // an item with an empty name is a separator
};

struct Module {
    const char* switchButton; // left strip button
    const char* switchCaption;
    const char* switchHint;
    const char* panel;
    const char* heading;
    std::vector<Item> bigButtons;
    std::vector<Item> toolButtons;
    const char* listView;
    // Option-list view items: the caption, then the list name when it differs.
    std::vector<std::pair<const char*, const char*>> listItems;
};

const std::vector<Menu>& menus();
// In the order of the left strip.
const std::vector<Module>& modules();
const std::vector<Item>& trayMenu();

} // namespace MainWindowLayout
