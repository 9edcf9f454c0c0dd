#pragma once
// The table of the bitmap editor's paint tools: for each tool its command (the tool
// bar's button, in bar order), the button's tip and face, the cursor over the picture,
// the options panel under the buttons, whether its right button opens the edit popup,
// and the factory of its class. The editor makes its tools from it, the view binds the
// tool commands and their check marks and chooses the cursor from it, and the frame
// builds the tool bar from it.
//
// A new tool is its class, one row here, its id in KvBmpTool and its command id.

#include "framework/toolbox.h"

#include <qnamespace.h>

#include <memory>
#include <span>

class KvBitmapTool;
class KvBitmapToolContext;
struct KvBitmapOptionPanel;

// The paint tools. The numbers are the tools' places in the table.
enum class KvBmpTool {
    FreeSelect = 0,
    RectSelect = 1,
    Eraser = 2,
    Fill = 3,
    Pen = 4,
    Brush = 5,
    Line = 6,
    Curve = 7,
    Rectangle = 8,
    Polygon = 9,
    Ellipse = 10,
    Text = 11,
    Zoom = 12,
};

struct KvBitmapToolRow {
    KvBmpTool tool = KvBmpTool::Pen;
    int commandId = 0;
    const char* tip = nullptr;    // UTF-8
    const char* face = nullptr;   // the button's own short picture, a character (UTF-8)
    Qt::CursorShape cursor = Qt::CrossCursor;   // over the picture
    const KvBitmapOptionPanel* panel = nullptr;   // nullptr: the panel stays empty
    // The right button opens the edit popup (the selections) instead of drawing white.
    bool editPopup = false;
    std::unique_ptr<KvBitmapTool> (*make)(KvBitmapToolContext& context) = nullptr;
};

// Every tool, in the order of the tool bar.
std::span<const KvBitmapToolRow> BitmapToolTable();
// The row of a tool (every tool has one), or of a command (nullptr for another id).
const KvBitmapToolRow& BitmapToolRow(KvBmpTool tool);
const KvBitmapToolRow* BitmapToolOfCommand(int commandId);

// The editor's tools, made from the table.
using KvBitmapToolBox = KvToolBox<KvBitmapTool, KvBmpTool>;
