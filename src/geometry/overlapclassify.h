#pragma once
// Classification of the elements of a crossing list by the non-zero winding rule and
// the rejoining of the border elements into new contours, each running with the
// filled area on its right (clockwise outside, counter-clockwise around holes, y up).
//
// The class of an element sits on one record: for a straight segment on its end
// record, for a curve on its control point, for a contour's closing segment on the
// contour's start record.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/contourintersect.h"

// Side classes of an element.
inline constexpr int32_t kSideNone = 0;    // neither side filled: dropped
inline constexpr int32_t kSideRight = 1;   // filled on the right only: walked forwards
inline constexpr int32_t kSideLeft = 2;    // filled on the left only: walked backwards
inline constexpr int32_t kSideBoth = 3;    // filled on both sides: dropped

// Answers "is this point in the filled area" for one crossing list, by the winding
// number of the list's contours flattened into polygons (40 chords per curve). Build
// it once and ask many times: a question looks only at the edges near the point, so
// its cost does not grow with the outline. It keeps its own copy of the polygons, so
// the list may be changed afterwards without affecting it.
class NonZeroInsideTester {
public:
    explicit NonZeroInsideTester(const CrossingList& list);
    ~NonZeroInsideTester();
    NonZeroInsideTester(const NonZeroInsideTester&) = delete;
    NonZeroInsideTester& operator=(const NonZeroInsideTester&) = delete;

    // True when (x, y) has a non-zero winding number. The count starts from the point
    // downwards (leftwards false) or leftwards (true), as a ray would, so that an edge
    // just beside the point is crossed squarely: leftwards for points beside steep
    // edges.
    bool IsInside(double x, double y, bool leftwards) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Whether (x, y) lies in the filled area of the list's outline (non-zero rule).
bool IsInsideOutlineNonZero(double x, double y, bool leftwards, const CrossingList& list);

// Class of the segment A→B from the sides at its quarter, half and three-quarter
// points (majority, else kSideNone); kSideBoth for a segment shorter than kSamePointFontUnits.
int32_t ClassifySegmentSides(double ax, double ay, double bx, double by, const NonZeroInsideTester& inside);

// Class at the point `distance` along A→B (of length `length`), from two points a
// little to its right and left.
int32_t ClassifySidesAtPoint(double ax, double ay, double bx, double by, double length, double distance,
                             const NonZeroInsideTester& inside);

// Class at (x, y) for the direction (dx, dy), from two points 1e-5 to its sides.
int32_t ClassifySidesAtDirection(double x, double y, double dx, double dy, const NonZeroInsideTester& inside);

// Sets every record's class and the kRecordInheritsClass bit.
void ClassifyContourElements(CrossingList& list);

// Evens out the classes: lone kSideBoth records between others, then the records of
// each stretch between two crossings.
void SmoothElementClasses(CrossingList& list);

// Walks the kept elements (class 1 forwards, class 2 backwards) into new contours,
// appended to out; the list's used and tried bits record the walk.
void RejoinKeptPieces(CrossingList& list, std::vector<CDBGlyphPoint>& out);

// The last record at or before index with the start flag (0 when none); the first at
// or after it with the end flag (the last record when none).
int FindRecordContourStart(const CrossingList& list, int index);
int FindRecordContourEnd(const CrossingList& list, int index);

// The walk of RejoinKeptPieces, exposed for tests: one rejoining's state.
class OverlapRejoiner {
public:
    explicit OverlapRejoiner(CrossingList& list);

    void Run(std::vector<CDBGlyphPoint>& out);

    // The next start record, or −1 when none is left.
    int FindRejoinStart();
    // The record to step to from `current`, or −1.
    int FindNextRecord(int current);
    int StepFromRecord(int record);
    // The record, the records at its place before and after it in its contour, and for
    // the crossings among them their partners with the same: where a walk at the
    // record may continue from.
    std::vector<int> RecordsAtSamePlace(int record) const;
    bool IsStepUnvisited(int from, int to) const;

private:
    int Next(int i) const;
    int Previous(int i) const;
    int Partner(int i) const;
    bool IsStartOrPartnerOfStart(int i) const;
    bool Accept(int from, int to) const;
    bool Qualifies(int i, bool partnerNextCounts) const;
    // The far crossing of a thin lens starting at crossing c, or −1.
    int ThinLensEnd(int c);

    // What a walk reads of the state that walks change, step by step: whether a record
    // is used, the steps taken from a record, and whether a record is the start or
    // its partner. Run compares later walks with a walk that ended in a dead end by
    // these reads.
    enum class ReadKind : uint8_t { Used, Visited, Start };
    void NoteRead(ReadKind kind, int record) const;

    CrossingList& m_list;
    std::vector<int> m_contourStart;   // per record
    std::vector<int> m_contourEnd;
    // Steps taken, (from, to) record pairs: per from-record a chain, newest first, of
    // the steps in m_steps.
    struct Step {
        int32_t from;
        int32_t to;
        int32_t older;   // the from-record's step before this one, or −1
    };
    std::vector<Step> m_steps;
    std::vector<int32_t> m_newestStep;   // per record, or −1
    int m_start = -1;
    int m_phase = 1;        // 1, 2, 3 and then 4 (no start left)
    int m_resumeAt = 0;
    int m_lensEnd = -1;     // while crossing a thin lens: its far crossing
    // The reads of the walk under way, while it is noted.
    struct Read {
        int32_t iteration;
        int32_t record;
        ReadKind kind;
    };
    mutable std::vector<Read> m_reads;
    mutable bool m_noting = false;
    int32_t m_iteration = 0;
};
