// glyphtool members and fontinfo: the collection member names against fontTools,
// a damaged collection refused, and names and metrics changed and saved as the font
// information sheet's OK and Save As do, checked with fontTools and ots-sanitize.

#include "document/kanveldoc.h"

#include "fakedocumentframe.h"
#include "programrun.h"
#include "fakehost.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Both installed fonts are only read by the tests. The damaged collection and the renamed font are
// written to temporary directories, so a failed run leaves the system fonts as they were.
const QString kZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kIpaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

using programrun::GlyphTool;
using ToolRun = programrun::ProgramRun;

// Reading every member of a collection takes long in the sanitizer builds.
ToolRun RunProgram(const QString& program, const QStringList& args)
{
    // 300000 ms gives five minutes to each run on its own, and the Python and ots-sanitize runs
    // come through here too.
    programrun::RunOptions options;
    options.timeoutMs = 300000;
    return programrun::Run(program, args, options);
}

// The full names of a collection's fonts as fontTools finds them by the member
// dialog's preference: Windows Japanese, Macintosh Japanese, any Windows, any
// Macintosh; "????" without one; a Windows name through Shift-JIS.
const char kMemberNamesPy[] = R"(
import sys
from fontTools.ttLib import TTCollection
for font in TTCollection(sys.argv[1]).fonts:
    records = [r for r in font["name"].names if r.nameID == 4]
    chosen = None
    for platform, language in ((3, 0x411), (1, 11), (3, None), (1, None)):
        for r in records:
            if r.platformID == platform and (language is None or r.langID == language):
                chosen = r
                break
        if chosen:
            break
    if not chosen:
        print("????")
    elif chosen.platformID == 3:   # through Shift-JIS: characters without a code are dropped
        print(chosen.toUnicode().encode("cp932", errors="ignore").decode("cp932"))
    else:
        print(chosen.string.decode("cp932", errors="replace"))
)";

// The tool and the Python script list the same collection and their outputs are compared whole.
// Then a copy with four changed bytes must be refused twice: by the tool in its own process and by
// a document opened in this one.
TEST(GlyphToolMembers, NamesAreThoseFontToolsFindsAndADamagedMemberIsRefused)
{
    KV_REQUIRE(QFile::exists(kZenHei)) << "fonts-wqy-zenhei is not installed";
    KV_REQUIRE(QFile::exists(GlyphTool())) << "glyphtool is not built";
    const ToolRun tool = RunProgram(GlyphTool(), {QStringLiteral("members"), kZenHei});
    ASSERT_EQ(tool.exitCode, 0) << tool.err.toStdString();
    const ToolRun oracle = RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                                            QString::fromUtf8(kMemberNamesPy), kZenHei});
    ASSERT_EQ(oracle.exitCode, 0) << oracle.err.toStdString();
    EXPECT_EQ(tool.out, oracle.out);
    // One line for each of the three members. Without this count, two empty outputs would also
    // compare equal above.
    EXPECT_EQ(tool.out.count(QLatin1Char('\n')), 3);

    // The second member's first table record pointed past the end of the file.
    QFile in(kZenHei);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Font files store numbers high byte first. Each byte passes through uint8_t because char may
    // be signed: 0x80 would otherwise widen to 0xFFFFFF80 and spoil the higher bytes of the
    // result.
    const auto u32 = [&](qsizetype at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
               | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    // Tag, version and numFonts take four bytes each, so the first member's offset is at 12 and
    // the second's at 16.
    const uint32_t member1 = u32(16);   // TTC header: tag, version, numFonts, offsets
    // A member's table directory has a 12-byte header, and a record holds tag and checksum (8
    // bytes) before its offset. For a member at 1000 the field is at 1020.
    const qsizetype recordOffset = qsizetype(member1) + 12 + 8;   // first record's offset field
    // The table's start itself lies outside the file, so the record is wrong whatever length it
    // gives. The bytes are overwritten in place, which keeps the file size that this value was
    // computed from.
    const uint32_t past = uint32_t(bytes.size()) + 16;
    // The shifts run 24, 16, 8, 0, so the high byte goes first, matching what u32 reads.
    for (int k = 0; k < 4; ++k)
        bytes[recordOffset + k] = char(past >> (24 - 8 * k));
    const QString damaged = testenv::MakeTempDir() + QStringLiteral("/damaged.ttc");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the data; the tool is another process and sees only what has reached the
    // file.
    out.close();
    const ToolRun refused = RunProgram(GlyphTool(), {QStringLiteral("members"), damaged});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("ファイルが壊れている可能性があります。"))) << refused.err.toStdString();
    // Only the second member was damaged, so the empty output shows that the first member's name
    // is not printed before the refusal.
    EXPECT_TRUE(refused.out.isEmpty());

    // Opening it: the message, no member dialog, nothing opened.
    FakeHost host;
    // Host and frame are declared before the document, so they are destroyed after it and are
    // still there while its destructor runs.
    FakeDocumentFrame frame;
    CKanvelDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(damaged));
    EXPECT_TRUE(host.m_memberLists.empty());
    EXPECT_TRUE(host.Texts().contains(QStringLiteral("ファイルが壊れている可能性があります。")))
        << host.Texts().join(QLatin1Char('|')).toStdString();
}

// One run of the tool changes three names and the ascent. The saved file is then judged by a
// Python script against the installed font and by ots-sanitize, and a second run shows that a
// refused name produces no file.
TEST(GlyphToolFontInfo, NamesInBothLanguagesAndTheAscentAreSavedAndChecked)
{
    KV_REQUIRE(QFile::exists(kIpaex)) << "fonts-ipaexfont-gothic is not installed";
    KV_REQUIRE(QFile::exists(GlyphTool())) << "glyphtool is not built";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/ots-sanitize"))) << "opentype-sanitizer is not installed";
    const QString dir = testenv::MakeTempDir();
    const QString copy = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(kIpaex, copy));
    // QFile::copy also copies the permissions, so the copy could be read-only if the installed
    // font is.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QString saved = dir + QStringLiteral("/renamed.ttf");
    // A --name value is name ID, language and text, as in 4:ja=text. ID 4 is the full name and ID
    // 1 the family name.
    const ToolRun tool = RunProgram(GlyphTool(), {QStringLiteral("fontinfo"), copy, saved, QStringLiteral("--name"),
                                                  QStringLiteral("4:ja=試験ゴシック"), QStringLiteral("--name"),
                                                  QStringLiteral("4:en=Trial Gothic"), QStringLiteral("--name"),
                                                  QStringLiteral("1:en=Trial Gothic"), QStringLiteral("--ascent"),
                                                  QStringLiteral("1902")});
    ASSERT_EQ(tool.exitCode, 0) << tool.err.toStdString();
    // IPAex Gothic's ascent is 1802: the change is +100.
    const ToolRun check = RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {testenv::SourceDir() + QStringLiteral("/tests/document/fontinfo_check.py"),
                                      kIpaex, saved, QStringLiteral("100"), QString()});
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(check.out.toUtf8()).object();
    // Each reported error becomes a failure of its own, so one run shows them all. Output that is
    // not JSON gives an empty object and passes this loop, but the name checks below then fail.
    for (const QJsonValue& e : verdict.value(QStringLiteral("errors")).toArray())
        ADD_FAILURE() << e.toString().toStdString();
    const QJsonObject names = verdict.value(QStringLiteral("names")).toObject();
    // The keys are platform, language and name ID: platform 3 is Windows, 1041 (0x411) Japanese
    // and 1033 (0x409) English.
    EXPECT_EQ(names.value(QStringLiteral("3,1041,4")).toString(), QStringLiteral("試験ゴシック"));
    EXPECT_EQ(names.value(QStringLiteral("3,1033,4")).toString(), QStringLiteral("Trial Gothic"));
    EXPECT_EQ(names.value(QStringLiteral("3,1033,1")).toString(), QStringLiteral("Trial Gothic"));
    EXPECT_EQ(verdict.value(QStringLiteral("hhea")).toArray().at(0).toInt(), 1902);
    // The sanitized font goes to /dev/null, as only the exit code matters here.
    EXPECT_EQ(RunProgram(QStringLiteral("/usr/bin/ots-sanitize"), {saved, QStringLiteral("/dev/null")}).exitCode, 0);

    // A name the name table refuses leaves OUT unwritten.
    const QString refusedOut = dir + QStringLiteral("/refused.ttf");
    // Name ID 6 is the PostScript name, which may not contain a space. The same copy was accepted
    // as input above, so the refusal comes from the name and not from the font.
    const ToolRun refused = RunProgram(GlyphTool(), {QStringLiteral("fontinfo"), copy, refusedOut,
                                                     QStringLiteral("--name"), QStringLiteral("6:en=Has Blank")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("PostScriptネームには半角スペース"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(refusedOut));
}

} // namespace
