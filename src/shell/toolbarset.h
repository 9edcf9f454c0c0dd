#pragma once

#include "framework/commandids.h"
// The main frame's bars: the six docked tool bars with their buttons, the two floating
// shape-direction palettes and the status bar, and the wiring between the zoom
// controls, the current font and the outline window.

#include <QPoint>
#include <QToolBar>

#include <functional>
#include <vector>

class CEditToolBar;
class CFileToolBar;
class CKVToolBar;
class CMainFrame;
class CMainToolBar;
class CMeterStatusBar;
class CRetouchToolBar;
class CSubToolBar;
class CViewToolBar;
class KvCommandRegistry;
class QMainWindow;
class QMenu;

// The buttons of a bar, in order; 0 is a separator.
std::vector<int> ToolBarButtons(int windowId);
// The buttons of a bar that stay hidden until the user asks for them.
std::vector<int> OptionalToolBarButtons(int windowId);
// The tool tip of a command's button: the text after the line break of its string,
// else its menu text without mnemonic and accelerator.
QString ToolBarTip(int commandId, const QString& menuText);
// A menu text as a tip: without its "(&X)" mnemonics, a closing "..." or "…" and any
// other '&', trimmed.
QString MenuTextAsTip(const QString& menuText);

// The text of an optional button in its bar's list: the add-or-remove texts of the
// import, export, character and zoom buttons, "フィルタ%d(%s)" for the filter slots
// and "ツール%d(%s)" for the tool slots (empty for a slot with nothing behind it),
// else the command's button tip.
QString OptionalButtonLabel(int commandId, const QStringList& filterNames, const QStringList& toolNames,
                            const QString& commandText);

struct KvMainFrameBars {
    CMainToolBar* main = nullptr;
    CFileToolBar* file = nullptr;
    CEditToolBar* edit = nullptr;
    CViewToolBar* view = nullptr;
    CKVToolBar* draw1 = nullptr;
    CRetouchToolBar* draw2 = nullptr;
    CSubToolBar* sub1 = nullptr;
    CSubToolBar* sub2 = nullptr;
    CMeterStatusBar* status = nullptr;

    // The six docked tool bars.
    std::vector<QToolBar*> Docked() const;
};

// Makes the bars in the frame: every button is the registry's action of its command
// (so its state follows the command's update handler) with its image at the button
// size kind; the optional buttons are hidden.
KvMainFrameBars CreateMainFrameBars(QMainWindow& frame, KvCommandRegistry& registry, int buttonSizeKind);

// The bars of a main frame (found by their window ids).
KvMainFrameBars MainFrameBars(const QMainWindow& frame);

// The drawing tool drop-down: the command runs, then a tool with a shape palette (the
// rectangle's 32818, the ellipse's 32820) floats its palette at the screen point.
void ShowToolDropDown(const KvMainFrameBars& bars, int commandId, const QPoint& globalPos);

// Connects the zoom controls of the frame's bars with its font and outline windows.
void ConnectZoomControls(CMainFrame& frame, KvCommandRegistry& registry);

// What fills the drop-down of the view bar's character buttons (kViewOtherNew,
// kViewOtherSame) each time it opens; without one it shows "（なし）".
void SetCharacterMenuBuilder(std::function<void(int commandId, QMenu* menu)> builder);

// Makes the bars of the main frame and hooks them up (what the frame's creation asks).
void InstallMainFrameBars(CMainFrame& frame, KvCommandRegistry* registry, int buttonSizeKind);
