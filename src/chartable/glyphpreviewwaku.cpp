#include "chartable/glyphpreviewwaku.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kPartVersion = 1;
constexpr uint16_t kFileVersion = 1;
constexpr uint16_t kClipboardVersion = 1;
constexpr uint8_t kMagic[4] = {0x70, 0x72, 0x65, 0x76};   // "prev"
constexpr size_t kCharRecordBytes = 10;

bool IsLineControl(uint32_t code)
{
    return code == 9 || code == 10 || code == 13;
}

// A kind's part version: 0 is no part of ours, a later one is not understood.
int CheckPartVersion(uint16_t version)
{
    if (version == 0)
        return kPreviewBadVersion;
    return version > kPartVersion ? kPreviewNewer : kPreviewOk;
}

std::unique_ptr<CGlyphPreviewWaku> MakeFrame(uint16_t kind)
{
    if (kind == CPreview1CodeMultiSizeWaku::kKind)
        return std::make_unique<CPreview1CodeMultiSizeWaku>();
    if (kind == CPreview1SizeMultiCodeWaku::kKind)
        return std::make_unique<CPreview1SizeMultiCodeWaku>();
    return nullptr;
}

void AppendUnit32(QString& text, uint32_t code)
{
    if (code > 0xFFFF) {
        const uint32_t v = code - 0x10000;
        text.append(QChar(char16_t(0xD800 + ((v >> 10) & 0x3FF))));
        text.append(QChar(char16_t(0xDC00 + (v & 0x3FF))));
    } else {
        text.append(QChar(char16_t(code)));
    }
}

int RoundHalfAway(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

bool IsPreviewPointSize(int points)
{
    return points >= kPreviewMinPoints && points <= kPreviewMaxPoints;
}

// A laid-out position or length, kept within the extent a layout may reach.
int WithinExtent(int64_t v)
{
    return int(std::clamp<int64_t>(v, -kPreviewMaxExtent, kPreviewMaxExtent));
}

} // namespace

QString PreviewResultMessage(int result)
{
    switch (result) {
    case kPreviewOk:
        return {};
    case kPreviewNotPreview:
        return kPreviewNotPreviewText;
    case kPreviewNewer:
        return kPreviewNewerText;
    default:
        return kPreviewBrokenText;
    }
}

bool KvPreviewReader::U8(uint8_t& v)
{
    if (Remaining() < 1)
        return false;
    v = m_data[m_pos++];
    return true;
}

bool KvPreviewReader::U16(uint16_t& v)
{
    if (Remaining() < 2)
        return false;
    v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return true;
}

bool KvPreviewReader::U32(uint32_t& v)
{
    if (Remaining() < 4)
        return false;
    v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16
        | uint32_t(m_data[m_pos + 3]) << 24;
    m_pos += 4;
    return true;
}

bool KvPreviewReader::Units(size_t count, std::vector<uint16_t>& out)
{
    if (count > Remaining() / 2)
        return false;
    out.resize(count);
    for (uint16_t& u : out)
        U16(u);
    return true;
}

void KvPreviewWriter::U16(uint16_t v)
{
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
}

void KvPreviewWriter::U32(uint32_t v)
{
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
}

uint8_t CharsetOfFontKind(int fontKind)
{
    switch (fontKind) {
    case 0:
        return 128;   // SHIFTJIS_CHARSET
    case 1:
        return 0;     // ANSI_CHARSET
    case 2:
        return 2;     // SYMBOL_CHARSET
    default:
        return 1;     // DEFAULT_CHARSET
    }
}

// ---------------------------------------------------------------------------

void CGlyphPreviewWaku::SetRect(const QRect& r)
{
    m_x = r.x();
    m_y = r.y();
    m_width = r.width();
    m_height = r.height();
}

void CGlyphPreviewWaku::AdoptDocumentFace(const QString& face, int fontKind)
{
    m_faceName = face;
    m_fontKind = uint8_t(fontKind);
    m_charset = CharsetOfFontKind(fontKind);
}

void CGlyphPreviewWaku::Save(KvPreviewWriter& out) const
{
    out.U16(kPartVersion);
    out.U16(uint16_t(m_nKind));
    out.U16(uint16_t(m_x));
    out.U16(uint16_t(m_y));
    out.U16(uint16_t(m_width));
    out.U16(uint16_t(m_height));
    out.U16(uint16_t(m_margin));
    out.U8(m_bVertical ? 1 : 0);
    out.U8(m_bOtherFont ? 1 : 0);
    out.U8(m_charset);
    out.U8(m_fontKind);
    const QString face = m_faceName.left(kMaxFaceUnits);
    out.U8(uint8_t(face.size()));
    for (QChar c : face)
        out.U16(c.unicode());
}

int CGlyphPreviewWaku::Load(KvPreviewReader& in)
{
    uint16_t version = 0, kind = 0, x = 0, y = 0, width = 0, height = 0, margin = 0;
    if (!in.U16(version))
        return kPreviewBroken;
    if (version != kPartVersion)
        return kPreviewBadVersion;
    uint8_t vertical = 0, otherFont = 0, charset = 0, fontKind = 0, faceLength = 0;
    if (!in.U16(kind) || !in.U16(x) || !in.U16(y) || !in.U16(width) || !in.U16(height) || !in.U16(margin)
        || !in.U8(vertical) || !in.U8(otherFont) || !in.U8(charset) || !in.U8(fontKind) || !in.U8(faceLength))
        return kPreviewBroken;
    std::vector<uint16_t> face;
    if (!in.Units(faceLength, face))
        return kPreviewBroken;
    // Positions are stored as 16 bits: read back signed, a frame dragged above or
    // left of the view comes back where it was instead of 64 K pixels away.
    m_x = int16_t(x);
    m_y = int16_t(y);
    m_width = int16_t(width);
    m_height = int16_t(height);
    m_margin = int16_t(margin);
    m_bVertical = vertical != 0;
    m_bOtherFont = otherFont != 0;
    m_charset = charset;
    m_fontKind = fontKind;
    m_faceName = QString(reinterpret_cast<const QChar*>(face.data()), qsizetype(face.size()));
    return kPreviewOk;
}

std::unique_ptr<CGlyphPreviewWaku> CPreview1CodeMultiSizeWaku::Clone() const
{
    return std::make_unique<CPreview1CodeMultiSizeWaku>(*this);
}

std::vector<uint16_t> CPreview1CodeMultiSizeWaku::DefaultSizes()
{
    return {10, 12, 14, 17, 20, 24, 28, 36, 48, 72, 96, 128};
}

void CPreview1CodeMultiSizeWaku::Save(KvPreviewWriter& out) const
{
    CGlyphPreviewWaku::Save(out);
    out.U16(kPartVersion);
    out.U32(uint32_t(m_sizes.size()));
    for (uint16_t s : m_sizes)
        out.U16(s);
    out.U8(m_bFixed ? 1 : 0);
    out.U32(m_code);
    out.U32(m_selector);
    out.U16(uint16_t(m_reserved));
}

int CPreview1CodeMultiSizeWaku::Load(KvPreviewReader& in)
{
    if (const int base = CGlyphPreviewWaku::Load(in); base != kPreviewOk)
        return base;
    uint16_t version = 0;
    if (!in.U16(version))
        return kPreviewBroken;
    if (const int v = CheckPartVersion(version); v != kPreviewOk)
        return v;
    uint32_t count = 0;
    std::vector<uint16_t> sizes;
    // The count comes from outside: more sizes than bytes left is a broken record,
    // never an allocation of what it claims.
    if (!in.U32(count) || count > kPreviewMaxSizes || !in.Units(count, sizes))
        return kPreviewBroken;
    if (!std::all_of(sizes.begin(), sizes.end(), [](uint16_t s) { return IsPreviewPointSize(s); }))
        return kPreviewBroken;
    uint8_t fixed = 0;
    uint32_t code = 0, selector = 0;
    uint16_t reserved = 0;
    if (!in.U8(fixed) || !in.U32(code) || !in.U32(selector) || !in.U16(reserved))
        return kPreviewBroken;
    m_sizes = std::move(sizes);
    m_bFixed = fixed != 0;
    m_code = code;
    m_selector = selector;
    m_reserved = int16_t(reserved);
    return kPreviewOk;
}

bool CPreview1CodeMultiSizeWaku::Charge(KvPreviewBudget& budget) const
{
    for (uint16_t s : m_sizes)
        budget.drawnPoints += s;
    return ++budget.frames <= kPreviewMaxFrames && budget.drawnPoints <= kPreviewMaxDrawnPoints;
}

void CPreview1CodeMultiSizeWaku::FollowChar(uint32_t code, uint32_t selector)
{
    if (!m_bFixed)
        SetChar(code, selector);
}

void CPreview1CodeMultiSizeWaku::SetChar(uint32_t code, uint32_t selector)
{
    m_code = code;
    m_selector = selector;
    m_reserved = 0;
}

std::unique_ptr<CGlyphPreviewWaku> CPreview1SizeMultiCodeWaku::Clone() const
{
    return std::make_unique<CPreview1SizeMultiCodeWaku>(*this);
}

void CPreview1SizeMultiCodeWaku::Save(KvPreviewWriter& out) const
{
    CGlyphPreviewWaku::Save(out);
    out.U16(kPartVersion);
    out.U16(m_pointSize);
    out.U8(m_bInsertAtHead ? 1 : 0);
    out.U8(m_bFixed ? 1 : 0);
    const size_t count = std::min(m_chars.size(), kMaxChars);
    out.U16(uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        out.U32(m_chars[i].code);
        out.U32(m_chars[i].selector);
        out.U16(m_chars[i].reserved);
    }
}

int CPreview1SizeMultiCodeWaku::Load(KvPreviewReader& in)
{
    if (const int base = CGlyphPreviewWaku::Load(in); base != kPreviewOk)
        return base;
    uint16_t version = 0;
    if (!in.U16(version))
        return kPreviewBroken;
    if (const int v = CheckPartVersion(version); v != kPreviewOk)
        return v;
    uint16_t pointSize = 0, count = 0;
    uint8_t atHead = 0, fixed = 0;
    if (!in.U16(pointSize) || !IsPreviewPointSize(pointSize) || !in.U8(atHead) || !in.U8(fixed) || !in.U16(count)
        || size_t(count) > in.Remaining() / kCharRecordBytes)
        return kPreviewBroken;
    std::vector<tagGLYPHPREVIEWCHAR> chars(count);
    for (tagGLYPHPREVIEWCHAR& c : chars) {
        in.U32(c.code);
        in.U32(c.selector);
        in.U16(c.reserved);
    }
    m_pointSize = pointSize;
    m_bInsertAtHead = atHead != 0;
    m_bFixed = fixed != 0;
    m_chars = std::move(chars);
    return kPreviewOk;
}

bool CPreview1SizeMultiCodeWaku::Charge(KvPreviewBudget& budget) const
{
    budget.drawnPoints += m_pointSize;
    budget.chars += m_chars.size();
    return ++budget.frames <= kPreviewMaxFrames && budget.drawnPoints <= kPreviewMaxDrawnPoints
           && budget.chars <= kPreviewMaxFileChars;
}

void CPreview1SizeMultiCodeWaku::FollowChar(uint32_t code, uint32_t selector)
{
    if (!m_bFixed)
        AddActiveChar(code, selector);
}

void CPreview1SizeMultiCodeWaku::AddActiveChar(uint32_t code, uint32_t selector)
{
    const tagGLYPHPREVIEWCHAR c{code, selector, 0};
    const auto same = [&](const tagGLYPHPREVIEWCHAR& e) { return e.code == code && e.selector == selector; };
    if (m_bInsertAtHead) {
        if (auto it = std::find_if(m_chars.begin(), m_chars.end(), same); it != m_chars.end())
            m_chars.erase(it);
        m_chars.insert(m_chars.begin(), c);
    } else {
        if (auto it = std::find_if(m_chars.rbegin(), m_chars.rend(), same); it != m_chars.rend())
            m_chars.erase(std::next(it).base());
        m_chars.push_back(c);
    }
}

KvPreviewFrames CloneFrames(const KvPreviewFrames& frames)
{
    KvPreviewFrames copy;
    copy.reserve(frames.size());
    for (const auto& f : frames)
        copy.push_back(f->Clone());
    return copy;
}

// ---------------------------------------------------------------------------

QByteArray SavePreviewData(const KvPreviewFrames& frames)
{
    KvPreviewWriter out;
    for (uint8_t b : kMagic)
        out.U8(b);
    out.U16(kFileVersion);
    out.U32(0);
    out.U32(uint32_t(frames.size()));
    for (const auto& frame : frames) {
        out.U16(uint16_t(frame->m_nKind));
        auto* multi = dynamic_cast<const CPreview1SizeMultiCodeWaku*>(frame.get());
        if (multi && !multi->m_bFixed) {
            // Its list is rebuilt from the edited character after opening.
            CPreview1SizeMultiCodeWaku empty = *multi;
            empty.m_chars.clear();
            empty.Save(out);
        } else {
            frame->Save(out);
        }
    }
    return out.Bytes();
}

int LoadPreviewData(std::span<const uint8_t> data, KvPreviewFrames& out)
{
    out.clear();
    KvPreviewReader in(data);
    for (uint8_t expected : kMagic) {
        uint8_t b = 0;
        if (!in.U8(b) || b != expected)
            return kPreviewNotPreview;
    }
    uint16_t version = 0;
    if (!in.U16(version))
        return kPreviewBroken;
    if (version == 0)
        return kPreviewNotPreview;
    if (version > kFileVersion)
        return kPreviewNewer;
    uint32_t reserved = 0, count = 0;
    if (!in.U32(reserved) || !in.U32(count) || count > kPreviewMaxFrames)
        return kPreviewBroken;
    KvPreviewBudget budget;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t kind = 0;
        if (!in.U16(kind))
            return kPreviewBroken;
        std::unique_ptr<CGlyphPreviewWaku> frame = MakeFrame(kind);
        if (!frame)
            continue;   // a kind we do not know has no data of ours
        if (const int result = frame->Load(in); result != kPreviewOk)
            return result;
        if (!frame->Charge(budget))
            return kPreviewBroken;
        out.push_back(std::move(frame));
    }
    return kPreviewOk;
}

QByteArray BuildClipboardData(const KvPreviewFrames& frames)
{
    KvPreviewWriter out;
    out.U16(kClipboardVersion);
    for (const auto& frame : frames) {
        if (!frame->m_bSelected)
            continue;
        out.U16(uint16_t(frame->m_nKind));
        frame->Save(out);
    }
    return out.Bytes();
}

QString PreviewCharText(uint32_t code, uint32_t selector)
{
    QString text;
    AppendUnit32(text, code);
    if (selector != 0)
        AppendUnit32(text, selector);
    return text;
}

QString BuildClipboardText(const KvPreviewFrames& frames)
{
    QStringList parts;
    for (const auto& frame : frames) {
        if (!frame->m_bSelected)
            continue;
        QString text;
        if (auto* one = dynamic_cast<const CPreview1CodeMultiSizeWaku*>(frame.get())) {
            if (one->m_code != 0) {
                text = PreviewCharText(one->m_code, one->m_selector);
                if (one->m_code == 13)
                    text.append(QChar(u'\n'));
            }
        } else if (auto* multi = dynamic_cast<const CPreview1SizeMultiCodeWaku*>(frame.get())) {
            for (const tagGLYPHPREVIEWCHAR& c : multi->m_chars)
                if (c.code != 0)
                    text += PreviewCharText(c.code, c.selector);
        }
        parts.append(text);
    }
    return parts.join(QChar(u'\n'));
}

KvPreviewFrames ParseClipboardData(std::span<const uint8_t> data)
{
    KvPreviewFrames frames;
    KvPreviewReader in(data);
    uint16_t version = 0;
    if (!in.U16(version) || version != kClipboardVersion)
        return frames;
    KvPreviewBudget budget;
    uint16_t kind = 0;
    while (in.U16(kind)) {
        std::unique_ptr<CGlyphPreviewWaku> frame = MakeFrame(kind);
        if (!frame)
            continue;
        if (frame->Load(in) != kPreviewOk || !frame->Charge(budget))
            break;
        frames.push_back(std::move(frame));
    }
    return frames;
}

// ---------------------------------------------------------------------------

int SnapCoord(int v)
{
    return v >= 0 ? (v + 2) / kPreviewGrid * kPreviewGrid : (v - 1) / kPreviewGrid * kPreviewGrid;
}

QRect PreviewHandleRect(const QRect& f, int handle)
{
    const int x = f.x(), y = f.y(), r = f.x() + f.width(), b = f.y() + f.height();
    const int cx = x + f.width() / 2, cy = y + f.height() / 2;
    int left = 0, top = 0;
    switch (handle) {
    case 1: left = x - 7; top = y - 7; break;
    case 2: left = cx - 4; top = y - 7; break;
    case 3: left = r - 1; top = y - 7; break;
    case 4: left = r - 1; top = cy - 4; break;
    case 5: left = r - 1; top = b - 1; break;
    case 6: left = cx - 4; top = b - 1; break;
    case 7: left = x - 7; top = b - 1; break;
    default: left = x - 7; top = cy - 4; break;
    }
    return QRect(left, top, 8, 8);
}

QPoint ClampMovedFrame(const QRect& frame, int dx, int dy, const QSize& client)
{
    return QPoint(std::min(std::max(frame.x() + dx, 0), client.width() - kPreviewEdgeKeep),
                  std::min(std::max(frame.y() + dy, 0), client.height() - kPreviewEdgeKeep));
}

QRect ResizeByHandle(const QRect& frame, int handle, QPoint point, const QSize& client)
{
    const int px = std::clamp(point.x(), 0, std::max(0, client.width()));
    const int py = std::clamp(point.y(), 0, std::max(0, client.height()));
    int left = frame.x(), top = frame.y(), right = frame.x() + frame.width(), bottom = frame.y() + frame.height();
    if (handle == 1 || handle == 7 || handle == 8)
        left = px;
    if (handle >= 1 && handle <= 3)
        top = py;
    if (handle >= 3 && handle <= 5)
        right = px;
    if (handle >= 5 && handle <= 7)
        bottom = py;
    // Dragged past the opposite edge: the frame turns over.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(std::min(left, client.width() - kPreviewEdgeKeep), std::min(top, client.height() - kPreviewEdgeKeep),
                 std::max(right - left, kPreviewMinSize), std::max(bottom - top, kPreviewMinSize));
}

QPoint ClampGroupOffset(const std::vector<QRect>& frames, int dx, int dy, const QSize& client)
{
    if (frames.empty())
        return QPoint(dx, dy);
    int minX = frames[0].x(), maxX = minX, minY = frames[0].y(), maxY = minY;
    for (const QRect& r : frames) {
        minX = std::min(minX, r.x());
        maxX = std::max(maxX, r.x());
        minY = std::min(minY, r.y());
        maxY = std::max(maxY, r.y());
    }
    if (maxX + dx > client.width() - kPreviewEdgeKeep)
        dx = client.width() - kPreviewEdgeKeep - maxX;
    if (minX + dx < 0)
        dx = -minX;
    if (maxY + dy > client.height() - kPreviewEdgeKeep)
        dy = client.height() - kPreviewEdgeKeep - maxY;
    if (minY + dy < 0)
        dy = -minY;
    return QPoint(dx, dy);
}

int NudgeStep(bool ctrl, bool shift)
{
    return ctrl ? 1 : shift ? 8 : 4;
}

int NudgeCoord(int v, int step, bool forward, int limit)
{
    if (forward) {
        if (v >= limit)
            return v;
        return std::min((v + step) - ((v + step) % step), limit);
    }
    if (v <= 0)
        return v;
    return std::max((v - step) / step * step, 0);
}

// ---------------------------------------------------------------------------

KvPreviewLayout LayoutMultiSize(CPreview1CodeMultiSizeWaku& f, const KvPreviewMeasureFn& measure)
{
    KvPreviewLayout layout;
    if (f.m_sizes.empty() || f.m_code == 0)
        return layout;
    const int sMax = *std::max_element(f.m_sizes.begin(), f.m_sizes.end());
    const KvPreviewCharMetrics big = measure(f, f.m_code, f.m_selector, sMax);
    const int line = big.line;
    // A font's advances are its own: the sums are taken wide and kept within the
    // extent, so that a large font in many sizes cannot wrap a coordinate around.
    int64_t penX = int64_t(f.m_x) + f.m_margin;
    int64_t penY = f.m_bVertical ? int64_t(f.m_y) + f.m_margin : int64_t(f.m_y) + f.m_margin + big.ascent;
    const int64_t columnRight = int64_t(f.m_x) + f.m_margin + line;
    int64_t total = 0;
    for (uint16_t s : f.m_sizes) {
        const KvPreviewCharMetrics m = measure(f, f.m_code, f.m_selector, s);
        KvPlacedChar c{f.m_code, f.m_selector, s, WithinExtent(penX), WithinExtent(penY), m.advance, m.line, m.ascent};
        if (f.m_bVertical) {
            // Smaller sizes sit in the middle of the column.
            c.x = WithinExtent(columnRight - RoundHalfAway((double(line) - m.line) * 0.5));
            penY += m.advance;
        } else {
            c.ascent = big.ascent;
            penX += m.advance;
        }
        total += m.advance;
        layout.chars.push_back(c);
    }
    if (f.m_bVertical) {
        f.m_width = WithinExtent(int64_t(line) + 2 * int64_t(f.m_margin));
        f.m_height = WithinExtent(2 * int64_t(f.m_margin) + total);
    } else {
        f.m_width = WithinExtent(2 * int64_t(f.m_margin) + total);
        f.m_height = WithinExtent(int64_t(line) + 2 * int64_t(f.m_margin));
    }
    layout.first = 0;
    layout.last = 0;
    return layout;
}

KvPreviewLayout LayoutMultiCode(const CPreview1SizeMultiCodeWaku& f, const KvPreviewMeasureFn& measure)
{
    KvPreviewLayout layout;
    const auto& chars = f.m_chars;
    if (chars.empty())
        return layout;
    const int n = int(chars.size());
    const bool forward = f.m_bInsertAtHead || f.m_bFixed;
    int ref = forward ? 0 : n - 1;
    for (int k = 0; k < n; ++k) {
        ref = forward ? k : n - 1 - k;
        const uint32_t code = chars[size_t(ref)].code;
        if (code != 0 && !IsLineControl(code))
            break;
    }
    const KvPreviewCharMetrics refMetrics = measure(f, chars[size_t(ref)].code, chars[size_t(ref)].selector,
                                                    f.m_pointSize);
    const int line = std::max(1, refMetrics.line);
    const int across = (f.m_bVertical ? f.m_width : f.m_height) - 2 * f.m_margin;
    const int linesMax = std::max(1, across / line);
    const int extent = (f.m_bVertical ? f.m_height : f.m_width) - 2 * f.m_margin;

    std::vector<int> advances(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const tagGLYPHPREVIEWCHAR& c = chars[size_t(i)];
        if (c.code != 0 && !IsLineControl(c.code))
            advances[size_t(i)] = measure(f, c.code, c.selector, f.m_pointSize).advance;
    }

    int first = 0, last = n - 1;
    if (forward) {
        int pos = 0, lines = 0;
        for (int i = 0; i < n; ++i) {
            const int adv = advances[size_t(i)];
            if ((i != 0 && extent < pos + adv) || chars[size_t(i)].code == 10) {
                ++lines;
                pos = 0;
            }
            if (lines >= linesMax) {
                last = i - 1;
                break;
            }
            pos += adv;
        }
    } else {
        int pos = 0, lines = 0;
        for (int i = n - 1; i >= 0; --i) {
            const int adv = advances[size_t(i)];
            bool newLine = false;
            if ((i != n - 1 && extent < pos + adv) || chars[size_t(i)].code == 10) {
                ++lines;
                newLine = true;
            }
            if (lines >= linesMax) {
                first = i + 1;
                break;
            }
            pos = (newLine ? 0 : pos) + adv;
        }
    }
    layout.first = first;
    layout.last = last;

    const int startX = f.m_bVertical ? f.m_x + f.m_width - f.m_margin : f.m_x + f.m_margin;
    const int startY = f.m_bVertical ? f.m_y + f.m_margin : f.m_y + f.m_margin + refMetrics.ascent;
    int penX = startX, penY = startY, pos = 0;
    for (int i = first; i <= last; ++i) {
        const tagGLYPHPREVIEWCHAR& c = chars[size_t(i)];
        if (c.code == 0)
            continue;
        const int adv = advances[size_t(i)];
        if ((pos != 0 && extent < adv + pos) || c.code == 10) {
            pos = 0;
            if (f.m_bVertical) {
                penX -= line;
                penY = startY;
            } else {
                penX = startX;
                penY += line;
            }
        }
        if (!IsLineControl(c.code))
            layout.chars.push_back({c.code, c.selector, f.m_pointSize, penX, penY, adv, line, refMetrics.ascent});
        if (f.m_bVertical)
            penY += adv;
        else
            penX += adv;
        pos += adv;
    }
    return layout;
}
