/*
 * Turns a saved window placement into one line of text and back, and keeps windows within a
 * screen's available area. Format and Parse share one field order, so a change to either needs the
 * same change in the other. PlaceWindowOnScreen picks the screen and frame margins, centres a
 * window not yet visible if asked, and leaves the moving and shrinking to FitWindowGeometry, which
 * works on plain rectangles.
 */
#include "framework/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

QString KvWindowPlacement::Format() const
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
        .arg(flags)
        .arg(showCmd)
        .arg(minX)
        .arg(minY)
        .arg(maxX)
        .arg(maxY)
        .arg(left)
        .arg(top)
        .arg(right)
        .arg(bottom);
}

std::optional<KvWindowPlacement> KvWindowPlacement::Parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Parts after the tenth are ignored.
    if (parts.size() < 10)
        return std::nullopt;
    bool ok = true;
    const auto u = [&](int i) {
        bool good = false;
        const uint v = parts[i].trimmed().toUInt(&good);
        // One bad number clears ok for good, so a single test after all ten fields is enough.
        ok = ok && good;
        return uint32_t(v);
    };
    const auto d = [&](int i) {
        bool good = false;
        const int v = parts[i].trimmed().toInt(&good);
        ok = ok && good;
        return v;
    };
    KvWindowPlacement p;
    p.flags = u(0);
    p.showCmd = u(1);
    p.minX = d(2);
    p.minY = d(3);
    p.maxX = d(4);
    p.maxY = d(5);
    p.left = d(6);
    p.top = d(7);
    p.right = d(8);
    p.bottom = d(9);
    if (!ok)
        return std::nullopt;
    return p;
}

QRect FitWindowGeometry(QRect geometry, const QRect& available, const QMargins& frame)
{
    const QRect inside = available.marginsRemoved(frame);
    // Margins that use up the whole area leave nothing to fit into.
    if (inside.isEmpty())
        return geometry;
    geometry.setWidth(std::min(geometry.width(), inside.width()));
    geometry.setHeight(std::min(geometry.height(), inside.height()));
    // The size is cut first, so the upper bound cannot fall below the lower one, as std::clamp
    // requires. QRect::right() is left + width - 1, hence the + 1: inside from 4 to 1915 and a
    // width of 800 allow a left of at most 1116.
    geometry.moveLeft(std::clamp(geometry.left(), inside.left(), inside.right() + 1 - geometry.width()));
    geometry.moveTop(std::clamp(geometry.top(), inside.top(), inside.bottom() + 1 - geometry.height()));
    return geometry;
}

void PlaceWindowOnScreen(QWidget& window, const QWidget* owner, bool centred)
{
    const QWidget* shownOwner = owner && owner->isVisible() ? owner->window() : nullptr;
    QScreen* screen = shownOwner ? shownOwner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window system will put around it: the owner's, else the usual
    // title bar and borders.
    QMargins frame(4, 30, 4, 4);
    if (shownOwner) {
        const QRect outer = shownOwner->frameGeometry(), inner = shownOwner->geometry();
        const QMargins owners(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
        // Without a measurable frame on the owner, the usual margins stay.
        if (owners != QMargins())
            frame = owners;
    }
    QRect geometry = window.geometry();
    if (centred && !window.isVisible()) {
        const QPoint centre = shownOwner ? shownOwner->frameGeometry().center() : screen->availableGeometry().center();
        geometry.moveCenter(centre);
    }
    const QRect fitted = FitWindowGeometry(geometry, screen->availableGeometry(), frame);
    if (fitted != window.geometry())
        window.setGeometry(fitted);
}
