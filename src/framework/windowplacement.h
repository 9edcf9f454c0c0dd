#pragma once
// A window's saved placement (the main window's in section "FrameWindow", the
// character table's in its own): one string "WindowPos" of ten numbers, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags, show state, the minimised
// and maximised positions, and the normal rectangle (left, top, right, bottom).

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
