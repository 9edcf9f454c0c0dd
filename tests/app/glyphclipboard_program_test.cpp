// The glyph clipboard of the whole program on a virtual display, driven from outside:
// Ctrl+A and Ctrl+C on the first character of IPA Gothic put on the X clipboard
// (read back with xclip, decoded by a Python check against fontTools) exactly its
// contours; Ctrl+V twice lands two copies, each a grid step further aside (read back
// by copying the last one); a PNG offered by xclip pastes as traced contours. The
// screens are kept in test-artifacts/ (glyphclipboard_*.png) to be looked at.

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "commands/glyphclipboard.h"
#include "editview/outlinedrag.h"
#include "waitallowance.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

using ipafonts::kIpaGothic;

class GlyphClipboardProgram : public KvVirtualDisplayTest {
protected:
    QProcessEnvironment DisplayEnv() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        return env;
    }
    QByteArray ReadClipboard(const QString& target) const
    {
        QProcess p;
        p.setProcessEnvironment(DisplayEnv());
        p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target});
        if (!p.waitForFinished(testenv::Allowing(10000)))
            return {};
        return p.readAllStandardOutput();
    }
    // Another program owning the clipboard with these bytes of one format, until the
    // process is ended.
    std::unique_ptr<QProcess> Offer(const QString& target, const QByteArray& bytes, const QString& name) const
    {
        const QString path = m_display.ProgramHome() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        f.write(bytes);
        f.close();
        auto offer = std::make_unique<QProcess>();
        offer->setProcessEnvironment(DisplayEnv());
        offer->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-t"), target, QStringLiteral("-i"), path});
        if (!offer->waitForStarted())
            return nullptr;
        QThread::msleep(800);
        return offer;
    }
    // Pastes what is offered, then copies the selection back; the block copied.
    QByteArray PasteAndCopyBack(std::unique_ptr<QProcess> offer, const QString& main, const QByteArray& before,
                                const QString& shot)
    {
        m_display.Focus(main);
        m_display.Keys({QStringLiteral("ctrl+v")});
        QThread::msleep(1200);
        m_display.Screenshot(shot);
        if (offer) {
            offer->kill();
            offer->waitForFinished(3000);
        }
        m_display.Keys({QStringLiteral("ctrl+c")});
        return CopiedBlock(before);
    }

    // The block on the clipboard once it changes from what it was.
    QByteArray CopiedBlock(const QByteArray& before) const
    {
        QByteArray block;
        KvVirtualDisplay::WaitUntil(
            [&] {
                block = ReadClipboard(kOutlineMimeFormat);
                return !block.isEmpty() && block != before;
            },
            10000, 200);
        return block;
    }
    // The Python check that the block holds the first character's contours moved by dx, dy.
    std::pair<int, std::string> Check(const QByteArray& block, int dx, int dy) const
    {
        const QString path = m_display.ProgramHome() + QStringLiteral("/block.bin");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {-1, "cannot write the block"};
        f.write(block);
        f.close();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {testenv::SourceDir() + QStringLiteral("/tests/app/glyphclipboard_program_check.py"), QStringLiteral("same"),
                 path, m_font, QStringLiteral("0x3042"), QString::number(dx), QString::number(dy)});
        p.waitForFinished(60000);
        return {p.exitCode(), (p.readAllStandardOutput() + p.readAllStandardError()).toStdString()};
    }

    QString m_font;
};

TEST_F(GlyphClipboardProgram, CopyPasteTwiceAndAPictureOfferedByAnotherProgram)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    KV_REQUIRE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import fontTools")}) == 0)
        << "fontTools is missing";
    const QString folder = testenv::MakeTempDir(QStringLiteral("glyphclipboard"));
    m_font = folder + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, m_font));
    QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(m_display.StartProgram({m_font}));
    const QString main = m_display.WaitForWindow(QStringLiteral("Kanvel$"));
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Focus(main));

    // Every contour of あ selected and copied.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+c")}));
    const QByteArray copied = CopiedBlock({});
    ASSERT_FALSE(copied.isEmpty()) << "nothing on the clipboard";
    const auto [same, sameText] = Check(copied, 0, 0);
    EXPECT_EQ(same, 0) << sameText;
    EXPECT_FALSE(ReadClipboard(QStringLiteral("image/x-emf")).isEmpty());
    EXPECT_TRUE(ReadClipboard(QStringLiteral("image/svg+xml")).startsWith("<?xml"));

    // Twice pasted: the second copy lies two grid steps (4 units) right and down; it is
    // the selection, so copying again gives it.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+v")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+v")}));
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("glyphclipboard_pasted_twice")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+c")}));
    const QByteArray second = CopiedBlock(copied);
    ASSERT_FALSE(second.isEmpty());
    const auto [aside, asideText] = Check(second, 8, -8);
    EXPECT_EQ(aside, 0) << asideText;

    // Another program offers a picture (ImageMagick's): a black square on white, 101
    // pixels high.
    const QString png = folder + QStringLiteral("/square.png");
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("101x101"), QStringLiteral("xc:white"),
                                                           QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-draw"),
                                                           QStringLiteral("rectangle 20,30 59,69"), png}),
              0);
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray traced = PasteAndCopyBack(Offer(QStringLiteral("image/png"), pngFile.readAll(), QStringLiteral("offer.png")), main,
                                               second, QStringLiteral("glyphclipboard_pasted_picture"));
    const std::optional<KvOutlineBlock> square = DecodeOutlineBlock(traced);
    ASSERT_TRUE(square) << "the traced picture was not pasted";
    int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const CGlyphPoint& p : square->points) {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    // 100 pixel steps span the em height (ascent + descent of IPA Gothic: 2048 units):
    // the square is 40 pixels, about 820 units, wide and high.
    EXPECT_NEAR(maxX - minX, 820, 60);
    EXPECT_NEAR(maxY - minY, 820, 60);

    // The block of a 1000-unit font: scaled to this font's 2048 units.
    QByteArray thousand;
    for (const int v : {880, 120, 1000, 0, 0, 4})
        thousand += char(v & 0xFF), thousand += char((v >> 8) & 0xFF);
    for (const auto& [x, y, f] : {std::tuple{0, 0, 0x0501}, {0, 500, 0x0401}, {500, 500, 0x0401}, {500, 0, 0x0601}}) {
        for (const int v : {x, y, f})
            thousand += char(v & 0xFF), thousand += char((v >> 8) & 0xFF);
    }
    const QByteArray scaled = PasteAndCopyBack(Offer(kOutlineMimeFormat, thousand, QStringLiteral("block1000.bin")), main,
                                               traced, QStringLiteral("glyphclipboard_pasted_block1000"));
    const std::optional<KvOutlineBlock> big = DecodeOutlineBlock(scaled);
    ASSERT_TRUE(big);
    ASSERT_EQ(big->points.size(), 4u);
    EXPECT_EQ(big->points[2].x, 1024);
    EXPECT_EQ(big->points[2].y, 1024);

    // Damaged data (a block whose count its bytes do not hold) changes nothing: the
    // selection copied again is the square pasted before.
    const QByteArray damaged = PasteAndCopyBack(Offer(kOutlineMimeFormat, thousand.left(20), QStringLiteral("damaged.bin")), main,
                                                QByteArray(), QStringLiteral("glyphclipboard_pasted_damaged"));
    EXPECT_EQ(damaged, scaled);

    // Rich text naming IPAex Mincho's 永: that glyph, at this font's em.
    KV_REQUIRE(QProcess::execute(QStringLiteral("fc-list"), {QStringLiteral("IPAexMincho")}) == 0) << "fc-list is missing";
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 IPAexMincho;}}\\f0\\fs20 \\u27704?}");
    const QByteArray ei = PasteAndCopyBack(Offer(QStringLiteral("text/rtf"), rtf, QStringLiteral("ei.rtf")), main, damaged,
                                           QStringLiteral("glyphclipboard_pasted_rtf"));
    const std::optional<KvOutlineBlock> eiBlock = DecodeOutlineBlock(ei);
    ASSERT_TRUE(eiBlock) << "the rich text gave no glyph";
    std::vector<CGlyphPoint> direct;
    ASSERT_TRUE(LoadEmOutlineFromFont(QStringLiteral("IPAexMincho"), U'永', 0, 2048, 0.8, direct));
    EXPECT_EQ(eiBlock->points.size(), direct.size());
}

} // namespace
