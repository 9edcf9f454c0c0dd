// glyphtool eudclink: links made, listed and removed from outside the program land in
// the program's own store and reach the font configuration (fc-match as a child), as
// fallbacks only (fontconfig's library answers as without them);
// a missing file is made from the gaiji template (checked with ots-sanitize); refusals
// give the link's codes.

#include "programrun.h"
#include "eudcfixture.h"
#include "notfiles.h"

#include "platform/eudclinks.h"
#include "waitallowance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace eudclinktool {

using eudcfixture::EudcLinksTest;
using eudcfixture::FontAnswers;
using eudcfixture::FragmentConfiguration;
using eudcfixture::MakeFont;
using eudcfixture::RunTool;

using programrun::ProgramRun;

ProgramRun Glyphtool(const QStringList& args)
{
    return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("eudclink")} + args);
}

// fc-match -s's families, each once.
QStringList FallbackFamilies(const QString& family)
{
    QStringList families;
    const QString out = RunTool(QStringLiteral("fc-match"), {QStringLiteral("-s"), family, QStringLiteral("family")});
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!families.contains(line))
            families << line;
    }
    return families;
}

class EudcLinkToolTest : public EudcLinksTest {
protected:
    void SetUp() override
    {
        EudcLinksTest::SetUp();
        KV_REQUIRE(QFileInfo::exists(programrun::GlyphTool()))
            << "glyphtool not built";
        KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty()) << "fontconfig tools missing";
        KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")))
            << "fonts-ipafont-gothic missing";
    }
};

TEST_F(EudcLinkToolTest, LinksListsAndUnlinksThroughTheProgramsStore)
{
    FragmentConfiguration configuration;
    const QString gaiji = MakeFont(QStringLiteral("gaiji"), QStringLiteral("tool gaiji.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(gaiji.isEmpty());
    const QString family = EudcFamilyForFile(gaiji);

    ProgramRun run = Glyphtool({QStringLiteral("IPAGothic"), gaiji});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), gaiji);   // the program's own store
    run = Glyphtool({QStringLiteral("--list")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("IPAGothic\t%1\t%2\n").arg(gaiji, family));
    QStringList order = FallbackFamilies(QStringLiteral("IPAGothic"));
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order[1], family) << order.join(u'|').toStdString();

    ASSERT_EQ(Glyphtool({QStringLiteral("--unlink"), QStringLiteral("IPAGothic")}).exitCode, 0);
    run = Glyphtool({QStringLiteral("--list")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(FallbackFamilies(QStringLiteral("IPAGothic")).contains(family));
}

// A link for all typefaces made from the command line adds a fallback and nothing
// more: on a desktop whose generic families are bound weakly, fontconfig answers each
// generic name as before, and sans-serif falls back on the file first for its codes.
TEST_F(EudcLinkToolTest, ALinkForAllTypefacesOnlyAddsAFallback)
{
    const FragmentConfiguration configuration(FragmentConfiguration::Generic::Desktop);
    const QString gaiji = MakeFont(QStringLiteral("gaiji"), QStringLiteral("all.tte"), {QStringLiteral("Gaiji")});
    ASSERT_FALSE(gaiji.isEmpty());
    const QStringList generic = eudcfixture::GenericFamilies();
    const QString language = QStringLiteral("en");
    QStringList before;
    {
        const FontAnswers answers(configuration.Path());
        for (const QString& family : generic)
            before << answers.Best(family, language);
    }
    const ProgramRun run = Glyphtool({kSystemDefaultEudcFace, gaiji});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const FontAnswers answers(configuration.Path());
    for (qsizetype i = 0; i < generic.size(); ++i)
        EXPECT_EQ(answers.Best(generic[i], language).toStdString(), before[i].toStdString()) << generic[i].toStdString();
    EXPECT_EQ(answers.FirstWith(QStringLiteral("sans-serif"), language, 0xE000).toStdString(),
              EudcFamilyForFile(gaiji).toStdString());
}

TEST_F(EudcLinkToolTest, MakesAMissingFileAndRefusesWithTheLinksCodes)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("tool"));
    const QString made = folder + QStringLiteral("/new gaiji.tte");
    ProgramRun run = Glyphtool({QStringLiteral("IPAGothic"), made});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), made);
    const QString ots = QStandardPaths::findExecutable(QStringLiteral("ots-sanitize"));
    KV_REQUIRE(!ots.isEmpty()) << "opentype-sanitizer missing";
    RunTool(ots, {made, folder + QStringLiteral("/sanitized.ttf")});

    const QString cff = MakeFont(QStringLiteral("cff"), QStringLiteral("post.otf"), {QStringLiteral("Kv Post")});
    const QString empty = folder + QStringLiteral("/empty.tte");
    QFile(empty).open(QIODevice::WriteOnly);
    QFile::remove(DefaultEudcFilePath());
    struct Case {
        QStringList args;
        int status;
        QString err;
    };
    const Case cases[] = {
        {{QStringLiteral("Kv Face"), cff}, 1, QStringLiteral("eudclink: 2 無効なファイルです。\n")},
        {{QStringLiteral("Kv Face"), empty}, 1, QStringLiteral("eudclink: 2 無効なファイルです。\n")},
        {{QStringLiteral("Kv Face"), QStringLiteral("relative.tte")}, 1, QStringLiteral("eudclink: 1 not a full path\n")},
        {{QStringLiteral("Kv Face"), DefaultEudcFilePath()}, 1,
         QStringLiteral("eudclink: 4 the default gaiji file does not exist\n")},
        {{}, 2, {}},
        {{QStringLiteral("--unlink")}, 2, {}},
        {{QStringLiteral("--list"), QStringLiteral("extra")}, 2, {}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, {}},
    };
    for (const Case& c : cases) {
        run = Glyphtool(c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args.join(u' ').toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.err, c.err) << c.args.join(u' ').toStdString();
        }
    }
    // Nothing refused was stored.
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("Kv Face")), QString());
    EXPECT_FALSE(QFileInfo::exists(DefaultEudcFilePath()));
}

// What is no regular file is refused at once, with what it is: a named pipe (or a
// link to one) is never waited on (the tool used to wait for a writer until killed),
// and a socket, a folder or a link to nothing is never linked. The deadline is
// generous; a wait on the pipe is what it catches.
TEST_F(EudcLinkToolTest, RefusesWhatIsNoRegularFileAtOnce)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("notfile"));
    const notfiles::NotFiles n(folder);
    ASSERT_FALSE(HasFailure());
    struct Case {
        QString path;
        const char* what;
    };
    const Case cases[] = {
        {n.pipe, "a named pipe"},
        {n.toPipe, "a named pipe"},
        {n.socket, "a socket"},
        {folder, "a folder"},
        {n.dangling, "a link to nothing"},
    };
    programrun::RunOptions deadline;
    deadline.timeoutMs = testenv::Allowing(30000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ProgramRun run = programrun::Run(programrun::GlyphTool(),
                                               {QStringLiteral("eudclink"), QStringLiteral("IPAGothic"), c.path}, deadline);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, QStringLiteral("eudclink: 2 無効なファイルです。 (%1 is %2, not a file)\n")
                               .arg(c.path, QString::fromUtf8(c.what)));
    }
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), QString());
    EXPECT_FALSE(QFileInfo::exists(n.nothing));
}

} // namespace eudclinktool
