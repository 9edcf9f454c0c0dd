// glyphtool middle on IPAex Gothic and an emboldened fontTools copy, checked from
// outside: ots-sanitize passes the font at every rate, fontTools finds each point at
// round-half-away-from-zero of P + (Q - P) * rate / 100, the log read with iconv
// names the broken pairs, and a refusal exits 1 with the program's message.

#include "programrun.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "testenv.h"

#include "document/middlefont.h"
#include "require.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {

using MiddleToolRun = programrun::ProgramRun;

MiddleToolRun RunMiddleTool(const QStringList& arguments)
{
    return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("middle")} + arguments);
}

MiddleToolRun RunMiddleCheck(const QStringList& arguments)
{
    return programrun::Run(fontwrite::kPython,
                           QStringList{testenv::SourceDir() + QStringLiteral("/tests/document/middlefont_check.py")}
                               + arguments);
}

} // namespace

TEST(MiddleFontTool, BuildsIpaexAgainstItsBoldCopyAtEveryRate)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/iconv"))) << "iconv is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("middletool"));
    const QString font1 = dir + QStringLiteral("/ipaexg.ttf");
    const QString bold = dir + QStringLiteral("/bold.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    const MiddleToolRun made = RunMiddleCheck({QStringLiteral("make"), font1, bold});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString log = dir + QLatin1Char('/') + kMiddleErrorLogName;

    // The last run reorders every glyph: at rate 0 each glyph must still hold
    // exactly font 1's points, whichever contours the sort by size paired.
    std::vector<std::pair<int, bool>> runs = {{0, false}, {50, false}, {100, false}, {-50, false}, {250, false}, {0, true}};
    // Under the sanitizer, where a build of the whole font costs about ten times as
    // much, the rates whose builds walk the same code as 50 (0, 100 and -50 without
    // reordering) are left to the ordinary build.
    if (testenv::kRealFontGlyphStep > 1)
        std::erase_if(runs, [](const std::pair<int, bool>& run) { return !run.second && run.first != 50 && run.first != 250; });
    QStringList checkArgs{QStringLiteral("check"), font1, bold};
    for (const auto& [rate, modify] : runs) {
        SCOPED_TRACE(rate);
        SCOPED_TRACE(modify);
        const QString out = dir + QStringLiteral("/out%1%2.ttf").arg(rate).arg(modify ? "m" : "");
        const QStringList extra = modify ? QStringList{QStringLiteral("--modify-order")} : QStringList{};
        const MiddleToolRun run = RunMiddleTool(QStringList{font1, bold, QString::number(rate), out} + extra);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("errors %1").arg(rate == 250 ? 3 : 2))) << run.out.toStdString();
        checkArgs << out << QString::number(rate);

        const fontwrite::OtsResult ots = fontwrite::RunOts(out);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;

        const MiddleToolRun text =
            programrun::Run(QStringLiteral("/usr/bin/iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16"),
                                                               QStringLiteral("-t"), QStringLiteral("UTF-8"), log});
        EXPECT_TRUE(text.out.startsWith(QStringLiteral("B(U+42) 制御点数が異なる。\nC(U+43) 制御点の種別が異なる。\n")))
            << text.out.toStdString();
        EXPECT_EQ(text.out.contains(QStringLiteral("E(U+45)")), rate == 250) << text.out.toStdString();
    }

    // fontTools reads the two fonts once and checks every output, one line each.
    const MiddleToolRun check = RunMiddleCheck(checkArgs);
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QStringList reports = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(reports.size(), qsizetype(runs.size())) << check.out.toStdString();
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& [rate, modify] = runs[i];
        SCOPED_TRACE(rate);
        SCOPED_TRACE(modify);
        const QString& report = reports[qsizetype(i)];
        const QJsonObject r = QJsonDocument::fromJson(report.toUtf8()).object();
        const QString kept = modify ? QStringLiteral("reordered") : QStringLiteral("matched");
        EXPECT_GT(r[kept].toInt(), 5000) << report.toStdString();
        EXPECT_EQ(r[QStringLiteral("mismatchCount")].toInt(), 0) << report.toStdString();
    }
}

TEST(MiddleFontTool, RefusalsExitOneWithTheMessage)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("middletoolrefuse"));
    const QString out = dir + QStringLiteral("/out.ttf");

    // IPA Gothic is fixed-pitch, IPAex Gothic proportional; both have em 2048.
    MiddleToolRun run = RunMiddleTool({ipafonts::kIpaexGothic, ipafonts::kIpaGothic, QStringLiteral("50"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("フォント1はプロポーショナルでフォント2は固定幅です。同じでなければいけません。")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    run = RunMiddleTool({ipafonts::kIpaexGothic, ipafonts::kIpaexGothic, QStringLiteral("300.5"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("フォント１からの追加割合は-300～300の範囲で入力してください。")));
    run = RunMiddleTool({ipafonts::kIpaexGothic, QStringLiteral("50"), out});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(out));
}
