/*
 * Moves glyph outlines between views and fits pasted ones to the target em. A drag block holding a
 * box, a grab offset and an em size travels as mime data, with a file in the private runtime
 * folder as the fallback. DragFeedbackAt places its box at the pointer, and DropOffset turns that
 * box into a shift for the points. An outline block is decoded, then scaled by OutlineForPaste or
 * converted from cubics by CubicOutlineForPaste; both rebuild the contour flags before
 * AppendPastedOutline adds and selects the points. Unusable input yields nullopt, which callers
 * must test at each stage.
 */
#include "editview/outlinedrag.h"

#include "document/contourops.h"
#include "document/pointedits.h"
#include "editview/selectiontransform.h"
#include "geometry/cubictoquad.h"
#include "platform/bytefile.h"
#include "platform/numbers.h"
#include "platform/runtimefolder.h"

#include <QFile>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSharedDataName = QStringLiteral("KanvelSharedData");

// A grab point may lie anywhere the pointer can be over the window, but never farther
// from the box than the whole 16-bit coordinate space: beyond that the block is junk.
constexpr int64_t kMaxGrabOffset = 65536;

void PutLe16(QByteArray& out, uint16_t v)
{
    // Bytes are written one by one, low byte first, so the format does not depend on the machine's
    // byte order.
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void PutLe32(QByteArray& out, uint32_t v)
{
    PutLe16(out, uint16_t(v));
    PutLe16(out, uint16_t(v >> 16));
}

uint16_t GetLe16(const QByteArray& in, int at)
{
    // Where char is signed, a low byte of 0x80 without the cast would become 0xFF80 and swamp the
    // high byte. The length is not checked here; callers do that first.
    return uint16_t(uint8_t(in[at]) | uint8_t(in[at + 1]) << 8);
}

int32_t GetLe32(const QByteArray& in, int at)
{
    return int32_t(uint32_t(GetLe16(in, at)) | uint32_t(GetLe16(in, at + 2)) << 16);
}

int32_t Clamp32(double v)
{
    return kvnum::TruncateClamped<int32_t>(v);
}

// The shared file, opened without following links and only when it is a regular
// file of this user's; -1 otherwise.
int OpenSharedFile(int flags)
{
    const QString path = SharedDragBlockPath();
    if (path.isEmpty())
        return -1;
    // The descriptor belongs to the caller, who must close it. Mode 0600 matters only when the
    // flags ask for the file to be created.
    const int fd = OpenRegularFile(QFile::encodeName(path), flags | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // The owner is read from the open descriptor and not from the path, so the check applies to
    // the very file that will be used.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Each contour starts on an on-curve start point and holds at least three points: a
// shorter run is merged into the contour that follows it.
void RebuildContourFlags(std::vector<CGlyphPoint>& points)
{
    // Needs at least three points, since the tail below indexes n - 3; both callers reject shorter
    // lists first. The counter c is the position within the current contour.
    constexpr uint16_t kStart = kPointContourStart, kEnd = kPointContourEnd;
    int c = 0;
    for (CGlyphPoint& p : points) {
        if (c == 0) {
            p.flags = uint16_t((p.flags | kStart | kPointOnCurve) & ~kEnd);
        } else if (c == 1) {
            p.flags = uint16_t(p.flags & ~(kStart | kEnd));
        } else if (c == 2) {
            p.flags = uint16_t(p.flags & ~kStart);
        }
        // The count restarts after an end the rebuilding kept: an end it took away
        // (a contour of one or two points) joins the points to the next contour.
        c = p.IsContourEnd() ? 0 : c + 1;
    }
    // The tail is forced to close properly, which can undo an end the loop kept. With six points
    // and an end at index 3, the loop starts a contour at 4; these lines clear that start and the
    // end at 3, leaving one contour from 0 to 5.
    const size_t n = points.size();
    points[n - 1].flags = uint16_t((points[n - 1].flags | kEnd) & ~kStart);
    points[n - 2].flags = uint16_t(points[n - 2].flags & ~(kStart | kEnd));
    points[n - 3].flags = uint16_t(points[n - 3].flags & ~kEnd);
}

bool SameShape(const CGlyphPoint& a, const CGlyphPoint& b)
{
    // Selection is left out of the comparison, so a selected original still matches its unselected
    // copy.
    constexpr uint16_t kShapeFlags = kPointOnCurve | kPointContourStart | kPointContourEnd;
    return a.x == b.x && a.y == b.y && (a.flags & kShapeFlags) == (b.flags & kShapeFlags);
}

// Whether run occurs as a contiguous stretch of other, by shape. A linear search
// (Knuth-Morris-Pratt over the shape equality): a glyph of many equal points, as a
// traced picture can give, must not make every paste quadratic.
bool OccursIn(const std::vector<CGlyphPoint>& run, const std::vector<CGlyphPoint>& other)
{
    const size_t m = run.size();
    if (m == 0 || m > other.size())
        return false;
    // border[i] is the length of the longest proper prefix of run that also ends at i. For A A B A
    // A it is 0 1 0 1 2, so after a mismatch the search resumes there without stepping back in
    // other.
    std::vector<size_t> border(m, 0);
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && !SameShape(run[i], run[k]))
            k = border[k - 1];
        if (SameShape(run[i], run[k]))
            ++k;
        border[i] = k;
    }
    for (size_t i = 0, k = 0; i < other.size(); ++i) {
        while (k > 0 && !SameShape(other[i], run[k]))
            k = border[k - 1];
        if (SameShape(other[i], run[k]))
            ++k;
        // Returning on the first full match also keeps k below m, so run[k] stays in range.
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

// --- The drag block ----------------------------------------------------------------

QByteArray EncodeDragBlock(const KvDragBlock& b)
{
    // Six 32-bit values fill bytes 0 to 23 and the em follows at 24. DecodeDragBlock reads these
    // same offsets, so the two must change together.
    QByteArray out;
    out.reserve(kDragBlockBytes);
    for (int32_t v : {b.left, b.bottom, b.right, b.top, b.grabX, b.grabY})
        PutLe32(out, uint32_t(v));
    PutLe16(out, b.unitsPerEm);
    return out;
}

std::optional<KvDragBlock> DecodeDragBlock(const QByteArray& bytes)
{
    // Longer input is accepted and its extra bytes are ignored.
    if (bytes.size() < kDragBlockBytes)
        return std::nullopt;
    KvDragBlock b;
    b.left = GetLe32(bytes, 0);
    b.bottom = GetLe32(bytes, 4);
    b.right = GetLe32(bytes, 8);
    b.top = GetLe32(bytes, 12);
    b.grabX = GetLe32(bytes, 16);
    b.grabY = GetLe32(bytes, 20);
    b.unitsPerEm = GetLe16(bytes, 24);
    // Mime data and the shared file both come through here, so neither can deliver a block that
    // fails the range checks.
    if (!IsUsableDragBlock(b))
        return std::nullopt;
    return b;
}

bool IsUsableDragBlock(const KvDragBlock& b)
{
    // Equal edges pass, so a single point or a straight line can be dragged. Grab offsets get a
    // wider range than the box, as they may be negative or lie beyond it.
    auto inCoordinateSpace = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    auto nearBox = [](int32_t v) { return int64_t(v) >= -kMaxGrabOffset && int64_t(v) <= kMaxGrabOffset; };
    return b.unitsPerEm >= kMinUnitsPerEm && b.unitsPerEm <= kMaxUnitsPerEm && b.left <= b.right
           && b.bottom <= b.top && inCoordinateSpace(b.left) && inCoordinateSpace(b.right)
           && inCoordinateSpace(b.bottom) && inCoordinateSpace(b.top) && nearBox(b.grabX) && nearBox(b.grabY);
}

std::optional<KvDragBlock> MakeDragBlock(const std::vector<CGlyphPoint>& points, QPoint grabFont, uint16_t unitsPerEm)
{
    // With nothing selected the whole outline counts as dragged; otherwise only the selected
    // points shape the box.
    const bool anySelected =
        std::any_of(points.begin(), points.end(), [](const CGlyphPoint& p) { return p.flags & kPointSelected; });
    KvDragBlock b;
    bool found = false;
    for (const CGlyphPoint& p : points) {
        if (anySelected && !(p.flags & kPointSelected))
            continue;
        if (!found) {
            b.left = b.right = p.x;
            b.bottom = b.top = p.y;
            found = true;
        }
        b.left = std::min<int32_t>(b.left, p.x);
        b.right = std::max<int32_t>(b.right, p.x);
        b.bottom = std::min<int32_t>(b.bottom, p.y);
        b.top = std::max<int32_t>(b.top, p.y);
    }
    if (!found)
        return std::nullopt;
    // The grab is stored relative to the lower left corner: a box starting at 100 and grabbed at
    // 130 gives 30.
    b.grabX = grabFont.x() - b.left;
    b.grabY = grabFont.y() - b.bottom;
    b.unitsPerEm = unitsPerEm;
    return b;
}

QString SharedDragBlockPath()
{
    const QString folder = PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kSharedDataName;
}

bool WriteSharedDragBlock(const KvDragBlock& block)
{
    // The file is overwritten in place without truncation. That suffices because a block has a
    // fixed length and the reader takes only that many bytes.
    const int fd = OpenSharedFile(O_RDWR | O_CREAT);
    if (fd < 0)
        return false;
    const QByteArray bytes = EncodeDragBlock(block);
    ssize_t written;
    do {
        // A call interrupted by a signal is repeated, while a partial write is not continued and
        // is reported as failure below.
        written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == ssize_t(bytes.size());
}

std::optional<KvDragBlock> ReadSharedDragBlock()
{
    const int fd = OpenSharedFile(O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes(kDragBlockBytes, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    // A short read, as from an empty or partly written file, counts as no block.
    if (got != ssize_t(kDragBlockBytes))
        return std::nullopt;
    return DecodeDragBlock(bytes);
}

// --- Placement --------------------------------------------------------------------

KvDragFeedback DragFeedbackAt(const KvDragBlock& b, uint16_t unitsPerEm, QPoint pointer)
{
    KvDragFeedback f;
    // Width and height are taken in 64 bits, as a difference of two 32-bit edges may not fit in
    // 32.
    const int64_t width = int64_t(b.right) - b.left, height = int64_t(b.top) - b.bottom;
    if (b.unitsPerEm == unitsPerEm || b.unitsPerEm == 0) {
        f.left = Clamp32(double(pointer.x()) - b.grabX);
        f.bottom = Clamp32(double(pointer.y()) - b.grabY);
        f.right = Clamp32(double(f.left) + double(width));
        f.top = Clamp32(double(f.bottom) + double(height));
    } else {
        // From em 1000 to 2000 the scale is 2: with the pointer at 500, grab 30 and width 200,
        // left is 500 - 60 = 440 and right is 440 + 400 = 840.
        const double s = double(unitsPerEm) / b.unitsPerEm;
        f.left = Clamp32(pointer.x() - b.grabX * s);
        f.bottom = Clamp32(pointer.y() - b.grabY * s);
        f.right = Clamp32(double(width) * s + f.left);
        f.top = Clamp32(double(height) * s + f.bottom);
    }
    return f;
}

QPoint DropOffset(const KvDragBlock& b, uint16_t unitsPerEm, const KvDragFeedback& f)
{
    if (b.unitsPerEm == unitsPerEm || b.unitsPerEm == 0)
        return {Clamp32(double(f.left) - b.left), Clamp32(double(f.bottom) - b.bottom)};
    // The offset is meant for points already scaled. With scale 2, b.left 100 and f.left 500 it is
    // 300, and a point at 100 lands on 200 + 300 = 500.
    const double s = double(unitsPerEm) / b.unitsPerEm;
    return {Clamp32(f.left - b.left * s), Clamp32(f.bottom - b.bottom * s)};
}

// --- The outline block ------------------------------------------------------------

std::optional<KvOutlineBlock> DecodeOutlineBlock(const QByteArray& bytes)
{
    if (bytes.size() < kOutlineHeaderBytes)
        return std::nullopt;
    // The count is signed, so a value above 32767 reads as negative and is refused. Dividing the
    // remaining bytes by the record size shows that each counted record is really there before any
    // is read.
    const int n = int16_t(GetLe16(bytes, 10));
    if (n <= 0 || (bytes.size() - kOutlineHeaderBytes) / kOutlineRecordBytes < n)
        return std::nullopt;
    KvOutlineBlock block;
    // Bytes 6 to 9 of the header are not used.
    block.ascent = int16_t(GetLe16(bytes, 0));
    block.descent = int16_t(GetLe16(bytes, 2));
    block.unitsPerEm = GetLe16(bytes, 4);
    block.points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const int at = kOutlineHeaderBytes + kOutlineRecordBytes * k;
        block.points.emplace_back(int16_t(GetLe16(bytes, at)), int16_t(GetLe16(bytes, at + 2)),
                                  GetLe16(bytes, at + 4));
    }
    return block;
}

std::optional<std::vector<CGlyphPoint>> OutlineForPaste(const KvOutlineBlock& block, uint16_t unitsPerEm)
{
    // The source em: the block's own, or the font's height when it gives none. A
    // block that gives neither cannot be scaled and is not pasted.
    int32_t sourceEm = block.unitsPerEm;
    // The sum treats descent as a positive depth: 800 and 200 give 1000. It is cut to 16 bits, so
    // 30000 + 10000 turns negative and is refused below.
    if (sourceEm == 0)
        sourceEm = int16_t(uint16_t(block.ascent + block.descent));
    if (sourceEm <= 0 || block.points.size() <= 2)
        return std::nullopt;
    std::vector<CGlyphPoint> out;
    out.reserve(block.points.size());
    const double s = double(unitsPerEm) / sourceEm;
    for (const CGlyphPoint& p : block.points) {
        // The source's selection is dropped here; AppendPastedOutline selects the pasted points
        // itself.
        const uint16_t flags = uint16_t(p.flags & ~kPointSelected);
        if (sourceEm == unitsPerEm)
            out.emplace_back(p.x, p.y, flags);
        else
            out.emplace_back(kvnum::RoundToInt16(p.x * s), kvnum::RoundToInt16(p.y * s), flags);
    }
    RebuildContourFlags(out);
    return out;
}

std::optional<std::vector<CGlyphPoint>> CubicOutlineForPaste(const KvOutlineBlock& block, uint16_t unitsPerEm,
                                                             double tolerance)
{
    // There is no fallback to ascent and descent here, so a block without an em is refused.
    if (block.unitsPerEm == 0 || block.points.empty())
        return std::nullopt;
    const double f = double(unitsPerEm) / block.unitsPerEm;
    const std::vector<CGlyphPoint>& r = block.points;
    const auto at = [&](size_t k) { return tagDBPOINT{r[k].x * f, r[k].y * f}; };
    const auto append = [](std::vector<CGlyphPoint>& out, tagDBPOINT p, uint16_t flags) {
        out.emplace_back(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), flags);
    };
    constexpr uint16_t kShapeFlags = kPointOnCurve | kPointContourStart | kPointContourEnd;
    std::vector<CGlyphPoint> out;
    out.reserve(r.size());
    // start is where a closing curve ends, and last is the latest on-curve point, from which the
    // next curve leaves.
    tagDBPOINT start{0, 0}, last{0, 0};
    std::vector<CDBGlyphPoint> chain;
    for (size_t k = 0; k < r.size(); ++k) {
        const tagDBPOINT p = at(k);
        if (r[k].IsContourStart())
            start = p;
        if (r[k].IsOnCurve()) {
            last = p;
            append(out, p, uint16_t(r[k].flags & kShapeFlags));
            continue;
        }
        if (k + 1 >= r.size())
            break;   // a lone control point at the very end draws nothing
        const tagDBPOINT c1 = p;
        const tagDBPOINT c2 = at(++k);
        // The curve ends at the contour's start when the second control point closes
        // the contour, or when the block ends before the point that would end it.
        const bool closes = r[k].IsContourEnd() || k + 1 >= r.size();
        const tagDBPOINT e = closes ? start : at(k + 1);
        // Each control point gives its own estimate of the one quadratic control. On one axis, 0,
        // 20, 40, 60 gives 30 from both sides, so a single quadratic fits exactly.
        const tagDBPOINT q1{1.5 * c1.x - 0.5 * last.x, 1.5 * c1.y - 0.5 * last.y};
        const tagDBPOINT q2{1.5 * c2.x - 0.5 * e.x, 1.5 * c2.y - 0.5 * e.y};
        const tagDBPOINT m{(q1.x + q2.x) / 2, (q1.y + q2.y) / 2};
        const CubicCoords cubic{last.x, last.y, c1.x, c1.y, c2.x, c2.y, e.x, e.y};
        // Estimates more than two units apart rule out a single quadratic at once. Close ones must
        // still pass the measured deviation.
        const bool near = std::abs(kvnum::Round(q1.x) - kvnum::Round(q2.x)) <= 2
                          && std::abs(kvnum::Round(q1.y) - kvnum::Round(q2.y)) <= 2;
        if (near && MaxCubicQuadDeviation(cubic, {last.x, last.y, m.x, m.y, e.x, e.y}) <= tolerance) {
            // Only the control point is written. The curve's end follows from its own record, or
            // is the contour's start, already written.
            append(out, m, 0);
        } else {
            chain.clear();
            ConvertCubicToQuadratic(last.x, last.y, c1.x, c1.y, c2.x, c2.y, e.x, e.y, tolerance, chain);
            // The chain's first and last entries are skipped for the same reason. Writing the test
            // as i + 1 avoids unsigned underflow on an empty chain.
            for (size_t i = 1; i + 1 < chain.size(); ++i)
                append(out, {chain[i].x, chain[i].y}, uint16_t(chain[i].flags & kPointOnCurve));
        }
        // The control point that carried the end flag was not copied, so the flag moves to the
        // last point written.
        if (closes && !out.empty())
            out.back().flags |= kPointContourEnd;
    }
    // This can shorten the list, so the size test has to follow it and protect
    // RebuildContourFlags, which needs three points.
    RemoveImpliedOnCurvePoints(out);
    if (out.size() <= 2)
        return std::nullopt;
    RebuildContourFlags(out);
    // Contours are reversed last, once the flags mark where each begins and ends. OutlineForPaste
    // has no such step.
    ReverseContours(out, false);
    return out;
}

void OffsetWhileDuplicated(std::vector<CGlyphPoint>& pasted, const std::vector<CGlyphPoint>& other, int32_t step)
{
    // Each round moves the run one step; a run can only match as often as the other
    // outline is long, so the loop ends even in a pathological case.
    for (size_t round = 0; round <= other.size() && OccursIn(pasted, other); ++round) {
        // The copy moves right and down. With step 10, a second paste of the same outline lands 10
        // units away, and a third finds that place taken and lands at 20.
        for (CGlyphPoint& p : pasted) {
            p.x = ClampToCoordinate(int64_t(p.x) + step);
            p.y = ClampToCoordinate(int64_t(p.y) - step);
        }
    }
}

void AppendPastedOutline(CViewData& view, std::vector<CGlyphPoint> pasted, int32_t gridStep)
{
    KvSelectionEditor editor(view);
    // The old selection is cleared first, so that afterwards just the pasted points are selected.
    editor.ClearPointSelection();
    // A step of zero would leave a duplicate exactly on its original in every round.
    const int32_t step = std::max<int32_t>(1, gridStep);
    std::vector<CGlyphPoint>& glyph = view.m_charData.m_arrPoints;
    OffsetWhileDuplicated(pasted, glyph, step);
    if (!view.m_arrDragPoints.empty())
        OffsetWhileDuplicated(pasted, view.m_arrDragPoints, step);
    for (CGlyphPoint& p : pasted)
        p.flags |= kPointSelected;
    glyph.insert(glyph.end(), pasted.begin(), pasted.end());
    // The box is updated after the insertion so that it can take in the new points.
    editor.UpdateSelectionBox(true);
}

QMimeData* MakeOutlineMimeData(const QByteArray& outlineBlock, const KvDragBlock& dragBlock)
{
    // The caller receives ownership of the new object and keeps it until something like QDrag or
    // the clipboard takes it over.
    auto* data = new QMimeData;
    data->setData(kOutlineMimeFormat, outlineBlock);
    data->setData(kDragBlockMimeFormat, EncodeDragBlock(dragBlock));
    return data;
}

std::optional<KvDragBlock> DragBlockOf(const QMimeData& data)
{
    // A block that is present but unusable gives nullopt; the shared file is consulted only when
    // the format is absent.
    if (data.hasFormat(kDragBlockMimeFormat))
        return DecodeDragBlock(data.data(kDragBlockMimeFormat));
    return ReadSharedDragBlock();
}
