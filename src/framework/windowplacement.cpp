#include "framework/windowplacement.h"

#include <QStringList>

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
    if (parts.size() < 10)
        return std::nullopt;
    bool ok = true;
    const auto u = [&](int i) {
        bool good = false;
        const uint v = parts[i].trimmed().toUInt(&good);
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
