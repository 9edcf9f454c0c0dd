// The glyph instruction generator: stems from straight edges, one CALL of the default
// font program per stem group.

#include "fontfile/instructiongenerator.h"

#include "fontfile/defaulttables.h"
#include "fontfile/instructionopcodes.h"

#include <algorithm>
#include <limits>

namespace {

// The farthest a stem's second edge may lie from its first: the control values the
// default prep scales (1 to 127).
constexpr int32_t kMaxStemWidth = 127;
// A run of pushed values: at most 255 (NPUSHB/NPUSHW count); up to 8 fit the short forms.
constexpr size_t kMaxPushRun = 255;
constexpr size_t kMaxShortPush = 8;
// A program must fit instructionLength.
constexpr size_t kMaxProgramLength = 0x10000;
// Word pushes are sign-extended: values above this would arrive negative.
constexpr uint16_t kMaxPushedWord = 0x7FFF;

// Functions of the default font program.
constexpr uint16_t kFnAlignLoopWithOne = 17;   // a, nS, S..., d, T1
constexpr uint16_t kFnLinkThenAlignLoop = 18;  // a, d, T1, nT - 1, T2...
constexpr uint16_t kFnAlignLinkAlignLoops = 19;   // a, nS, S..., d, T1, nT - 1, T2...

// An edge's position across its direction, and its span along it.
int32_t Position(const GLYPHINST& e, bool horizontal) { return horizontal ? e.y : e.x; }
int32_t SpanStart(const GLYPHINST& e, bool horizontal) { return horizontal ? e.x : e.y; }

bool Within(int32_t v, int32_t a, int32_t b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Closed spans overlap.
bool SpansOverlap(const GLYPHINST& a, const GLYPHINST& b, bool horizontal)
{
    const int32_t a0 = SpanStart(a, horizontal), a1 = a.otherEnd;
    const int32_t b0 = SpanStart(b, horizontal), b1 = b.otherEnd;
    return Within(a0, b0, b1) || Within(a1, b0, b1) || Within(b0, a0, a1);
}

} // namespace

HintEdges CollectHintEdges(const std::vector<CGlyphPoint>& outline, bool horizontal)
{
    HintEdges edges;
    const size_t n = outline.size();
    const auto outside = [&](size_t i) { return (outline[i].flags & kPointIncomplete) != 0; };
    size_t contourStart = 0;
    for (size_t i = 0; i < n; ++i) {
        if (outline[i].IsContourStart())
            contourStart = i;
        if (outside(i))
            continue;
        size_t j = 0;
        if (!outline[i].IsContourEnd()) {
            j = i + 1;
            if (j >= n || outside(j))
                continue;
        } else {
            // The closing edge runs to the contour's start; one point forms no edge.
            if (!outline[contourStart].IsContourStart() || contourStart == i || outside(contourStart))
                continue;
            j = contourStart;
        }
        const CGlyphPoint& p = outline[i];
        const CGlyphPoint& q = outline[j];
        GLYPHINST e;
        e.firstPoint = int32_t(i);
        e.secondPoint = int32_t(j);
        e.x = p.x;
        e.y = p.y;
        int32_t from = 0, to = 0;
        if (!horizontal) {
            if (p.x != q.x)
                continue;
            e.otherEnd = q.y;
            from = p.y;
            to = q.y;
        } else {
            if (p.y != q.y)
                continue;
            e.otherEnd = q.x;
            from = p.x;
            to = q.x;
        }
        if (from < to)
            edges.rising.push_back(e);
        else if (from > to)
            edges.falling.push_back(e);
    }
    return edges;
}

HintPass GenerateHintPass(HintEdges edges, bool horizontal, std::span<const int32_t> pointNumber)
{
    HintPass pass;
    const auto number = [&](const GLYPHINST& e) { return uint16_t(pointNumber[size_t(e.firstPoint)]); };
    for (size_t ai = 0; ai < edges.rising.size(); ++ai) {
        GLYPHINST& a = edges.rising[ai];
        if (a.done)
            continue;
        const int32_t at = Position(a, horizontal);
        // The partner line: the nearest falling edge beside a (right of it in x, below
        // it in y) whose span overlaps a's.
        bool found = false;
        int32_t partner = 0;
        for (const GLYPHINST& b : edges.falling) {
            const int32_t bt = Position(b, horizontal);
            const bool beside = horizontal ? (bt < at && bt >= at - kMaxStemWidth) : (bt > at && bt <= at + kMaxStemWidth);
            if (!beside || !SpansOverlap(a, b, horizontal))
                continue;
            if (!found || (horizontal ? bt > partner : bt < partner))
                partner = bt;
            found = true;
        }
        if (!found)
            continue;

        std::vector<uint16_t> s;
        for (size_t k = 0; k < edges.rising.size(); ++k) {
            if (k != ai && Position(edges.rising[k], horizontal) == at) {
                s.push_back(number(edges.rising[k]));
                edges.rising[k].done = 1;
            }
        }
        std::vector<uint16_t> t;
        for (const GLYPHINST& b : edges.falling) {
            if (Position(b, horizontal) == partner)
                t.push_back(number(b));
        }
        const uint16_t d = uint16_t(horizontal ? at - partner : partner - at);
        const size_t nS = s.size();
        const size_t nT = t.size();

        std::vector<uint16_t>& v = pass.values;
        const auto tail = [&] {   // T1, nT - 1, T2 ... TnT
            v.push_back(t[0]);
            v.push_back(uint16_t(nT - 1));
            v.insert(v.end(), t.begin() + 1, t.end());
        };
        if (nS == 0 && nT <= 4) {
            v.push_back(uint16_t(nT - 1));
            v.push_back(number(a));
            v.push_back(d);
            v.insert(v.end(), t.begin(), t.end());
        } else if (nS == 0) {
            v.insert(v.end(), {kFnLinkThenAlignLoop, number(a), d});
            tail();
        } else if (nS <= 3 && nT <= 4) {
            v.push_back(uint16_t(4 * nS + nT - 1));
            v.push_back(number(a));
            v.insert(v.end(), s.begin(), s.end());
            v.push_back(d);
            v.insert(v.end(), t.begin(), t.end());
        } else if (nS >= 4 && nT == 1) {
            v.insert(v.end(), {kFnAlignLoopWithOne, number(a), uint16_t(nS)});
            v.insert(v.end(), s.begin(), s.end());
            v.push_back(d);
            v.push_back(t[0]);
        } else {
            v.insert(v.end(), {kFnAlignLinkAlignLoops, number(a), uint16_t(nS)});
            v.insert(v.end(), s.begin(), s.end());
            v.push_back(d);
            tail();   // nT >= 2 here: a single T point went to the cases above
        }
        pass.calls.push_back(kCALL);
    }
    return pass;
}

bool MakeGlyphInstruction_Instruction(std::vector<uint8_t>& program, const HintPass& pass)
{
    const std::vector<uint16_t>& values = pass.values;
    if (values.size() > kMaxHintStackValues)
        return false;
    if (std::any_of(values.begin(), values.end(), [](uint16_t v) { return v > kMaxPushedWord; }))
        return false;
    // Last value first, so that the first CALL finds its function number on top.
    size_t i = values.size();
    while (i > 0) {
        const bool words = values[i - 1] > 0xFF;
        size_t run = 0;
        while (run < kMaxPushRun && run < i && (values[i - 1 - run] > 0xFF) == words)
            ++run;
        if (run <= kMaxShortPush) {
            program.push_back(uint8_t((words ? kPUSHW0 : kPUSHB0) + run - 1));
        } else {
            program.push_back(words ? kNPUSHW : kNPUSHB);
            program.push_back(uint8_t(run));
        }
        for (size_t k = 0; k < run; ++k) {
            const uint16_t v = values[i - 1 - k];
            if (words)
                program.push_back(uint8_t(v >> 8));
            program.push_back(uint8_t(v & 0xFF));
        }
        i -= run;
    }
    program.insert(program.end(), pass.calls.begin(), pass.calls.end());
    return true;
}

GlyphProgram GenerateGlyphProgram(const std::vector<CGlyphPoint>& source)
{
    std::vector<CGlyphPoint> outline = source;
    ClearOutsideContourMarks(outline);
    MarkPointsOutsideContours(outline);
    // Point numbers as the glyph is written: marked points are left out.
    std::vector<int32_t> pointNumber(outline.size(), -1);
    int32_t next = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        if (!(outline[i].flags & kPointIncomplete))
            pointNumber[i] = next++;
    }

    GlyphProgram program;
    size_t depth = 0;
    const HintPass first = GenerateHintsFirstPass(CollectHintPointsFirstPass(outline), pointNumber);
    if (MakeGlyphInstruction_Instruction(program.bytes, first))
        depth = first.values.size();
    program.bytes.push_back(kSVTCA_Y);   // the first pass ran along the default x axis
    const HintPass second = GenerateHintsSecondPass(CollectHintPointsSecondPass(outline), pointNumber);
    if (MakeGlyphInstruction_Instruction(program.bytes, second))
        depth = std::max(depth, second.values.size());
    program.bytes.push_back(kIUP_Y);
    program.bytes.push_back(kIUP_X);
    if (program.bytes.size() >= kMaxProgramLength)
        return {};
    // Inside functions 17 to 19 the loop's function number is pushed over a count
    // whose CALL values were already taken off: never deeper than the pushes.
    program.maxStackDepth = uint16_t(std::min<size_t>(depth, std::numeric_limits<uint16_t>::max()));
    return program;
}

bool AreDefaultHintingTables(std::span<const uint8_t> fpgm, std::span<const uint8_t> prep, std::span<const uint8_t> cvt)
{
    // Asked once per glyph while a font is saved: the default tables are built once.
    static const std::vector<uint8_t> defaultFpgm = DefaultFpgmBytes();
    static const std::vector<uint8_t> defaultPrep = DefaultPrepBytes();
    static const std::vector<uint8_t> defaultCvt = [] {
        std::vector<uint8_t> bytes;
        for (const int16_t v : DefaultCvtValues()) {
            bytes.push_back(uint8_t(uint16_t(v) >> 8));
            bytes.push_back(uint8_t(uint16_t(v) & 0xFF));
        }
        return bytes;
    }();
    return std::ranges::equal(fpgm, defaultFpgm) && std::ranges::equal(prep, defaultPrep)
           && std::ranges::equal(cvt, defaultCvt);
}

void CoverDefaultHintingInMaxp(sfnt_maxp& maxp, uint16_t stackDepth)
{
    if (maxp.version == sfnt_maxp::kVersion05)
        return;
    maxp.maxFunctionDefs = std::max(maxp.maxFunctionDefs, kDefaultFunctionCount);
    maxp.maxZones = std::max<uint16_t>(maxp.maxZones, 1);
    maxp.maxStackElements = std::max({maxp.maxStackElements, kDefaultPrepStackDepth, stackDepth});
}
