#pragma once
// A window's saved placement (the main window's in section "FrameWindow", the
// character table's in its own): one string "WindowPos" of ten numbers, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags, show state, the minimised
// and maximised positions, and the normal rectangle (left, top, right, bottom).

#include <QMargins>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct KvWindowPlacement {
    static constexpr uint32_t kRestoreToMaximized = 2;   // flags: maximised when restored
    static constexpr uint32_t kShowNormal = 1;
    static constexpr uint32_t kShowMinimized = 2;
    static constexpr uint32_t kShowMaximized = 3;

    uint32_t flags = 0;
    uint32_t showCmd = kShowNormal;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    QString Format() const;
    // Nothing unless all ten numbers are there.
    static std::optional<KvWindowPlacement> Parse(const QString& text);

    QRect NormalRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    void SetNormalRect(const QRect& r)
    {
        left = r.left();
        top = r.top();
        right = r.right() + 1;
        bottom = r.bottom() + 1;
    }
};

inline constexpr const char* kSectionFrameWindow = "FrameWindow";

class QWidget;

// A window's geometry (its inside, without the frame the window system adds:
// frame) moved, and cut down where it is larger, so that it lies with its frame within
// the available area of a screen.
[[nodiscard]] QRect FitWindowGeometry(QRect geometry, const QRect& available, const QMargins& frame);
// Keeps a window within the available area of its screen (its owner's; without one,
// the primary screen's). A window about to be shown for the first time, centred,
// is first centred over its owner (or the screen), so that no part of a new window
// opens off the screen; otherwise it keeps its place where that is on the screen.
void PlaceWindowOnScreen(QWidget& window, const QWidget* owner, bool centred);
