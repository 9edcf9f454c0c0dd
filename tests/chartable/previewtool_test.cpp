// Preview files checked from outside the program: what it writes decoded by a Python
// reader made from the file's documented layout, and glyphtool preview refusing
// hand-made damaged files with the window's messages and drawing a good one.

#include "chartable/glyphpreviewwaku.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "filefaults.h"
#include "programrun.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


using programrun::GlyphTool;
using ToolRun = programrun::ProgramRun;

// Builds one frame for each situation the tests check: a fixed character in many sizes, a fixed
// vertical text, and a frame that follows the edited character. The expected values in the tests
// below repeat the numbers set here, so a change here has to be made there too. The length of the
// first frame's face name also enters a byte offset.
KvPreviewFrames SampleFrames()
{
    KvPreviewFrames frames;
    auto one = std::make_unique<CPreview1CodeMultiSizeWaku>();
    one->m_x = -12;   // dragged past the view's left edge
    one->m_y = 8;
    one->m_sizes = CPreview1CodeMultiSizeWaku::DefaultSizes();
    one->m_bFixed = true;
    // The variation selector U+E0101 does not fit in 16 bits, so a file that cut it short would
    // fail the selector check.
    one->SetChar(0x845B, 0xE0101);
    one->AdoptDocumentFace(QStringLiteral("IPAex明朝"), 0);
    frames.push_back(std::move(one));
    auto multi = std::make_unique<CPreview1SizeMultiCodeWaku>();
    multi->SetRect(QRect(192, 200, 396, 490));
    multi->m_bFixed = true;
    multi->m_bVertical = true;
    // 13 and 10 are a carriage return and a line feed, each an entry of its own. U+20BB7 lies
    // beyond the 16-bit range but is still one entry, which makes five in all; as UTF-16 it would
    // take two units.
    multi->m_chars = {{0x300C, 0, 0}, {0x3042, 0, 0}, {13, 0, 0}, {10, 0, 0}, {0x20BB7, 0, 0}};
    multi->AdoptDocumentFace(QStringLiteral("IPAex明朝"), 0);
    frames.push_back(std::move(multi));
    auto following = std::make_unique<CPreview1SizeMultiCodeWaku>();
    following->SetRect(QRect(600, 200, 264, 490));
    // This frame is not fixed, so its character is expected neither in the file nor in the
    // drawing: glyphtool puts the code from its command line there.
    following->m_chars = {{0x41, 0, 0}};
    frames.push_back(std::move(following));
    return frames;
}

// The frames go through SavePreviewData into a file, and the script prints what it reads as JSON.
// As the script shares no code with the program, a mistake made alike in the program's writing and
// reading would still show.
TEST(PreviewFileOutside, APythonReaderOfTheLayoutDecodesWhatTheProgramWrites)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3"))) << "python3 is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.prev"));
    ASSERT_TRUE(testfiles::WriteFile(path, SavePreviewData(SampleFrames())));
    const ToolRun run = programrun::Run(QStringLiteral("/usr/bin/python3"),
                                        {testenv::SourceDir() + QStringLiteral("/tests/chartable/prevfile_reader.py"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray frames = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(frames.size(), 3);
    const QJsonObject one = frames[0].toObject();
    EXPECT_EQ(one["kind"].toInt(), 1);
    // The script reports the field unsigned, so -12 arrives as 65524. The dump in the next test
    // shows it as -12 again.
    EXPECT_EQ(one["x"].toInt(), 65536 - 12);   // the low 16 bits of -12
    EXPECT_EQ(one["face"].toString(), QStringLiteral("IPAex明朝"));
    EXPECT_EQ(one["charset"].toInt(), 128);
    EXPECT_EQ(one["sizes"].toArray().size(), 12);
    EXPECT_EQ(one["code"].toInt(), 0x845B);
    EXPECT_EQ(one["selector"].toInt(), 0xE0101);
    const QJsonObject two = frames[1].toObject();
    EXPECT_EQ(two["vertical"].toInt(), 1);
    // SampleFrames sets no size on this frame itself; 72 is what it has without that.
    EXPECT_EQ(two["points"].toInt(), 72);
    EXPECT_EQ(two["chars"].toArray().size(), 5);
    EXPECT_EQ(two["chars"].toArray()[4].toArray()[0].toInt(), 0x20BB7);
    // The frame that follows the edited character goes without its list.
    EXPECT_EQ(frames[2].toObject()["chars"].toArray().size(), 0);
}

// Each damaged file is made from the good bytes or from foreign ones, and has to end in exit code
// 1 with its own message. The good file comes last and shows that the same bytes, undamaged, are
// accepted.
TEST(PreviewFileOutside, GlyphtoolRefusesDamagedFilesAndDrawsAGoodOne)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexMincho)) << "IPAex Mincho (fonts-ipaexfont-mincho) is not installed";
    ASSERT_TRUE(QFile::exists(GlyphTool())) << "glyphtool is not built";
    QTemporaryDir dir;
    const QByteArray good = SavePreviewData(SampleFrames());
    QByteArray hostile = good;
    // The first frame's size count (after the header, its kind, the common part with
    // a face of 7 units and the part version) made 0x7FFFFFFF.
    const int sizeCountAt = 14 + 2 + 19 + 2 * 7 + 2;
    // The sum above is 51. The bytes FF FF FF 7F in little-endian order read as 0x7FFFFFFF, far
    // more sizes than the file holds. The offset is right only while the first frame's face name
    // has 7 units, as "IPAex明朝" has.
    hostile[sizeCountAt] = char(0xFF);
    hostile[sizeCountAt + 1] = char(0xFF);
    hostile[sizeCountAt + 2] = char(0xFF);
    hostile[sizeCountAt + 3] = char(0x7F);
    QByteArray newer = good;
    // Only this byte differs from the good file, so the message about a newer version can come
    // from nothing else.
    newer[4] = 2;
    // The file cut to 40 bytes ends within the first frame: header and kind take 14 + 2 = 16
    // bytes, and the common part with the face runs on to byte 49.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"foreign.prev", QByteArray("PK\x03\x04 not ours"), QStringLiteral("プレビューファイルではありません。")},
        {"newer.prev", newer, QStringLiteral("上位バージョンで作成されたファイルのため表示できません。")},
        {"cut.prev", good.left(40), QStringLiteral("プレビューファイルが壊れています。")},
        {"hostile.prev", hostile, QStringLiteral("プレビューファイルが壊れています。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testfiles::WriteFile(path, c.bytes));
        const ToolRun run =
            programrun::Run(GlyphTool(), {QStringLiteral("preview"), ipafonts::kIpaexMincho, path, QStringLiteral("3042"),
                                          dir.filePath(QStringLiteral("out.png"))});
        EXPECT_EQ(run.exitCode, 1);
        // The comparison is exact apart from surrounding white space, so any further output on the
        // error stream fails the case.
        EXPECT_EQ(run.err.trimmed(), c.message);
    }

    const QString path = dir.filePath(QStringLiteral("good.prev"));
    const QString png = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(testfiles::WriteFile(path, good));
    // The code is written "U+3042" here and "3042" above; the tool takes both forms.
    const ToolRun run = programrun::Run(GlyphTool(), {QStringLiteral("preview"), ipafonts::kIpaexMincho, path, QStringLiteral("U+3042"),
                                                      png, QStringLiteral("--dump")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("frame 0 kind 1 x -12 y 8")));
    // The fixed frames keep their characters; the following one takes U+3042.
    EXPECT_TRUE(run.out.contains(QStringLiteral("fixed 1 code 845B selector E0101")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("chars [3042]")));
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // 96 dots per inch is 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780.
    EXPECT_EQ(image.dotsPerMeterX(), 3780);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    // The threshold only tells a drawn picture from an almost blank one; it does not check shapes.
    EXPECT_GT(dark, 2000);
}

// A picture the disk does not take (the file size limit a full disk stands for): the
// tool says which file and why, fails, and leaves the earlier picture at that path as
// it was, with nothing beside it.
TEST(PreviewFileOutside, GlyphtoolKeepsTheEarlierPictureWhenTheNewOneCannotBeWritten)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexMincho)) << "IPAex Mincho (fonts-ipaexfont-mincho) is not installed";
    ASSERT_TRUE(QFile::exists(GlyphTool())) << "glyphtool is not built";
    QTemporaryDir dir;
    const QString frames = dir.filePath(QStringLiteral("frames.prev"));
    ASSERT_TRUE(testfiles::WriteFile(frames, SavePreviewData(SampleFrames())));
    const QString png = dir.filePath(QStringLiteral("view.png"));
    // Each call writes to the same picture path; only the character differs.
    const auto draw = [&](const char* code) {
        return programrun::Run(GlyphTool(), {QStringLiteral("preview"), ipafonts::kIpaexMincho, frames,
                                             QLatin1String(code), png});
    };
    ASSERT_EQ(draw("3042").exitCode, 0);
    const QByteArray before = testfiles::ReadAll(png);
    // The limit below is 4096 bytes. If the first picture were smaller than that, a second one
    // like it might fit, and the failure would not be provoked.
    ASSERT_GT(before.size(), 4096);
    // Declared outside the block so that the result outlives the limit, which ends with the block,
    // before the checks run.
    ToolRun full;
    {
        filefaults::FileSizeLimit limit(4096);   // the tool inherits it
        // Another character than the first time, so a picture that was replaced after all would
        // differ from the saved bytes.
        full = draw("6F22");
    }
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                      .arg(png, FileErrorCauseText(FileException::diskFull))))
        << full.err.toStdString();
    EXPECT_EQ(testfiles::ReadAll(png), before);
    // Hidden files are listed too, so a temporary file left under a name with a leading dot would
    // be noticed. entryList sorts by name, which fixes the order of the expected list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("frames.prev"), QStringLiteral("view.png")}));
}

} // namespace
