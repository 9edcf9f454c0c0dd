#pragma once
// The four commands that arrange the main windows of all running instances on this
// window's screen. This instance finds the others in the registry, asks each where
// its window is, works out the layout (windowtiling.h) and asks each in turn to put
// its own window in its place: an instance only ever moves its own window. Minimised
// windows and windows on another screen stay where they are; on a window system that
// lets no program place its windows nothing moves.

#include "shell/instancechannel.h"
#include "shell/windowtiling.h"

class QWidget;

enum class KvArrangement { Cascade, SideBySide, Stacked, Tile };

// How long one instance is waited for, when asked where its window is or to place it.
inline constexpr int kArrangeTimeoutMs = 1000;

// Where a main window is, as the answer to kMsgQueryMainWindow: the answer's first
// value holds the flags below, wParam the normal rectangle's left and top and lParam
// its width and height (16 bits each, as the window system keeps them).
inline constexpr uint32_t kReportPlacementKnown = 1;
inline constexpr uint32_t kReportMinimised = 2;
inline constexpr uint32_t kReportMaximised = 4;
KvInstanceMessage ReportMainWindow(const QWidget& window);
// The window an answer describes; false for an answer that cannot be one.
bool DecodeMainWindowReport(const KvInstanceMessage& answer, KvWinRect& normal, uint32_t& flags);

// The request that puts a main window at a rectangle (window edges, frame included),
// and the rectangle of a request.
KvInstanceMessage PlaceMainWindowRequest(const KvWinRect& rect);
KvWinRect PlaceMainWindowRect(const KvInstanceMessage& request);

// Whether this window system lets a program place its own windows.
bool CanPlaceWindows();
// Puts the window there (restored first when maximised) and brings it to the top.
// False, and nothing moves, where the window system forbids it or the rectangle lies
// off every screen.
bool PlaceMainWindow(QWidget& window, const KvWinRect& rect);

// The command: arranges every running instance's main window, this one's included.
void ArrangeAllInstances(QWidget& frame, KvArrangement kind);
