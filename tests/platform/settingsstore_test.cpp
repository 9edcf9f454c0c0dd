// The settings store: typed values in an INI file under the XDG configuration
// folder, with the read/write semantics callers rely on (missing values leave the
// output alone, so defaults preset by the caller apply).

#include "platform/apppaths.h"
#include "platform/settingsstore.h"

#include "fakehost.h"
#include "fifoprobe.h"
#include "filefaults.h"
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
#include <functional>
#include <optional>

#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What stands in the settings file's place and is no regular file is neither waited
// on when read nor replaced by a write: the store reads as empty, the write fails,
// the thing stays what it was and the user is told once.
TEST_F(SettingsStoreTest, ANonRegularFileInTheStoresPlaceIsLeftAlone)
{
    FakeHost host;
    QString path;
    const QString fifo = m_root + QStringLiteral("/fifo");
    struct Case {
        const char* label;
        std::function<bool()> make;
        std::function<bool()> unchanged;
    };
    auto isFifo = [](const QString& p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    };
    const Case cases[] = {
        {"a pipe", [&] { return fifoprobe::MakeFifo(path); }, [&] { return isFifo(path); }},
        {"a link to a pipe",
         [&] { return fifoprobe::MakeFifo(fifo) && QFile::link(fifo, path); },
         [&] { return QFileInfo(path).isSymLink() && isFifo(fifo); }},
        {"a link to nothing",
         [&] { return QFile::link(m_root + QStringLiteral("/nothing"), path); },
         [&] { return QFileInfo(path).isSymLink() && !QFileInfo::exists(m_root + QStringLiteral("/nothing")); }},
        {"a folder", [&] { return QDir().mkdir(path); }, [&] { return QFileInfo(path).isDir(); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder of its own per case: the user is told once per file.
        ScopedEnv config("XDG_CONFIG_HOME", m_root + QStringLiteral("/config") + QString::number(++index));
        path = SettingsStorePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        host.m_messages.clear();
        ASSERT_TRUE(c.make());
        uint32_t number = 5;
        QStringList names{QStringLiteral("kept")};
        bool enumerated = true;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(isFifo(path) ? path : fifo, [&] {
            RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("A"), number);
            enumerated = RegEnumValueNames(QStringLiteral("Settings"), names);
        }));
        EXPECT_EQ(number, 5u);
        EXPECT_FALSE(enumerated);
        EXPECT_FALSE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("A"), 1));
        EXPECT_FALSE(RegDeleteValue(QStringLiteral("Settings"), QStringLiteral("A")));
        EXPECT_FALSE(DeleteAllSettings());
        EXPECT_TRUE(c.unchanged());
        ASSERT_EQ(host.m_messages.size(), 1u) << "told once, however often the store is used";
        EXPECT_TRUE(host.m_messages[0].text.contains(path));
        EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("通常のファイルではない")));
        QFile::remove(path);
        QDir().rmdir(path);
        QFile::remove(fifo);
    }
}

// A link to a regular file of this user is written through; the link stays.
TEST_F(SettingsStoreTest, ALinkToARegularFileIsWrittenThrough)
{
    const QString path = SettingsStorePath();
    const QString target = m_root + QStringLiteral("/kept.ini");
    ASSERT_TRUE(testfiles::WriteFile(target, "[Settings]\nA=dword:00000001\n"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(QFile::link(target, path));
    uint32_t number = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("A"), number));
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("A"), 2));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(testfiles::ReadAll(target).contains("dword:00000002"));
}

// A settings file far larger than the program writes is not parsed at all: the start
// would stall on it. It reads as empty, is not written, and the user is told why.
TEST_F(SettingsStoreTest, AHugeStoreIsNotReadNorWritten)
{
    FakeHost host;
    WriteStoreFile("[Settings]\nA=dword:00000001\n");
    const qint64 hugeSize = qint64(68) << 20;
    ASSERT_TRUE(QFile::resize(SettingsStorePath(), hugeSize));   // sparse: takes no disk
    uint32_t number = 7;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("A"), number));
    EXPECT_EQ(number, 7u);
    EXPECT_FALSE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("B"), 1));
    EXPECT_EQ(QFileInfo(SettingsStorePath()).size(), hugeSize);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(SettingsStorePath()));
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("大きすぎる")));
}

// A write the disk does not take (full, or a folder that takes no writing) fails,
// leaves the file as it was, and is kept, once, for the program to say when it ends.
TEST_F(SettingsStoreTest, AWriteThatCannotBeStoredIsKeptToBeSaid)
{
    FakeHost host;
    WriteStoreFile("[Settings]\nA=dword:00000001\n");
    const QByteArray before = StoreFileText();
    (void)TakeStoreWriteFailure();
    {
        filefaults::FileSizeLimit full(16);
        EXPECT_FALSE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("B"), 2));
    }
    EXPECT_EQ(StoreFileText(), before);
    std::optional<FileException> lost = TakeStoreWriteFailure();
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->m_strFileName, SettingsStorePath());
    EXPECT_FALSE(TakeStoreWriteFailure());

    {
        filefaults::ReadOnlyPath folder(QFileInfo(SettingsStorePath()).absolutePath());
        ASSERT_TRUE(folder.ok());
        EXPECT_FALSE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("C"), QStringLiteral("x")));
        EXPECT_FALSE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("D"), 4));
    }
    EXPECT_EQ(StoreFileText(), before);
    lost = TakeStoreWriteFailure();
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->m_cause, FileException::accessDenied);
    EXPECT_FALSE(TakeStoreWriteFailure());
    // Writes that go through leave nothing to say.
    EXPECT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("B"), 2));
    EXPECT_FALSE(TakeStoreWriteFailure());
    EXPECT_TRUE(host.m_messages.empty());
}

// Thousands of values (gaiji links) are read from one parse of the file, not one per
// value; the kernel's count of opens shows it. A write by another instance is still
// seen at the next read.
TEST_F(SettingsStoreTest, TheFileIsReadOnceForManyValuesAndAgainWhenItChanges)
{
    constexpr int kValues = 3000;
    QByteArray text = "[EUDC]\n";
    for (int i = 0; i < kValues; ++i)
        text += "Face" + QByteArray::number(i) + "=sz:/home/someone/fonts/gaiji" + QByteArray::number(i) + ".tte\n";
    WriteStoreFile(text);
    // The file's stamp must be older than the coarse clock's step, or it is re-read.
    {
        QFile file(SettingsStorePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }
    usleep(100'000);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(SettingsStorePath()).constData(), IN_OPEN), 0);
    QStringList names;
    ASSERT_TRUE(RegEnumValueNames(QStringLiteral("EUDC"), names));
    EXPECT_EQ(names.size(), kValues);
    for (const QString& name : names) {
        QString path;
        EXPECT_TRUE(RegReadString(QStringLiteral("EUDC"), name, path)) << name.toStdString();
    }
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
    }
    ::close(watch);
    EXPECT_LE(opens, 3) << "the file was opened for every value read";

    // Another instance rewrites the file (same size, same inode).
    text.replace("gaiji0.tte", "gaijiX.tte");
    {
        QFile file(SettingsStorePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(text);
    }
    QString path;
    EXPECT_TRUE(RegReadString(QStringLiteral("EUDC"), QStringLiteral("Face0"), path));
    EXPECT_EQ(path, QStringLiteral("/home/someone/fonts/gaijiX.tte"));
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
