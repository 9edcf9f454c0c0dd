// The bold/slim building blocks checked directly: the parallel test that tells
// the two builds apart (unreachable with integer input through the interface),
// the rate conversion, and the ini file rules.

#include "plugins/bold/filtersettings.h"
#include "plugins/bold/outlineoffset.h"
#include "plugins/bold/privateprofile.h"

#include "testenv.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace boldslim;

TEST(OutlineOffset, NearlyParallelEdgesAreParallelForBoldOnlyAndNeverLeaveTheLimit)
{
    // A stroke that turns back on itself, slopes 1e-6 and 1e-6 - 1e-12: parallel
    // within bold's tolerance (B moves sideways by d), not for slim's exact test,
    // whose moved edges, 2d apart, meet far away and are pulled back to 3d.
    const PointD a{0, 0};
    const PointD b{1e6, 1};
    const PointD c{0, 1e-6};
    const PointD bold = OffsetVertex(a, b, c, 8, kBoldRules);
    EXPECT_NEAR(std::hypot(bold.x - b.x, bold.y - b.y), 8, 1e-6); // P2
    EXPECT_NEAR(bold.y, 1 - 8, 1e-3); // to the left of travel going back: down
    const PointD slim = OffsetVertex(a, b, c, 8, kSlimRules);
    EXPECT_NEAR(std::hypot(slim.x - b.x, slim.y - b.y), 24, 1e-6);

    // Exactly equal slopes are parallel for both.
    const PointD line = OffsetVertex({0, 0}, {10, 5}, {20, 10}, 8, kSlimRules);
    EXPECT_NEAR(std::hypot(line.x - 10, line.y - 5), 8, 1e-9);

    // Degenerate edges (a repeated point) stay finite.
    for (const OffsetRules& rules : {kBoldRules, kSlimRules}) {
        const PointD p = OffsetVertex({5, 5}, {5, 5}, {5, 5}, 8, rules);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        const PointD q = OffsetVertex({0, 0}, {5, 5}, {5, 5}, 8, rules);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
}

TEST(FilterSettings, RatesConvertBetweenEmsWithinTheSliderRange)
{
    struct Case {
        int rate, fromEm, toEm, expected;
    };
    const Case cases[] = {
        {8, 1024, 2048, 16},
        {20, 1024, 512, 10},
        {100, 1024, 256, 6}, // capped at 256 * 6 / 256
        {-5, 1024, 1024, 0},
        {7, 1024, 1000, 6},  // truncated
        {8, 0, 1024, 8},     // a stored em of 0 stands for 1024
        {1535, 65535, 65535, 1535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " @ " << c.fromEm << " -> " << c.toEm);
        EXPECT_EQ(ConvertRate(c.rate, c.fromEm, c.toEm), c.expected);
    }
    EXPECT_EQ(MaxRate(1024), 24);
    EXPECT_EQ(MaxRate(0), 0);
}

TEST(PrivateProfileFile, IntegersAreReadFromTheLeadingDigits)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12", 12}, {"  -7x", -7}, {"+5", 5}, {"abc", 0}, {"", 0}, {"3.9", 3},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrivateProfile::ParseLeadingInt(c.text), c.expected);
    }
}

TEST(PrivateProfileFile, WritesChangeOnlyTheirLinesAndCreateTheFolder)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("ini"));
    const QString path = dir + QStringLiteral("/new folder/sub/test.ini");
    {
        QFile::remove(path);
        PrivateProfile ini = PrivateProfile::Load(path); // missing: empty
        EXPECT_EQ(ini.GetInt("Environment", "UnitsPerEm", 1024), 1024);
    }
    // An existing file with comments, another section and a key in other case.
    const QString existing = dir + QStringLiteral("/existing.ini");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; kept\r\n[environment]\r\nmodifysize=0\r\n\r\n[Other]\r\nModifySize=7\r\n");
    }
    PrivateProfile ini = PrivateProfile::Load(existing);
    EXPECT_EQ(ini.GetInt("Environment", "ModifySize", 5), 0);
    ini.SetInt("Environment", "ModifySize", 1);   // replaces the line
    ini.SetInt("Environment", "UnitsPerEm", 2048); // goes into the section
    ini.SetInt("Third", "Key", -3);                // a new section at the end
    ASSERT_TRUE(ini.Save(existing));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; kept\n[environment]\nModifySize=1\nUnitsPerEm=2048\n\n"
                                      "[Other]\nModifySize=7\n[Third]\nKey=-3\n"));

    // The settings writer makes the folder and writes what another reader sees.
    FilterSettings s;
    s.unitsPerEm = 512;
    s.rateX = 3;
    s.rateY = 12;
    s.keepSize = true;
    ASSERT_TRUE(WriteFilterSettings(path, s));
    QSettings check(path, QSettings::IniFormat);
    EXPECT_EQ(check.value(QStringLiteral("Environment/UnitsPerEm")).toInt(), 512);
    EXPECT_EQ(check.value(QStringLiteral("Environment/DistanceRateX")).toInt(), 3);
    EXPECT_EQ(check.value(QStringLiteral("Environment/DistanceRateY")).toInt(), 12);
    EXPECT_EQ(check.value(QStringLiteral("Environment/ModifySize")).toInt(), 1);
    EXPECT_EQ(check.value(QStringLiteral("Environment/ShowEnvironmentWhenDo")).toInt(), 0);
    const FilterSettings back = ReadFilterSettings(path);
    EXPECT_EQ(back.unitsPerEm, 512);
    EXPECT_EQ(back.rateY, 12);

    // Without a place to write, nothing is written and the write says so.
    EXPECT_FALSE(WriteFilterSettings(QString(), s));
    EXPECT_FALSE(WriteFilterSettings(existing + QStringLiteral("/below a file/x.ini"), s));
}
