#pragma once
// Popup menus drawn as plain menus: their items show no images, even where a
// command's action carries the image of its tool-bar button for the menu bar, and an
// unchecked item shows no empty check box. The edit view's popups are such menus.

class QMenu;

// Draws the menu and every submenu it holds as a plain menu.
void DrawAsPlainMenu(QMenu& menu);
