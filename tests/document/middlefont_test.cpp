// The middle-weight font: points interpolated with halves away from zero, outlines
// reordered until their point kinds meet, a coordinate that leaves 16 bits making
// its glyph an error instead of wrapping, the rate and character texts, the default
// output name, and whole builds of IPAex Gothic against an emboldened copy made with
// fontTools (checked point by point in Python and by ots-sanitize), with the log
// lines of broken glyph pairs and nothing written on a refusal, a cancel or a quit.

#include "fakehost.h"
#include "fifoprobe.h"
#include "filefaults.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "document/middlefont.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t kMS = kPointContourStart, kME = kPointContourEnd, kMO = kPointOnCurve;

CGlyphPoint MidPt(int x, int y, uint16_t flags)
{
    return CGlyphPoint(int16_t(x), int16_t(y), flags);
}

// A square contour (on-curve corners with one control point on the top side),
// starting at corner `start` (0..3 of bottom-left, top-left, top-right, bottom-right).
std::vector<CGlyphPoint> Square(int x0, int y0, int side, int start)
{
    std::vector<CGlyphPoint> ring{MidPt(x0, y0, kMO), MidPt(x0, y0 + side, kMO), MidPt(x0 + side / 2, y0 + side + 40, 0),
                                  MidPt(x0 + side, y0 + side, kMO), MidPt(x0 + side, y0, kMO)};
    const int at = start == 0 ? 0 : start == 1 ? 1 : start == 2 ? 3 : 4;
    std::vector<CGlyphPoint> out;
    for (size_t i = 0; i < ring.size(); ++i)
        out.push_back(ring[(size_t(at) + i) % ring.size()]);
    out.front().flags |= kMS;
    out.back().flags |= kME;
    return out;
}

class MiddleTemplates {
public:
    MiddleTemplates() { SetProgramFolderForTemplates(testenv::BinaryDir()); }
    ~MiddleTemplates() { SetProgramFolderForTemplates(QString()); }
};

// A run that cancels, or sees the program end, at a pump.
class ScriptedMiddleUi : public KvMiddleFontUi {
public:
    int abortAfterPumps = -1;
    int abortState = 1;
    bool pumpFails = false;
    int pumps = 0;
    bool Pump() override
    {
        ++pumps;
        return !pumpFails;
    }
    int AbortState() const override { return abortAfterPumps >= 0 && pumps > abortAfterPumps ? abortState : 0; }
};

QString RunPython(const QStringList& args, int& exitCode)
{
    QProcess p;
    p.start(fontwrite::kPython,
            QStringList{testenv::SourceDir() + QStringLiteral("/tests/document/middlefont_check.py")} + args);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit) {
        exitCode = -1;
        return {};
    }
    exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// The emboldened copy of IPAex Gothic with its broken glyph pairs, made once.
QString BoldIpaexCopy()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString made = testenv::MakeTempDir(QStringLiteral("middlebold")) + QStringLiteral("/ipaexg-bold.ttf");
    int code = 0;
    const QString out = RunPython({QStringLiteral("make"), ipafonts::kIpaexGothic, made}, code);
    EXPECT_EQ(code, 0) << out.toStdString();
    if (code == 0)
        path = made;
    return path;
}

QString LogText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void MakeSmallFont(const QString& path, uint16_t em)
{
    CKanvelDoc doc;
    KvNewFontSettings s;
    s.emChoice = em == 2048 ? 3 : 2;
    s.ascent = em * 880 / 1024;
    s.descent = em * 144 / 1024;
    ASSERT_TRUE(doc.CreateNewFont(s));
    SfntImage image;
    ASSERT_TRUE(doc.WriteFontFile(image));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(image.bytes.data()), qint64(image.bytes.size()));
}

} // namespace

TEST(MiddleFont, PointsMoveByTheRateWithHalvesAwayFromZero)
{
    struct Case {
        int p, q;
        double rate;
        int want;
    };
    const Case cases[] = {
        {100, 140, 50, 120}, {100, 140, -50, 80}, {100, 140, 250, 200}, {100, 140, 0, 100}, {100, 140, 100, 140},
        {0, 1, 50, 1},       {0, -1, 50, -1},     {0, 3, 50, 2},        {0, -3, 50, -2},    {-5, 5, 50, 0},
        {10, 11, -50, 10},   {10, 13, 12.5, 10},  {0, 4, 12.5, 1},      {0, -4, 12.5, -1},
    };
    for (const Case& c : cases) {
        std::vector<CGlyphPoint> out;
        const std::vector<CGlyphPoint> p{MidPt(c.p, -c.p, kMS | kMO), MidPt(0, 0, kME | kMO)};
        const std::vector<CGlyphPoint> q{MidPt(c.q, -c.q, kMS | kMO), MidPt(0, 0, kME | kMO)};
        ASSERT_EQ(InterpolateMiddleGlyph(p, q, c.rate, false, out), KvMiddleGlyphResult::Built);
        EXPECT_EQ(out[0].x, c.want) << c.p << "->" << c.q << " at " << c.rate;
        EXPECT_EQ(out[0].y, -c.want) << c.p << "->" << c.q << " at " << c.rate;
        EXPECT_EQ(out[0].flags, kMS | kMO);
    }
}

TEST(MiddleFont, OutlinesThatDoNotCorrespondAreErrorsAndNeverWrap)
{
    std::vector<CGlyphPoint> out;
    const std::vector<CGlyphPoint> p = Square(100, 100, 400, 0);

    std::vector<CGlyphPoint> shorter = p;
    shorter.erase(shorter.begin() + 2);
    EXPECT_EQ(InterpolateMiddleGlyph(p, shorter, 50, true, out), KvMiddleGlyphResult::PointCount);

    std::vector<CGlyphPoint> flipped = p;
    flipped[1].flags &= uint16_t(~kMO);
    EXPECT_EQ(InterpolateMiddleGlyph(p, flipped, 50, false, out), KvMiddleGlyphResult::PointType);
    EXPECT_EQ(InterpolateMiddleGlyph(p, flipped, 50, true, out), KvMiddleGlyphResult::PointType);

    EXPECT_EQ(InterpolateMiddleGlyph({}, {}, 50, false, out), KvMiddleGlyphResult::NoPoints);

    // 30000 + (32767 - 30000) * 300 / 100 = 38301: past 16 bits, where a wrap would
    // have thrown the point to the far negative side.
    const std::vector<CGlyphPoint> near{MidPt(30000, 0, kMS | kMO), MidPt(0, -30000, kME | kMO)};
    const std::vector<CGlyphPoint> edge{MidPt(32767, 0, kMS | kMO), MidPt(0, -32768, kME | kMO)};
    EXPECT_EQ(InterpolateMiddleGlyph(near, edge, 300, false, out), KvMiddleGlyphResult::OutOfRange);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(InterpolateMiddleGlyph(near, edge, 100, false, out), KvMiddleGlyphResult::Built);
    EXPECT_EQ(out[1].y, -32768);
    const std::vector<CGlyphPoint> low{MidPt(-30000, 0, kMS | kMO), MidPt(0, 0, kME | kMO)};
    const std::vector<CGlyphPoint> lower{MidPt(-32000, 0, kMS | kMO), MidPt(0, 0, kME | kMO)};
    EXPECT_EQ(InterpolateMiddleGlyph(low, lower, 250, false, out), KvMiddleGlyphResult::OutOfRange);
}

TEST(MiddleFont, ContoursStartedElsewhereAreMatchedByReordering)
{
    // Two contours, the second bigger; in font 2 both start at other corners and
    // the contours come in the other order.
    std::vector<CGlyphPoint> p = Square(0, 0, 100, 0);
    const std::vector<CGlyphPoint> p2 = Square(300, 0, 400, 0);
    p.insert(p.end(), p2.begin(), p2.end());
    std::vector<CGlyphPoint> q = Square(320, 20, 400, 2);
    const std::vector<CGlyphPoint> q2 = Square(20, 20, 100, 3);
    q.insert(q.end(), q2.begin(), q2.end());

    for (const bool modify : {false, true}) {
        std::vector<CGlyphPoint> out;
        ASSERT_EQ(InterpolateMiddleGlyph(p, q, 50, modify, out), KvMiddleGlyphResult::Built);
        ASSERT_EQ(out.size(), p.size());
        // Every point is 10 units up and right of its own corner in font 1.
        std::vector<std::pair<int, int>> got, want;
        for (size_t i = 0; i < out.size(); ++i) {
            got.emplace_back(out[i].x, out[i].y);
            want.emplace_back(p[i].x + 10, p[i].y + 10);
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // The small contour leads after the sort by size, starting at its lowest left
        // on-curve point (mode 0).
        EXPECT_EQ(out[0].x, 10);
        EXPECT_EQ(out[0].y, 10);
        EXPECT_TRUE(out[0].IsContourStart());
    }

    // Outlines that already meet are used as they are without modify order, and
    // reordered by mode 0 with it.
    const std::vector<CGlyphPoint> top = Square(0, 0, 100, 1);
    std::vector<CGlyphPoint> out;
    ASSERT_EQ(InterpolateMiddleGlyph(top, top, 50, false, out), KvMiddleGlyphResult::Built);
    EXPECT_EQ(out[0].y, 100);
    ASSERT_EQ(InterpolateMiddleGlyph(top, top, 50, true, out), KvMiddleGlyphResult::Built);
    EXPECT_EQ(out[0].y, 0);
}

TEST(MiddleFont, RateCharacterTextAndDefaultNames)
{
    EXPECT_FALSE(IsMiddleRateInRange(*ParseMiddleRate(QStringLiteral("300.5"))));
    EXPECT_FALSE(IsMiddleRateInRange(*ParseMiddleRate(QStringLiteral("-300.01"))));
    EXPECT_TRUE(IsMiddleRateInRange(*ParseMiddleRate(QStringLiteral("-300"))));
    EXPECT_TRUE(IsMiddleRateInRange(*ParseMiddleRate(QStringLiteral(" 12.5 "))));
    EXPECT_FALSE(ParseMiddleRate(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(ParseMiddleRate(QString()).has_value());

    struct TextCase {
        QString text;
        std::optional<uint32_t> want;
    };
    const TextCase texts[] = {
        {QStringLiteral("A"), 0x41},
        {QStringLiteral("3042"), 0x3042},
        {QStringLiteral("41"), 0x41},
        {QStringLiteral("4"), 0x34},
        {QStringLiteral("あ"), 0x3042},
        {QString::fromUcs4(U"\U00020B9F", 1), 0x20B9F},
        {QStringLiteral("20b9f"), 0x20B9F},
        {QStringLiteral("あい"), std::nullopt},   // two characters, not a surrogate pair
        {QString(QChar(0xD842)), std::nullopt},   // a lone high surrogate
        {QString(QChar(0xDFB7)) + QChar(0xD842), std::nullopt},   // a pair the wrong way round
        {QStringLiteral("zz"), std::nullopt},
        {QStringLiteral("110000"), std::nullopt},
        {QStringLiteral("D800"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(ParseMiddleCharacterText(c.text), c.want) << c.text.toStdString();

    EXPECT_EQ(MiddleFontDefaultName(QStringLiteral("/a/b/Font.ttf"), 50, false), QStringLiteral("Font_P50.ttf"));
    EXPECT_EQ(MiddleFontDefaultName(QStringLiteral("/a/b/Font.TTE"), -50.9, true), QStringLiteral("Font_M50.tte"));
    EXPECT_EQ(MiddleFontDefaultName(QStringLiteral("x.y.ttf"), 0.5, false), QStringLiteral("x.y_P0.ttf"));
    EXPECT_EQ(MiddleFontDefaultName(QStringLiteral("f.ttf"), -0.5, false), QStringLiteral("f_M0.ttf"));
    EXPECT_TRUE(IsGaijiFontPath(QStringLiteral("/x/EUDC.TtE")));
    EXPECT_FALSE(IsGaijiFontPath(QStringLiteral("/x/a.ttf")));

    // Above U+FFFF the character is its surrogate pair, not the low 16 bits.
    const QString line = MiddleLogLine(0x20B9F, KvMiddleGlyphResult::PointCount);
    EXPECT_EQ(line, QString::fromUcs4(U"\U00020B9F", 1) + QStringLiteral("(U+20B9F) 制御点数が異なる。\n"));
    EXPECT_EQ(MiddleLogLine(0x41, KvMiddleGlyphResult::PointType), QStringLiteral("A(U+41) 制御点の種別が異なる。\n"));
}

TEST(MiddleFont, WholeIpaexBuildsMatchFontToolsAtEveryRate)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/iconv"))) << "iconv is missing";
    FakeHost host;
    MiddleTemplates templates;
    const QString bold = BoldIpaexCopy();
    ASSERT_FALSE(bold.isEmpty());
    const QString dir = testenv::MakeTempDir(QStringLiteral("middlebuild"));
    const QString font1 = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    const QString log = dir + QLatin1Char('/') + kMiddleErrorLogName;

    std::vector<double> rates = {0.0, 50.0, 100.0, -50.0, 250.0};
    // Under the sanitizer, where a build of the whole font costs about ten times as
    // much, the rates whose builds walk the same code as 50 (0, 100 and -50) are left
    // to the ordinary build.
    if (testenv::kRealFontGlyphStep > 1)
        std::erase_if(rates, [](double rate) { return rate != 50.0 && rate != 250.0; });
    QStringList checkArgs{QStringLiteral("check"), font1, bold};
    for (const double rate : rates) {
        SCOPED_TRACE(rate);
        QFile::remove(log);
        KvMiddleFontSettings s;
        s.font1Path = font1;
        s.font2Path = bold;
        s.rate = rate;
        KvMiddleFontUi ui;   // takes the default name
        ASSERT_EQ(RunMiddleFont(s, ui), KvMiddleFontOutcome::WrittenWithErrors) << host.Texts().join('\n').toStdString();
        const QString out = LastMiddleFontStats().outputPath;
        EXPECT_EQ(QFileInfo(out).fileName(), MiddleFontDefaultName(font1, rate, false));
        EXPECT_EQ(QFileInfo(out).absolutePath(), QFileInfo(font1).absolutePath());
        checkArgs << out << QString::number(rate);

        const fontwrite::OtsResult ots = fontwrite::RunOts(out);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;

        QString wantLog = QStringLiteral("B(U+42) 制御点数が異なる。\nC(U+43) 制御点の種別が異なる。\n");
        if (rate == 250.0)
            wantLog += QStringLiteral("E(U+45) 制御点の座標が範囲を超える。\n");
        EXPECT_EQ(LogText(log), wantLog);
        QFile raw(log);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        EXPECT_EQ(raw.read(2), QByteArray("\xFF\xFE", 2));
        EXPECT_TRUE(host.Texts().last().contains(QStringLiteral("エラーが発生した文字があります。")));
    }

    // fontTools reads the two fonts once and checks every build, one line each.
    int code = 0;
    const QString output = RunPython(checkArgs, code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QStringList reports = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(reports.size(), qsizetype(rates.size())) << output.toStdString();
    for (size_t i = 0; i < rates.size(); ++i) {
        const double rate = rates[i];
        SCOPED_TRACE(rate);
        const QString& report = reports[qsizetype(i)];
        const QJsonObject r = QJsonDocument::fromJson(report.toUtf8()).object();
        EXPECT_GT(r[QStringLiteral("matched")].toInt(), 5000) << report.toStdString();
        EXPECT_EQ(r[QStringLiteral("mismatchCount")].toInt(), 0) << report.toStdString();
        // B and C fail at every rate, E only where it leaves 16 bits; D is matched by
        // reordering, so it is not empty.
        QJsonArray wantEmpty{0x42, 0x43};
        if (rate == 250.0)
            wantEmpty.append(0x45);
        EXPECT_EQ(r[QStringLiteral("empty")].toArray(), wantEmpty) << report.toStdString();
        const QJsonObject metrics = r[QStringLiteral("metrics")].toObject();
        for (auto it = metrics.begin(); it != metrics.end(); ++it) {
            const QJsonArray pair = it.value().toArray();
            EXPECT_EQ(pair[0], pair[1]) << it.key().toStdString();
        }
        // Vertical forms keep font 1's vertical origin and advance height.
        EXPECT_GT(r[QStringLiteral("verticalChecked")].toInt(), 100) << report.toStdString();
        EXPECT_EQ(r[QStringLiteral("verticalWrong")].toArray(), QJsonArray()) << report.toStdString();
        const QJsonObject advances = r[QStringLiteral("advances")].toObject();
        EXPECT_FALSE(advances.isEmpty());
        for (auto it = advances.begin(); it != advances.end(); ++it) {
            const QJsonArray pair = it.value().toArray();
            EXPECT_EQ(pair[0], pair[1]) << "advance of U+" << it.key().toStdString();
        }
    }
}

TEST(MiddleFont, RefusalsCancelsAndQuitsWriteNothing)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    MiddleTemplates templates;
    const QString dir = testenv::MakeTempDir(QStringLiteral("middlerefuse"));
    const QString small = dir + QStringLiteral("/small1024.ttf");
    MakeSmallFont(small, 1024);
    const QString out = dir + QStringLiteral("/out.ttf");
    const QString log = dir + QLatin1Char('/') + kMiddleErrorLogName;

    KvMiddleFontSettings s;
    s.font1Path = ipafonts::kIpaexGothic;
    s.font2Path = small;
    s.outputPath = out;
    KvMiddleFontUi plain;
    EXPECT_EQ(RunMiddleFont(s, plain), KvMiddleFontOutcome::Refused);
    EXPECT_EQ(host.Texts().last(), QStringLiteral("フォント1とフォント2の仮想ボディサイズが異なります。"));
    EXPECT_FALSE(QFileInfo::exists(out));

    // The save dialog cancelled: nothing, not even a log.
    const QString font1 = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    struct NoSave : KvMiddleFontUi {
        bool ChooseOutputPath(const QString&, bool, QString&) override { return false; }
    } noSave;
    s.font1Path = font1;
    s.font2Path = ipafonts::kIpaexGothic;
    s.outputPath.clear();
    EXPECT_EQ(RunMiddleFont(s, noSave), KvMiddleFontOutcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(log));

    // A cancel, a closing main window and the program ending stop the build: no
    // output, the log kept.
    s.outputPath = out;
    for (const int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        ScriptedMiddleUi ui;
        ui.abortAfterPumps = mode == 0 ? -1 : 2;
        ui.abortState = mode;
        ui.pumpFails = mode == 0;
        EXPECT_EQ(RunMiddleFont(s, ui), KvMiddleFontOutcome::Cancelled);
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_TRUE(QFileInfo::exists(log));
        EXPECT_LE(ui.pumps, 3);
    }

    // The same font twice builds without errors: the log is removed.
    KvMiddleFontUi ui;
    EXPECT_EQ(RunMiddleFont(s, ui), KvMiddleFontOutcome::Written);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(host.Texts().last(), QStringLiteral("正常に終了しました。"));
}

// The error log goes beside the first font: a named pipe under its name is refused
// at once with the log's message (the build used to wait for a reader for ever), and
// nothing is written.
TEST(MiddleFont, APipeInTheLogsPlaceIsRefusedAtOnce)
{
    FakeHost host;
    MiddleTemplates templates;
    const QString dir = testenv::MakeTempDir(QStringLiteral("middlepipe"));
    const QString font = dir + QStringLiteral("/small1024.ttf");
    MakeSmallFont(font, 1024);
    const QString log = dir + QLatin1Char('/') + kMiddleErrorLogName;
    ASSERT_TRUE(fifoprobe::MakeFifo(log));
    KvMiddleFontSettings s;
    s.font1Path = font;
    s.font2Path = font;
    s.outputPath = dir + QStringLiteral("/out.ttf");
    KvMiddleFontUi ui;
    KvMiddleFontOutcome outcome = KvMiddleFontOutcome::Written;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(log, [&] { outcome = RunMiddleFont(s, ui); }));
    EXPECT_EQ(outcome, KvMiddleFontOutcome::Failed);
    EXPECT_TRUE(host.Texts().value(0).startsWith(QStringLiteral("エラーログファイルのオープンに失敗しました。")))
        << host.Texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(s.outputPath));
}

// A font the disk does not take: said with the file and its cause, and neither a
// partial font nor the log that holds only its mark is left.
TEST(MiddleFont, AFontThatCannotBeWrittenLeavesNeitherFontNorEmptyLog)
{
    FakeHost host;
    MiddleTemplates templates;
    const QString dir = testenv::MakeTempDir(QStringLiteral("middlefull"));
    const QString font = dir + QStringLiteral("/small1024.ttf");
    MakeSmallFont(font, 1024);
    KvMiddleFontSettings s;
    s.font1Path = font;
    s.font2Path = font;
    s.outputPath = dir + QStringLiteral("/out.ttf");
    KvMiddleFontUi ui;
    {
        filefaults::FailingDisk full({ENOSPC, 1024});
        EXPECT_EQ(RunMiddleFont(s, ui), KvMiddleFontOutcome::Failed);
    }
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                            .arg(s.outputPath, FileErrorCauseText(FileException::diskFull))});
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("small1024.ttf")});
}

TEST(MiddleFont, TrialKeepsBothFontsAndSelectsEveryPoint)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    MiddleTemplates templates;
    const QString dir = testenv::MakeTempDir(QStringLiteral("middletrial"));
    const QString small = dir + QStringLiteral("/small1024.ttf");
    MakeSmallFont(small, 1024);
    KvMiddleTrial trial;
    std::vector<CGlyphPoint> out;
    const QString f = ipafonts::kIpaexGothic;
    EXPECT_EQ(trial.Build(f, f, QStringLiteral("あ"), false, 50, false, out), QString());
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const CGlyphPoint& p) { return p.IsSelected(); }));
    std::vector<CGlyphPoint> again;
    EXPECT_EQ(trial.Build(f, f, QStringLiteral("3042"), false, 250, false, again), QString());
    EXPECT_EQ(again.size(), out.size());
    EXPECT_EQ(trial.Reads(), 2);   // each font read once

    EXPECT_EQ(trial.Build(f, f, QStringLiteral("あい"), false, 50, false, out),
              QStringLiteral("文字の指定が正しくありません。"));
    EXPECT_EQ(trial.Build(f, f, QString(), false, 50, false, out), QStringLiteral("文字が空です。"));
    EXPECT_EQ(trial.Build(f, f, QStringLiteral("F8FF"), false, 50, false, out), QStringLiteral("文字は存在しません。"));
    EXPECT_EQ(trial.Build(f, f, QStringLiteral("A"), true, 50, false, out),
              QStringLiteral("縦書き専用文字は存在しません。"));
    EXPECT_EQ(trial.Build(f, small, QStringLiteral("A"), false, 50, false, out),
              QStringLiteral("フォント1とフォント2の仮想ボディサイズが異なります。"));
    EXPECT_EQ(trial.Reads(), 3);
}

namespace {

// A gaiji font on the program's template of em 1024 with one outline at U+E000.
void MakeGaijiFont(const QString& path, const std::vector<CGlyphPoint>& outline)
{
    CKanvelDoc doc;
    QFile t(testenv::BinaryDir() + QStringLiteral("/System/GJ2_1024_1.bin"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray bytes = t.readAll();
    ASSERT_TRUE(doc.ReadFontFileForBatch(
        LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
        path));
    doc.LoadCharToWorkView(0xE000, 0, kCodeTypeUnicode, false);
    doc.m_arrViewData[0].m_charData.m_arrPoints = outline;
    doc.CommitWorkGlyph(0, 0);
    SfntImage image;
    ASSERT_TRUE(doc.WriteBackFontTables(image));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(image.bytes.data()), qint64(image.bytes.size()));
}

} // namespace

TEST(MiddleFont, GaijiFontsBuildOnTheGaijiTemplate)
{
    FakeHost host;
    MiddleTemplates templates;
    const QString dir = testenv::MakeTempDir(QStringLiteral("middlegaiji"));
    const QString font1 = dir + QStringLiteral("/EUDC.TTE");
    const QString font2 = dir + QStringLiteral("/other.tte");
    MakeGaijiFont(font1, Square(100, 100, 400, 0));
    MakeGaijiFont(font2, Square(120, 140, 440, 0));
    KvMiddleFontSettings s;
    s.font1Path = font1;
    s.font2Path = font2;
    s.rate = -50;
    KvMiddleFontUi ui;
    ASSERT_EQ(RunMiddleFont(s, ui), KvMiddleFontOutcome::Written) << host.Texts().join('\n').toStdString();
    const QString out = LastMiddleFontStats().outputPath;
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("EUDC_M50.tte"));

    CKanvelDoc doc;
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(doc.ReadFontFileForBatch(
        LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
        out));
    EXPECT_EQ(doc.m_head.unitsPerEm, 1024);
    std::vector<CGlyphPoint> points;
    doc.ReadGlyph(points, 0xE000, 0, kCodeTypeUnicode, false, doc.m_fontFile.Reader());
    // -50 %: 100 - 20 / 2 = 90 on the left, 500 - 60 / 2 = 470 on the right, 500 -
    // 80 / 2 = 460 at the top.
    std::vector<std::pair<int, int>> got;
    for (const CGlyphPoint& p : points)
        got.emplace_back(p.x, p.y);
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<int, int>> want{{90, 80}, {90, 460}, {280, 500}, {470, 80}, {470, 460}};
    EXPECT_EQ(got, want);
}
