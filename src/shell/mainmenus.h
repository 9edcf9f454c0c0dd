#pragma once
// The menus of the main window, as tables of command ids and texts: menu 128 while no
// outline window is active, menu 129 while one is. Texts carry their mnemonic after
// "&" and their accelerator after a tab.

#include <QString>

#include <vector>

class KvCommandRegistry;
class QMenu;
class QMenuBar;

struct KvMenuEntry {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    int id = 0;                         // Command
    QString text;                       // Command and Popup
    std::vector<KvMenuEntry> children;  // Popup
    int promptId = 0;                   // Command: the string table entry of its prompt when not its own
};

inline constexpr int kMenuMainFrame = 128;   // no outline window active
inline constexpr int kMenuOutline = 129;     // an outline window active
inline constexpr int kMenuBitmap = 131;      // an image import window active
inline constexpr int kMenuEmbeddedBitmap = 298;   // an embedded-bitmap window active

// The title (and object name) of every menu's Window popup.
inline constexpr const char* kWindowMenuTitle = "ウィンドウ(&W)";

// The string table entry of the prompt a window's menu gives a shared command in a
// sense of its own: the menu's resource id, then the command id.
inline constexpr int MenuPromptId(int menuResource, int commandId)
{
    return menuResource * 100000 + commandId;
}

// The menu of a resource id (128 or 129; any other id gives menu 128).
std::vector<KvMenuEntry> MainMenu(int resourceId);

// Fills the bar with the menu: every command item is the registry's action for its
// id, given the menu's text. Popups are named by their text (object name).
void BuildMenuBar(QMenuBar* bar, const std::vector<KvMenuEntry>& menu, KvCommandRegistry& registry);
// Gives the registry's actions of a menu's commands the menu's texts, keys and prompts
// again, as BuildMenuBar did (a command that several menus show may read otherwise in
// another).
void ApplyMenuTexts(const std::vector<KvMenuEntry>& menu, KvCommandRegistry& registry);
// Every command id of a menu, submenus included.
std::vector<int> MenuCommandIds(const std::vector<KvMenuEntry>& menu);
