// The settings store: typed values in an INI file under the XDG configuration
// folder, with the read/write semantics callers rely on (missing values leave the
// output alone, so defaults preset by the caller apply).

#include "platform/apppaths.h"
#include "platform/settingsstore.h"

#include "testenv.h"
#include "testfiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/file.h>

namespace {

using testfiles::ScopedEnv;

// Every test gets its own configuration and data folders, so no store is shared.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest()
        : m_root(testenv::MakeTempDir(QStringLiteral("settings"))),
          m_config(ScopedEnv("XDG_CONFIG_HOME", m_root + QStringLiteral("/config"))),
          m_data(ScopedEnv("XDG_DATA_HOME", m_root + QStringLiteral("/data")))
    {
    }

    QByteArray StoreFileText() const
    {
        QFile file(SettingsStorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteStoreFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(SettingsStorePath()).absolutePath());
        QFile file(SettingsStorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString m_root;
    ScopedEnv m_config;
    ScopedEnv m_data;
};

TEST_F(SettingsStoreTest, FilesLiveUnderTheXdgFolders)
{
    EXPECT_EQ(SettingsStorePath(), m_root + QStringLiteral("/config/TornvikSystem/Kanvel/14.1.0.ini"));
    EXPECT_EQ(GetAppDataFolder(), m_root + QStringLiteral("/data/Tornvik System/Kanvel"));
    EXPECT_EQ(ProgramIniPath(), m_root + QStringLiteral("/config/Tornvik System/Kanvel/kanvel.ini"));

    QString documents;
    ASSERT_TRUE(GetSpecialFolderPath(kCsidlPersonal, documents));
    EXPECT_EQ(TraceLogPath(), documents + QStringLiteral("/Kanvelログファイル (内容を確認後、削除してよい）.txt"));
}

TEST_F(SettingsStoreTest, SpecialFoldersFollowTheEnvironment)
{
    struct Case {
        int csidl;
        QString expected;
    };
    const Case cases[] = {
        {kCsidlFonts, m_root + QStringLiteral("/data/fonts")},
        {kCsidlAppData, m_root + QStringLiteral("/data")},
        {kCsidlCommonAppData, m_root + QStringLiteral("/config")},
        {kCsidlWindows, QStringLiteral("/usr")},
        {kCsidlProgramFiles, QCoreApplication::applicationDirPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csidl);
        QString path;
        EXPECT_TRUE(GetSpecialFolderPath(c.csidl, path));
        EXPECT_EQ(path, c.expected);
    }

    QString path = QStringLiteral("left over");
    EXPECT_FALSE(GetSpecialFolderPath(0x1C, path));   // a folder the program never asks for
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(SettingsStoreTest, NoFolderWithoutAKnownBase)
{
    // A relative XDG variable is ignored in favour of the default under $HOME ...
    {
        ScopedEnv data("XDG_DATA_HOME", QStringLiteral("relative/data"));
        const QString home = qEnvironmentVariable("HOME");
        EXPECT_EQ(GetAppDataFolder(), home + QStringLiteral("/.local/share/Tornvik System/Kanvel"));
    }
    // ... and with no home either, there is no data folder at all: delete-all must
    // never be pointed at a folder under the root or the current folder.
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_TRUE(GetAppDataFolder().isEmpty());
    EXPECT_TRUE(SettingsStorePath().isEmpty());
    EXPECT_TRUE(TraceLogPath().isEmpty());
    QString path;
    EXPECT_FALSE(GetSpecialFolderPath(kCsidlAppData, path));
    uint32_t value = 7;
    EXPECT_FALSE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("X"), 1));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("X"), value));
    EXPECT_EQ(value, 7u);
}

TEST_F(SettingsStoreTest, StringsReadBackAsWritten)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("ＭＳ 明朝"),
        QStringLiteral("1,200,300"),   // a comma list must not turn into a list
        QStringLiteral("  blanks ; semicolon = equals  "),
        QStringLiteral("\"quoted\" and \\backslash\\"),
        QStringLiteral("line\nbreak\ttab\r"),
        QStringLiteral("@String(looks like a tag)"),
        QStringLiteral("dword:00000005"),
        QStringLiteral("[Section]"),
        QStringLiteral("%25%2F"),
        QString::fromUtf8("\xF0\xA0\x80\x8B"),   // U+2000B, a surrogate pair
    };
    int i = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString name = QStringLiteral("Value%1").arg(i++);
        ASSERT_TRUE(RegWriteString(QStringLiteral("Strings"), name, text));
        QString read = QStringLiteral("preset");
        EXPECT_TRUE(RegReadString(QStringLiteral("Strings"), name, read));
        EXPECT_EQ(read, text);
        EXPECT_EQ(read.isEmpty(), text.isEmpty());
    }
}

TEST_F(SettingsStoreTest, ATerminatingNullIsNotPartOfTheString)
{
    ASSERT_TRUE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("Face"), QStringLiteral("IPAexGothic") + QChar(0)));
    QString read;
    EXPECT_TRUE(RegReadString(QStringLiteral("Settings"), QStringLiteral("Face"), read));
    EXPECT_EQ(read, QStringLiteral("IPAexGothic"));
}

TEST_F(SettingsStoreTest, DwordsAreTypedNumbers)
{
    const uint32_t values[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t v : values) {
        ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Numbers"), QStringLiteral("V%1").arg(v), v));
        uint32_t read = 12345;
        EXPECT_TRUE(RegReadDWORD(QStringLiteral("Numbers"), QStringLiteral("V%1").arg(v), read));
        EXPECT_EQ(read, v);
    }
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), 1));
    EXPECT_TRUE(StoreFileText().contains("FirstOperation=dword:00000001"));

    // A value of the other type is not there for the reader.
    ASSERT_TRUE(RegWriteString(QStringLiteral("Numbers"), QStringLiteral("Text"), QStringLiteral("5")));
    uint32_t number = 99;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Numbers"), QStringLiteral("Text"), number));
    EXPECT_EQ(number, 99u);
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(RegReadString(QStringLiteral("Numbers"), QStringLiteral("V1"), text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
}

TEST_F(SettingsStoreTest, MissingValuesLeaveTheOutputAlone)
{
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("Present"), 3));
    struct Case {
        const char* what;
        QString section;
        QString name;
    };
    const Case cases[] = {
        {"no store file yet in another section", QStringLiteral("Nowhere"), QStringLiteral("Present")},
        {"missing value in an existing section", QStringLiteral("Settings"), QStringLiteral("Absent")},
        {"empty value name", QStringLiteral("Settings"), QString()},
        {"section differs in case", QStringLiteral("settings"), QStringLiteral("Present")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t number = 42;
        QString text = QStringLiteral("default");
        EXPECT_FALSE(RegReadDWORD(c.section, c.name, number));
        EXPECT_FALSE(RegReadString(c.section, c.name, text));
        EXPECT_EQ(number, 42u);
        EXPECT_EQ(text, QStringLiteral("default"));
    }
}

TEST_F(SettingsStoreTest, SectionsNestAndAreCreatedOnWrite)
{
    ASSERT_FALSE(QFile::exists(SettingsStorePath()));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Outer\\Inner"), QStringLiteral("A"), 1));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Outer"), QStringLiteral("B"), 2));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("OuterSibling"), QStringLiteral("C"), 3));
    ASSERT_TRUE(RegWriteString(QString(), QStringLiteral("AtTheKey"), QStringLiteral("root")));

    QStringList names;
    ASSERT_TRUE(RegEnumValueNames(QStringLiteral("Outer"), names));
    EXPECT_EQ(names, QStringList{QStringLiteral("B")});
    ASSERT_TRUE(RegEnumValueNames(QStringLiteral("Outer\\Inner"), names));
    EXPECT_EQ(names, QStringList{QStringLiteral("A")});
    QString text;
    EXPECT_TRUE(RegReadString(QString(), QStringLiteral("AtTheKey"), text));
    EXPECT_EQ(text, QStringLiteral("root"));

    // Removing a section takes its subsections, not a section that only shares its prefix.
    ASSERT_TRUE(RegDeleteSection(QStringLiteral("Outer")));
    uint32_t v = 0;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Outer\\Inner"), QStringLiteral("A"), v));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Outer"), QStringLiteral("B"), v));
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("OuterSibling"), QStringLiteral("C"), v));
    EXPECT_EQ(v, 3u);
    EXPECT_TRUE(RegDeleteSection(QStringLiteral("NeverWritten")));
}

TEST_F(SettingsStoreTest, ValueNamesWithSeparatorsStayValueNames)
{
    // Typeface names become value names (EUDC links); a '/' or '\' in one must not
    // open a subsection.
    const QString names[] = {QStringLiteral("A/B"), QStringLiteral("C\\D"), QStringLiteral("100%"), QStringLiteral("%2F")};
    for (const QString& name : names)
        ASSERT_TRUE(RegWriteString(QStringLiteral("Links"), name, name + QStringLiteral(" value")));
    QStringList listed;
    ASSERT_TRUE(RegEnumValueNames(QStringLiteral("Links"), listed));
    QStringList expected(std::begin(names), std::end(names));
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const QString& name : names) {
        QString text;
        EXPECT_TRUE(RegReadString(QStringLiteral("Links"), name, text));
        EXPECT_EQ(text, name + QStringLiteral(" value"));
    }
    ASSERT_TRUE(RegDeleteValue(QStringLiteral("Links"), QStringLiteral("A/B")));
    ASSERT_TRUE(RegEnumValueNames(QStringLiteral("Links"), listed));
    EXPECT_FALSE(listed.contains(QStringLiteral("A/B")));
    EXPECT_EQ(listed.size(), 3);
}

TEST_F(SettingsStoreTest, DeleteAllSettingsBringsTheDefaultsBack)
{
    using namespace kvsettings;
    ASSERT_TRUE(RegWriteDWORD(kFirstOperation.section, kFirstOperation.name, 1));
    ASSERT_TRUE(RegWriteDWORD(kGaijiEMSquareIndex.section, kGaijiEMSquareIndex.name, 4));
    ASSERT_TRUE(RegWriteDWORD(installeddlg::kViewKind.section, installeddlg::kViewKind.name, 0));
    ASSERT_TRUE(RegWriteString(kSectionChildFrame, kWindowPos, QStringLiteral("3,800,600")));
    EXPECT_EQ(ReadSettingOrDefault(kFirstOperation), 1u);
    EXPECT_EQ(kvsettings::GaijiEmSizeFromIndex(ReadSettingOrDefault(kGaijiEMSquareIndex)), 4096);

    ASSERT_TRUE(DeleteAllSettings());

    EXPECT_EQ(ReadSettingOrDefault(kFirstOperation), 0u);   // the data folder is copied again
    EXPECT_EQ(ReadSettingOrDefault(kGaijiEMSquareIndex), 2u);
    EXPECT_EQ(kvsettings::GaijiEmSizeFromIndex(ReadSettingOrDefault(kGaijiEMSquareIndex)), 1024);
    EXPECT_EQ(ReadSettingOrDefault(installeddlg::kViewKind), 1u);
    EXPECT_EQ(ReadSettingOrDefault(linkgaijidlg::kSortUpFaceName), 1u);
    QString placement = QStringLiteral("none");
    EXPECT_FALSE(RegReadString(kSectionChildFrame, kWindowPos, placement));
    EXPECT_EQ(placement, QStringLiteral("none"));
    QStringList names;
    ASSERT_TRUE(RegEnumValueNames(kSectionSettings, names));
    EXPECT_TRUE(names.isEmpty());
}

TEST(SettingsStoreDefaults, GaijiEmSizes)
{
    const std::pair<uint32_t, int> cases[] = {{0, 256}, {1, 512}, {2, 1024}, {3, 2048}, {4, 4096}, {5, 1024}, {0xFFFFFFFF, 1024}};
    for (const auto& [index, size] : cases)
        EXPECT_EQ(kvsettings::GaijiEmSizeFromIndex(index), size) << index;
}

TEST_F(SettingsStoreTest, ADamagedFileReadsAsMissingAndCanBeWrittenAgain)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) & 0xFF));   // NULs, invalid UTF-8, control bytes
    junk.append("\n[Settings\nFirstOperation\n=dword:1\n[]\n[Settings]\nGaijiFontKind=\"dword:00000001\n"
                "Plain=5\nBadHex=dword:xyz\nTooLong=dword:123456789\nList=sz:a, b\n");
    WriteStoreFile(junk);

    for (const char* name : {"FirstOperation", "GaijiFontKind", "Plain", "BadHex", "TooLong", "List", "Other"}) {
        SCOPED_TRACE(name);
        uint32_t number = 77;
        QString text = QStringLiteral("kept");
        // An unterminated quote may still hand back something that parses; either
        // way nothing crashes and a value that is not ours stays missing.
        const bool gotNumber = RegReadDWORD(QStringLiteral("Settings"), QString::fromLatin1(name), number);
        if (!gotNumber) {
            EXPECT_EQ(number, 77u);
        }
        const bool gotText = RegReadString(QStringLiteral("Settings"), QString::fromLatin1(name), text);
        EXPECT_FALSE(gotText);
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
    for (const char* name : {"FirstOperation", "Plain", "BadHex", "TooLong", "List"}) {
        uint32_t number = 77;
        EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QString::fromLatin1(name), number)) << name;
    }

    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), 1));
    uint32_t number = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), number));
    EXPECT_EQ(number, 1u);
}

// The lock QSettings makes beside the file while it writes it. A process killed
// between making it and writing its name into it leaves it empty, which QSettings
// itself waits half a minute on; ours takes a lock nobody holds for abandoned.
TEST_F(SettingsStoreTest, AnAbandonedWriteLockIsClearedAndALiveOneKept)
{
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("A"), 1));
    const QString lock = SettingsStorePath() + QStringLiteral(".lock");
    auto makeLock = [&](int secondsOld) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsOld), QFileDevice::FileModificationTime));
    };

    makeLock(10);
    ClearAbandonedIniLock(SettingsStorePath());
    EXPECT_FALSE(QFileInfo::exists(lock)) << "an old lock nobody holds";

    makeLock(0);
    ClearAbandonedIniLock(SettingsStorePath());   // waits out its first second
    EXPECT_FALSE(QFileInfo::exists(lock)) << "a young lock nobody holds";

    makeLock(10);
    {
        QFile held(lock);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        ASSERT_EQ(flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        ClearAbandonedIniLock(SettingsStorePath());
        EXPECT_TRUE(QFileInfo::exists(lock)) << "a lock its writer holds";
    }
    ASSERT_TRUE(QFile::remove(lock));
    {
        // The lock QSettings' own writer takes, held as it writes.
        QLockFile writer(lock);
        ASSERT_TRUE(writer.tryLock(0));
        ClearAbandonedIniLock(SettingsStorePath());
        EXPECT_TRUE(QFileInfo::exists(lock)) << "a lock a live QSettings writer holds";
    }
    EXPECT_FALSE(QFileInfo::exists(lock));

    // Not a lock of ours: a link to another file, a folder.
    const QString target = m_root + QStringLiteral("/target");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target, lock));
    ClearAbandonedIniLock(SettingsStorePath());
    EXPECT_TRUE(QFileInfo(lock).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkdir(lock));
    ClearAbandonedIniLock(SettingsStorePath());
    EXPECT_TRUE(QFileInfo(lock).isDir());
    ASSERT_TRUE(QDir().rmdir(lock));

    // An abandoned lock stalls no write.
    makeLock(10);
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("A"), 2));
    uint32_t number = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("A"), number));
    EXPECT_EQ(number, 2u);
}

TEST_F(SettingsStoreTest, HandWrittenValuesInTheStoreFormat)
{
    // What another tool (or an older run) leaves in the file is read by its tag.
    WriteStoreFile("[Settings]\nFirstOperation=dword:1\nGaijiEMSquareIndex=dword:00000003\n"
                   "Face=sz:IPA\\x660e\\x671d\nTerminated=@String(sz:abc\\0)\nUntagged=hello\n");
    uint32_t number = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), number));
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(ReadSettingOrDefault(kvsettings::kGaijiEMSquareIndex), 3u);
    QString text;
    EXPECT_TRUE(RegReadString(QStringLiteral("Settings"), QStringLiteral("Face"), text));
    EXPECT_EQ(text, QStringLiteral("IPA明朝"));
    EXPECT_TRUE(RegReadString(QStringLiteral("Settings"), QStringLiteral("Terminated"), text));
    EXPECT_EQ(text, QStringLiteral("abc"));
    text = QStringLiteral("kept");
    EXPECT_FALSE(RegReadString(QStringLiteral("Settings"), QStringLiteral("Untagged"), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

class ProgramIniTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        m_path = m_root + QStringLiteral("/diag.ini");
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[DoCutGlyphFreeSelect]\nDebug=1\nNoMouseToCurve=-3 ; comment\nMouseCurveAdd=yes\n"
                   "Big=99999999999\n");
        file.close();
        m_previous = KvAppPaths::IniPath();
        KvAppPaths::SetIniPath(m_path);
    }
    void TearDown() override { KvAppPaths::SetIniPath(m_previous); }

    QString m_path;
    QString m_previous;
};

TEST_F(ProgramIniTest, IntegersWithDefaults)
{
    const QString section = QStringLiteral("DoCutGlyphFreeSelect");
    EXPECT_EQ(GetIniInt(section, QStringLiteral("Debug"), 0), 1);
    EXPECT_EQ(GetIniInt(QStringLiteral("docutglyphfreeselect"), QStringLiteral("DEBUG"), 0), 1);
    EXPECT_EQ(GetIniInt(section, QStringLiteral("NoMouseToCurve"), 0), -3);
    EXPECT_EQ(GetIniInt(section, QStringLiteral("MouseCurveAdd"), 7), 7);   // no number
    EXPECT_EQ(GetIniInt(section, QStringLiteral("Big"), 7), 7);             // beyond 32 bits
    EXPECT_EQ(GetIniInt(section, QStringLiteral("Missing"), 5), 5);
    EXPECT_EQ(GetIniInt(QStringLiteral("Other"), QStringLiteral("Debug"), 4), 4);

    KvAppPaths::SetIniPath(m_root + QStringLiteral("/no-such.ini"));
    EXPECT_EQ(GetIniInt(section, QStringLiteral("Debug"), 9), 9);
    KvAppPaths::SetIniPath(QString());   // not fixed yet: the default path, which holds nothing
    EXPECT_EQ(GetIniInt(section, QStringLiteral("Debug"), 8), 8);
}

TEST(DeleteRegistryTree, RemovesASectionWithItsSubsections)
{
    const QString config = testenv::MakeTempDir(QStringLiteral("regtree"));
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("EUDC\\932"), QStringLiteral("SystemDefaultEUDCFont"), 1));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("EUDC"), QStringLiteral("Top"), 2));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), 1));

    EXPECT_TRUE(DeleteRegistryTree(QStringLiteral("EUDC")));
    uint32_t v = 0;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("EUDC\\932"), QStringLiteral("SystemDefaultEUDCFont"), v));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("EUDC"), QStringLiteral("Top"), v));
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), v));
    EXPECT_TRUE(DeleteRegistryTree(QStringLiteral("EUDC")));   // a missing key counts as deleted

    EXPECT_TRUE(DeleteRegistryTree(QString()));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), v));
    qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace
