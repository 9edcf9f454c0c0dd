// glyphtool's outputs on a disk that takes no more (the file size limit a full disk
// stands for, which the tool inherits): each verb says which file and why, fails, and
// leaves the file an earlier run wrote at that path as it was, with nothing beside it.
// An export of many files holds each image as FreeType reads it and waits for the
// disk once, not once a file.

#include "bitmapfontbuilder.h"
#include "freetypeface.h"
#include "glyphtoolmacro.h"
#include "filefaults.h"
#include "require.h"
#include "testfiles.h"

#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GlyphtoolOutputs, AnOutputTheDiskDoesNotTakeKeepsTheEarlierFile)
{
    const QString zenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    KV_REQUIRE(QFileInfo::exists(zenHei)) << "WenQuanYi Zen Hei is not installed";
    const QString font = macrotool::CopyOwnFont();
    struct Case {
        const char* verb;
        QStringList args;   // OUT stands for the output folder
        const char* output;   // the first file the verb writes, in the output folder
    };
    const QString out = QStringLiteral("OUT");
    const Case cases[] = {
        // Zen Hei Sharp's first strike (12 pixels) has an image for glyph 0.
        {"bitmaps", {QStringLiteral("--member"), QStringLiteral("2"), zenHei, out}, "12-0.pbm"},
        {"minimize", {font, out + QStringLiteral("/small.ttf")}, "small.ttf"},
        {"icon", {QStringLiteral("kanvel"), out}, "16x16/apps/kanvel.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const QString folder = testenv::MakeTempDir(QStringLiteral("tooloutput"));
        const QString earlier = folder + u'/' + QLatin1String(c.output);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
        ASSERT_TRUE(testfiles::WriteFile(earlier, QByteArray("an earlier run's file")));
        QStringList args = c.args;
        args.replaceInStrings(out, folder);
        args.prepend(QLatin1String(c.verb));
        programrun::ProgramRun run;
        {
            filefaults::FileSizeLimit full(8);
            run = programrun::Run(programrun::GlyphTool(), args);
        }
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                         .arg(earlier, FileErrorCauseText(FileException::diskFull))))
            << run.err.toStdString();
        EXPECT_EQ(testfiles::ReadAll(earlier), QByteArray("an earlier run's file"));
        EXPECT_EQ(QDir(QFileInfo(earlier).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(earlier).fileName()});
    }
}

// A one-bit image as rows of 0 and 1, cut to the rectangle its black pixels cover:
// the image whatever box it was placed in.
using BitRows = std::vector<std::vector<uint8_t>>;

BitRows Trimmed(const BitRows& rows)
{
    int top = int(rows.size()), bottom = -1, left = INT_MAX, right = -1;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            if (rows[size_t(r)][size_t(c)]) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                left = std::min(left, c);
                right = std::max(right, c);
            }
    BitRows out;
    for (int r = top; r <= bottom; ++r)
        out.emplace_back(rows[size_t(r)].begin() + left, rows[size_t(r)].begin() + right + 1);
    return out;
}

// The pixels of a binary PBM file ("P4", comment lines, width and height, the rows) of
// a box at least ppem x ppem; empty when it is not one.
BitRows PbmPixels(const QByteArray& file, int ppem)
{
    if (!file.startsWith("P4\n"))
        return {};
    qsizetype at = 3;
    while (at < file.size() && file[at] == '#') {
        const qsizetype end = file.indexOf('\n', at);
        if (end < 0)
            return {};
        at = end + 1;
    }
    const qsizetype end = file.indexOf('\n', at);
    if (end < 0)
        return {};
    const QList<QByteArray> size = file.mid(at, end - at).split(' ');
    bool okW = false, okH = false;
    const int width = size.size() == 2 ? size[0].toInt(&okW) : 0;
    const int height = size.size() == 2 ? size[1].toInt(&okH) : 0;
    const qsizetype start = end + 1;
    const int rowBytes = (width + 7) / 8;
    if (!okW || !okH || width < ppem || height < ppem || file.size() != start + qsizetype(rowBytes) * height)
        return {};
    BitRows rows(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width)));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            rows[size_t(r)][size_t(c)] = (uint8_t(file[start + r * rowBytes + c / 8]) >> (7 - c % 8)) & 1;
    return rows;
}

// glyphtool bitmaps on a font of two strikes of 300 images each: every image is a
// file of the strike's box holding FreeType's image of that glyph, the file an earlier
// run left is replaced, nothing else is in the folder; and the tool asked the disk to
// flush once or twice in all (each file flushed before its rename, and its folder
// after, made the tool ten times slower on a real font).
TEST(GlyphtoolOutputs, BitmapsAreEveryImageAsFreeTypeReadsItFlushedOnceForAll)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/strace"))) << "strace is not installed";
    constexpr uint16_t kImages = 300;
    std::vector<bitmapfont::Glyph> big, small;
    for (uint16_t g = 1; g <= kImages; ++g) {
        big.push_back(bitmapfont::Glyph::Pattern(g, 8 + g % 3, 10, 2, 10, 12));
        small.push_back(bitmapfont::Glyph::Pattern(g, 6, 7 + g % 2, 1, 8, 8));
    }
    const std::vector<bitmapfont::Strike> strikes{{16, 1, {{1, 7, 1, kImages, big}}},
                                                  {12, 1, {{1, 7, 1, kImages, small}}}};
    const QString dir = testenv::MakeTempDir(QStringLiteral("bitmapsout"));
    const QString font = dir + QStringLiteral("/strikes.ttf");
    ASSERT_TRUE(testfiles::WriteFile(font, testfont::ToQByteArray(bitmapfont::Font(strikes, kImages + 1))));
    const QString out = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(testfiles::WriteFile(out + QStringLiteral("/16-5.pbm"), QByteArray("an earlier run's file")));

    const QString trace = dir + QStringLiteral("/flushes.txt");
    const programrun::ProgramRun run = programrun::Run(
        QStringLiteral("/usr/bin/strace"),
        // LeakSanitizer cannot work under a tracer: the sanitizer build's tool is told
        // not to try, which the ordinary build ignores.
        {QStringLiteral("-E"), QStringLiteral("ASAN_OPTIONS=detect_leaks=0"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
         QStringLiteral("trace=fsync,fdatasync,syncfs,sync,sync_file_range,msync"), QStringLiteral("-o"), trace,
         programrun::GlyphTool(), QStringLiteral("bitmaps"), font, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("600 bitmaps in 2 strikes"))) << run.out.toStdString();
    const QStringList calls = QString::fromUtf8(testfiles::ReadAll(trace))
                                  .split(u'\n', Qt::SkipEmptyParts)
                                  .filter(QRegularExpression(QStringLiteral("(fsync|fdatasync|syncfs|sync|sync_file_range|msync)\\(")));
    EXPECT_GE(calls.size(), 1) << "nothing was flushed to the disk";
    EXPECT_LE(calls.size(), 2) << calls.mid(0, 8).join(u'\n').toStdString();

    QStringList expected;
    FreeTypeFace face(font, 0);
    ASSERT_TRUE(face.face());
    for (const int ppem : {16, 12}) {
        SCOPED_TRACE(ppem);
        ASSERT_TRUE(face.SelectStrike(ppem));
        for (uint16_t g = 1; g <= kImages; ++g) {
            const QString name = QStringLiteral("%1-%2.pbm").arg(ppem).arg(g);
            expected << name;
            FreeTypeSbit sbit;
            ASSERT_TRUE(face.LoadSbit(g, sbit)) << g;
            BitRows freeType(static_cast<size_t>(sbit.height), std::vector<uint8_t>(static_cast<size_t>(sbit.width)));
            for (int r = 0; r < sbit.height; ++r)
                for (int c = 0; c < sbit.width; ++c)
                    freeType[size_t(r)][size_t(c)] = sbit.bits[size_t(r * sbit.width + c)];
            const BitRows written = PbmPixels(testfiles::ReadAll(out + u'/' + name), ppem);
            ASSERT_FALSE(written.empty()) << name.toStdString() << " is not a PBM of the strike's box";
            ASSERT_EQ(Trimmed(written), Trimmed(freeType)) << name.toStdString();
        }
    }
    QStringList written = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
}

} // namespace
