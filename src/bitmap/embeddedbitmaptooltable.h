#pragma once
// The table of the embedded-bitmap editor's tools: for each tool its command, the text
// of its menu item and button, the cursor over the grid, whether its right button
// opens the edit popup, whether choosing it puts the selection down, whether it inks
// (a left-button stroke makes pixels black) and the factory of its class. The grid's
// window makes its tools from it, and the frame binds the commands and their check
// marks and builds the tool menu and the tool bar from it.
//
// A new tool is its class, one row here, its id in KvEmbBmpTool and its command id.

#include "framework/cursorimages.h"
#include "framework/toolbox.h"

#include <memory>
#include <span>

class KvEmbeddedBitmapTool;
class KvEmbeddedBitmapToolContext;

enum class KvEmbBmpTool { Select = 0, Pen = 1, Eraser = 2 };

struct KvEmbBmpToolRow {
    KvEmbBmpTool tool = KvEmbBmpTool::Select;
    int commandId = 0;
    const char* text = nullptr;   // UTF-8: the menu item and the button's tip
    // The image over the grid; id 0: the window's own arrow.
    KvCursorImage cursor;
    bool editPopup = false;         // the right button opens the edit popup
    bool dropsSelection = false;    // choosing the tool puts the selection down
    bool inks = false;              // a stroke with the left button makes pixels black
    std::unique_ptr<KvEmbeddedBitmapTool> (*make)(KvEmbeddedBitmapToolContext& context) = nullptr;
};

// Every tool, in the order of the menu and the bar.
std::span<const KvEmbBmpToolRow> EmbeddedBitmapToolTable();
// The row of a tool (every tool has one).
const KvEmbBmpToolRow& EmbeddedBitmapToolRow(KvEmbBmpTool tool);

using KvEmbeddedBitmapToolBox = KvToolBox<KvEmbeddedBitmapTool, KvEmbBmpTool>;
