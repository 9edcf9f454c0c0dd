#pragma once
// Helpers of the filter tests: the built filter libraries, glyphs written as point
// lists, and the filters' ini files in the test's configuration folder.

#include "platform/pluginlibrary.h"
#include "plugins/filterplugin.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

inline bool operator==(const FLT_POINT& a, const FLT_POINT& b)
{
    return a.x == b.x && a.y == b.y && a.flags == b.flags;
}

inline std::ostream& operator<<(std::ostream& os, const FLT_POINT& p)
{
    return os << '(' << p.x << ", " << p.y << ", 0x" << std::hex << p.flags << std::dec << ')';
}

namespace filtertest {

// The absolute path of a built filter ("bold", "slim", "hollow").
inline QString FilterPath(const char* name)
{
    return QString::fromUtf8(KANVEL_FILTER_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

inline FLT_POINT Pt(int x, int y, unsigned flags = FLT_PT_ONCURVE)
{
    return FLT_POINT{int16_t(x), int16_t(y), uint16_t(flags)};
}

// One contour of on-curve points, its first point marked as the host marks it.
inline std::vector<FLT_POINT> Contour(std::initializer_list<std::pair<int, int>> points)
{
    std::vector<FLT_POINT> c;
    for (const auto& [x, y] : points)
        c.push_back(Pt(x, y, c.empty() ? FLT_PT_START | FLT_PT_ONCURVE : FLT_PT_ONCURVE));
    return c;
}

inline std::vector<FLT_POINT> Join(std::initializer_list<std::vector<FLT_POINT>> contours)
{
    std::vector<FLT_POINT> all;
    for (const auto& c : contours)
        all.insert(all.end(), c.begin(), c.end());
    return all;
}

struct Metrics {
    uint16_t em = 1024;
    int16_t ascent = 880;
    int16_t descent = 120;
    uint16_t advance = 1000;
};

// A loaded filter with the functions a run needs.
class Filter {
public:
    explicit Filter(const char* name) : m_library(FilterPath(name))
    {
        m_ok = m_library.Require({PluginLibrary::Function::Initialize, PluginLibrary::Function::Convert,
                                  PluginLibrary::Function::Shutdown,
                                  PluginLibrary::Function::GetLastErrorMessage});
    }
    bool Ok() const { return m_ok; }
    QString Error() const { return m_library.ErrorString(); }
    PluginLibrary& Library() { return m_library; }

    int Initialize() { return m_library.Initialize()(14, 100); }

    // FLT_Convert; on success the result is copied out of the filter's array.
    int Convert(const std::vector<FLT_POINT>& in, std::vector<FLT_POINT>* result,
                const Metrics& m = {})
    {
        FLT_POINT* out = nullptr;
        int outCount = -1;
        const int ok = m_library.Convert()(m.em, m.ascent, m.descent, m.advance,
                                           in.empty() ? nullptr : in.data(), int(in.size()), &out,
                                           &outCount);
        result->clear();
        if (ok && outCount > 0)
            result->assign(out, out + outCount);
        return ok;
    }

    // A whole run as the host makes it: initialise, convert, copy, shut down.
    std::vector<FLT_POINT> Run(const std::vector<FLT_POINT>& in, const Metrics& m = {})
    {
        std::vector<FLT_POINT> result;
        EXPECT_EQ(Initialize(), 1);
        EXPECT_EQ(Convert(in, &result, m), 1);
        m_library.Shutdown()();
        return result;
    }

    const char* LastErrorMessage() { return m_library.GetLastErrorMessage()(); }

private:
    PluginLibrary m_library;
    bool m_ok = false;
};

// The folder of the bold and slim ini files, under the test's XDG_CONFIG_HOME.
inline QString IniFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tornvik System/Kanvel");
}

inline QString IniPath(const char* fileName)
{
    return IniFolder() + u'/' + QString::fromLatin1(fileName);
}

inline void WriteIni(const char* fileName, const QByteArray& text)
{
    QDir().mkpath(IniFolder());
    QFile f(IniPath(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Every test starts without ini files (and without their folder).
inline void RemoveIniFolder()
{
    QDir(IniFolder()).removeRecursively();
}

} // namespace filtertest
