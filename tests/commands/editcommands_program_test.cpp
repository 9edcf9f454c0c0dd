// The whole program on a virtual X display, with a font configuration of its own (a
// Chinese collection whose family sorts first, IPA Gothic and IPAex Gothic), on a copy
// of IPAex Gothic: the first グリフ取り込み starts on the document's own typeface, so
// Enter imports あ's own outline onto itself; then the scale dialog, opened from the
// selection's popup, takes a typed 50 and Enter. The saved glyph is checked with
// fontTools (editcommands_program_check.py); the screens are kept as test artifacts.

#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ipafonts::kIpaexGothic;
using ipafonts::kIpaGothic;

const QString kChineseCollection = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");

class EditCommandsProgram : public KvVirtualDisplayTest {};

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(EditCommandsProgram, ImportStartsOnTheOwnTypefaceAndTheScaleDialogTakesATypedPercentage)
{
    for (const QString& font : {kIpaexGothic, kIpaGothic, kChineseCollection})
        KV_REQUIRE(QFile::exists(font)) << font.toStdString() << " is not installed";
    KV_REQUIRE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import fontTools")}) == 0)
        << "fontTools is missing";

    // The program sees these fonts only, whatever the machine has installed.
    const QString folder = testenv::MakeTempDir(QStringLiteral("editcommands"));
    const QString fonts = folder + QStringLiteral("/fonts");
    ASSERT_TRUE(QDir().mkpath(fonts));
    for (const QString& font : {kIpaexGothic, kIpaGothic, kChineseCollection})
        ASSERT_TRUE(QFile::link(font, fonts + QLatin1Char('/') + QFileInfo(font).fileName()));
    const QString config = folder + QStringLiteral("/fonts.conf");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                               "  <dir>%1</dir>\n  <cachedir>%2/fontcache</cachedir>\n</fontconfig>\n")
                    .arg(fonts, folder)
                    .toUtf8());
    }
    m_display.SetProgramVariable(QStringLiteral("FONTCONFIG_FILE"), config);
    const QString document = folder + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(kIpaexGothic, document));
    QFile::setPermissions(document, QFile::ReadOwner | QFile::WriteOwner);

    // Edit windows open maximised: the view fills the main window.
    m_display.InProgramHome(
        [] { RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400")); });

    ASSERT_TRUE(m_display.StartProgram({document}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);

    // グリフ取り込み on あ: Enter takes the family the dialog starts on.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+e"), QStringLiteral("i")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^グリフ取り込み$"), 15000).isEmpty())
        << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editcommands_import_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^グリフ取り込み$")));
    ASSERT_TRUE(m_display.Focus(main));

    // Everything selected, the selection's popup, its 拡大・縮小... (fifth from the
    // bottom; the transforms are all enabled with a selection): 50 typed at once.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
    QThread::msleep(300);
    const std::optional<QRect> window = m_display.WindowGeometry(main);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(m_display.Click(window->center(), 3));
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editcommands_selection_popup")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                                QStringLiteral("Up"), QStringLiteral("Return")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^拡大・縮小$"), 15000).isEmpty())
        << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    ASSERT_TRUE(m_display.Type(QStringLiteral("50")));
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editcommands_scale_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^拡大・縮小$")));
    ASSERT_TRUE(m_display.Focus(main));
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editcommands_scaled")).isEmpty());

    const QByteArray before = Contents(document);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return Contents(document) != before; }, 20000)) << "Ctrl+S did not save";
    QThread::msleep(500);

    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {testenv::SourceDir() + QStringLiteral("/tests/commands/editcommands_program_check.py"), kIpaexGothic,
                 document, QStringLiteral("0x3042"), QStringLiteral("50")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << (check.readAllStandardOutput() + check.readAllStandardError()).toStdString();
}

} // namespace
