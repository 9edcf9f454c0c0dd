// The temporary installation of a document's font (this process's font
// configuration, the program's font database through its hooks, other programs
// through the font cache) and its removal, and the installed family that matches the
// document's names. HOME and XDG_DATA_HOME point into the test's own folder, so the
// installed copies land there.

#include "fakehost.h"
#include "ipafonts.h"
#include "renamedfont.h"
#include "testenv.h"
#include "testfiles.h"

#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/installedfonts.h"
#include "platform/temporaryfonts.h"
#include "require.h"
#include "waitallowance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>

namespace {

using testfiles::ScopedEnv;
using testfiles::ModeOf;
using testfiles::ReadAll;
using testfiles::WriteFile;

using ipafonts::kIpaGothic;

const QString kFreeSans = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf");

bool ListedByFontConfig(const QString& path)
{
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.filePath == path)
            return true;
    }
    return false;
}

class TemporaryInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "fonts-ipafont-gothic missing";
        m_source = testenv::MakeTempDir(QStringLiteral("src")) + QStringLiteral("/My Font.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_source));
        m_previousRefresher = SetFontCacheRefresher([this](const QString& folder) { m_refreshed.append(folder); });
        KvApplicationFontHooks hooks;
        hooks.add = [this](const QString& path) {
            m_added.append(path);
            return 7;
        };
        hooks.remove = [this](int id) {
            m_removedIds.push_back(id);
            return true;
        };
        m_previousHooks = SetApplicationFontHooks(hooks);
        m_doc = std::make_unique<CKanvelDoc>();
        m_doc->SetPathName(m_source);
    }
    void TearDown() override
    {
        m_doc.reset();
        SetFontCacheRefresher(m_previousRefresher);
        SetApplicationFontHooks(m_previousHooks);
    }

    FakeHost m_host;
    QString m_source;
    std::unique_ptr<CKanvelDoc> m_doc;
    QStringList m_refreshed;
    QStringList m_added;
    std::vector<int> m_removedIds;
    KvFontCacheRefresher m_previousRefresher;
    KvApplicationFontHooks m_previousHooks;
};

TEST_F(TemporaryInstall, CopyIsInstalledForEveryUserOfFontsAndRemovedAgain)
{
    const QString fonts = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(fonts.startsWith(QFileInfo(testenv::HomeDir()).path() + u'/')) << "the test must not touch the real home";

    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    EXPECT_EQ(QFileInfo(path).absolutePath(), fonts);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Temp[0-9a-f]+\\.ttf$")).match(QFileInfo(path).fileName()).hasMatch())
        << path.toStdString();
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadAll(path), ReadAll(m_source));
    EXPECT_EQ(m_doc->m_bTempInstalled, 1);
    EXPECT_EQ(m_added, QStringList{path});
    EXPECT_EQ(m_refreshed, QStringList{fonts});
    EXPECT_TRUE(ListedByFontConfig(path));

    // Installing again replaces the copy by a new one under a new name.
    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString second = m_doc->m_strTempFontPath;
    EXPECT_NE(second, path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(ListedByFontConfig(path));
    EXPECT_TRUE(ListedByFontConfig(second));

    m_refreshed.clear();
    m_doc->RemoveTemporaryFont(true);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(ListedByFontConfig(second));
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    EXPECT_EQ(m_doc->m_bTempInstalled, 0);
    EXPECT_EQ(m_removedIds, (std::vector<int>{7, 7}));
    EXPECT_EQ(m_refreshed, QStringList{fonts});
    EXPECT_TRUE(m_doc->m_arrTempFiles.isEmpty());
    EXPECT_TRUE(m_host.m_messages.empty());

    EXPECT_EQ(RemoveFontResourceGuarded(second), 0);   // no longer installed
}

TEST_F(TemporaryInstall, CopyThatCannotBeDeletedIsRetriedLater)
{
    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    // Something now stands in the copy's place that deleting a file cannot remove.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));

    m_refreshed.clear();
    m_doc->RemoveTemporaryFont(false);
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    EXPECT_EQ(m_doc->m_arrTempFiles, QStringList{path});
    EXPECT_TRUE(m_refreshed.isEmpty());   // not announced
    EXPECT_FALSE(ListedByFontConfig(path));

    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(WriteFile(path, "x"));
    m_doc->RemoveTemporaryFont(false);
    EXPECT_TRUE(m_doc->m_arrTempFiles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TemporaryInstall, MissingSourceFileIsReportedAndLeavesNothing)
{
    m_doc->SetPathName(m_source + QStringLiteral(".gone"));
    const QString fonts = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("fonts"));
    const QStringList before = QDir(fonts).entryList(QDir::Files);
    try {
        m_doc->InstallTemporaryFont();
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    }
    EXPECT_EQ(QDir(fonts).entryList(QDir::Files), before);
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    EXPECT_TRUE(m_added.isEmpty());
}

// A save installs a new copy in place of the old one. The font configuration looks at
// its folders again by itself (on a lookup, once its rescan interval has passed), and
// from then on the copy it finds in the user's font folder is an ordinary font to it:
// after the old copy is deleted, the family must name the new copy, not the file that
// is gone (the preview drew nothing then), and once the font is removed, nothing of it.
TEST_F(TemporaryInstall, TheFamilyNamesTheNewCopyAfterTheConfigurationLookedAgain)
{
    KV_REQUIRE(QFileInfo::exists(kFreeSans)) << "fonts-freefont-ttf missing";
    KV_REQUIRE(QFileInfo::exists(renamedfont::kPython)) << "Debian's python3 is missing";
    // A family of its own, which no other font of the test's configuration has.
    const QString family = QStringLiteral("KvTempInstallFace");
    ASSERT_TRUE(renamedfont::WriteRenamedCopy(kFreeSans, m_source, family)) << "fontTools could not write the copy";

    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString first = m_doc->m_strTempFontPath;
    // What the configuration does after its interval: the folders read again.
    ASSERT_TRUE(FcInitReinitialize());
    ASSERT_TRUE(ListedByFontConfig(first));

    m_doc->RemoveTemporaryFont(false);
    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString second = m_doc->m_strTempFontPath;
    ASSERT_NE(second, first);
    ASSERT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(ListedByFontConfig(first)) << "the deleted copy is still listed";
    const std::optional<KvFontFaceRef> named = MatchInstalledFont(family);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->filePath, second);
    const std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(family);
    ASSERT_NE(face, nullptr) << "the family's face cannot be opened";
    EXPECT_EQ(face->FamilyName(), family);

    m_doc->RemoveTemporaryFont(true);
    EXPECT_FALSE(ListedByFontConfig(second));
    const std::unique_ptr<KvFontFace> gone = KvFontFace::OpenFamily(family);
    EXPECT_TRUE(!gone || gone->FamilyName() != family);
}

TEST_F(TemporaryInstall, OtherProgramsSeeTheFontThroughTheFontCache)
{
    QProcess probe;
    probe.start(QStringLiteral("fc-cache"), {QStringLiteral("--version")});
    KV_REQUIRE(probe.waitForStarted() && probe.waitForFinished(testenv::Allowing(10000))) << "fc-cache missing";

    // Other programs (the fc-list started below, and fc-cache) read a configuration
    // of only the user's font folder with a cache folder of the test's own; this
    // process has its configuration already.
    (void)ListInstalledFontFiles();
    const QString dir = testenv::MakeTempDir(QStringLiteral("fcconf"));
    const QString cache = dir + QStringLiteral("/cache");
    const QString conf = dir + QStringLiteral("/fonts.conf");
    ASSERT_TRUE(WriteFile(conf, QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                               "<fontconfig><dir prefix=\"xdg\">fonts</dir><cachedir>%1</cachedir></fontconfig>\n")
                                    .arg(cache)
                                    .toUtf8()));
    ScopedEnv guard("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    SetFontCacheRefresher({});   // the real fc-cache

    const auto otherProgramLists = [](const QString& path) {
        QProcess fcList;
        fcList.start(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{file}\n")});
        fcList.waitForFinished(60000);
        return QString::fromUtf8(fcList.readAllStandardOutput()).split(u'\n').contains(path);
    };

    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    EXPECT_FALSE(QDir(cache).isEmpty()) << "fc-cache did not write the folder's cache";
    EXPECT_TRUE(otherProgramLists(path));

    m_doc->RemoveTemporaryFont(true);
    EXPECT_FALSE(otherProgramLists(path));
}

TEST(InstalledFaceName, FoundForTheDocumentsNames)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic));
    CKanvelDoc doc;
    QString face;
    EXPECT_FALSE(doc.FindInstalledFaceName(face));   // no names at all

    doc.m_strNames[kNameFullNameEn] = QStringLiteral("IPAGothic");
    ASSERT_TRUE(doc.FindInstalledFaceName(face));
    EXPECT_EQ(face, QStringLiteral("IPAゴシック"));

    doc.m_strNames[kNameFullNameEn] = QStringLiteral("Not Installed Anywhere");
    doc.m_strNames[kNameFamilyJa] = QStringLiteral("IPAゴシック");
    ASSERT_TRUE(doc.FindInstalledFaceName(face));
    EXPECT_EQ(face, QStringLiteral("IPAゴシック"));

    doc.m_strNames[kNameFamilyJa].clear();
    face = QStringLiteral("unchanged");
    EXPECT_FALSE(doc.FindInstalledFaceName(face));
    EXPECT_EQ(face, QStringLiteral("unchanged"));
}

} // namespace
