// Installed TrueType fonts (checked against fc-list), the gaiji links in the settings
// store, and the font-configuration fragment that makes them take effect (checked
// with xmllint against fontconfig's DTD, with fc-match as a child process and with
// fontconfig's library on a configuration of its own).

#include "eudcfixture.h"
#include "fakehost.h"
#include "fifoprobe.h"
#include "testfiles.h"

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"
#include "platform/temporaryfonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using eudcfixture::EudcLinksTest;
using eudcfixture::FontAnswers;
using eudcfixture::FragmentConfiguration;
using eudcfixture::MakeFont;
using eudcfixture::RunTool;

const QString kFontsDtd = QStringLiteral("/usr/share/xml/fontconfig/fonts.dtd");
const QString kWqyZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kIpaGothicFile = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
const QString kUmingFile = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");

TEST(InstalledTrueTypeFonts, AreFcListsTrueTypeFilesOnlyWithCollectionsJoined)
{
    KV_REQUIRE(QFileInfo::exists(kWqyZenHei) && QFileInfo::exists(kIpaGothicFile)) << "CJK font packages missing";
    const QString listed = RunTool(QStringLiteral("fc-list"), {QStringLiteral("--format"),
                                                           QStringLiteral("%{file}\t%{fontformat}\n")});
    std::set<QString> trueTypeFiles;
    std::set<QString> cffFiles;
    for (const QString& line : listed.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        ASSERT_EQ(parts.size(), 2);
        (parts[1] == QLatin1String("TrueType") ? trueTypeFiles : cffFiles).insert(parts[0]);
    }
    ASSERT_FALSE(cffFiles.empty()) << "the test configuration should hold the CFF Noto CJK fonts";

    std::set<QString> ours;
    for (const CInstalledFont& f : ListInstalledTrueTypeFonts()) {
        EXPECT_TRUE(ours.insert(f.m_strFullPath).second) << "listed twice: " << f.m_strFullPath.toStdString();
        EXPECT_FALSE(f.m_strFaceName.isEmpty());
        if (f.m_strFullPath == kWqyZenHei) {
            EXPECT_TRUE(f.m_strFaceName.contains(QStringLiteral(" & "))) << f.m_strFaceName.toStdString();
        }
    }
    EXPECT_EQ(ours, trueTypeFiles);

    // A collection's second family, and a family by its Japanese name.
    EXPECT_EQ(GetFontFilePath(QStringLiteral("WenQuanYi Zen Hei Mono")), kWqyZenHei);
    EXPECT_EQ(GetFontFilePath(QStringLiteral("IPAGothic")), kIpaGothicFile);
    EXPECT_EQ(GetFontFilePath(QStringLiteral("IPAゴシック")), kIpaGothicFile);
    EXPECT_EQ(GetFontFilePath(QStringLiteral("WenQuanYi")), QString());   // a part of a name is no name
    EXPECT_EQ(GetFontFilePath(QStringLiteral("Noto Sans CJK JP")), QString());
}

TEST(InstalledTrueTypeFonts, TestMadeCollectionAndCffFont)
{
    const QString ttc = MakeFont(QStringLiteral("ttc"), QStringLiteral("pair.ttc"),
                                 {QStringLiteral("Kv Pair One"), QStringLiteral("Kv Pair Two")});
    const QString cff = MakeFont(QStringLiteral("cff"), QStringLiteral("post.otf"), {QStringLiteral("Kv Post")});
    ASSERT_FALSE(ttc.isEmpty() || cff.isEmpty());
    ASSERT_TRUE(AddTemporaryFontResource(ttc));
    ASSERT_TRUE(AddTemporaryFontResource(cff));
    bool collectionListed = false;
    for (const CInstalledFont& f : ListInstalledTrueTypeFonts()) {
        EXPECT_NE(f.m_strFullPath, cff);
        if (f.m_strFullPath == ttc) {
            collectionListed = true;
            EXPECT_EQ(f.m_strFaceName, QStringLiteral("Kv Pair One & Kv Pair Two"));
        }
    }
    EXPECT_TRUE(collectionListed);
    EXPECT_EQ(GetFontFilePath(QStringLiteral("Kv Pair Two")), ttc);
    EXPECT_EQ(GetFontFilePath(QStringLiteral("Kv Post")), QString());
    RemoveFontResourceGuarded(ttc);
    RemoveFontResourceGuarded(cff);
}

TEST_F(EudcLinksTest, WritesOnlyChangesAndReadsBack)
{
    SetEudcCacheRefresher([](const QString&, bool) {});
    const QString fonts = EudcFontsFolder();
    ASSERT_FALSE(fonts.isEmpty());

    KvEudcWriteResult r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QStringLiteral("/a/one.tte")},
                                          {kSystemDefaultEudcFace, QStringLiteral("/a/all.tte")},
                                          {QStringLiteral("Unlinked"), QString()}});
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), QStringLiteral("/a/one.tte"));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("Unlinked")), QString());

    // The same paths again change nothing; removing a missing link changes nothing.
    r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QStringLiteral("/a/one.tte")},
                        {QStringLiteral("Unlinked"), QString()}});
    EXPECT_FALSE(r.changed);
    // Paths are told apart by case, as the file system does.
    r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QStringLiteral("/a/ONE.tte")}});
    EXPECT_TRUE(r.changed);

    // Other links stay; an empty path removes one.
    r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QString()}});
    EXPECT_TRUE(r.changed);
    std::vector<KvEudcLink> links;
    ASSERT_TRUE(ReadEudcLinks(links));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].m_strTypeface, kSystemDefaultEudcFace);

    // A bare stored name is in the fonts folder; names with '/' or '%' survive.
    ASSERT_TRUE(RegWriteString(kEudcLinkSection, QStringLiteral("a/b%c"), QStringLiteral("bare.tte")));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("a/b%c")), fonts + QStringLiteral("/bare.tte"));

    // The two names of one typeface: stored under the English one, read under the Japanese.
    WriteEudcLinks({{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("/a/p.tte")}});
    QString stored;
    EXPECT_TRUE(RegReadString(kEudcLinkSection, QStringLiteral("MS PGothic"), stored));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("ＭＳ Ｐゴシック")), QStringLiteral("/a/p.tte"));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("MS PGothic")), QString());
    SetEudcCacheRefresher({});
}

// A gaiji file the configuration sees (kept in the user's fonts folder, or through
// its link) is an installed font only until it is linked: then it is a gaiji file,
// neither offered nor refused a save as an installed font is.
TEST_F(EudcLinksTest, ALinkedGaijiFileIsNoInstalledFont)
{
    SetEudcCacheRefresher([](const QString&, bool) {});
    const QString gaiji = MakeFont(QStringLiteral("gaiji"), QStringLiteral("mine.tte"), {QStringLiteral("Kv Mine")});
    ASSERT_FALSE(gaiji.isEmpty());
    ASSERT_TRUE(AddTemporaryFontResource(gaiji));
    auto listed = [&] {
        for (const CInstalledFont& f : ListInstalledTrueTypeFonts()) {
            if (QFileInfo(f.m_strFullPath).canonicalFilePath() == QFileInfo(gaiji).canonicalFilePath())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(listed());
    EXPECT_EQ(GetFontFilePath(QStringLiteral("Kv Mine")), gaiji);

    // Linked by another spelling of its path, as a typed path may be.
    const QString spelled = QFileInfo(gaiji).absolutePath() + QStringLiteral("/./") + QFileInfo(gaiji).fileName();
    WriteEudcLinks({{QStringLiteral("IPAGothic"), spelled}});
    EXPECT_FALSE(listed());
    EXPECT_EQ(GetFontFilePath(QStringLiteral("Kv Mine")), QString());

    WriteEudcLinks({{QStringLiteral("IPAGothic"), QString()}});
    EXPECT_TRUE(listed());
    RemoveFontResourceGuarded(gaiji);
    SetEudcCacheRefresher({});
}

TEST_F(EudcLinksTest, AFailedWriteIsReportedAndStopsTheRest)
{
    SetEudcCacheRefresher([](const QString&, bool) {});
    FakeHost host;
    // A folder where the store's file should be: nothing can be written.
    const QString store = SettingsStorePath();
    QFile::remove(store);
    ASSERT_TRUE(QDir().mkpath(store));
    const KvEudcWriteResult r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QStringLiteral("/a/one.tte")}});
    QDir(store).removeRecursively();
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.changed);
    // Why the store is not written, then the failed write.
    ASSERT_EQ(host.Texts().size(), 2);
    EXPECT_TRUE(host.Texts()[0].contains(store)) << host.Texts()[0].toStdString();
    EXPECT_EQ(host.Texts()[1], QStringLiteral("レジストリの書き込みに失敗しました。"));
    SetEudcCacheRefresher({});
}

TEST(EudcFragment, EscapesNamesAndPathsAndPassesTheDtd)
{
    KV_REQUIRE(QFileInfo::exists(kFontsDtd)) << "fontconfig's DTD missing";
    const QString awkward = QStringLiteral("A&B <C> \"D\" 'E' ]]> &amp;");
    const std::vector<KvEudcFragmentLink> links = {
        {{awkward, QStringLiteral("Plain")}, QStringLiteral("/l/&<x>\".ttf"), QStringLiteral("Kanvel EUDC 1")},
        {{}, QStringLiteral("/l/all.ttf"), QStringLiteral("Kanvel EUDC 2")},
        // XML cannot carry a control character: that name is left out, not mangled.
        {{QStringLiteral("Bad\x01Name")}, QStringLiteral("/l/bad.ttf"), QStringLiteral("Kanvel EUDC 3")},
    };
    const QByteArray xml = BuildEudcFragment(QStringLiteral("/l/&folder"), links);
    const QString path = testenv::MakeTempDir(QStringLiteral("frag")) + QStringLiteral("/frag.conf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), kFontsDtd, path});

    // Read back, every string is what was given.
    QStringList strings;
    QStringList dirs;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("string"))
            strings << reader.readElementText();
        else if (reader.name() == QLatin1String("dir"))
            dirs << reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(dirs, QStringList{QStringLiteral("/l/&folder")});
    EXPECT_TRUE(strings.contains(awkward));
    EXPECT_TRUE(strings.contains(QStringLiteral("/l/&<x>\".ttf")));
    EXPECT_FALSE(xml.contains("Bad"));
}

TEST_F(EudcLinksTest, ALinkedFaceFallsBackOnItsGaijiFontThenTheOneForAll)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothicFile)) << "fonts-ipafont-gothic missing";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/fc-match"))) << "fontconfig tools missing";
    FragmentConfiguration configuration;
    const QString own = MakeFont(QStringLiteral("gaiji"), QStringLiteral("own & <mine>.tte"), {QStringLiteral("Gaiji")});
    const QString all = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(own.isEmpty() || all.isEmpty());

    auto sorted = [](const QString& family) {
        const QString out = RunTool(QStringLiteral("fc-match"), {QStringLiteral("-s"), QStringLiteral("-a"), family,
                                                              QStringLiteral("family")});
        // One line per family: the styles of one family follow each other.
        QStringList families;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            if (families.isEmpty() || families.last() != line)
                families << line;
        }
        return families;
    };
    const QString ownFamily = EudcFamilyForFile(own);
    const QString allFamily = EudcFamilyForFile(all);

    // The Japanese name is the one linked; a request by the English name falls back too.
    WriteEudcLinks({{QStringLiteral("IPAゴシック"), own}, {kSystemDefaultEudcFace, all}});
    WaitForEudcCacheRefresh();   // what others see once the folder's cache is rewritten
    QStringList order = sorted(QStringLiteral("IPAGothic"));
    ASSERT_GE(order.size(), 3);
    EXPECT_TRUE(order[0].contains(QStringLiteral("IPAGothic"))) << order.join(u'|').toStdString();
    EXPECT_EQ(order[1], ownFamily);
    EXPECT_EQ(order[2], allFamily);
    // Any other face falls back on the file for all.
    order = sorted(QStringLiteral("FreeSans"));
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order[0], QStringLiteral("FreeSans"));
    EXPECT_EQ(order[1], allFamily);
    // Only the linked files are seen, not their folder's other files.
    const QString listed = RunTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{family}\n")});
    EXPECT_EQ(listed.count(QStringLiteral("Kanvel EUDC")), 2) << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Gaiji\n")));

    // Unlinked, the face no longer reaches its gaiji font.
    WriteEudcLinks({{QStringLiteral("IPAゴシック"), QString()}});
    WaitForEudcCacheRefresh();
    order = sorted(QStringLiteral("IPAGothic"));
    EXPECT_FALSE(order.contains(ownFamily));
    EXPECT_EQ(order.value(1), allFamily);
}

// A gaiji file is only a fallback, linked for all typefaces, for one, or both: what
// fontconfig answers for every generic name and every installed family stays what it
// answers without links, in English and in Japanese, under the generic families of a
// desktop (bound weakly, unlike the tests' own, and named after the user's files).
// In the fallback list of the linked typeface, of the generic names and of the
// installed Japanese families, the gaiji file is the first font with glyphs at its
// codes; only a font the desktop names for a generic family keeps its place before
// it (the Chinese collection, which has glyphs at some of those codes, for serif and
// monospace).
TEST_F(EudcLinksTest, LinksChangeNoMatchAndPutTheGaijiFirstForItsCodes)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothicFile) && QFileInfo::exists(kUmingFile)) << "font packages missing";
    FragmentConfiguration configuration(FragmentConfiguration::Generic::Desktop);
    const QString all = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Gaiji")});
    const QString own = MakeFont(QStringLiteral("gaiji"), QStringLiteral("own.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(all.isEmpty() || own.isEmpty());
    const QString allFamily = EudcFamilyForFile(all);
    const QString ownFamily = EudcFamilyForFile(own);
    const QString chinese = QStringLiteral("AR PL UMing HK");
    const QStringList namingChinese{QStringLiteral("serif"), QStringLiteral("monospace")};   // as the desktop's rules do
    const QStringList languages{QStringLiteral("en"), QStringLiteral("ja")};
    const std::vector<char32_t> codes{0xE000, 0xE001, 0xE002};
    auto key = [](const QString& language, const QString& family, char32_t code = 0) {
        return QStringLiteral("%1/%2/%3").arg(language, family).arg(unsigned(code), 0, 16);
    };

    const QStringList generic = eudcfixture::GenericFamilies();
    QStringList families = generic;     // every generic name and installed family
    QStringList fallingBack = generic;  // the generic names and the Japanese families
    std::map<QString, QString> best;    // without links, by language and family
    std::map<QString, QString> first;   // the same, and code
    {
        const FontAnswers unlinked(configuration.Path());
        families << unlinked.Families();
        fallingBack << unlinked.Families(QStringLiteral("ja"));
        ASSERT_TRUE(fallingBack.contains(QStringLiteral("IPAGothic"))) << fallingBack.join(u'|').toStdString();
        for (const QString& language : languages) {
            for (const QString& family : families)
                best[key(language, family)] = unlinked.Best(family, language);
            for (const QString& family : fallingBack) {
                for (const char32_t code : codes)
                    first[key(language, family, code)] = unlinked.FirstWith(family, language, code);
            }
        }
        // Serif falls back on the Chinese collection for the first code.
        EXPECT_EQ(first[key(QStringLiteral("en"), QStringLiteral("serif"), codes[0])].toStdString(),
                  chinese.toStdString());
    }

    struct Links {
        const char* name;
        bool all;
        bool own;   // for IPA Gothic, by its Japanese name
    };
    for (const Links links : {Links{"all typefaces", true, false}, Links{"one typeface", false, true},
                              Links{"both", true, true}}) {
        SCOPED_TRACE(links.name);
        ASSERT_FALSE(WriteEudcLinks({{kSystemDefaultEudcFace, links.all ? all : QString()},
                                     {QStringLiteral("IPAゴシック"), links.own ? own : QString()}})
                         .failed);
        WaitForEudcCacheRefresh();
        const FontAnswers linked(configuration.Path());
        for (const QString& language : languages) {
            for (const QString& family : families) {
                EXPECT_EQ(linked.Best(family, language).toStdString(), best[key(language, family)].toStdString())
                    << family.toStdString() << ", " << language.toStdString();
            }
            // The linked typeface's own file first, then the file for all typefaces.
            for (const QString& family : fallingBack) {
                const bool ipaGothic = family == QStringLiteral("IPAGothic") || family == QStringLiteral("IPAゴシック");
                const QString gaiji = links.own && ipaGothic ? ownFamily : links.all ? allFamily : QString();
                if (gaiji.isEmpty())
                    continue;
                for (const char32_t code : codes) {
                    const QString unlinkedFirst = first[key(language, family, code)];
                    const bool kept = unlinkedFirst == chinese && namingChinese.contains(family);
                    EXPECT_EQ(linked.FirstWith(family, language, code).toStdString(),
                              (kept ? unlinkedFirst : gaiji).toStdString())
                        << family.toStdString() << ", " << language.toStdString() << ", U+" << std::hex << unsigned(code);
                }
            }
        }
    }
}

// A linked file that is a pipe (or a device, or no TrueType file) is never shown to
// the font configuration: the cache run and every program of the user would wait on
// the pipe for ever. A file that becomes a pipe later is dropped at the next start,
// and taken in again once it is a font again.
TEST_F(EudcLinksTest, OnlyRegularTrueTypeFilesAreShownToTheFontConfiguration)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/fc-list"))) << "fontconfig tools missing";
    FragmentConfiguration configuration;
    const QString font = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(font.isEmpty());
    const QString folder = QFileInfo(font).absolutePath();
    const QString fifo = folder + QStringLiteral("/pipe.tte");
    const QString text = folder + QStringLiteral("/text.tte");
    ASSERT_TRUE(fifoprobe::MakeFifo(fifo));
    ASSERT_TRUE(testfiles::WriteFile(text, "not a font at all\n"));

    auto listedGaiji = [] {
        const QString listed =
            RunTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{family}\n")});
        return listed.count(QStringLiteral("Kanvel EUDC"));
    };
    auto linksInFolder = [] { return QDir(EudcLinkFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };

    KvEudcWriteResult written;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(fifo, [&] {
        written = WriteEudcLinks({{QStringLiteral("IPAGothic"), fifo},
                                  {QStringLiteral("FreeSans"), text},
                                  {QStringLiteral("Device"), QStringLiteral("/dev/zero")},
                                  {kSystemDefaultEudcFace, font}});
    }));
    EXPECT_TRUE(written.changed);
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), fifo) << "the link itself is kept";
    QByteArray fragment = testfiles::ReadAll(EudcFragmentPath());
    EXPECT_TRUE(fragment.contains(EudcFamilyForFile(font).toUtf8()));
    for (const QString& left : {fifo, text, QStringLiteral("/dev/zero")})
        EXPECT_FALSE(fragment.contains(EudcFamilyForFile(left).toUtf8())) << left.toStdString();
    EXPECT_EQ(linksInFolder(), 1);
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(fifo, [&] { EXPECT_EQ(listedGaiji(), 1); }));
    EXPECT_FALSE(UpdateEudcLinksIfStale()) << "up to date after the write";

    // The font for all typefaces becomes a pipe: the next start drops it.
    WaitForEudcCacheRefresh();
    ASSERT_TRUE(fifoprobe::MakeFifo(font));
    bool updated = false;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(font, [&] { updated = UpdateEudcLinksIfStale(); }));
    EXPECT_TRUE(updated);
    EXPECT_EQ(linksInFolder(), 0);
    EXPECT_FALSE(testfiles::ReadAll(EudcFragmentPath()).contains(EudcFamilyForFile(font).toUtf8()));
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(font, [&] { EXPECT_EQ(listedGaiji(), 0); }));

    // A font again: taken in again.
    ASSERT_TRUE(QFile::remove(font));
    ASSERT_TRUE(QFile::copy(MakeFont(QStringLiteral("gaiji"), QStringLiteral("again.tte"), {QStringLiteral("Gaiji")}),
                            font));
    EXPECT_TRUE(UpdateEudcLinksIfStale());
    EXPECT_EQ(linksInFolder(), 1);
    WaitForEudcCacheRefresh();
    EXPECT_EQ(listedGaiji(), 1);
}

// A save of a linked gaiji file ends by refreshing the font cache of what changed:
// only the folder of the saved file is rescanned, never the others (a rescan of every
// linked file took seconds for thousands), and the caller goes on while it runs. Asks
// made while one runs are run once more after it, never lost; with nothing changed
// nothing is asked.
TEST_F(EudcLinksTest, ACacheRefreshRescansTheSavedFileAloneBehindTheCaller)
{
    const QString font = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Gaiji")});
    const QString other = MakeFont(QStringLiteral("gaiji"), QStringLiteral("other.tte"), {QStringLiteral("Other")});
    ASSERT_FALSE(font.isEmpty() || other.isEmpty());
    QStringList folders;
    std::mutex mutex;
    SetEudcCacheRefresher([&](const QString& folder, bool force) {
        std::lock_guard lock(mutex);
        folders << folder + (force ? QStringLiteral(" forced") : QString());
    });
    ASSERT_FALSE(WriteEudcLinks({{kSystemDefaultEudcFace, font}}).failed);
    WaitForEudcCacheRefresh();
    const QString links = EudcLinkFolder();
    EXPECT_EQ(folders, QStringList{links}) << "a new link: the list of folders and the new one, unforced";
    folders.clear();
    ASSERT_FALSE(WriteEudcLinks({{kSystemDefaultEudcFace, font}, {QStringLiteral("IPAGothic"), other}}).failed);
    WaitForEudcCacheRefresh();
    EXPECT_EQ(folders, QStringList{links});
    EXPECT_EQ(QDir(links).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    const QString fontFolder = QFileInfo(EudcLinkPathForFile(font)).absolutePath();
    ASSERT_TRUE(QFileInfo(EudcLinkPathForFile(font)).isSymLink());

    // The file is saved again (a later time on it); the change notice asks the same.
    auto save = [&font](int seconds) {
        const struct timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {1700000000 + seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(font).constData(), times, 0), 0);
    };
    std::condition_variable released;
    bool release = false, heldTheCaller = false;
    int runs = 0;
    folders.clear();
    SetEudcCacheRefresher([&](const QString& folder, bool force) {
        std::unique_lock lock(mutex);
        // Without the release the caller was kept waiting here.
        if (!released.wait_for(lock, std::chrono::seconds(20), [&] { return release; }))
            heldTheCaller = true;
        ++runs;
        folders << folder + (force ? QStringLiteral(" forced") : QString());
    });
    for (int k = 1; k <= 3; ++k) {
        save(k);
        RefreshEudcLinkCache();   // what a save and the change notice after it do
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    WaitForEudcCacheRefresh();
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(heldTheCaller) << "the refresh kept the caller waiting";
        EXPECT_GE(runs, 1);
        EXPECT_LE(runs, 2) << "asks made while one runs are run once after it";
        EXPECT_EQ(folders.size(), runs);
        EXPECT_EQ(folders.count(fontFolder + QStringLiteral(" forced")), runs) << folders.join(u'|').toStdString();
        folders.clear();
    }
    RefreshEudcLinkCache();
    WaitForEudcCacheRefresh();
    SetEudcCacheRefresher({});
    EXPECT_TRUE(folders.isEmpty()) << "nothing changed: " << folders.join(u'|').toStdString();
}

// A link folder of the earlier layout (the links side by side) is taken over at the
// start: each link goes into a folder of its own, and the linked font is still found.
TEST_F(EudcLinksTest, TheEarlierFlatLinkFolderIsRewrittenAtTheStart)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/fc-list"))) << "fontconfig tools missing";
    FragmentConfiguration configuration;
    const QString font = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Flat")});
    ASSERT_FALSE(font.isEmpty());
    ASSERT_FALSE(WriteEudcLinks({{kSystemDefaultEudcFace, font}}).failed);
    WaitForEudcCacheRefresh();
    const QString folder = EudcLinkFolder();
    const QString link = EudcLinkPathForFile(font);
    const QString flat = folder + u'/' + QFileInfo(link).fileName();
    ASSERT_TRUE(QDir(QFileInfo(link).absolutePath()).removeRecursively());
    ASSERT_TRUE(QFile::link(font, flat));

    EXPECT_TRUE(UpdateEudcLinksIfStale());
    WaitForEudcCacheRefresh();
    EXPECT_FALSE(QFileInfo::exists(flat));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), font);
    const QString listed =
        RunTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{file}\t%{postscriptname}\n")});
    EXPECT_TRUE(listed.contains(link + QStringLiteral("\tFlat"))) << listed.toStdString();
    EXPECT_FALSE(UpdateEudcLinksIfStale()) << "up to date after the rewrite";
}

// The refresh in the background still rewrites the folder's cache: a linked file
// replaced by a save (the link folder itself unchanged, so its cache still looks
// valid) is seen as it is now once the refresh asked for has run.
TEST_F(EudcLinksTest, AResavedLinkedFileIsSeenAfterTheBackgroundRefresh)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/fc-list"))) << "fontconfig tools missing";
    FragmentConfiguration configuration;
    const QString font = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("First")});
    const QString resaved = MakeFont(QStringLiteral("gaiji"), QStringLiteral("resaved.tte"), {QStringLiteral("Second")});
    ASSERT_FALSE(font.isEmpty() || resaved.isEmpty());
    auto gaijiNames = [] {
        return RunTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{file}\t%{postscriptname}\n")});
    };
    WriteEudcLinks({{kSystemDefaultEudcFace, font}});
    WaitForEudcCacheRefresh();
    const QString folder = EudcLinkFolder();
    auto linkedName = [&] {
        for (const QString& line : gaijiNames().split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(folder + u'/'))
                return line.section(u'\t', 1);
        }
        return QString();
    };
    EXPECT_EQ(linkedName(), QStringLiteral("First"));

    // Saved aside and put in its place, as a save does.
    const QString aside = font + QStringLiteral(".new");
    ASSERT_TRUE(QFile::copy(resaved, aside));
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(font).constData()), 0);
    RefreshEudcLinkCache();
    WaitForEudcCacheRefresh();
    EXPECT_EQ(linkedName(), QStringLiteral("Second"));
}

} // namespace
