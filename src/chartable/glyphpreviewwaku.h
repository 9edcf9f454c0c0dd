#pragma once
// Preview frames: rectangles of the glyph preview window that show one character in
// a list of point sizes (kind 1) or a list of characters in one size wrapped into
// lines (kind 2), the preview file (.prev) that keeps a set of them, the clipboard
// data "GlyphPreviewWaku" with its text, and the grid arithmetic the view moves and
// resizes them with. No widget here: the view draws what KvPreviewLayout places.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct tagGLYPHPREVIEWCHAR {
    uint32_t code = 0;       // 10 ends a line, 0 is skipped
    uint32_t selector = 0;   // variation selector, 0 for none
    uint16_t reserved = 0;
    bool operator==(const tagGLYPHPREVIEWCHAR&) const = default;
};

// Results of reading a preview file or a frame record.
enum KvPreviewResult : int {
    kPreviewOk = 0,
    kPreviewNotPreview = 1,
    kPreviewBadVersion = 2,
    kPreviewBroken = 3,
    kPreviewNewer = 4,
    kPreviewReadError = 6,
};

inline const QString kPreviewNotPreviewText = QStringLiteral("プレビューファイルではありません。");
inline const QString kPreviewNewerText = QStringLiteral("上位バージョンで作成されたファイルのため表示できません。");
inline const QString kPreviewBrokenText = QStringLiteral("プレビューファイルが壊れています。");
// A preview file holds a few frames; anything larger is not one of ours, and is
// refused as broken from its size before it is read.
inline constexpr qint64 kMaxPreviewFileBytes = 64 * 1024 * 1024;
// The message an interactive open shows for a result; empty for success.
QString PreviewResultMessage(int result);

// What a preview file (or clipboard data) may ask for. Point sizes are those the
// format dialogs take; a kind-1 frame lists each at most once, as its dialog keeps
// it. The whole file draws at most kPreviewMaxDrawnPoints points of characters (the
// sizes of every kind-1 frame and the point size of every kind-2 frame added up:
// twenty-odd frames of the default sizes), measures at most kPreviewMaxFileChars
// listed characters and holds at most kPreviewMaxFrames frames. A file that asks for
// more is a damaged file: drawing it would take the window minutes and gigabytes.
inline constexpr int kPreviewMinPoints = 5;
inline constexpr int kPreviewMaxPoints = 999;
inline constexpr size_t kPreviewMaxSizes = size_t(kPreviewMaxPoints - kPreviewMinPoints + 1);
inline constexpr uint32_t kPreviewMaxFrames = 1024;
inline constexpr int64_t kPreviewMaxDrawnPoints = 32768;
inline constexpr size_t kPreviewMaxFileChars = size_t(1) << 18;
// Positions and sizes of laid-out characters stay within this many pixels of the
// origin, whatever advances a font gives.
inline constexpr int kPreviewMaxExtent = 1 << 24;

// What the frames read so far have used of the limits above.
struct KvPreviewBudget {
    uint32_t frames = 0;
    int64_t drawnPoints = 0;
    size_t chars = 0;
};

// Little-endian reading that never passes the end: a read that would returns false.
class KvPreviewReader {
public:
    explicit KvPreviewReader(std::span<const uint8_t> data) : m_data(data) {}
    size_t Remaining() const { return m_data.size() - m_pos; }
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool Units(size_t count, std::vector<uint16_t>& out);   // checks the whole run first

private:
    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
};

class KvPreviewWriter {
public:
    void U8(uint8_t v) { m_bytes.append(char(v)); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The charset a face adopted from the document gets for the document's font kind.
uint8_t CharsetOfFontKind(int fontKind);

class CGlyphPreviewWaku {
public:
    static constexpr int kDefaultMargin = 4;
    static constexpr uint8_t kShiftJisCharset = 128;
    // The face name and the kind-2 list are stored with 8- and 16-bit counts: longer
    // ones are cut when written so that the records after them stay readable.
    static constexpr int kMaxFaceUnits = 255;

    explicit CGlyphPreviewWaku(int kind) : m_nKind(kind) {}
    virtual ~CGlyphPreviewWaku() = default;

    virtual std::unique_ptr<CGlyphPreviewWaku> Clone() const = 0;
    // The common part, then the kind's part, as in files.
    virtual void Save(KvPreviewWriter& out) const;
    virtual int Load(KvPreviewReader& in);
    // Adds the frame's cost to budget; false when it passes a limit.
    virtual bool Charge(KvPreviewBudget& budget) const = 0;
    virtual bool IsFixed() const = 0;
    // The edited character changed (frames that are not fixed follow it).
    virtual void FollowChar(uint32_t code, uint32_t selector) = 0;

    QRect Rect() const { return QRect(m_x, m_y, m_width, m_height); }
    void SetRect(const QRect& r);
    void AdoptDocumentFace(const QString& face, int fontKind);

    int m_nKind;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_margin = kDefaultMargin;
    bool m_bVertical = false;
    bool m_bOtherFont = false;
    uint8_t m_charset = kShiftJisCharset;
    uint8_t m_fontKind = 0;
    QString m_faceName;
    bool m_bSelected = false;   // neither files nor the clipboard keep it
};

// Kind 1: one character in several point sizes; its size follows its drawing.
class CPreview1CodeMultiSizeWaku final : public CGlyphPreviewWaku {
public:
    static constexpr int kKind = 1;
    CPreview1CodeMultiSizeWaku() : CGlyphPreviewWaku(kKind) {}
    std::unique_ptr<CGlyphPreviewWaku> Clone() const override;
    void Save(KvPreviewWriter& out) const override;
    int Load(KvPreviewReader& in) override;
    bool Charge(KvPreviewBudget& budget) const override;
    bool IsFixed() const override { return m_bFixed; }
    void FollowChar(uint32_t code, uint32_t selector) override;
    void SetChar(uint32_t code, uint32_t selector);

    static std::vector<uint16_t> DefaultSizes();

    std::vector<uint16_t> m_sizes;
    bool m_bFixed = false;
    uint32_t m_code = 0;
    uint32_t m_selector = 0;
    int32_t m_reserved = 0;
};

// Kind 2: several characters in one size, wrapped into lines.
class CPreview1SizeMultiCodeWaku final : public CGlyphPreviewWaku {
public:
    static constexpr int kKind = 2;
    static constexpr uint16_t kDefaultPointSize = 72;
    static constexpr size_t kMaxChars = 0xFFFF;
    CPreview1SizeMultiCodeWaku() : CGlyphPreviewWaku(kKind) {}
    std::unique_ptr<CGlyphPreviewWaku> Clone() const override;
    void Save(KvPreviewWriter& out) const override;
    int Load(KvPreviewReader& in) override;
    bool Charge(KvPreviewBudget& budget) const override;
    bool IsFixed() const override { return m_bFixed; }
    void FollowChar(uint32_t code, uint32_t selector) override;
    // Keeps each character once, the newest at the head or the tail.
    void AddActiveChar(uint32_t code, uint32_t selector);

    std::vector<tagGLYPHPREVIEWCHAR> m_chars;
    uint16_t m_pointSize = kDefaultPointSize;
    bool m_bInsertAtHead = false;
    bool m_bFixed = false;
};

using KvPreviewFrames = std::vector<std::unique_ptr<CGlyphPreviewWaku>>;
KvPreviewFrames CloneFrames(const KvPreviewFrames& frames);

// A preview file's bytes: frames in drawing order; a kind-2 frame that follows the
// edited character goes with an empty list.
QByteArray SavePreviewData(const KvPreviewFrames& frames);
// Reads a whole preview file into out (emptied first). On anything but success out
// holds the frames read before the failure; the caller decides what to keep. A file
// past the limits above gives kPreviewBroken.
int LoadPreviewData(std::span<const uint8_t> data, KvPreviewFrames& out);

// The private clipboard data and the text of the selected frames, in drawing order.
QByteArray BuildClipboardData(const KvPreviewFrames& frames);
QString BuildClipboardText(const KvPreviewFrames& frames);
// The frames of clipboard data (from any process): a damaged record, or one past the
// file limits, ends the list quietly, the frames before it kept. Nothing for data not starting with 1.
KvPreviewFrames ParseClipboardData(std::span<const uint8_t> data);

// UTF-16 of a character and its selector (a surrogate pair above U+FFFF).
QString PreviewCharText(uint32_t code, uint32_t selector);

// ---------------------------------------------------------------------------
// Grid arithmetic of the view (client area C = (0, 0, width, height)).

inline constexpr int kPreviewGrid = 4;
inline constexpr int kPreviewEdgeKeep = 10;   // a frame's corner keeps this far inside
inline constexpr int kPreviewMinSize = 10;
inline constexpr int kPreviewBand = 7;        // the selection band outside the frame

// Nearest multiple of 4, halves upward.
int SnapCoord(int v);
// Eight resize handles of a frame, top-left clockwise to left (handles 1 to 8).
QRect PreviewHandleRect(const QRect& frame, int handle);
// Moves one frame by (dx, dy) within the client area.
QPoint ClampMovedFrame(const QRect& frame, int dx, int dy, const QSize& client);
// The frame with handle 1..8 dragged to point (limited to the client area), flipped
// when it passes the opposite edge, at least 10 × 10 and with its corner inside.
QRect ResizeByHandle(const QRect& frame, int handle, QPoint point, const QSize& client);
// The offset several frames move together by, kept inside the client area.
QPoint ClampGroupOffset(const std::vector<QRect>& frames, int dx, int dy, const QSize& client);
// One arrow-key step of a coordinate: forward (right, down) or back; limit is
// C.right − 10 or C.bottom − 10. Returns v unchanged when the frame does not move.
int NudgeCoord(int v, int step, bool forward, int limit);
int NudgeStep(bool ctrl, bool shift);

// ---------------------------------------------------------------------------
// Layout of the characters of a frame.

// A character's measures in pixels at a point size: its advance along the line, the
// font's line height and ascent.
struct KvPreviewCharMetrics {
    int advance = 0;
    int line = 0;
    int ascent = 0;
};
using KvPreviewMeasureFn =
    std::function<KvPreviewCharMetrics(const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector, int points)>;

// One character to draw: pen position (horizontal: baseline-left; vertical: the
// column's right edge and the cell's top), the cell's advance and the line height.
struct KvPlacedChar {
    uint32_t code = 0;
    uint32_t selector = 0;
    int points = 0;
    int x = 0, y = 0;
    int advance = 0;
    int line = 0;
    int ascent = 0;
};
struct KvPreviewLayout {
    std::vector<KvPlacedChar> chars;
    int first = 0, last = -1;   // kind 2: the visible range of the list
};

// Kind 1: places the sizes and resizes the frame to them (unchanged for an empty
// list or code 0).
KvPreviewLayout LayoutMultiSize(CPreview1CodeMultiSizeWaku& frame, const KvPreviewMeasureFn& measure);
// Kind 2: fits the list into the frame (the newest characters stay visible) and
// places the visible ones.
KvPreviewLayout LayoutMultiCode(const CPreview1SizeMultiCodeWaku& frame, const KvPreviewMeasureFn& measure);
