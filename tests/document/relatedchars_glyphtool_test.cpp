// glyphtool related on the IPA fonts: what it lists and saves, checked against
// fontTools' cmap and iconv by tests/document/relatedchars_glyphtool_check.py, and its
// Shift-JIS order against the program's own code page 932 table.

#include "document/relatedchars.h"

#include "filefaults.h"
#include "programrun.h"
#include "ipafonts.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using RelatedToolRun = programrun::ProgramRun;

// Puts the `related` subcommand in front, so each test passes only the arguments that follow it
// and reads the exit code and output from the returned run.
RelatedToolRun RunRelatedTool(const QStringList& arguments)
{
    return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("related")} + arguments);
}

// Turns the tool's output back into code points. Each non-empty line is a group whose codes stand
// before the first tab, in hex and parted by single spaces; the rest of the line is ignored. So
// "3045 3046" followed by a tab and text gives {0x3045, 0x3046}. A field that is not hex becomes
// 0, because no ok flag is passed.
std::vector<std::vector<uint32_t>> ParseRelatedLines(const QByteArray& out)
{
    std::vector<std::vector<uint32_t>> groups;
    for (const QByteArray& line : out.split('\n')) {
        // Output that ends with a newline leaves an empty last piece after the split, which must
        // not count as a group.
        if (line.isEmpty())
            continue;
        std::vector<uint32_t> group;
        for (const QByteArray& code : line.split('\t').front().split(' '))
            group.push_back(code.toUInt(nullptr, 16));
        groups.push_back(group);
    }
    return groups;
}

// The parameter is a pointer to the font path, not a copy. Instantiating the suite therefore only
// takes addresses, and the string is first read in the test body, after static initialisation is
// over.
class GlyphtoolRelated : public testing::TestWithParam<const QString*> {};

TEST_P(GlyphtoolRelated, ListsOnlyWhatTheFontHasAndSavesEachCharacterOnce)
{
    const QString font = *GetParam();
    KV_REQUIRE(QFile::exists(font)) << "the IPA fonts (fonts-ipafont-gothic, fonts-ipaexfont-gothic)";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/iconv"))) << "iconv";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 海: phonetic series, variants and a large radical group; 1: digit forms; ア: kana;
    // U+E000: nothing at all (an empty list).
    const char* const codes[] = {"6D77", "31", "U+30A2", "E000", "4F53"};
    for (const char* code : codes) {
        for (const char* order : {"unicode", "sjis"}) {
            SCOPED_TRACE(std::string(code) + " " + order);
            // The code and the order are both in the name, for example list-6D77-sjis.txt, so no
            // pass can read the list of an earlier one.
            const QString saved = dir.filePath(QStringLiteral("list-%1-%2.txt").arg(QLatin1String(code), QLatin1String(order)));
            const RelatedToolRun run = RunRelatedTool({font, QLatin1String(code), QStringLiteral("--order"),
                                                       QLatin1String(order), QStringLiteral("--save"), saved});
            ASSERT_EQ(run.exitCode, 0);
            const auto groups = ParseRelatedLines(run.outBytes);
            if (QByteArray(code) == "E000") {
                EXPECT_TRUE(groups.empty());
                EXPECT_EQ(QFile(saved).size(), 0);
            } else {
                EXPECT_FALSE(groups.empty());
            }
            if (QByteArray(order) == "sjis") {
                for (const auto& g : groups) {
                    for (uint32_t cp : g)
                        EXPECT_NE(Cp932EncodeChar(cp), 0) << std::hex << cp << " has no Shift-JIS code";
                    // Neighbours may have equal codes, so the order only has to be non-decreasing.
                    // A group of one character has nothing to compare.
                    for (size_t i = 1; i < g.size(); ++i)
                        EXPECT_LE(Cp932EncodeChar(g[i - 1]), Cp932EncodeChar(g[i])) << std::hex << g[i];
                }
            }
            QProcess check;
            // The script gets the printed groups on standard input and the saved list by path, so
            // one run judges both. The code is passed as bare hex: "U+30A2" becomes "30A2".
            check.start(QStringLiteral("/usr/bin/python3"),
                        {testenv::SourceDir() + QStringLiteral("/tests/document/relatedchars_glyphtool_check.py"), font,
                         QString::fromLatin1(code).remove(QStringLiteral("U+")), QLatin1String(order), saved});
            check.write(run.outBytes);
            // Ends the script's input; a reader that waits for the end of input would otherwise
            // block until the timeout.
            check.closeWriteChannel();
            ASSERT_TRUE(check.waitForFinished(300000));
            EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                           << check.readAllStandardError().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IpaFonts, GlyphtoolRelated, testing::Values(&ipafonts::kIpaexGothic, &ipafonts::kIpaGothic));

TEST(GlyphtoolRelatedArguments, AWrongCommandLineIsRefused)
{
    // Exit code 2 marks a refused command line: here no character, then an unknown order, then a
    // code that is not hex. A failed save gives 1 instead, as the next test expects.
    EXPECT_EQ(RunRelatedTool({ipafonts::kIpaexGothic}).exitCode, 2);
    EXPECT_EQ(RunRelatedTool({ipafonts::kIpaexGothic, QStringLiteral("6D77"), QStringLiteral("--order"),
                              QStringLiteral("jis")}).exitCode, 2);
    EXPECT_EQ(RunRelatedTool({ipafonts::kIpaexGothic, QStringLiteral("zz")}).exitCode, 2);
}

// A list the disk does not take says which file and why in the program's words, and
// fails, leaving no file.
TEST(GlyphtoolRelatedArguments, AListThatCannotBeSavedSaysWhyAndFails)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont-gothic";
    const QString saved = testenv::MakeTempDir(QStringLiteral("relatedsave")) + QStringLiteral("/list.txt");
    RelatedToolRun run;
    {
        filefaults::FileSizeLimit full(16);   // the tool inherits it
        run = RunRelatedTool({ipafonts::kIpaexGothic, QStringLiteral("6D77"), QStringLiteral("--save"), saved});
    }
    EXPECT_EQ(run.exitCode, 1);
    // The two-argument form of arg fills both places in one pass, so a percent sign in the path
    // cannot be taken for a place marker.
    EXPECT_TRUE(run.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                     .arg(saved, FileErrorCauseText(FileException::diskFull))))
        << qPrintable(run.err);
    EXPECT_FALSE(QFile::exists(saved));
}

} // namespace
