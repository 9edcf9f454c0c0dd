// The installed program: `cmake --install` of this build into a fresh prefix, as a
// user or a package would, then the program started through <prefix>/bin/kanvel on a
// virtual display with a font. It must find everything beside its real self, so
// nothing of the build tree is reachable from it: it draws the font's first character
// (あ, whose off-curve points the edit window marks in blue), its フィルタ menu holds the
// three filter plug-ins in name order and no more (太字, 白抜き, 細字; the two with
// settings are told to show them before a run, so their dialogs name them, and 白抜き
// changes the glyph), and ヘルプ > 目次 shows the installed manual. The desktop entry passes
// desktop-file-validate and names what is installed; the icons are the window icon's
// drawing at each size. Screens: test-artifacts/install_*.png.

#include "ipafonts.h"
#include "programrun.h"
#include "plugins/bold/filtersettings.h"
#include "require.h"
#include "screenpixels.h"
#include "shell/programicon.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kDesktopId = QStringLiteral("org.kanvel.Kanvel");
const QString kProgramDir = QStringLiteral("lib/kanvel");
constexpr QRgb kOffCurveColour = 0xFF0000FF;

QStringList FileNames(const QString& folder, const QStringList& patterns = {})
{
    QStringList names = QDir(folder).entryList(patterns, QDir::Files);
    names.sort();
    return names;
}

// The keys of a desktop file's main group.
QHash<QString, QString> DesktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

class InstalledProgram : public KvVirtualDisplayTest {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        KV_REQUIRE(!m_cmake.isEmpty()) << "cmake is not installed";
        KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
        m_prefix = testenv::MakeTempDir(QStringLiteral("install")) + QStringLiteral("/prefix");
        const programrun::ProgramRun install = programrun::Run(
            m_cmake, {QStringLiteral("--install"), testenv::BinaryDir(), QStringLiteral("--prefix"), m_prefix});
        ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
        m_programDir = m_prefix + u'/' + kProgramDir;
    }

    // Starts the installed program, through its link in bin/, on a copy of IPAex
    // Gothic, and waits for the edit window of its first character.
    void StartOnFont()
    {
        const QString font = testenv::MakeTempDir(QStringLiteral("installfont")) + QStringLiteral("/ipaexg.ttf");
        ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font));
        QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(m_display.StartProgram({font}, m_prefix + QStringLiteral("/bin/kanvel")));
        m_main = m_display.WaitForMainWindow();
        ASSERT_FALSE(m_main.isEmpty()) << Titles();
        const std::optional<QRect> geometry = m_display.WindowGeometry(m_main);
        ASSERT_TRUE(geometry);
        m_window = *geometry;
    }

    std::string Titles() const { return "windows:\n" + m_display.ProgramWindowTitles().toStdString(); }

    QString m_cmake;
    QString m_prefix;
    QString m_programDir;
    QString m_main;
    QRect m_window;
};

TEST_F(InstalledProgram, PutsTheProgramWithItsFilesAndTheDesktopEntryInPlace)
{
    const QString built = testenv::BinaryDir();
    // The program and what it finds beside itself.
    EXPECT_TRUE(QFileInfo(m_programDir + QStringLiteral("/kanvel")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(m_programDir + QStringLiteral("/kanvel_jscript.so")));
    EXPECT_EQ(FileNames(m_programDir + QStringLiteral("/Filter")),
              (QStringList{QStringLiteral("bold.so"), QStringLiteral("hollow.so"), QStringLiteral("slim.so")}));
    const QStringList templates = FileNames(built + QStringLiteral("/System"), {QStringLiteral("*.bin")});
    EXPECT_EQ(templates.size(), 13);
    EXPECT_EQ(FileNames(m_programDir + QStringLiteral("/System")), templates);
    const QString macros = QStringLiteral("/Kanvelマクロ");
    EXPECT_FALSE(FileNames(built + macros).isEmpty());
    EXPECT_EQ(FileNames(m_programDir + macros), FileNames(built + macros));

    // bin/kanvel: a relative link to the program, so the tree can be moved.
    const QString link = m_prefix + QStringLiteral("/bin/kanvel");
    char target[4096] = {};
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    ASSERT_GT(length, 0) << "bin/kanvel is not a link";
    EXPECT_EQ(QString::fromUtf8(target, int(length)), QStringLiteral("../") + kProgramDir + QStringLiteral("/kanvel"));
    EXPECT_EQ(QFileInfo(link).canonicalFilePath(), QFileInfo(m_programDir + QStringLiteral("/kanvel")).canonicalFilePath());

    // The desktop entry, as the desktop reads it.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    KV_REQUIRE(!validator.isEmpty()) << "desktop-file-utils is not installed";
    const QString entryPath = m_prefix + QStringLiteral("/share/applications/") + kDesktopId + QStringLiteral(".desktop");
    const programrun::ProgramRun validation = programrun::Run(validator, {entryPath});
    const QString said = validation.out + validation.err;
    EXPECT_EQ(validation.exitCode, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("error")) || said.contains(QStringLiteral("warning"))) << said.toStdString();
    const QHash<QString, QString> entry = DesktopEntry(entryPath);
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Kanvel"));
    EXPECT_FALSE(entry.value(QStringLiteral("Name[ja]")).isEmpty());
    EXPECT_TRUE(entry.value(QStringLiteral("GenericName[ja]")).contains(QStringLiteral("外字")));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("kanvel %f"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kDesktopId);
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    for (const char* type : {"font/ttf", "font/collection", "application/x-font-tte"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    // The gaiji type, which no shared type covers, is the installed package's, as the
    // desktop's type database reads it: *.tte, a kind of TrueType font.
    const QString mimeUpdater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    KV_REQUIRE(!mimeUpdater.isEmpty()) << "shared-mime-info is not installed";
    const QString mimeFolder = m_prefix + QStringLiteral("/share/mime");
    const programrun::ProgramRun mimeUpdate = programrun::Run(mimeUpdater, {mimeFolder});
    ASSERT_EQ(mimeUpdate.exitCode, 0) << mimeUpdate.err.toStdString();
    QFile globs(mimeFolder + QStringLiteral("/globs2")), subclasses(mimeFolder + QStringLiteral("/subclasses"));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly) && subclasses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(globs.readAll()).contains(QStringLiteral(":application/x-font-tte:*.tte\n")));
    EXPECT_TRUE(QString::fromUtf8(subclasses.readAll()).contains(QStringLiteral("application/x-font-tte font/ttf\n")));

    // The icon at every size the window icon is drawn at, drawn by the same code.
    for (const int size : kProgramIconSizes) {
        const QString path = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(m_prefix).arg(size).arg(kDesktopId);
        const QImage icon(path);
        ASSERT_FALSE(icon.isNull()) << path.toStdString();
        // Written aside (0600) at build time, installed for every user.
        EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther)) << path.toStdString();
        EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), DrawProgramIcon(size).convertToFormat(QImage::Format_ARGB32))
            << size;
    }

    // DESTDIR: the same tree below the staging folder, the link still relative.
    const QString stage = testenv::MakeTempDir(QStringLiteral("stage"));
    const programrun::ProgramRun staged =
        programrun::Run(m_cmake, {QStringLiteral("-E"), QStringLiteral("env"), QStringLiteral("DESTDIR=") + stage, m_cmake,
                                  QStringLiteral("--install"), built, QStringLiteral("--prefix"), QStringLiteral("/usr")});
    ASSERT_EQ(staged.exitCode, 0) << staged.err.toStdString();
    EXPECT_EQ(QFileInfo(stage + QStringLiteral("/usr/bin/kanvel")).canonicalFilePath(),
              QFileInfo(stage + QStringLiteral("/usr/lib/kanvel/kanvel")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(stage + QStringLiteral("/usr/share/applications/") + kDesktopId + QStringLiteral(".desktop")));
}

TEST_F(InstalledProgram, DrawsTheFirstCharacterAndListsTheThreeFilters)
{
    // The two filters with settings show them before each run: their dialogs carry
    // the filter's name.
    m_display.InProgramHome([] {
        boldslim::FilterSettings settings;
        settings.showBeforeRun = true;
        for (const char* ini : {"FilterBOLD.ini", "FilterSLIM.ini"}) {
            const QString path = boldslim::FilterIniPath(QLatin1String(ini));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            ASSERT_TRUE(boldslim::WriteFilterSettings(path, settings));
        }
    });
    StartOnFont();
    if (HasFatalFailure())
        return;

    // あ in the edit window: its off-curve points, marked in blue.
    QImage shot;
    const bool drawn = KvVirtualDisplay::WaitUntil(
        [&] {
            shot = QImage(m_display.Screenshot(QStringLiteral("install_first_character")));
            return !shot.isNull() && screenpixels::CountColour(shot, m_window, kOffCurveColour) > 100;
        },
        20000, 300);
    ASSERT_TRUE(drawn) << "no off-curve point drawn; " << Titles();

    // フィルタ (Alt+L) opens at 環境設定; the filters follow it, below a separator.
    const auto chooseFilter = [&](int position) {
        m_display.Focus(m_main);
        QStringList keys{QStringLiteral("alt+l")};
        for (int i = 0; i < position; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        return m_display.Keys(keys);
    };
    // A fourth step comes round to 環境設定 again, whose dialog chooses among the
    // filters with settings: there is no fourth filter.
    for (const auto& [position, name] : {std::pair{1, QStringLiteral("太字")}, std::pair{3, QStringLiteral("細字")},
                                         std::pair{4, QStringLiteral("フィルタの選択")}}) {
        ASSERT_TRUE(chooseFilter(position));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^") + name + QStringLiteral("$"), 15000);
        ASSERT_FALSE(dialog.isEmpty()) << "filter " << position << ": no dialog " << name.toStdString() << "; "
                                       << Titles();
        m_display.Focus(dialog);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^") + name + QStringLiteral("$")));
    }
    const QImage before = m_display.SettledRegion(m_window, QStringLiteral("install_before_hollow"));
    ASSERT_TRUE(chooseFilter(2));
    const QImage hollow = m_display.SettledRegion(m_window, QStringLiteral("install_after_hollow"),
                                                  [&](const QImage& now) { return screenpixels::Differing(before, now) > 200; });
    EXPECT_GT(screenpixels::Differing(before, hollow), 200) << "白抜き did not change the glyph";
}

TEST_F(InstalledProgram, HelpShowsTheInstalledManual)
{
    // The installed copy of the manual gets a title of its own, which only the page
    // read from the installation carries.
    const QString manual = m_programDir + QStringLiteral("/help/index.html");
    QFile page(manual);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "no manual installed at " << manual.toStdString();
    QString html = QString::fromUtf8(page.readAll());
    page.close();
    const QString marker = QStringLiteral("InstalledManual%1").arg(QRandomGenerator::global()->generate());
    static const QRegularExpression title(QStringLiteral("<title>[^<]*</title>"));
    ASSERT_TRUE(html.contains(title)) << "the manual has no title";
    html.replace(title, QStringLiteral("<title>") + marker + QStringLiteral("</title>"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(page.write(html.toUtf8()), html.toUtf8().size());
    ASSERT_TRUE(page.flush());
    page.close();

    StartOnFont();
    if (HasFatalFailure())
        return;
    m_display.Focus(m_main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+h"), QStringLiteral("Return")}));
    const QString help = m_display.WaitForWindow(marker, 20000);
    m_display.Screenshot(QStringLiteral("install_help"));
    EXPECT_FALSE(help.isEmpty()) << "the installed manual is not shown; " << Titles();
}

} // namespace
