/*
 * Arranges the main windows of several processes by exchanging small messages, each process moving
 * its own window. ArrangeAllInstances queries the other instances, decodes their reports, drops
 * the windows that do not qualify, passes the rest to a layout and sends out the resulting
 * rectangles one by one. ReportMainWindow and PlaceMainWindow are the counterparts for a single
 * window. Rectangles travel as 16-bit halves, so packing and unpacking must stay in step.
 */
#include "shell/windowtilingcommands.h"

#include "framework/screendpi.h"
#include "shell/instanceregistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <unistd.h>

namespace {

// The frame's margins around the client area (title bar and borders), as the window
// manager draws them; none where there is no window manager.
QMargins FrameMargins(const QWidget& window)
{
    // QRect's right() and bottom() lie one pixel inside the edge, but on both rectangles, so the
    // differences are still the true margins.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

KvWinRect ToWinRect(const QRect& r)
{
    return KvWinRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

// The normal (restored) rectangle of a window, frame included.
KvWinRect NormalFrameRect(const QWidget& window)
{
    // normalGeometry() leaves the frame out, so the margins are added to make it comparable with
    // frameGeometry() below.
    if (window.isMaximized() || window.isMinimized())
        return ToWinRect(window.normalGeometry().marginsAdded(FrameMargins(window)));
    return ToWinRect(window.frameGeometry());
}

uint32_t Pack16(int low, int high)
{
    // Going through 16 bits unsigned keeps a negative low half from spilling into the high one:
    // (-8, 30) packs to 0x001EFFF8.
    return (uint32_t(uint16_t(int16_t(low)))) | (uint32_t(uint16_t(int16_t(high))) << 16);
}

int Low16(uint32_t v)
{
    // The signed cast brings negative coordinates back: 0xFFF8 becomes -8, as needed for screens
    // left of or above the origin.
    return int16_t(uint16_t(v & 0xFFFF));
}

int High16(uint32_t v)
{
    return int16_t(uint16_t(v >> 16));
}

// The screen a point lies on, or the nearest one.
QScreen* ScreenNearest(const QPoint& point)
{
    if (QScreen* screen = QGuiApplication::screenAt(point))
        return screen;
    QScreen* nearest = QGuiApplication::primaryScreen();
    // -1 means no screen measured yet. Squared distances are enough for comparing, and 64 bits
    // hold them; on a tie the earlier screen stays. Without any screen the result is null, which
    // the caller has to check.
    qint64 best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = point.x() < g.left() ? g.left() - point.x() : point.x() > g.right() ? point.x() - g.right() : 0;
        const qint64 dy = point.y() < g.top() ? g.top() - point.y() : point.y() > g.bottom() ? point.y() - g.bottom() : 0;
        if (best < 0 || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

}   // namespace

KvInstanceMessage ReportMainWindow(const QWidget& window)
{
    // The normal rectangle is reported even for a minimised or maximised window; the flags leave
    // it to the asker to decide what to do with it.
    const KvWinRect r = NormalFrameRect(window);
    uint32_t flags = kReportPlacementKnown;
    if (window.isMinimized())
        flags |= kReportMinimised;
    if (window.isMaximized())
        flags |= kReportMaximised;
    return {flags, Pack16(r.left, r.top), int32_t(Pack16(r.Width(), r.Height()))};
}

bool DecodeMainWindowReport(const KvInstanceMessage& answer, KvWinRect& normal, uint32_t& flags)
{
    flags = answer.message;
    // The three flags are the lowest bits, so a value above their sum of 7 has a bit that no
    // report sets. flags is already written when this fails, while normal is not.
    if (flags > (kReportPlacementKnown | kReportMinimised | kReportMaximised))
        return false;
    // Sizes are read unsigned, unlike the coordinates, and the cast before the shift keeps a sign
    // bit from being copied down. The check below then refuses anything above 0x7FFF, but only
    // when the placement is said to be known.
    const int width = int(uint32_t(answer.lParam) & 0xFFFF);
    const int height = int(uint32_t(answer.lParam) >> 16);
    if ((flags & kReportPlacementKnown) && (width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF))
        return false;
    normal = KvWinRect::FromSize(Low16(answer.wParam), High16(answer.wParam), width, height);
    return true;
}

KvInstanceMessage PlaceMainWindowRequest(const KvWinRect& rect)
{
    return {kMsgPlaceMainWindow, Pack16(rect.left, rect.top), int32_t(Pack16(rect.Width(), rect.Height()))};
}

KvWinRect PlaceMainWindowRect(const KvInstanceMessage& request)
{
    // Nothing is checked here: a zero width or height passes through and is refused by
    // PlaceMainWindow.
    return KvWinRect::FromSize(Low16(request.wParam), High16(request.wParam), int(uint32_t(request.lParam) & 0xFFFF),
                               int(uint32_t(request.lParam) >> 16));
}

bool CanPlaceWindows()
{
    // Wayland leaves the placing of windows to the compositor alone.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool PlaceMainWindow(QWidget& window, const KvWinRect& rect)
{
    if (!CanPlaceWindows() || rect.Width() < 1 || rect.Height() < 1)
        return false;
    const QRect wanted(rect.left, rect.top, rect.Width(), rect.Height());
    bool onScreen = false;
    // Any overlap with one screen is enough; the rectangle need not lie wholly inside it.
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->geometry().intersects(wanted);
    if (!onScreen)
        return false;
    // Restoring comes before measuring, because the margins and the new geometry are meant for the
    // window in its normal state.
    if (window.isMaximized() || window.isMinimized())
        window.showNormal();
    const QMargins margins = FrameMargins(window);
    window.move(wanted.topLeft());
    // move() places the frame but resize() sets the client area, so the margins come off. For 800
    // by 600 with a 30 pixel title bar and 1 pixel borders the client becomes 798 by 569.
    window.resize(std::max(1, wanted.width() - margins.left() - margins.right()),
                  std::max(1, wanted.height() - margins.top() - margins.bottom()));
    window.raise();
    window.activateWindow();
    return true;
}

void ArrangeAllInstances(QWidget& frame, KvArrangement kind)
{
    if (!CanPlaceWindows())
        return;
    const KvWindowHandle own = KvWindowHandle(getpid());
    const KvWinRect ownNormal = NormalFrameRect(frame);
    // home, found from the normal rectangle's centre, decides which windows take part; workScreen
    // supplies the area they are laid out in.
    QScreen* home = ScreenNearest(QPoint(ownNormal.CentreX(), ownNormal.CentreY()));
    const bool severalScreens = QGuiApplication::screens().size() > 1;
    QScreen* workScreen = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen();
    if (!home || !workScreen)
        return;   // no screen information: nothing is moved

    // Every running instance is asked at once, so one that hangs costs the time limit once.
    std::vector<KvWindowHandle> others;
    KvInstanceRegistry reader;
    for (const KvInstanceRegistry::Instance& instance : reader.LiveInstances()) {
        if (instance.window != kNoWindow && instance.window != own)
            others.push_back(instance.window);
    }
    std::vector<QString> paths;
    for (KvWindowHandle window : others)
        paths.push_back(InstanceSocketPath(window));
    // The answers are matched to others by index below, so paths must keep the same order and
    // length.
    const std::vector<KvExchange> answers =
        ExchangeWithSockets(paths, {kMsgQueryMainWindow, 0, 0}, true, kArrangeTimeoutMs);

    // A window of unknown placement cannot be tied to a screen and is let in; the layouts then
    // sort it with key 0.
    const auto qualifies = [&](const KvWinRect& normal, uint32_t flags) {
        if (flags & kReportMinimised)
            return false;
        return !severalScreens || !(flags & kReportPlacementKnown)
               || ScreenNearest(QPoint(normal.CentreX(), normal.CentreY())) == home;
    };
    std::vector<KvArrangedWindow> windows;
    // CascadeLayout appends this window itself, so adding it here would place it twice.
    if (kind != KvArrangement::Cascade && !frame.isMinimized())
        windows.push_back({own, ownNormal, true});
    for (size_t i = 0; i < others.size(); ++i) {
        KvWinRect normal;
        uint32_t flags = 0;
        // The order of the tests matters: an answer is decoded only if it was delivered, and
        // normal and flags are judged only after decoding succeeded.
        if (answers[i].result != KvSendResult::Delivered || !DecodeMainWindowReport(answers[i].answer, normal, flags)
            || !qualifies(normal, flags))
            continue;
        windows.push_back({others[i], normal, (flags & kReportPlacementKnown) != 0});
    }

    const KvWinRect work = ToWinRect(workScreen->availableGeometry());
    std::vector<KvWindowMove> moves;
    switch (kind) {
    case KvArrangement::Cascade: {
        // Without a window manager's title bar the difference is 0, and the style's title bar
        // height stands in so that the cascade still steps clear of a caption.
        const int caption = frame.geometry().top() - frame.frameGeometry().top();
        moves = CascadeLayout(windows, own, frame.frameGeometry().width(), frame.frameGeometry().height(), work,
                              CScreenDpi::GetDpiX(), CScreenDpi::GetDpiY(),
                              caption > 0 ? caption : frame.style()->pixelMetric(QStyle::PM_TitleBarHeight));
        break;
    }
    case KvArrangement::SideBySide:
        moves = SideBySideLayout(windows, work);
        break;
    case KvArrangement::Stacked:
        moves = StackedLayout(windows, work);
        break;
    case KvArrangement::Tile:
        moves = TileLayout(windows, work);
        break;
    }
    if (moves.empty())
        return;
    // One after the other, each answered before the next, so they come to the top in
    // this order.
    for (const KvWindowMove& move : moves) {
        // This window is placed directly instead of through a message to itself. A failed
        // placement is passed over, here and for the others, so one instance does not stop the
        // rest.
        if (move.window == own) {
            PlaceMainWindow(frame, move.rect);
        } else {
            KvInstanceMessage answer;
            AskInstance(move.window, PlaceMainWindowRequest(move.rect), answer, kArrangeTimeoutMs);
        }
    }
    // The layout may have placed this window before others, so it is brought back to the front at
    // the end.
    frame.raise();
    frame.activateWindow();
}
