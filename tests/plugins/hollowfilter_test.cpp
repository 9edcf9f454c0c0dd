// The hollow filter through its C interface: reversed contours, the appended box
// that follows the metrics, and the refusal of a second run.

#include "filtertest.h"

#include "platform/codepage932.h"

using namespace filtertest;

namespace {

std::vector<FLT_POINT> Box(int ascent, int descent, int advance)
{
    return {Pt(0, ascent, FLT_PT_START | FLT_PT_ONCURVE), Pt(advance, ascent),
            Pt(advance, -descent), Pt(0, -descent)};
}

QString Decoded(const char* cp932)
{
    return cp932 ? Cp932ToUnicode(QByteArrayView(cp932)).value_or(QStringLiteral("<undecodable>"))
                 : QString();
}

} // namespace

TEST(HollowFilter, ReversesEveryContourAndAppendsTheBox)
{
    Filter hollow("hollow");
    ASSERT_TRUE(hollow.Ok()) << hollow.Error().toStdString();
    const unsigned start = FLT_PT_START | FLT_PT_ONCURVE;
    const Metrics m{1000, 880, 120, 1000};
    struct Case {
        const char* what;
        std::vector<FLT_POINT> in;
        std::vector<FLT_POINT> expected; // before the box
    };
    const Case cases[] = {
        {"empty glyph", {}, {}},
        {"a, b, c, d gives a, d, c, b",
         {Pt(1, 1, start), Pt(2, 2, 0), Pt(3, 3), Pt(4, 4, 0)},
         {Pt(1, 1, start), Pt(4, 4, 0), Pt(3, 3), Pt(2, 2, 0)}},
        {"two contours, points before the first start dropped",
         {Pt(9, 9), Pt(1, 1, start), Pt(2, 2), Pt(3, 3), Pt(5, 5, start), Pt(6, 6), Pt(7, 7, 0)},
         {Pt(1, 1, start), Pt(3, 3), Pt(2, 2), Pt(5, 5, start), Pt(7, 7, 0), Pt(6, 6)}},
        {"a last start alone is written once",
         {Pt(1, 1, start), Pt(2, 2), Pt(3, 3), Pt(8, 8, start)},
         {Pt(1, 1, start), Pt(3, 3), Pt(2, 2), Pt(8, 8, start)}},
        {"flags travel with their points", // selected and off-curve bits kept
         {Pt(1, 1, start | FLT_PT_SELECTED), Pt(2, 2, FLT_PT_SELECTED), Pt(3, 3, 0)},
         {Pt(1, 1, start | FLT_PT_SELECTED), Pt(3, 3, 0), Pt(2, 2, FLT_PT_SELECTED)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FLT_POINT> expected = c.expected;
        const std::vector<FLT_POINT> box = Box(880, 120, 1000);
        expected.insert(expected.end(), box.begin(), box.end());
        EXPECT_EQ(hollow.Run(c.in, m), expected);
    }
}

TEST(HollowFilter, TheBoxFollowsTheMetricsAndStaysInSixteenBits)
{
    Filter hollow("hollow");
    ASSERT_TRUE(hollow.Ok());
    EXPECT_EQ(hollow.Run({}, {2048, 1802, 246, 2048}), Box(1802, 246, 2048));
    // An advance above 32767 and a descent of -32768 clamp rather than wrap.
    const std::vector<FLT_POINT> box = hollow.Run({}, {1000, 100, -32768, 40000});
    EXPECT_EQ(box, (std::vector<FLT_POINT>{Pt(0, 100, FLT_PT_START | FLT_PT_ONCURVE),
                                           Pt(32767, 100), Pt(32767, 32767), Pt(0, 32767)}));
}

TEST(HollowFilter, ASecondRunIsRefusedWithItsMessage)
{
    Filter hollow("hollow");
    ASSERT_TRUE(hollow.Ok());
    const Metrics m{1000, 880, 120, 1000};
    const std::vector<FLT_POINT> once = hollow.Run(Contour({{100, 100}, {100, 500}, {500, 500}}), m);
    ASSERT_EQ(once.size(), 7u);

    ASSERT_EQ(hollow.Initialize(), 1);
    std::vector<FLT_POINT> twice;
    EXPECT_EQ(hollow.Convert(once, &twice, m), 0);
    EXPECT_EQ(Decoded(hollow.LastErrorMessage()), QStringLiteral("すでに実行済みです。"));
    hollow.Library().Shutdown()();

    // Initialisation clears the error of the library that stayed loaded.
    ASSERT_EQ(hollow.Initialize(), 1);
    EXPECT_EQ(hollow.LastErrorMessage(), nullptr);

    // Only the exact box counts: other metrics, a moved point or a selected one
    // (the host sends 0x0004 for selected points) get a second box.
    struct Case {
        const char* what;
        Metrics metrics;
        int changed; // index into the box, -1 none
        int dx;
        unsigned addFlags;
    };
    const Case cases[] = {
        {"other ascent", {1000, 900, 120, 1000}, -1, 0, 0},
        {"a box point moved", m, 2, 1, 0},
        {"a box point selected", m, 0, 0, FLT_PT_SELECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FLT_POINT> in = once;
        if (c.changed >= 0) {
            in[3 + c.changed].x = int16_t(in[3 + c.changed].x + c.dx);
            in[3 + c.changed].flags = uint16_t(in[3 + c.changed].flags | c.addFlags);
        }
        EXPECT_EQ(hollow.Run(in, c.metrics).size(), in.size() + 4);
    }
    hollow.Library().Shutdown()();
}

TEST(HollowFilter, BuffersBelongToTheFilter)
{
    Filter hollow("hollow");
    ASSERT_TRUE(hollow.Ok());
    ASSERT_EQ(hollow.Initialize(), 1);
    // Count 0 still returns the box in a filter-owned array; a second convert frees
    // the first array (the sanitizer build would report the leak otherwise).
    FLT_POINT* first = nullptr;
    FLT_POINT* second = nullptr;
    int count = 0;
    ASSERT_EQ(hollow.Library().Convert()(1000, 880, 120, 1000, nullptr, 0, &first, &count), 1);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(hollow.Library().Convert()(1000, 880, 120, 1000, nullptr, 0, &second, &count), 1);
    EXPECT_EQ(std::vector<FLT_POINT>(second, second + count), Box(880, 120, 1000));
    EXPECT_EQ(hollow.Library().Convert()(1000, 880, 120, 1000, nullptr, -3, &second, &count), 0);
    EXPECT_EQ(hollow.LastErrorMessage(), nullptr);
    hollow.Library().Shutdown()();
}
