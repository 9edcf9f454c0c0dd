// Installed TrueType fonts (checked against fc-list), the gaiji links in the settings
// store, and the font-configuration fragment that makes them take effect (checked
// with xmllint against fontconfig's DTD and with fc-match as a child process).

#include "eudcfixture.h"
#include "fakehost.h"

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"
#include "platform/temporaryfonts.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

namespace {

using eudcfixture::EudcLinksTest;
using eudcfixture::FragmentConfiguration;
using eudcfixture::MakeFont;
using eudcfixture::RunTool;

const QString kFontsDtd = QStringLiteral("/usr/share/xml/fontconfig/fonts.dtd");
const QString kWqyZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kIpaGothicFile = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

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
    SetEudcCacheRefresher([](const QString&) {});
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

TEST_F(EudcLinksTest, AFailedWriteIsReportedAndStopsTheRest)
{
    SetEudcCacheRefresher([](const QString&) {});
    FakeHost host;
    // A folder where the store's file should be: nothing can be written.
    const QString store = SettingsStorePath();
    QFile::remove(store);
    ASSERT_TRUE(QDir().mkpath(store));
    const KvEudcWriteResult r = WriteEudcLinks({{QStringLiteral("IPAGothic"), QStringLiteral("/a/one.tte")}});
    QDir(store).removeRecursively();
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("レジストリの書き込みに失敗しました。")});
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
    order = sorted(QStringLiteral("IPAGothic"));
    EXPECT_FALSE(order.contains(ownFamily));
    EXPECT_EQ(order.value(1), allFamily);
}

} // namespace
