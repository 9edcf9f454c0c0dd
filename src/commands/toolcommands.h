#pragma once
// The drawing-tool commands of the font document: each switches the active edit
// window to one tool (select, points, shapes, lines, alignment, pencils, insertion,
// guide line, measure, eraser, scroll, lasso, cut select, knife, glue, rotate and
// skew), and its update handler ticks the active tool and enables a tool only while
// it has something to act on. The sixteen shape-direction commands of the two
// palettes fix the winding and shape of the next rectangle or ellipse.
//
// The rules are plain functions on the character's tool fields (testable without a
// window); the command group binds them to their ids on the document's active edit
// window. Which commands there are, which tool each chooses, by which rule and when it
// is enabled, is the tool table's (editview/tooltable.h); the ids are in
// framework/commandids.h (kvtoolcmd).

#include "commands/doccommands.h"
#include "document/chardata.h"
#include "framework/commandids.h"
#include "framework/commandtarget.h"

#include <functional>
#include <memory>

class QWidget;

// The tool mode a tool command chooses (-1 for another id).
int32_t ToolModeOfCommand(int commandId);
// The character's style field a direction command sets (the rectangle's or the
// ellipse's, as its palette says) and the style it sets there; false for another id.
bool ShapeDirectionOfCommand(int commandId, int32_t CCharData::*& field, int32_t& style);

// What a rule did besides changing the tool fields.
struct KvToolSwitch {
    bool unselectAll = false;   // clear the selection and drop the floating piece
    bool invalidateBox = false;
    bool changed = false;       // the tool (and its cursor) changed
};

// The rules, on the character's tool fields (the selection is the caller's), each
// switching to the tool of the given mode. A rule that does not apply returns nothing
// changed.
KvToolSwitch ApplyPlainToolRule(CCharData& c, int32_t mode);
KvToolSwitch ApplyRememberingToolRule(CCharData& c, int32_t mode);
KvToolSwitch ApplyScrollToolRule(CCharData& c, int32_t mode);
KvToolSwitch ApplySelectToolRule(CCharData& c, int32_t mode);
KvToolSwitch ApplyLassoToolRule(CCharData& c, int32_t mode);
KvToolSwitch ApplyCutSelectToolRule(CCharData& c, int32_t mode);
// Only with a selected point.
KvToolSwitch ApplyAlignmentToolRule(CCharData& c, int32_t mode, bool hasSelection);
// The rule of a tool command (the rotate tool's needs the selection box: see
// OnToolRotateSlant in doccommands.h).
KvToolSwitch ApplyToolCommand(CCharData& c, int commandId, bool hasSelection);

// The update state of a tool command: ticked and enabled; for the alignment tools it
// may also put the tool back to select (when the selection is gone).
struct KvToolUpdate {
    bool enabled = false;
    bool checked = false;
};
KvToolUpdate ToolCommandUpdate(CCharData& c, const CViewData& view, int commandId, bool hasSelection);

// The commands bound to their ids on the edit window the provider names (none: every
// command disabled). The thick pencil opens the main frame's thick-pen window, and its
// update shows that window exactly while the thick pencil is the tool; the rectangle
// and ellipse updates hide their palette unless it is being chosen from.
class KvToolCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    // mainFrame gives the window that owns the thick-pen window and the palettes
    // (none in tests that have no frame).
    KvToolCommands(EditProvider provider, std::function<QWidget*()> mainFrame);
    // The main frame is the program's document frame (when it is a window).
    explicit KvToolCommands(EditProvider provider);

private:
    void RunTool(int id);
    void UpdateTool(int id, KvCmdUI& ui);
    void RunDirection(int id);
    void UpdateDirection(int id, KvCmdUI& ui);

    EditProvider m_provider;
    std::function<QWidget*()> m_mainFrame;
};
