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

#include "editview/outlinedrag.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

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
        if (!p.waitForFinished(10000))
            return {};
        return p.readAllStandardOutput();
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

    // Another program offers a picture: a black square on white, 101 pixels high.
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(QRect(20, 30, 40, 40), Qt::black);
    const QString png = folder + QStringLiteral("/square.png");
    ASSERT_TRUE(picture.save(png));
    QProcess offer;
    offer.setProcessEnvironment(DisplayEnv());
    offer.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"), png});
    ASSERT_TRUE(offer.waitForStarted());
    QThread::msleep(800);
    ASSERT_TRUE(m_display.Focus(main));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+v")}));
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("glyphclipboard_pasted_picture")).isEmpty());
    offer.kill();
    offer.waitForFinished(3000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+c")}));
    const QByteArray traced = CopiedBlock(second);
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
}

} // namespace
