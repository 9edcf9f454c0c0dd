// glyf: the encoder (flag runs, deltas, padding, contours left out, the shift), the
// written glyph decoded by fontTools (the independent oracle) and by the table's own
// decoder, and the decoder on stored bytes (flag repeats, deltas, damaged data,
// composite glyphs through their component offsets, nested composites to their
// limits).

#include "fakehost.h"
#include "fontwritechecks.h"
#include "glyfoutlines.h"

#include "fontfile/glyftable.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace {

using glyfoutline::Contour;
using glyfoutline::Join;
using glyfoutline::P;

// n on-curve points one unit apart along x: every point has the same flag (x short
// and positive, y unchanged).
std::vector<CGlyphPoint> SameFlagContour(int n)
{
    std::vector<P> pts;
    for (int i = 1; i <= n; ++i)
        pts.push_back({i, 0});
    return Contour(pts);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b.at(at) << 8 | b.at(at + 1));
}

// The flag bytes of an encoded glyph without instructions: behind the header, the
// end points and the instruction length.
std::vector<uint8_t> PackedFlagsOf(const std::vector<uint8_t>& glyph, size_t packedCount)
{
    const size_t contours = U16(glyph, 0);
    const size_t at = 10 + 2 * contours + 2;
    return std::vector<uint8_t>(glyph.begin() + ptrdiff_t(at), glyph.begin() + ptrdiff_t(at + packedCount));
}

QString Hex(const std::vector<uint8_t>& b)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex());
}

// ---------------------------------------------------------------------------
// Flag runs

TEST(GlyfEncodeFlags, RunsNeverCountMoreThan255Repeats)
{
    constexpr uint8_t f = 0x33;          // on curve, x short positive, y same
    constexpr uint8_t r = f | 0x08;      // the same with the repeat bit
    struct Case {
        int points;
        std::vector<uint8_t> packed;
    };
    const Case cases[] = {
        {1, {f}},
        {2, {r, 1}},
        {255, {r, 254}},
        {256, {r, 255}},
        {257, {r, 255, f}},
        {258, {r, 255, r, 1}},
        {300, {r, 255, r, 43}},
        {512, {r, 255, r, 255}},
        {513, {r, 255, r, 255, f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<uint8_t> flags(size_t(c.points), f);
        EXPECT_EQ(PackGlyphFlags(flags), c.packed);
        // The same runs inside a whole glyph, where the first point's delta is 1 too
        // (a contour needs two points at least to be complete).
        if (c.points < 2)
            continue;
        const EncodedGlyph g = EncodeSimpleGlyph(SameFlagContour(c.points), {}, 0, 0);
        EXPECT_EQ(PackedFlagsOf(g.bytes, c.packed.size()), c.packed);
    }
    EXPECT_EQ(PackGlyphFlags(std::vector<uint8_t>{1, 0, 1, 1, 0}), (std::vector<uint8_t>{1, 0, 1 | 8, 1, 0}));
}

// ---------------------------------------------------------------------------
// Layout of one glyph

TEST(GlyfEncode, ShortAndLongDeltasCarryTheirBits)
{
    // x steps +100, -100, +256 (too far for a byte), y constant then -1.
    const EncodedGlyph g = EncodeSimpleGlyph(Contour({{100, 0}, {200, 0}, {100, 0}, {356, -1}}), {}, 0, 0);
    ASSERT_EQ(U16(g.bytes, 0), 1);
    EXPECT_EQ(U16(g.bytes, 10), 3);   // end point
    EXPECT_EQ(U16(g.bytes, 12), 0);   // no instructions
    // Flags: +100 short positive (0x12), y same (0x20), on curve.
    EXPECT_EQ(g.bytes[14], 0x01 | 0x12 | 0x20 | 0x08);   // with the next point equal
    EXPECT_EQ(g.bytes[15], 1);                           // one repeat
    EXPECT_EQ(g.bytes[16], 0x01 | 0x02 | 0x20);          // -100: short, negative
    EXPECT_EQ(g.bytes[17], 0x01 | 0x04);                 // +256 as i16; y -1 short negative
    // x: 100, 100, 100 as bytes, then 256 as i16; y: 1 as a byte.
    const std::vector<uint8_t> coords(g.bytes.begin() + 18, g.bytes.begin() + 24);
    EXPECT_EQ(coords, (std::vector<uint8_t>{100, 100, 100, 0x01, 0x00, 1}));
    EXPECT_EQ(g.bytes.size(), 24u);
    EXPECT_EQ(g.xMin, 100);
    EXPECT_EQ(g.xMax, 356);
    EXPECT_EQ(g.yMin, -1);
    EXPECT_EQ(g.yMax, 0);
}

TEST(GlyfEncode, PadsTo4AndCountsInstructions)
{
    // 14 bytes of header, end point and instruction length, 16 of instructions, 3 flags
    // and two i16 values: 37 bytes, padded with three zeros.
    const std::vector<uint8_t> program(16, 0xB0);
    const EncodedGlyph g = EncodeSimpleGlyph(Contour({{0, 0}, {1000, 0}, {1000, 1000}}), program, 0, 0);
    ASSERT_EQ(g.bytes.size(), 40u);
    EXPECT_EQ(U16(g.bytes, 12), 16);
    EXPECT_EQ((std::vector<uint8_t>(g.bytes.end() - 3, g.bytes.end())), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(g.bytes[35], 0x03);   // the last y value, 1000 = 0x03E8, ends before the padding
    EXPECT_EQ(g.bytes[36], 0xE8);
}

TEST(GlyfEncode, IncompleteContoursAreLeftOut)
{
    // No complete contour: nothing at all.
    std::vector<CGlyphPoint> open = SameFlagContour(3);
    open.back().flags &= uint16_t(~kPointContourEnd);
    EncodedGlyph g = EncodeSimpleGlyph(open, {}, 0, 0);
    EXPECT_TRUE(g.bytes.empty());
    EXPECT_EQ(g.xMin | g.yMin | g.xMax | g.yMax, 0);

    // A closed contour, a dangling point, another closed contour: the dangling point
    // moves neither the box nor the second contour's end point.
    std::vector<CGlyphPoint> outline = Join({Contour({{0, 0}, {10, 0}, {10, 10}}),
                                             {CGlyphPoint(int16_t(-500), int16_t(900), kPointOnCurve)},
                                             Contour({{20, 20}, {30, 20}, {30, 30}, {20, 30}})});
    const std::vector<CGlyphPoint> before = outline;
    g = EncodeSimpleGlyph(outline, {}, 0, 0);
    EXPECT_EQ(outline, before);
    ASSERT_EQ(U16(g.bytes, 0), 2);
    EXPECT_EQ(U16(g.bytes, 10), 2);
    EXPECT_EQ(U16(g.bytes, 12), 6);
    EXPECT_EQ(g.xMin, 0);
    EXPECT_EQ(g.yMax, 30);
}

TEST(GlyfEncode, ShiftMovesTheGlyphNotTheOutline)
{
    const std::vector<CGlyphPoint> outline = Contour({{0, 0}, {100, 0}, {100, 100}});
    const EncodedGlyph g = EncodeSimpleGlyph(outline, {}, 50, -20);
    EXPECT_EQ(outline, Contour({{0, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(g.xMin, 50);
    EXPECT_EQ(g.yMin, -20);
    EXPECT_EQ(g.xMax, 150);
    EXPECT_EQ(g.yMax, 80);
}

TEST(GlyfEncode, RefusesWhatTheFormatCannotHold)
{
    // Neighbours 32768 apart: a 16-bit delta would wrap.
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{-16384, 0}, {16384, 0}, {0, 10}}), {}, 0, 0), InvalidArgumentException);
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{0, 32767}, {0, -2}, {5, 5}}), {}, 0, 0), InvalidArgumentException);
    // Shifted off the 16-bit range.
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{32000, 0}, {0, 0}, {0, 10}}), {}, 1000, 0), InvalidArgumentException);
    // More points than end points can count.
    EXPECT_THROW((void)EncodeSimpleGlyph(SameFlagContour(70000), {}, 0, 0), InvalidArgumentException);
    // Exactly 32767 apart still fits.
    EXPECT_NO_THROW((void)EncodeSimpleGlyph(Contour({{-16384, 0}, {16383, 0}, {0, 10}}), {}, 0, 0));
    // A glyph wider than a delta can reach, walked in steps that fit, and one moved to
    // the very ends of the range: nothing to refuse.
    const EncodedGlyph wide = EncodeSimpleGlyph(Contour({{-20000, 0}, {0, 30000}, {20000, 0}, {0, -30000}}), {}, 0, 0);
    EXPECT_EQ(std::vector<int>({wide.xMin, wide.yMin, wide.xMax, wide.yMax}), std::vector<int>({-20000, -30000, 20000, 30000}));
    EXPECT_NO_THROW((void)EncodeSimpleGlyph(Contour({{-32000, 0}, {-32000, 10}, {-31990, 0}}), {}, -768, 32757));
}

// The format's simple-glyph layout written the plain way, one step per rule of the
// encoder's contract (complete contours only): every flag and delta chosen on its
// own, runs packed afterwards. Saved fonts must keep their bytes whatever the encoder
// does to go faster, so its output is compared with this byte for byte.
std::vector<uint8_t> PlainSimpleGlyph(const std::vector<CGlyphPoint>& outline, const std::vector<uint8_t>& program,
                                      int dx, int dy)
{
    std::vector<uint8_t> flags, xs, ys;
    std::vector<uint16_t> ends;
    int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768, px = 0, py = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const int x = outline[i].x + dx, y = outline[i].y + dy;
        xMin = std::min(xMin, x), yMin = std::min(yMin, y), xMax = std::max(xMax, x), yMax = std::max(yMax, y);
        uint8_t f = outline[i].IsOnCurve() ? 0x01 : 0;
        auto delta = [&f](int d, uint8_t shortBit, uint8_t sameBit, std::vector<uint8_t>& out) {
            if (d == 0) {
                f |= sameBit;
            } else if (d >= -255 && d <= 255) {
                f |= shortBit | (d > 0 ? sameBit : 0);
                out.push_back(uint8_t(std::abs(d)));
            } else {
                out.push_back(uint8_t(uint16_t(d) >> 8));
                out.push_back(uint8_t(d));
            }
        };
        delta(x - px, 0x02, 0x10, xs);
        delta(y - py, 0x04, 0x20, ys);
        px = x, py = y;
        flags.push_back(f);
        if (outline[i].IsContourEnd())
            ends.push_back(uint16_t(i));
    }
    BinaryWriter out;
    out.i16(int16_t(ends.size()));
    for (int v : {xMin, yMin, xMax, yMax})
        out.i16(int16_t(v));
    for (uint16_t e : ends)
        out.u16(e);
    out.u16(uint16_t(program.size()));
    out.bytes(program);
    out.bytes(PackGlyphFlags(flags));
    out.bytes(xs);
    out.bytes(ys);
    std::vector<uint8_t> bytes = out.release();
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

TEST(GlyfEncode, WritesTheSameBytesAsThePlainLayout)
{
    // Outlines of random contours whose steps fall on every form of delta (none,
    // one byte either way, the byte limits, words), with flag runs long and short,
    // shifted and with instructions now and then.
    std::mt19937 random(58);
    const int steps[] = {0, 0, 0, 1, -1, 2, 100, -100, 254, 255, -255, 256, -256, 257, 1000, -4000};
    for (int round = 0; round < 400; ++round) {
        std::vector<CGlyphPoint> outline;
        const int contours = 1 + int(random() % 4);
        int x = int(random() % 2000) - 1000, y = int(random() % 2000) - 1000;
        for (int c = 0; c < contours; ++c) {
            std::vector<P> pts;
            const int n = round % 50 == 0 ? 300 + int(random() % 300) : 3 + int(random() % 40);
            const bool runs = random() % 3 == 0;   // a long stretch of one flag
            for (int i = 0; i < n; ++i) {
                x = std::clamp(x + steps[runs ? 3 : random() % std::size(steps)], -16000, 16000);
                y = std::clamp(y + steps[runs ? 0 : random() % std::size(steps)], -16000, 16000);
                pts.push_back({x, y, runs || random() % 3 != 0});
            }
            pts.front().on = true;
            const std::vector<CGlyphPoint> contour = Contour(pts);
            outline.insert(outline.end(), contour.begin(), contour.end());
        }
        const int dx = round % 4 == 0 ? int(random() % 200) - 100 : 0;
        const int dy = round % 5 == 0 ? int(random() % 200) - 100 : 0;
        std::vector<uint8_t> program(round % 7 == 0 ? random() % 40 : 0);
        for (uint8_t& b : program)
            b = uint8_t(random());
        SCOPED_TRACE(round);
        const EncodedGlyph g = EncodeSimpleGlyph(outline, program, int16_t(dx), int16_t(dy));
        ASSERT_EQ(Hex(g.bytes), Hex(PlainSimpleGlyph(outline, program, dx, dy)));
    }
}

TEST(GlyfEncode, DeltasAtTheEdgesOfTheRangeWriteTheSameBytesAsThePlainLayout)
{
    // Points anywhere in a window of the widest span the format takes, so that the
    // deltas reach ±32767 and the first point -32768 or 32767; one contour of every
    // length from 3 to 40, so that each form falls on every position of a block of
    // points the encoder handles together, and on the points after the last block.
    std::mt19937 random(5858);
    const int steps[] = {0, 1, -1, 255, -255, 256, -256, 32767, -32767, 12345};
    for (const int low : {-32768, -16384, 0}) {
        const int high = low + 32767;
        for (int n = 3; n <= 40; ++n) {
            for (int round = 0; round < 8; ++round) {
                std::vector<P> pts;
                int x = round % 2 == 0 ? low : high, y = round % 3 == 0 ? high : low;
                for (int i = 0; i < n; ++i) {
                    if (i > 0) {
                        const int sx = steps[random() % std::size(steps)], sy = steps[random() % std::size(steps)];
                        x = x + sx >= low && x + sx <= high ? x + sx : x - sx >= low && x - sx <= high ? x - sx : x;
                        y = y + sy >= low && y + sy <= high ? y + sy : y - sy >= low && y - sy <= high ? y - sy : y;
                    }
                    pts.push_back({x, y, random() % 2 == 0});
                }
                pts.front().on = true;
                const std::vector<CGlyphPoint> outline = Contour(pts);
                SCOPED_TRACE(testing::Message() << "window from " << low << ", " << n << " points, round " << round);
                const EncodedGlyph g = EncodeSimpleGlyph(outline, {}, 0, 0);
                ASSERT_EQ(Hex(g.bytes), Hex(PlainSimpleGlyph(outline, {}, 0, 0)));
            }
        }
    }
}

// A start point flagged as a contour end too is written as an end point: the
// record's contour count must then count it, or a reader takes the contour count's
// worth of end points and reads the next one as the instruction length. Both the
// outline kept as it is and one with points to leave out.
TEST(GlyfEncode, ContourCountMatchesTheEndPointsWritten)
{
    // Plain ints, so that every point takes the constructor of 32-bit values.
    const int kOn = kPointOnCurve;
    const int kStart = kPointContourStart | kOn;
    const int kEnd = kPointContourEnd | kOn;
    const int kBoth = kPointContourStart | kPointContourEnd | kOn;
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> outline;
        std::vector<uint16_t> ends;   // in the points written
    };
    const std::vector<Case> cases = {
        {"start and end, then a run to an end", {{0, 0, kBoth}, {10, 0, kOn}, {10, 10, 0}, {0, 10, kEnd}}, {0, 3}},
        {"after a complete contour",
         {{0, 0, kStart}, {5, 0, kOn}, {5, 5, kEnd}, {20, 20, kBoth}, {30, 20, kOn}, {30, 30, kEnd}},
         {2, 3, 5}},
        {"behind points left out", {{-50, 0, kStart}, {-40, 0, kOn}, {0, 0, kBoth}, {10, 0, 0}, {10, 10, kEnd}},
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryWriter out;
        SimpleGlyphSummary summary;
        AppendSimpleGlyph(out, c.outline, {}, 0, 0, &summary);
        const std::vector<uint8_t> bytes(out.data().begin(), out.data().end());
        ASSERT_GE(bytes.size(), 12u);
        ASSERT_EQ(U16(bytes, 0), c.ends.size());
        for (size_t i = 0; i < c.ends.size(); ++i)
            EXPECT_EQ(U16(bytes, 10 + 2 * i), c.ends[i]) << "end " << i;
        EXPECT_EQ(U16(bytes, 10 + 2 * c.ends.size()), 0) << "instruction length";
        // What a save measures the font from is what a reader finds in the record.
        const std::optional<SimpleGlyphSummary> read = ReadSimpleGlyphSummary(BinaryReader(bytes), 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(std::tie(summary.numberOfContours, summary.lastEndPoint, summary.instructionLength),
                  std::tie(read->numberOfContours, read->lastEndPoint, read->instructionLength));
    }
}

// A whole glyf laid out straight into a large buffer, grown on the way from almost
// nothing, holds the same bytes as the glyphs written one by one.
TEST(GlyfEncode, LaidOutInPlaceAsWrittenOneByOne)
{
    std::vector<std::vector<CGlyphPoint>> outlines = {SameFlagContour(300), {},
                                                      Contour({{0, 0}, {0, 700, false}, {700, 700}}),
                                                      Join({Contour({{0, 0}, {1000, -4000}, {-3000, 2}}),
                                                            {CGlyphPoint(int16_t(9), int16_t(9), kPointOnCurve)},
                                                            Contour({{1, 1}, {2, 2}, {3, 1}})})};
    const std::vector<uint8_t> program = {0xB0, 0x01, 0x2F};
    LargeByteAppender inPlace(1);
    std::vector<uint8_t> oneByOne;
    for (const std::vector<CGlyphPoint>& outline : outlines) {
        for (int16_t shift : {int16_t(0), int16_t(-7)}) {
            SimpleGlyphSummary a{}, b{};
            const GlyphBox boxInPlace = AppendSimpleGlyph(inPlace, outline, program, shift, 0, &a);
            BinaryWriter single;
            const GlyphBox box = AppendSimpleGlyph(single, outline, program, shift, 0, &b);
            oneByOne.insert(oneByOne.end(), single.data().begin(), single.data().end());
            EXPECT_EQ(std::tie(boxInPlace.xMin, boxInPlace.yMin, boxInPlace.xMax, boxInPlace.yMax),
                      std::tie(box.xMin, box.yMin, box.xMax, box.yMax));
            EXPECT_EQ(std::tie(a.numberOfContours, a.lastEndPoint, a.xMax),
                      std::tie(b.numberOfContours, b.lastEndPoint, b.xMax));
        }
    }
    const std::span<const uint8_t> laid = inPlace.bytes();
    EXPECT_EQ(Hex(std::vector<uint8_t>(laid.begin(), laid.end())), Hex(oneByOne));
}

// ---------------------------------------------------------------------------
// The written glyphs, decoded by fontTools and by the editor's reader

struct OracleCase {
    const char* what;
    std::vector<CGlyphPoint> outline;
    bool readBack = true;   // false: the editor's reader drops its contours of fewer than three points
};

std::vector<OracleCase> OracleCases()
{
    std::vector<OracleCase> cases;
    for (int n : {255, 256, 257, 300, 511, 512, 513})
        cases.push_back({"same flag run", SameFlagContour(n)});
    // Deltas at the ends of the byte and word ranges, in both directions.
    cases.push_back({"byte and word limits",
                     Contour({{-32768, 0}, {-1, 255}, {254, 0}, {-1, -255}, {-257, 1}, {-1, 257}, {32766, -32511},
                              {32767, 256}, {0, 32767, false}, {-32768, 0}, {-32768, -32768}, {-1, -1, false}})});
    cases.push_back({"quadratic contours and a hole",
                     Join({Contour({{0, 0}, {0, 700, false}, {700, 700}, {700, 0, false}}),
                           Contour({{100, 100}, {600, 100}, {600, 600, false}, {100, 600}})})});
    // A run that crosses the 255/256 boundary while other flags interrupt it.
    std::vector<P> mixed;
    for (int i = 0; i < 600; ++i)
        mixed.push_back({i + 1, i == 256 || i == 300 ? 5 : 0, i % 97 != 0});
    mixed.front().on = true;
    cases.push_back({"interrupted runs", Contour(mixed)});
    // A contour of one point (its start flagged as an end) before a longer one.
    std::vector<CGlyphPoint> single = Contour({{40, 40}, {50, 40}, {50, 50}});
    single.front().flags |= kPointContourEnd;
    cases.push_back({"a start that ends its contour", single, false});
    return cases;
}

TEST(GlyfEncodeOracle, FontToolsDecodesTheWrittenOutline)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize not installed";
    const std::vector<OracleCase> cases = OracleCases();
    QJsonArray hex;
    std::vector<EncodedGlyph> encoded;
    for (const OracleCase& c : cases) {
        encoded.push_back(EncodeSimpleGlyph(c.outline, {}, 0, 0));
        hex.append(Hex(encoded.back().bytes));
    }
    const QJsonArray decoded =
        fontwrite::RunFontTools({QStringLiteral("glyphs")}, QJsonDocument(hex).toJson(QJsonDocument::Compact)).array();
    ASSERT_EQ(decoded.size(), qsizetype(cases.size()));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::vector<CGlyphPoint>& outline = cases[k].outline;
        const QJsonObject g = decoded[qsizetype(k)].toObject();
        const QJsonArray coords = g[QStringLiteral("coords")].toArray();
        const QJsonArray onCurve = g[QStringLiteral("onCurve")].toArray();
        ASSERT_EQ(coords.size(), qsizetype(outline.size()));
        std::vector<int> ends;
        for (size_t i = 0; i < outline.size(); ++i) {
            const QJsonArray p = coords[qsizetype(i)].toArray();
            EXPECT_EQ(p[0].toInt(), outline[i].x) << "point " << i;
            EXPECT_EQ(p[1].toInt(), outline[i].y) << "point " << i;
            EXPECT_EQ(onCurve[qsizetype(i)].toInt(), outline[i].IsOnCurve() ? 1 : 0) << "point " << i;
            if (outline[i].IsContourEnd())
                ends.push_back(int(i));
        }
        const QJsonArray endPts = g[QStringLiteral("endPts")].toArray();
        ASSERT_EQ(endPts.size(), qsizetype(ends.size()));
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_EQ(endPts[qsizetype(i)].toInt(), ends[i]);
        const QJsonArray box = g[QStringLiteral("box")].toArray();
        EXPECT_EQ(box[0].toInt(), encoded[k].xMin);
        EXPECT_EQ(box[1].toInt(), encoded[k].yMin);
        EXPECT_EQ(box[2].toInt(), encoded[k].xMax);
        EXPECT_EQ(box[3].toInt(), encoded[k].yMax);
    }
}

// ---------------------------------------------------------------------------
// Decoding

// A decode context over its own record of the glyph read last.
struct Decoder {
    KvGlyphHeader header;
    KvGlyphScratch scratch;
    GlyfDecodeContext context{header, scratch, {}, {}};
};

TEST(GlyfRoundTrip, TheDecoderGetsTheEncodedOutlineBack)
{
    for (const OracleCase& c : OracleCases()) {
        if (!c.readBack)
            continue;
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = EncodeSimpleGlyph(c.outline, {}, 0, 0).bytes;
        Decoder d;
        std::vector<CGlyphPoint> back;
        DecodeSimpleGlyph(d.context, back, BinaryReader(bytes), 0);
        EXPECT_EQ(back, c.outline);
    }

    // The record of the glyph read last: header, end points, instructions, flags and
    // the bytes the point data took.
    const std::vector<uint8_t> program = {0xB0, 0x01, 0x2A};
    const std::vector<CGlyphPoint> outline = Join({Contour({{0, 0}, {300, 0}, {300, 300, false}}),
                                                   Contour({{10, 10}, {20, 10}, {20, 20}, {10, 20}})});
    const EncodedGlyph g = EncodeSimpleGlyph(outline, program, 0, 0);
    Decoder d;
    std::vector<CGlyphPoint> back;
    ASSERT_EQ(DecodeGlyph(d.context, back, BinaryReader(g.bytes), 0), std::optional<int16_t>(0));
    EXPECT_EQ(back, outline);
    EXPECT_EQ(d.header.numberOfContours, 2);
    EXPECT_EQ(std::vector<int>({d.header.xMin, d.header.yMin, d.header.xMax, d.header.yMax}),
              std::vector<int>({g.xMin, g.yMin, g.xMax, g.yMax}));
    EXPECT_EQ(d.header.endPtsOfContours, (std::vector<uint16_t>{2, 6}));
    EXPECT_EQ(d.scratch.instructions, program);
    EXPECT_EQ(d.scratch.flags.size(), 7u);
    EXPECT_EQ(d.scratch.pointDataBytes, 7u + 6 + 5);   // seven flags, x of 2+2+1+1 bytes, y of 2+2+1
    EXPECT_FALSE(d.context.compositeWithInstructions);

    // An outline without a complete contour encodes as nothing, and a stored glyph
    // without contours decodes as nothing, emptying the instructions kept.
    std::vector<CGlyphPoint> open = Contour({{0, 0}, {5, 0}, {5, 5}});
    open.back().flags &= uint16_t(~kPointContourEnd);
    EXPECT_TRUE(EncodeSimpleGlyph(open, program, 0, 0).bytes.empty());
    BinaryWriter empty;
    for (int field = 0; field < 5; ++field)
        empty.i16(0);
    const std::vector<uint8_t> emptyGlyph = empty.release();
    back = outline;
    EXPECT_EQ(DecodeGlyph(d.context, back, BinaryReader(emptyGlyph), 0), std::nullopt);
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(d.scratch.instructions.empty());
    // A header outside glyf, or cut short.
    EXPECT_EQ(DecodeGlyph(d.context, back, BinaryReader(emptyGlyph), 12), std::nullopt);
    EXPECT_EQ(DecodeGlyph(d.context, back, BinaryReader(std::span(emptyGlyph).first(9)), 0), std::nullopt);
    EXPECT_EQ(DecodeGlyph(d.context, back, BinaryReader(emptyGlyph), -2), std::nullopt);
}

TEST(GlyfDecode, ASimpleGlyphAppendsWholeOrNotAtAll)
{
    // Glyphs whose contours all begin on-curve, and one whose second contour begins
    // off-curve (rotated on reading), each appended behind points already there, as a
    // composite's components are. Cut short anywhere in its point data, a glyph adds
    // nothing and leaves the points before it as they were.
    const std::vector<CGlyphPoint> before = Contour({{-5, -5}, {-1, -5}, {-1, -1}});
    const std::vector<CGlyphPoint> onCurveStarts = Join({Contour({{0, 0}, {300, 0}, {300, 300, false}}),
                                                         Contour({{10, 10}, {20, 10}, {20, 20}, {10, 20}})});
    const std::vector<CGlyphPoint> offCurveStart = Join({Contour({{0, 0}, {300, 0}, {300, 300}}),
                                                         Contour({{10, 10, false}, {20, 10}, {20, 20, false}, {10, 20}})});
    const std::vector<CGlyphPoint> rotated = Join({Contour({{0, 0}, {300, 0}, {300, 300}}),
                                                   Contour({{20, 10}, {20, 20, false}, {10, 20}, {10, 10, false}})});

    struct Case {
        const char* what;
        const std::vector<CGlyphPoint>& stored;
        const std::vector<CGlyphPoint>& read;
    };
    const Case cases[] = {{"every contour begins on-curve", onCurveStarts, onCurveStarts},
                          {"a contour begins off-curve", offCurveStart, rotated}};
    Decoder d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EncodedGlyph g = EncodeSimpleGlyph(c.stored, {}, 0, 0);
        ASSERT_FALSE(g.bytes.empty());
        const size_t pointData = 10 + 2 * 2 + 2;   // header, two end points, instruction length
        std::vector<CGlyphPoint> expected = before;
        expected.insert(expected.end(), c.read.begin(), c.read.end());
        for (size_t cut = pointData; cut <= g.bytes.size(); ++cut) {
            std::vector<CGlyphPoint> points = before;
            DecodeSimpleGlyph(d.context, points, BinaryReader(std::span(g.bytes).first(cut)), 0);
            if (cut >= pointData + d.scratch.pointDataBytes && d.scratch.pointDataBytes > 0)
                EXPECT_EQ(points, expected) << cut;
            else
                EXPECT_EQ(points, before) << cut;
        }
        // The last round read the whole glyph.
        EXPECT_GT(d.scratch.pointDataBytes, 0u);
        EXPECT_EQ(d.scratch.flags.size(), c.stored.size());
    }
}

TEST(GlyfDecode, PointDataFlagRepeatsAndDeltas)
{
    struct Case {
        const char* what;
        size_t points;
        std::vector<uint8_t> data;
        std::vector<uint8_t> flags;
        std::vector<int16_t> x, y;
    };
    const Case cases[] = {
        // On-curve with a repeat count of 5, which only two points remain for; the
        // coordinates are 16-bit deltas.
        {"repeat count past the last point", 3, {0x09, 5, 0, 10, 0, 10, 0, 10, 0, 0, 0, 5, 0, 5},
         {0x09, 0x09, 0x09}, {10, 20, 30}, {0, 5, 10}},
        // x +100 then -10 as bytes; y -5 as a byte, then unchanged (no byte).
        {"one-byte deltas and their signs", 2, {0x17, 0x22, 100, 10, 5}, {0x17, 0x22}, {100, 90}, {-5, -5}},
        // Two-byte deltas add up modulo 2^16.
        {"two-byte deltas wrap", 2, {0x01, 0x01, 0x7F, 0xFF, 0x00, 0x02, 0x80, 0x00, 0xFF, 0xFF},
         {0x01, 0x01}, {32767, -32767}, {-32768, 32767}},
        {"no points", 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvGlyphScratch s;
        ASSERT_TRUE(DecodeGlyphPointData(s, c.data, c.points));
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.xCoordinates, c.x);
        EXPECT_EQ(s.yCoordinates, c.y);
        EXPECT_EQ(s.pointDataBytes, c.data.size());
    }

    // Data cut short anywhere: no flag, no repeat count, a missing x byte or y word.
    // Three points: two of 16-bit x and y, then one of 16-bit x and a byte of y.
    const std::vector<uint8_t> whole = {0x09, 1, 0x05, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 7};
    KvGlyphScratch s;
    ASSERT_TRUE(DecodeGlyphPointData(s, whole, 3));
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(DecodeGlyphPointData(s, std::span(whole).first(cut), 3)) << cut;
}

// The point data read the plain way, one byte at a time with a check before each:
// what the decoder, which reads most points without checks or branches, must match.
struct ReferencePointData {
    bool ok = false;
    std::vector<uint8_t> flags;
    std::vector<int16_t> x, y;
    size_t bytes = 0;
};

ReferencePointData ReadPointDataPlainly(const std::vector<uint8_t>& data, size_t n)
{
    ReferencePointData r;
    size_t pos = 0;
    while (r.flags.size() < n) {
        if (pos >= data.size())
            return r;
        const uint8_t flag = data[pos++];
        r.flags.push_back(flag);
        if (flag & kGlyfRepeat) {
            if (pos >= data.size())
                return r;
            for (int k = data[pos++]; k > 0 && r.flags.size() < n; --k)
                r.flags.push_back(flag);
        }
    }
    for (const auto& [out, shortBit, sameBit] : {std::tuple{&r.x, kGlyfXShort, kGlyfXSameOrPositive},
                                                 std::tuple{&r.y, kGlyfYShort, kGlyfYSameOrPositive}}) {
        int value = 0;
        for (const uint8_t flag : r.flags) {
            if (flag & shortBit) {
                if (pos + 1 > data.size())
                    return r;
                value += (flag & sameBit) ? data[pos] : -data[pos];
                pos += 1;
            } else if (!(flag & sameBit)) {
                if (pos + 2 > data.size())
                    return r;
                value += int16_t(data[pos] << 8 | data[pos + 1]);
                pos += 2;
            }
            out->push_back(int16_t(uint16_t(value)));
        }
    }
    r.ok = true;
    r.bytes = pos;
    return r;
}

TEST(GlyfDecode, PointDataMatchesAPlainReadingOnRandomBytes)
{
    // Random flags and bytes, cut at random lengths: every mix of the three delta forms,
    // and data ending in the middle of either axis, where the unchecked reading must hand
    // over to the checked one.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        const size_t n = random() % 40;
        std::vector<uint8_t> data(random() % (5 * n + 3));
        for (uint8_t& b : data)
            b = uint8_t(random());
        // Repeats kept rare and short, so that most rounds have coordinates to read.
        for (size_t i = 0; i < std::min(n, data.size()); ++i)
            if (random() % 4 != 0)
                data[i] = uint8_t(data[i] & ~kGlyfRepeat);
        const ReferencePointData expected = ReadPointDataPlainly(data, n);
        KvGlyphScratch s;
        const bool ok = DecodeGlyphPointData(s, data, n);
        ASSERT_EQ(ok, expected.ok) << round;
        if (!ok)
            continue;
        ASSERT_EQ(s.flags, expected.flags) << round;
        ASSERT_EQ(s.xCoordinates, expected.x) << round;
        ASSERT_EQ(s.yCoordinates, expected.y) << round;
        ASSERT_EQ(s.pointDataBytes, expected.bytes) << round;
    }
}

// A composite glyph record: components (glyph, dx, dy as words) with a 2.14 scale on
// the first, MORE_COMPONENTS between them, and instructions behind the last.
std::vector<uint8_t> Composite(const std::vector<uint16_t>& glyphs, int16_t dx, int16_t dy, int16_t scale,
                               const std::vector<uint8_t>& instructions = {})
{
    BinaryWriter w;
    w.i16(-1);
    for (int field = 0; field < 4; ++field)
        w.i16(0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        uint16_t flags = kComponentArgsAreWords | 0x0002;
        if (i == 0)
            flags |= kComponentHaveScale;
        if (i + 1 < glyphs.size())
            flags |= kComponentMoreComponents;
        else if (!instructions.empty())
            flags |= kComponentHaveInstructions;
        w.u16(flags);
        w.u16(glyphs[i]);
        w.i16(dx);
        w.i16(dy);
        if (i == 0)
            w.i16(scale);
    }
    if (!instructions.empty()) {
        w.u16(uint16_t(instructions.size()));
        w.bytes(instructions);
    }
    return w.release();
}

TEST(GlyfDecode, OutlinesReadStraightIntoThePointsMatchAPlainReadingOnRandomBytes)
{
    // One contour beginning on-curve, so that its points are read straight into the
    // outline (several points at a time where the processor allows), over random flags
    // and deltas cut at random lengths: every mix of the delta forms at every position
    // of a block of points, and data ending in either axis.
    std::mt19937 random(4321);
    Decoder d;
    for (int round = 0; round < 20000; ++round) {
        const size_t n = 3 + random() % 60;
        std::vector<uint8_t> data(random() % 2 == 0 ? 5 * n : random() % (5 * n + 3));
        for (uint8_t& b : data)
            b = uint8_t(random());
        for (size_t i = 0; i < std::min(n, data.size()); ++i)
            if (random() % 8 != 0)
                data[i] = uint8_t(data[i] & ~kGlyfRepeat);
        if (!data.empty())
            data[0] |= kGlyfOnCurve;
        BinaryWriter record;
        for (const int v : {1, 0, 0, 0, 0, int(n - 1), 0})   // one contour, a box, its end, no instructions
            record.u16(uint16_t(v));
        record.bytes(data);
        const ReferencePointData expected = ReadPointDataPlainly(data, n);
        std::vector<CGlyphPoint> points;
        DecodeSimpleGlyph(d.context, points, BinaryReader(record.data()), 0);
        if (!expected.ok) {
            ASSERT_TRUE(points.empty()) << round;
            continue;
        }
        ASSERT_EQ(points.size(), n) << round;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t flags = uint16_t((expected.flags[i] & kGlyfOnCurve) | (i == 0 ? kPointContourStart : 0)
                                            | (i == n - 1 ? kPointContourEnd : 0));
            ASSERT_EQ(points[i], CGlyphPoint(expected.x[i], expected.y[i], flags)) << round << " point " << i;
        }
        ASSERT_EQ(d.scratch.pointDataBytes, expected.bytes) << round;
    }
}

TEST(GlyfDecode, CompositeComponentsThroughTheirOffsets)
{
    // glyf: glyph 1 a triangle, glyph 2 the composite (scale 0.5 and (100, -20) on
    // glyph 1, then itself, then glyph 9, which the offsets do not know, then glyph 1
    // moved again), glyph 3 a composite of 40000-point glyph 4 twice.
    const std::vector<uint8_t> triangle = EncodeSimpleGlyph(Contour({{200, 100}, {300, 100}, {200, 200}}), {}, 0, 0).bytes;
    const std::vector<uint8_t> composite = Composite({1, 2, 9, 1}, 100, -20, 0x2000, {0xB0, 0x00});
    std::vector<CGlyphPoint> many;
    for (int i = 0; i < 40000; ++i)
        many.emplace_back(int16_t(i % 100), int16_t(i / 100), uint16_t(kPointOnCurve));
    many.front().flags |= kPointContourStart;
    many.back().flags |= kPointContourEnd;
    const std::vector<uint8_t> large = EncodeSimpleGlyph(many, {}, 0, 0).bytes;
    const std::vector<uint8_t> twice = Composite({4, 4}, 0, 0, 0x4000);
    std::map<uint16_t, int64_t> offsets;
    BinaryWriter glyf;
    for (const auto& [glyph, bytes] : {std::pair(uint16_t(1), &triangle), std::pair(uint16_t(2), &composite),
                                       std::pair(uint16_t(3), &twice), std::pair(uint16_t(4), &large)}) {
        offsets[glyph] = int64_t(glyf.size());
        glyf.bytes(*bytes);
        glyf.padTo4();
    }
    const std::vector<uint8_t> glyfBytes = glyf.release();

    FakeHost host;
    Decoder d;
    int asked = 0;
    d.context.componentOffset = [&](uint16_t glyph) -> std::optional<int64_t> {
        ++asked;
        const auto it = offsets.find(glyph);
        return it == offsets.end() ? std::nullopt : std::optional<int64_t>(it->second);
    };
    std::vector<CGlyphPoint> points;
    ASSERT_EQ(DecodeGlyph(d.context, points, BinaryReader(glyfBytes), offsets[2]), std::optional<int16_t>(0));
    EXPECT_EQ(asked, 4);
    // Products of the scale truncate toward zero; the second copy of glyph 1 is moved
    // without the scale, which belongs to the first component only.
    EXPECT_EQ(points, Join({Contour({{200, 30}, {250, 30}, {200, 80}}), Contour({{300, 80}, {400, 80}, {300, 180}})}));
    EXPECT_EQ(d.header.numberOfContours, -1);   // the composite's own header
    EXPECT_TRUE(d.context.compositeWithInstructions);

    // The point limit: the second copy would pass it, so only the first is read.
    d.context.compositeWithInstructions = false;
    ASSERT_TRUE(DecodeGlyph(d.context, points, BinaryReader(glyfBytes), offsets[3]));
    EXPECT_EQ(points.size(), many.size());
    EXPECT_FALSE(d.context.compositeWithInstructions);

    // Without component offsets a composite gives no points.
    Decoder alone;
    ASSERT_TRUE(DecodeGlyph(alone.context, points, BinaryReader(glyfBytes), offsets[2]));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(host.m_messages.empty());
}

// One component record of NestedComposite: the glyph, its two arguments (words when
// either needs more than a byte) and the transformation its flags announce.
struct ComponentRecord {
    uint16_t glyph = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    uint16_t transformFlag = 0;          // 0, kComponentHaveScale, ...XYScale or ...TwoByTwo
    std::vector<int16_t> transform{};    // its 2.14 values in stored order
};

std::vector<uint8_t> NestedComposite(const std::vector<ComponentRecord>& records,
                                     const std::vector<uint8_t>& instructions = {})
{
    BinaryWriter w;
    w.i16(-1);
    for (int field = 0; field < 4; ++field)
        w.i16(0);
    for (size_t i = 0; i < records.size(); ++i) {
        const ComponentRecord& r = records[i];
        const bool words = r.dx < -128 || r.dx > 127 || r.dy < -128 || r.dy > 127;
        uint16_t flags = uint16_t(0x0002 | r.transformFlag | (words ? kComponentArgsAreWords : 0));
        if (i + 1 < records.size())
            flags |= kComponentMoreComponents;
        else if (!instructions.empty())
            flags |= kComponentHaveInstructions;
        w.u16(flags);
        w.u16(r.glyph);
        if (words) {
            w.i16(r.dx);
            w.i16(r.dy);
        } else {
            w.u8(uint8_t(int8_t(r.dx)));
            w.u8(uint8_t(int8_t(r.dy)));
        }
        for (const int16_t v : r.transform)
            w.i16(v);
    }
    if (!instructions.empty()) {
        w.u16(uint16_t(instructions.size()));
        w.bytes(instructions);
    }
    return w.release();
}

// A glyf of numbered glyph records and a decoder that finds them, counting how often
// it is asked.
struct GlyfOfGlyphs {
    explicit GlyfOfGlyphs(const std::map<uint16_t, std::vector<uint8_t>>& glyphs)
    {
        BinaryWriter glyf;
        for (const auto& [glyph, bytes] : glyphs) {
            offsets[glyph] = int64_t(glyf.size());
            glyf.bytes(bytes);
            glyf.padTo4();
        }
        this->bytes = glyf.release();
        d.context.componentOffset = [this](uint16_t glyph) -> std::optional<int64_t> {
            ++asked;
            const auto it = offsets.find(glyph);
            return it == offsets.end() ? std::nullopt : std::optional<int64_t>(it->second);
        };
    }
    GlyfOfGlyphs(const GlyfOfGlyphs&) = delete;

    std::vector<CGlyphPoint> Decode(uint16_t glyph)
    {
        std::vector<CGlyphPoint> points;
        EXPECT_TRUE(DecodeGlyph(d.context, points, BinaryReader(bytes), offsets.at(glyph))) << glyph;
        return points;
    }

    std::map<uint16_t, int64_t> offsets;
    std::vector<uint8_t> bytes;
    Decoder d;
    size_t asked = 0;
};

TEST(GlyfDecode, NestedCompositesReadThroughEveryLevel)
{
    // Glyph 1 a triangle; glyph 3 the composite of glyph 1 at half size moved by
    // (10, 20); glyph 4 the composite of glyph 3 at half size moved by (100, -20),
    // glyph 3 with x and y exchanged, and glyph 1 at 1.5 times its width moved by
    // (-3, 4), with instructions on glyph 3 only.
    const std::vector<uint8_t> triangle = EncodeSimpleGlyph(Contour({{201, 101}, {301, 101}, {201, 201}}), {}, 0, 0).bytes;
    GlyfOfGlyphs g({
        {1, triangle},
        {3, NestedComposite({{1, 10, 20, kComponentHaveScale, {0x2000}}}, {0xB0, 0x00})},
        {4, NestedComposite({{3, 100, -20, kComponentHaveScale, {0x2000}},
                             {3, 0, 0, kComponentHaveTwoByTwo, {0, 0x4000, 0x4000, 0}},
                             {1, -3, 4, kComponentHaveXYScale, {0x6000, 0x4000}}})},
    });
    // Glyph 3: each level scales its component's points (truncating toward zero), then
    // moves them, and the level above does the same to the result.
    EXPECT_EQ(g.Decode(3), Contour({{110, 70}, {160, 70}, {110, 120}}));
    EXPECT_TRUE(g.d.context.compositeWithInstructions);
    g.d.context.compositeWithInstructions = false;
    EXPECT_EQ(g.Decode(4), Join({Contour({{155, 15}, {180, 15}, {155, 40}}), Contour({{70, 110}, {70, 160}, {120, 110}}),
                                 Contour({{298, 105}, {448, 105}, {298, 205}})}));
    EXPECT_EQ(g.d.header.numberOfContours, -1);   // the composite's own header
    EXPECT_TRUE(g.d.context.compositeWithInstructions);   // met in the nested glyph 3

    // A component read alone is its glyph untransformed by the record naming it.
    std::vector<CGlyphPoint> alone;
    DecodeComponentGlyph(g.d.context, alone, BinaryReader(g.bytes), 3);
    EXPECT_EQ(alone, Contour({{110, 70}, {160, 70}, {110, 120}}));
}

TEST(GlyfDecode, NestedCompositesEndAtCyclesAndLimits)
{
    const std::vector<uint8_t> triangle = EncodeSimpleGlyph(Contour({{0, 0}, {100, 0}, {0, 100}}), {}, 0, 0).bytes;
    std::map<uint16_t, std::vector<uint8_t>> glyphs = {
        {1, triangle},
        // A cycle: 5 names 6, which names 5 again.
        {5, NestedComposite({{1}, {6}})},
        {6, NestedComposite({{1, 200, 0}, {5}})},
    };
    // A chain of twelve composites, each its own triangle and the next one 1000
    // units higher: eight levels are read.
    for (uint16_t level = 0; level < 12; ++level)
        glyphs[uint16_t(10 + level)] = NestedComposite({{1, int16_t(level), 0}, {uint16_t(11 + level), 0, 1000}});
    // The point limit over the whole tree: glyph 40 holds 40000 points, glyph 41 is
    // glyph 40 moved by 5, glyph 42 glyph 41 twice and then glyph 1.
    std::vector<CGlyphPoint> many;
    for (int i = 0; i < 40000; ++i)
        many.emplace_back(int16_t(i % 100), int16_t(i / 100), uint16_t(kPointOnCurve));
    many.front().flags |= kPointContourStart;
    many.back().flags |= kPointContourEnd;
    glyphs[40] = EncodeSimpleGlyph(many, {}, 0, 0).bytes;
    glyphs[41] = NestedComposite({{40, 5, 0}});
    glyphs[42] = NestedComposite({{41}, {41}, {1}}, {0xB0, 0x00});
    // Shared glyphs many times over: 50 names 51 three hundred times, 51 names 52 as
    // often, and 52 names a glyph that has no data.
    for (const uint16_t glyph : {50, 51, 52})
        glyphs[glyph] = NestedComposite(std::vector<ComponentRecord>(300, ComponentRecord{uint16_t(glyph + 1)}));
    glyphs.erase(53);
    GlyfOfGlyphs g(glyphs);

    FakeHost host;
    EXPECT_EQ(g.Decode(5), Join({Contour({{0, 0}, {100, 0}, {0, 100}}), Contour({{200, 0}, {300, 0}, {200, 100}})}));
    EXPECT_EQ(g.Decode(6), Join({Contour({{200, 0}, {300, 0}, {200, 100}}), Contour({{0, 0}, {100, 0}, {0, 100}})}));

    std::vector<CGlyphPoint> chain;
    int16_t x = 0, y = 0;
    for (int16_t level = 0; level < kMaxComponentDepth; ++level) {
        // Each level moves its own triangle by its level and what lies below by 1000 up.
        const std::vector<CGlyphPoint> t = Contour({{x + level, y}, {x + level + 100, y}, {x + level, y + 100}});
        chain.insert(chain.end(), t.begin(), t.end());
        y = int16_t(y + 1000);
    }
    EXPECT_EQ(g.Decode(10), chain);
    EXPECT_EQ(g.Decode(14).size(), 8u * 3);   // twelve levels below it: eight read

    g.d.context.compositeWithInstructions = false;
    const std::vector<CGlyphPoint> limited = g.Decode(42);
    ASSERT_EQ(limited.size(), many.size());   // the second copy and glyph 1 are not read
    EXPECT_EQ(limited.front(), CGlyphPoint(int16_t(5), int16_t(0), uint16_t(kPointContourStart | kPointOnCurve)));
    EXPECT_FALSE(g.d.context.compositeWithInstructions);   // the reading stopped before them

    g.asked = 0;
    EXPECT_TRUE(g.Decode(50).empty());
    EXPECT_LE(g.asked, 300 + kMaxNestedComponentRecords);
    EXPECT_TRUE(host.m_messages.empty());
}

TEST(GlyfDecode, SimpleGlyphSummary)
{
    const std::vector<uint8_t> program(9, 0xB0);
    const std::vector<uint8_t> simple =
        EncodeSimpleGlyph(Join({Contour({{-30, 0}, {470, 0}, {470, 900}}), Contour({{0, 10}, {5, 10}, {5, 15}})}),
                          program, 0, 0)
            .bytes;
    const std::optional<SimpleGlyphSummary> s = ReadSimpleGlyphSummary(BinaryReader(simple), 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(std::vector<int>({s->numberOfContours, s->xMin, s->yMin, s->xMax, s->yMax, s->lastEndPoint,
                                s->instructionLength}),
              std::vector<int>({2, -30, 0, 470, 900, 5, 9}));

    const std::vector<uint8_t> composite = Composite({1}, 0, 0, 0x4000);
    EXPECT_FALSE(ReadSimpleGlyphSummary(BinaryReader(composite), 0));
    EXPECT_FALSE(ReadSimpleGlyphSummary(BinaryReader(simple), simple.size() - 8));   // header past the end
    EXPECT_FALSE(ReadSimpleGlyphSummary(BinaryReader(simple), uint64_t(1) << 40));
    // The end points and instruction length cut short.
    EXPECT_FALSE(ReadSimpleGlyphSummary(BinaryReader(std::span(simple).first(15)), 0));
    EXPECT_TRUE(ReadSimpleGlyphSummary(BinaryReader(std::span(simple).first(16)), 0));
}

} // namespace
