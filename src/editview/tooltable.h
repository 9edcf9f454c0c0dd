#pragma once
// The table of the edit view's tools: for each tool mode its command, menu text and
// shortcut, cursor, button image and place in the drawing bars, its shape palette,
// how its command switches to it and when that command is enabled, and the factory of
// its tool class, and what the rest of the program asks of the tool in use (its
// traits). The view makes its tools from it, the tool commands bind their ids and check
// marks from it, and the shell builds the drawing-tool menu, the drawing bars, the
// palettes and their images from it. Code outside the tool classes asks a tool's row
// instead of naming tool modes.
//
// A new tool is its class, one row here, its cursor image and its strings.

#include "document/chardata.h"
#include "document/toolmode.h"
#include "framework/iconpen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class KvEditTool;
class KvEditToolContext;

// How a tool command switches to its tool (the rules are the tool commands').
enum class KvToolSwitchRule {
    Plain,         // the tool; chosen again it repeats (the continuation rule)
    OffCurve,      // plain, but never repeating
    Shape,         // plain, and the shape's direction and style are chosen afresh
    Remembering,   // a temporary tool: the tool in use is remembered to go back to
    Scroll,        // the scroll tool's own remembering rule
    Select,        // back to the select tool, nothing else changed
    Lasso,         // the lasso, never repeating
    CutSelect,     // the cut-select tool, the selection dropped when it is new
    Alignment,     // only with a selected point
    RotateSkew,    // only with a selection box that has extent both ways
};

// What the right button does with a tool (the view's context menu event).
enum class KvToolRightClick {
    Nothing,
    SelectPopup,                  // the popup of what lies under the pointer
    RotateSkewPopup,              // the rotate and skew popup, with a selection box
    CompleteContour,              // the open contour closed, back to the select tool
    CompleteContourContinuing,    // the contour closed, the tool goes on as the continuation says
    CompleteContourEndingGesture, // the same, and the gesture in hand ends (its capture given back)
};

// When a tool command is enabled.
enum class KvToolAvailability {
    Always,
    ContourClosed,      // no contour is being drawn
    ContourOpen,        // a contour is being drawn
    OutlineClosed,      // every contour of the outline is closed
    HasClosedContour,   // the last contour is closed
    TwoContours,        // the last contour is closed and there are two or more
    SelectionBox,       // the selection box has extent both ways
    Alignment,          // a point is selected and the tool in use allows aligning
};

// A cursor image of the resources: its id and its hot spot in the 32 × 32 image.
struct KvToolCursor {
    int id = 0;
    int hotX = 0;
    int hotY = 0;
};

// Where a tool's button stands: its bar's window id and its place there, tens for the
// group (a separator stands between groups), units for the order within it.
struct KvToolButton {
    int barId = 0;   // 0: no button
    int place = 0;
};

// A floating palette of eight shape directions that a tool's button drops down.
struct KvToolPalette {
    int windowId = 0;
    std::array<int, 8> commandIds{};   // in style order 0 … 7 (see KvShapeStyle)
    void (*drawIcon)(KvIconPen& pen, int style) = nullptr;
    // The character's field that keeps the style chosen from the palette.
    int32_t CCharData::*style = nullptr;
};

// What the rest of the program asks of the tool in use.
struct KvToolTraits {
    // Entering it remembers the tool in use in the previous-tool field, so the view can
    // return to it afterwards (EnterTemporaryTool).
    bool temporary = false;
    // The alignment tools may be chosen while it is in use.
    bool allowsAligning = false;
    // The view's zoom-in chooses it (no tool command does) and is ticked while it is in use.
    bool chosenByZoomIn = false;
    // It works on particular points: deleting points gives way to the select tool.
    bool endsOnDelete = false;
    // It works on the selection: dropping the selection gives way to the select tool.
    bool endsOnUnselect = false;
    // Escape leaves it in use (Escape gives way to the select tool from any other).
    bool staysOnEscape = false;
    // A character without points shows the template font's character in its place
    // (when the preference asks for it).
    bool showsPlaceholder = false;
    // The points' coordinates are written beside them (when the preference asks for it).
    bool showsCoordinates = false;
    // The selection box shows its transform centre.
    bool showsTransformCentre = false;
    // Its command opens the thick-pen window, which shows exactly while it is in use.
    bool thickPenWindow = false;
};

struct KvToolInfo {
    int32_t mode = kToolSelect;
    int commandId = 0;               // 0: no command chooses the tool
    const char* menuText = nullptr;  // UTF-8, mnemonic after "&", shortcut after a tab
    KvToolCursor cursor;             // id 0: the tool chooses by what lies under the pointer
    KvIconPainter icon = nullptr;
    KvToolButton button;
    const KvToolPalette* palette = nullptr;
    KvToolSwitchRule rule = KvToolSwitchRule::Plain;
    KvToolAvailability availability = KvToolAvailability::Always;
    std::unique_ptr<KvEditTool> (*make)(KvEditToolContext& context) = nullptr;
    KvToolRightClick rightClick = KvToolRightClick::Nothing;
    KvToolTraits traits{};
};

// Every tool, in the order of the drawing-tool menu.
std::span<const KvToolInfo> ToolTable();
// The row of a tool mode or of a command; nullptr when there is none.
const KvToolInfo* ToolOfMode(int32_t mode);
const KvToolInfo* ToolOfCommand(int commandId);
// The palette holding a direction command and its style there; nullptr for another id.
const KvToolPalette* PaletteOfCommand(int commandId, int32_t* style = nullptr);
// The cursor image of an id some tool shows; nullptr when no tool shows it.
const KvToolCursor* ToolCursorOfId(int cursorId);
// The traits of a tool mode's row (none for a mode no tool has).
const KvToolTraits& ToolTraits(int32_t mode);
// Whether the row of a tool mode has a trait (false for a mode no tool has).
bool ToolHas(int32_t mode, bool KvToolTraits::*trait);
// The tool that has a trait; nullptr when none has.
const KvToolInfo* ToolWith(bool KvToolTraits::*trait);
// Whether a tool mode's row says it is temporary (guide line, measure, zoom, scroll).
bool IsTemporaryTool(int32_t mode);
// Makes a temporary tool the tool in use. The tool in use is remembered to go back to,
// unless it is temporary itself: then the tool it remembers stays the one to go back to.
// False, and nothing changed, when the tool is in use already.
bool EnterTemporaryTool(CCharData& character, int32_t mode);

// A row's factory for a tool class constructed from the context.
template <class Tool>
std::unique_ptr<KvEditTool> MakeTool(KvEditToolContext& context)
{
    return std::make_unique<Tool>(context);
}
