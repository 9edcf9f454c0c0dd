// A gaiji link as another program on the desktop sees it: headless Chromium, started
// with the tests' font configuration plus the program's fragment, draws U+E000 of a
// page from the linked file, glyph for glyph as FreeType renders it, and stops doing
// so once the link is removed.
//
// The page names the family the link gives the file after IPA Gothic: the browser
// never looks past a page's families for a private-use character, so a run set in
// IPA Gothic alone keeps IPA Gothic's empty-glyph box whatever the configuration
// says (toolkits that follow the configuration's fallback, fc-match -s among them,
// reach the gaiji file from IPA Gothic itself; see eudclinks_test.cpp).

#include "eudcfixture.h"

#include "platform/eudclinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace eudcbrowser {

using eudcfixture::EudcLinksTest;
using eudcfixture::FragmentConfiguration;
using eudcfixture::MakeFont;

const QString kIpaGothicTtf = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
constexpr int kPixelSize = 200;
constexpr int kBrowserTimeoutMs = 60000;

// Dark pixels of a picture (true = ink).
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)];
    }
    int Count() const { return int(std::count(ink.begin(), ink.end(), true)); }
};

InkMask MaskOfScreenshot(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    InkMask mask{gray.width(), gray.height(), {}};
    mask.ink.resize(size_t(mask.width) * size_t(mask.height));
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            mask.ink[size_t(y) * size_t(mask.width) + size_t(x)] = line[x] < 128;
    }
    return mask;
}

// The glyph of a character as FreeType renders it at the page's pixel size.
InkMask MaskOfGlyph(const QString& fontPath, char32_t code)
{
    InkMask mask;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return mask;
    if (FT_New_Face(library, QFile::encodeName(fontPath).constData(), 0, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) == 0
            && FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            mask.width = int(bitmap.width);
            mask.height = int(bitmap.rows);
            mask.ink.resize(size_t(mask.width) * size_t(mask.height));
            for (int y = 0; y < mask.height; ++y) {
                for (int x = 0; x < mask.width; ++x)
                    mask.ink[size_t(y) * size_t(mask.width) + size_t(x)] = bitmap.buffer[y * bitmap.pitch + x] >= 128;
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return mask;
}

// The share of the glyph's pixels the screenshot differs in, with the glyph placed
// on the screenshot's ink (its box's top left); 1 when the screenshot has no ink.
double GlyphMismatch(const InkMask& shot, const InkMask& glyph)
{
    int left = shot.width;
    int top = shot.height;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    if (left == shot.width || glyph.Count() == 0)
        return 1.0;
    int differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y) != glyph.At(x - left, y - top))
                ++differing;
        }
    }
    return double(differing) / glyph.Count();
}

class EudcLinkInBrowser : public EudcLinksTest {
protected:
    void SetUp() override
    {
        EudcLinksTest::SetUp();
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        KV_REQUIRE(!m_chromium.isEmpty()) << "chromium missing (scripts/setup.sh installs it)";
        KV_REQUIRE(QFileInfo::exists(kIpaGothicTtf)) << "fonts-ipafont-gothic missing";
        m_folder = testenv::MakeTempDir(QStringLiteral("browser"));
        m_artifacts = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
        QDir().mkpath(m_artifacts);
    }

    // Writes a page whose one line is U+E000 in the families given, has Chromium take
    // a screenshot of it, keeps that as test-artifacts/<name>.png.
    QImage Screenshot(const QString& families, const QString& name)
    {
        const QString page = m_folder + u'/' + name + QStringLiteral(".html");
        QFile html(page);
        if (!html.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << page.toStdString();
            return {};
        }
        html.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                                  "html,body{margin:0;background:#fff}"
                                  "p{margin:0;padding:20px;font-size:%1px;line-height:1;color:#000;font-family:%2}"
                                  "</style></head><body><p>&#xE000;</p></body></html>\n")
                       .arg(kPixelSize)
                       .arg(families)
                       .toUtf8());
        html.close();
        const QString png = m_artifacts + QStringLiteral("/eudc-browser-") + name + QStringLiteral(".png");
        QFile::remove(png);
        QProcess browser;
        browser.setStandardOutputFile(QProcess::nullDevice());
        browser.setStandardErrorFile(QProcess::nullDevice());
        browser.start(m_chromium,
                      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--no-first-run"), QStringLiteral("--hide-scrollbars"),
                       QStringLiteral("--force-device-scale-factor=1"),
                       QStringLiteral("--user-data-dir=") + m_folder + QStringLiteral("/profile-") + name,
                       QStringLiteral("--screenshot=") + png, QStringLiteral("--window-size=300,300"),
                       QStringLiteral("file://") + page});
        if (!browser.waitForFinished(kBrowserTimeoutMs)) {
            browser.kill();
            browser.waitForFinished();
            ADD_FAILURE() << "chromium did not finish";
            return {};
        }
        QImage image(png);
        if (image.isNull())
            ADD_FAILURE() << "chromium left no screenshot at " << png.toStdString();
        return image;
    }

    QString m_chromium;
    QString m_folder;
    QString m_artifacts;
};

TEST_F(EudcLinkInBrowser, DrawsTheLinkedGlyphAndNotAfterUnlinking)
{
    FragmentConfiguration configuration;
    const QString gaiji = MakeFont(QStringLiteral("gaiji"), QStringLiteral("browser gaiji.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(gaiji.isEmpty());
    const InkMask glyph = MaskOfGlyph(gaiji, 0xE000);
    ASSERT_GT(glyph.Count(), 0);
    // The file's own family would show it without any link: the page names only the
    // family the link gives it.
    const QString families = QStringLiteral("\"IPAGothic\",\"%1\"").arg(EudcFamilyForFile(gaiji));

    struct Step {
        const char* name;
        bool linked;
    };
    for (const Step step : {Step{"before", false}, Step{"linked", true}, Step{"unlinked", false}}) {
        if (QLatin1String(step.name) == QLatin1String("linked")) {
            ASSERT_FALSE(WriteEudcLinks({{QStringLiteral("IPAゴシック"), gaiji}}).failed);
        }
        if (QLatin1String(step.name) == QLatin1String("unlinked")) {
            ASSERT_TRUE(WriteEudcLinks({{QStringLiteral("IPAゴシック"), QString()}}).changed);
        }
        const QImage shot = Screenshot(families, QString::fromLatin1(step.name));
        ASSERT_FALSE(shot.isNull());
        const InkMask ink = MaskOfScreenshot(shot);
        const double mismatch = GlyphMismatch(ink, glyph);
        if (step.linked) {
            EXPECT_LT(mismatch, 0.05) << step.name << ": not the gaiji glyph";
        } else {
            EXPECT_GT(mismatch, 0.3) << step.name << ": the gaiji glyph without a link";
        }
        // Something is drawn in every step: the glyph, else IPA Gothic's empty-glyph box.
        EXPECT_GT(ink.Count(), 1000) << step.name;
    }
}

} // namespace eudcbrowser
