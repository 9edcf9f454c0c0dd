/*
 * Turns installed fonts into rows of ready-made text, orders those rows, and derives the name a
 * row's sample is drawn in. BuildFontRows reads each file's size and time once and stores the
 * results, so sorting works from the rows alone and never returns to the disk. Nothing is kept
 * between calls.
 */
#include "shell/installedfontrows.h"

#include <QFileInfo>

#include <algorithm>

QString FontSizeText(int64_t bytes)
{
    const QString digits = QString::number(FontSizeKb(bytes));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 gets commas before the 2 (six left) and the 5
        // (three left). The test on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped + QStringLiteral(" KB");
}

int64_t FontSizeKb(int64_t bytes)
{
    // Adding half of 1024 rounds to the nearest: 1535 bytes give 1, 1536 give 2, and a file under
    // 512 bytes gives 0.
    return bytes <= 0 ? 0 : (bytes + 512) / 1024;
}

QString FontTimeText(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf("%04d/%02d/%02d %02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute());
}

QString CutFaceForList(const QString& face)
{
    return face.size() > 82 ? face.left(80) + QStringLiteral("...") : face;
}

std::vector<KvFontRow> BuildFontRows(const std::vector<CInstalledFont>& fonts)
{
    std::vector<KvFontRow> rows;
    rows.reserve(fonts.size());
    for (const CInstalledFont& font : fonts) {
        const QFileInfo info(font.m_strFullPath);
        // Skipped fonts leave no gap, so a row's index need not match the font's index in the
        // input.
        if (!info.exists() || !info.isFile())
            continue;
        KvFontRow row;
        row.face = CutFaceForList(font.m_strFaceName);
        row.path = font.m_strFullPath;
        row.sizeKb = FontSizeKb(info.size());
        row.sizeText = FontSizeText(info.size());
        row.timeText = FontTimeText(info.lastModified());
        row.collection = font.m_strFullPath.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

int CompareTexts(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}

int CompareRows(const KvFontRow& a, const KvFontRow& b, int column)
{
    switch (column) {
    case kColFace: return CompareTexts(a.face, b.face);
    case kColPath: return CompareTexts(a.path, b.path);
    case kColSize: return a.sizeKb < b.sizeKb ? -1 : a.sizeKb > b.sizeKb ? 1 : 0;
    // Year first and zero-padded, the text sorts in order of time, to the minute.
    case kColTime: return CompareTexts(a.timeText, b.timeText);
    default: return 0;
    }
}

} // namespace

void SortFontRows(std::vector<KvFontRow>& rows, int column, bool ascending)
{
    if (column < kColFace || column > kColTime)
        return;
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const KvFontRow& a, const KvFontRow& b) {
        const int c = CompareRows(a, b, column);
        // Descending turns the comparison round instead of reversing the list, so equal rows keep
        // their order both ways.
        return ascending ? c < 0 : c > 0;
    });
}

QString SampleFaceOfRow(const QString& face, const QString& path)
{
    if (path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)) {
        const qsizetype amp = face.indexOf(u'&');
        // "Foo & Foo P" gives "Foo".
        if (amp >= 0)
            return face.left(amp).trimmed();
    }
    return face;
}

QString SampleFaceFallback(const QString& face)
{
    const QString trimmed = face.trimmed();
    const qsizetype blank = trimmed.lastIndexOf(u' ');
    // Applied repeatedly, "Foo Bold Italic" gives "Foo Bold", then "Foo", then an empty string,
    // which ends the search.
    return blank < 0 ? QString() : trimmed.left(blank).trimmed();
}
