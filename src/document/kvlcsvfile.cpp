#include "document/kvlcsvfile.h"

#include "platform/bytefile.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/refusalcause.h"
#include "platform/safesavefile.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

constexpr int kKindStart = 1;
constexpr int kKindOnCurve = 2;
constexpr int kKindOffCurve = 3;

int PointKind(const CGlyphPoint& point)
{
    if (point.IsContourStart())
        return kKindStart;
    return point.IsOnCurve() ? kKindOnCurve : kKindOffCurve;
}

// Reads a "%d" at pos as the C library would: leading white space, an optional sign,
// digits. Returns false (pos unchanged) when no digit follows. Values beyond int are
// held at its limits rather than overflowing.
bool ScanInt(QStringView text, qsizetype& pos, int& value)
{
    qsizetype i = pos;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > 0x7F)
        return false;
    long long magnitude = 0;
    for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i)
        magnitude = std::min<long long>(magnitude * 10 + (text[i].unicode() - u'0'), 1LL << 40);
    const long long signedValue = negative ? -magnitude : magnitude;
    value = int(std::clamp<long long>(signedValue, INT_MIN, INT_MAX));
    pos = i;
    return true;
}

// A point record: the kind, x and y as whole numbers separated by commas. A value the
// line leaves out counts as 0, an empty field too ("3,,800" is x 0, y 800; a blank
// line is kind 0 at the origin), and empty fields may follow the third (a spreadsheet
// ends a row "1,0,0,"). False for anything else: a field that is no number (prose,
// binary bytes) or a fourth value.
bool ScanPointRecord(QStringView line, int values[3])
{
    qsizetype pos = 0;
    for (int field = 0;; ++field) {
        const bool empty = pos == line.size() || line[pos] == u',';
        if (!empty && (field >= 3 || !ScanInt(line, pos, values[field])))
            return false;
        if (pos == line.size())
            return true;
        if (line[pos] != u',')
            return false;
        ++pos;
    }
}

int16_t ClampToInt16(int value)
{
    return int16_t(std::clamp(value, int(INT16_MIN), int(INT16_MAX)));
}

// Ends the array's last contour: a contour of one or two points is removed, a longer
// one gets its end flag.
void CloseLastContour(std::vector<CGlyphPoint>& points)
{
    if (points.empty())
        return;
    // The contour begins at its start point, or right after the contour before it
    // ends when an outline being drawn left its first point without the start flag.
    size_t start = 0;
    for (size_t i = points.size(); i-- > 0;) {
        if (points[i].IsContourStart()) {
            start = i;
            break;
        }
        if (points[i].IsContourEnd() && i + 1 < points.size()) {
            start = i + 1;
            break;
        }
    }
    const size_t count = points.size() - start;
    if (count <= 2)
        points.resize(start);
    else
        points.back().flags |= kPointContourEnd;
}

} // namespace

QByteArray CKVLCSVFile::FormatGlyphPoints(const std::vector<CGlyphPoint>& points, int advanceWidth)
{
    QString text;
    if (advanceWidth >= 0)
        text += QStringLiteral("文字幅=%1\r\n").arg(advanceWidth);
    text += QStringLiteral("\"種別\",\"X\",\"Y\"\r\n");
    for (const CGlyphPoint& point : points)
        text += QStringLiteral("%1,%2,%3\r\n").arg(PointKind(point)).arg(point.x).arg(point.y);
    return UnicodeToCp932(text).bytes;
}

bool CKVLCSVFile::ParseGlyphPoints(QByteArrayView bytes, std::vector<CGlyphPoint>& points, int& advanceWidth,
                                   int* badLine)
{
    if (badLine)
        *badLine = 0;
    // Lines as a text-mode file gives them: CR LF or LF ends. Empty lines at the end
    // (an editor's last line breaks) are no records.
    QStringList lines = DecodeUtf8OrCp932Text(bytes).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line.remove(u' ');
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return false;

    qsizetype next = 0;
    QString line = lines[next++];
    int width = advanceWidth;
    if (line.startsWith(QStringLiteral("文字幅"))) {
        const qsizetype equals = line.indexOf(u'=');
        int value = 0;
        qsizetype pos = equals + 1;
        if (equals >= 0 && ScanInt(line, pos, value) && value >= 0)
            width = value;
        if (next >= lines.size()) {
            advanceWidth = width;
            return true;
        }
        line = lines[next++];
    }
    if (line.isEmpty() || !line[0].isDigit() || line[0].unicode() > 0x7F) {
        if (next >= lines.size())
            return false;
        line = lines[next++];
    }

    // Read into a copy: a file refused half way changes nothing.
    std::vector<CGlyphPoint> result = points;
    bool first = true;
    for (;;) {
        int values[3] = {0, 0, 0};
        if (!ScanPointRecord(line, values)) {
            if (badLine)
                *badLine = int(std::min<qsizetype>(next, INT_MAX));
            return false;
        }
        const int kind = values[0];
        const int16_t x = ClampToInt16(values[1]);
        const int16_t y = ClampToInt16(values[2]);
        if (first && (result.empty() || result.back().IsContourEnd())) {
            result.emplace_back(x, y, uint16_t(kPointContourStart | kPointOnCurve));
        } else if (kind == kKindStart) {
            CloseLastContour(result);
            result.emplace_back(x, y, uint16_t(kPointContourStart | kPointOnCurve));
        } else {
            result.emplace_back(x, y, uint16_t(kind == kKindOnCurve ? kPointOnCurve : 0));
        }
        first = false;
        if (next >= lines.size())
            break;
        line = lines[next++];
    }
    CloseLastContour(result);
    points.swap(result);
    advanceWidth = width;
    return true;
}

QString CKVLCSVFile::BadLineText(const QString& path, int line)
{
    // Both at once: a path holding "%2" must not take the line number.
    return QStringLiteral("%1 の %2 行目は点のデータではありません。").arg(path, QString::number(line));
}

bool CKVLCSVFile::WriteGlyphPoints(const QString& path, const std::vector<CGlyphPoint>& points, int advanceWidth)
{
    const QByteArray bytes = FormatGlyphPoints(points, advanceWidth);
    try {
        SafeSaveFile file(path);
        file.Write(bytes.constData(), size_t(bytes.size()));
        file.Commit();
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

bool CKVLCSVFile::ReadGlyphPoints(const QString& path, std::vector<CGlyphPoint>& points, int& advanceWidth)
{
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, kMaxGlyphPointsFileBytes);
    } catch (const FileException& e) {
        ReportFileReadError(e);
        return false;
    }
    int badLine = 0;
    if (ParseGlyphPoints(bytes, points, advanceWidth, &badLine))
        return true;
    ReportRefusal(path, badLine);
    return false;
}

QString CKVLCSVFile::NoPointsCause()
{
    return QStringLiteral("点のデータがありません。");
}

void CKVLCSVFile::ReportRefusal(const QString& path, int badLine)
{
    if (badLine > 0)
        CurrentHost().MessageBox(BadLineText(path, badLine), KvHost::Buttons::Ok, KvHost::Icon::Error);
    else
        CurrentHost().MessageBox(ImportReadFailedMessage(NoPointsCause()), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
}
