#pragma once
// The edit view's popup menus as data: each menu's caption and items (command id and
// text, separators, one submenu), the choice of menu for what lies under a right
// click, and the rule for completing a contour with a right click. Plain, so the
// layout and the choice are tested without showing a menu.

#include "geometry/glyphpoint.h"

#include <utility>
#include <vector>

// Menu ids, as the resources number them.
inline constexpr int kPopupDefault = 140;      // empty space, a floating copy
inline constexpr int kPopupGuide = 154;        // a guide line
inline constexpr int kPopupSelection = 220;    // anywhere while a selection box stands
inline constexpr int kPopupPoint = 227;        // a point
inline constexpr int kPopupRotateSkew = 543;   // the rotate and skew tool with a selection box
inline constexpr int kPopupContour = 545;      // a segment of a contour

struct KvPopupItem {
    KvPopupItem(int itemId, const char* itemText, std::vector<KvPopupItem> items = {})
        : id(itemId), text(itemText), submenu(std::move(items))
    {
    }
    int id = 0;                  // 0: a separator, or a submenu when submenu is not empty
    const char* text = nullptr;  // UTF-8, "&" before the mnemonic
    std::vector<KvPopupItem> submenu;
};

struct KvPopupMenu {
    int id = 0;
    const char* caption = nullptr;
    std::vector<KvPopupItem> items;
};

// The menu of that id; nullptr for an id that is not a popup menu of the view.
const KvPopupMenu* FindPopupMenu(int menuId);

// What lies under a right click of the select tool, in the order the menus are
// chosen by (the first that holds wins).
struct KvPopupPlace {
    bool selectionBoxValid = false;
    bool floatingCopy = false;
    bool pointHit = false;
    bool segmentHit = false;
    bool guideHit = false;
};
int ChoosePopupMenu(const KvPopupPlace& place);

// A right click completes the contour being drawn when the glyph has points and its
// last contour already has at least three (neither the last point nor the one before
// it starts a contour).
bool CanCompleteContourByRightClick(const std::vector<CGlyphPoint>& points);
