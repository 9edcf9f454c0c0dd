// The settings dialogs of the bold and slim filters, opened through
// FLT_SetEnvironment and FLT_SetEnvironmentPrevDo on the offscreen platform and
// driven with QTest; what the ini files then hold is read back with QSettings.

#include "filtertest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string_view>

using namespace filtertest;

namespace {

// Runs action on the modal dialog once it is shown. If no dialog appears within a
// few seconds the test fails; a dialog the action leaves open is rejected, so a
// failing test never hangs.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QDialog*)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    bool Ran() const { return m_ran; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !m_ran) {
            m_ran = true;
            m_action(dialog);
            if (dialog->isVisible())
                QTimer::singleShot(0, dialog, [dialog] {
                    if (dialog->isVisible())
                        dialog->reject();
                });
        }
        if (m_ran || ++m_polls > 500)
            m_timer.stop();
    }

    std::function<void(QDialog*)> m_action;
    QTimer m_timer;
    bool m_ran = false;
    int m_polls = 0;
};

template <typename W>
W* Control(QDialog* dialog, int id)
{
    W* w = dialog->findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// The ids of one build: slider x, label x, slider y, label y, keep size, show before run.
struct Ids {
    int sliderX, labelX, sliderY, labelY, keepSize, showBeforeRun;
};
constexpr Ids kBoldIds{1005, 1006, 1000, 1007, 1004, 1008};
constexpr Ids kSlimIds{1000, 1005, 1001, 1006, 1004, 1007};

class FilterSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveIniFolder(); }
    void TearDown() override { RemoveIniFolder(); }
};

int ReadInt(const char* ini, const char* key)
{
    QSettings s(IniPath(ini), QSettings::IniFormat);
    return s.value(QStringLiteral("Environment/") + QLatin1String(key), -999).toInt();
}

QStringList Texts(QDialog* dialog)
{
    QStringList texts;
    for (auto* g : dialog->findChildren<QGroupBox*>())
        texts << g->title();
    for (auto* l : dialog->findChildren<QLabel*>())
        texts << l->text();
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        texts << b->text();
    return texts;
}

} // namespace

TEST_F(FilterSettingsDialogTest, BoldDialogShowsStoredRatesForTheEmAndWritesWhatWasChosen)
{
    // Stored for an em of 1024: 20 and 4 become 10 and 2 for a 512 font.
    WriteIni("FilterBOLD.ini", "[Environment]\nUnitsPerEm=1024\nDistanceRateX=20\nDistanceRateY=4\n");
    PluginLibrary bold(FilterPath("bold"));
    ASSERT_TRUE(bold.IsLoaded());
    QWidget parent;
    const Ids ids = kBoldIds;
    DialogDriver driver([&](QDialog* dialog) {
        EXPECT_EQ(dialog->parentWidget(), &parent);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("太字の環境設定"));
        const QStringList texts = Texts(dialog);
        for (const char* t : {"横方向に太くする量(&X)", "縦方向に太くする量(&Y)",
                              "太くなった分だけ全体にサイズを小さくする(&M)",
                              "実行時にこの画面を表示する(&S)", "小", "大", "OK", "ｷｬﾝｾﾙ"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;

        auto* sliderX = Control<QSlider>(dialog, ids.sliderX);
        auto* sliderY = Control<QSlider>(dialog, ids.sliderY);
        auto* labelX = Control<QLabel>(dialog, ids.labelX);
        auto* labelY = Control<QLabel>(dialog, ids.labelY);
        auto* keepSize = Control<QCheckBox>(dialog, ids.keepSize);
        auto* showBeforeRun = Control<QCheckBox>(dialog, ids.showBeforeRun);
        auto* ok = Control<QPushButton>(dialog, 1);
        ASSERT_TRUE(sliderX && sliderY && labelX && labelY && keepSize && showBeforeRun && ok);
        EXPECT_EQ(sliderX->maximum(), 12); // 512 * 6 / 256
        EXPECT_EQ(sliderX->minimum(), 0);
        EXPECT_EQ(sliderX->pageStep(), 1);
        EXPECT_EQ(sliderX->tickInterval(), 1);
        EXPECT_EQ(sliderX->value(), 10);
        EXPECT_EQ(labelX->text(), QStringLiteral("10"));
        EXPECT_EQ(sliderY->value(), 2);
        EXPECT_EQ(labelY->text(), QStringLiteral("2"));
        EXPECT_FALSE(keepSize->isChecked());

        sliderX->setFocus();
        QTest::keyClick(sliderX, Qt::Key_Right); // 11
        QTest::keyClick(sliderX, Qt::Key_End);   // 12, the top of the range
        EXPECT_EQ(labelX->text(), QStringLiteral("12"));
        sliderY->setFocus();
        QTest::keyClick(sliderY, Qt::Key_Left); // 1
        EXPECT_EQ(labelY->text(), QStringLiteral("1"));
        QTest::mouseClick(keepSize, Qt::LeftButton);
        EXPECT_TRUE(keepSize->isChecked());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(bold.CallSetEnvironment(&parent, 512), 1);
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(ReadInt("FilterBOLD.ini", "DistanceRateX"), 12);
    EXPECT_EQ(ReadInt("FilterBOLD.ini", "DistanceRateY"), 1);
    EXPECT_EQ(ReadInt("FilterBOLD.ini", "ModifySize"), 1);
    EXPECT_EQ(ReadInt("FilterBOLD.ini", "ShowEnvironmentWhenDo"), 0);
    EXPECT_EQ(ReadInt("FilterBOLD.ini", "UnitsPerEm"), 512);
    EXPECT_FALSE(QFile::exists(IniPath("FilterSLIM.ini")));
}

TEST_F(FilterSettingsDialogTest, SlimDialogHasItsOwnIdsTextsAndFileAndCreatesTheFolder)
{
    // No ini folder yet: defaults (8 for 1024, so 16 for 2048, capped at 48).
    PluginLibrary slim(FilterPath("slim"));
    ASSERT_TRUE(slim.IsLoaded());
    const Ids ids = kSlimIds;
    DialogDriver driver([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("細字の環境設定"));
        const QStringList texts = Texts(dialog);
        for (const char* t : {"横方向に細くする量(&X)", "縦方向に細くする量(&Y)",
                              "細くなった分だけ全体にサイズを大きくする(&M)"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
        auto* sliderX = Control<QSlider>(dialog, ids.sliderX);
        auto* sliderY = Control<QSlider>(dialog, ids.sliderY);
        ASSERT_TRUE(sliderX && sliderY);
        EXPECT_EQ(sliderX->maximum(), 48);
        EXPECT_EQ(sliderX->value(), 16);
        EXPECT_EQ(Control<QLabel>(dialog, ids.labelX)->text(), QStringLiteral("16"));
        sliderY->setValue(5);
        EXPECT_EQ(Control<QLabel>(dialog, ids.labelY)->text(), QStringLiteral("5"));
        QTest::mouseClick(Control<QCheckBox>(dialog, ids.showBeforeRun), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(slim.CallSetEnvironment(nullptr, 2048), 1);
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(ReadInt("FilterSLIM.ini", "DistanceRateX"), 16);
    EXPECT_EQ(ReadInt("FilterSLIM.ini", "DistanceRateY"), 5);
    EXPECT_EQ(ReadInt("FilterSLIM.ini", "ShowEnvironmentWhenDo"), 1);
    EXPECT_EQ(ReadInt("FilterSLIM.ini", "UnitsPerEm"), 2048);
    EXPECT_FALSE(QFile::exists(IniPath("FilterBOLD.ini")));

    // What was accepted is what the next run uses: 16 @ 2048 is 8 @ 1024 in x,
    // 5 @ 2048 is 2 @ 1024 in y.
    Filter filter("slim");
    EXPECT_EQ(filter.Run(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}})),
              Contour({{8, 2}, {8, 98}, {92, 98}, {92, 2}}));
}

TEST_F(FilterSettingsDialogTest, CancelWritesNothing)
{
    const QByteArray before = "[Environment]\nUnitsPerEm=256\nDistanceRateX=100\n";
    WriteIni("FilterBOLD.ini", before);
    PluginLibrary bold(FilterPath("bold"));
    DialogDriver driver([&](QDialog* dialog) {
        auto* sliderX = Control<QSlider>(dialog, kBoldIds.sliderX);
        ASSERT_NE(sliderX, nullptr);
        // 100 stored for 256 is capped at 24 for 1024.
        EXPECT_EQ(sliderX->value(), 24);
        sliderX->setValue(3);
        QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
    });
    EXPECT_EQ(bold.CallSetEnvironment(nullptr, 1024), 0);
    EXPECT_TRUE(driver.Ran());
    QFile f(IniPath("FilterBOLD.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(FilterSettingsDialogTest, BeforeARunTheDialogShowsOnlyWhenAskedAndWithTheShortCaption)
{
    PluginLibrary bold(FilterPath("bold"));
    ASSERT_TRUE(bold.Require({PluginLibrary::Function::SetEnvironmentPrevDo}));

    // Not asked for: the run goes on without a dialog.
    EXPECT_EQ(bold.SetEnvironmentPrevDo()(nullptr, 1024), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    WriteIni("FilterBOLD.ini", "[Environment]\nShowEnvironmentWhenDo=1\n");
    {
        DialogDriver cancel([](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("太字"));
            QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        });
        EXPECT_EQ(bold.SetEnvironmentPrevDo()(nullptr, 1024), 0); // the run is cancelled
        EXPECT_TRUE(cancel.Ran());
    }
    {
        DialogDriver accept([](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("太字"));
            QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        });
        EXPECT_EQ(bold.SetEnvironmentPrevDo()(nullptr, 1024), 1);
        EXPECT_TRUE(accept.Ran());
    }
    // The settings command afterwards, in the same loaded library, keeps the short
    // caption.
    {
        DialogDriver settings([](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("太字"));
            QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        });
        EXPECT_EQ(bold.CallSetEnvironment(nullptr, 1024), 0);
        EXPECT_TRUE(settings.Ran());
    }
}

TEST_F(FilterSettingsDialogTest, TheShortCaptionStaysUntilTheLibraryIsLoadedOrInitialisedAgain)
{
    // Each row, in a freshly loaded library: whether a dialog is asked for before a
    // run, how that dialog ends (no dialog at all when not asked for), whether
    // FLT_Initialize follows, and the caption of two settings dialogs afterwards.
    enum class Before { None, Cancel, Ok };
    struct Case {
        const char* what;
        const char* library;
        bool showBeforeRun;
        Before before;
        bool initialise;
        const char* caption;
    };
    const Case cases[] = {
        {"no run yet", "bold", false, Before::None, false, "太字の環境設定"},
        {"run without a dialog", "bold", false, Before::None, false, "太字の環境設定"},
        {"dialog before a run, cancelled", "bold", true, Before::Cancel, false, "太字"},
        {"dialog before a run, accepted", "bold", true, Before::Ok, false, "太字"},
        {"initialised after the run's dialog", "bold", true, Before::Ok, true, "太字の環境設定"},
        {"slim, dialog before a run", "slim", true, Before::Cancel, false, "細字"},
        {"slim, initialised after it", "slim", true, Before::Cancel, true, "細字の環境設定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveIniFolder();
        const char* ini = std::string_view(c.library) == "bold" ? "FilterBOLD.ini" : "FilterSLIM.ini";
        if (c.showBeforeRun)
            WriteIni(ini, "[Environment]\nShowEnvironmentWhenDo=1\n");
        PluginLibrary library(FilterPath(c.library));
        ASSERT_TRUE(library.Require({PluginLibrary::Function::SetEnvironmentPrevDo,
                                     PluginLibrary::Function::Initialize}));
        if (std::string_view(c.what) != "no run yet") {
            const int button = c.before == Before::Ok ? 1 : 2;
            DialogDriver before([button](QDialog* dialog) {
                QTest::mouseClick(Control<QPushButton>(dialog, button), Qt::LeftButton);
            });
            EXPECT_EQ(library.SetEnvironmentPrevDo()(nullptr, 1024), c.before == Before::Cancel ? 0 : 1);
            EXPECT_EQ(before.Ran(), c.before != Before::None);
        }
        if (c.initialise) {
            ASSERT_EQ(library.Initialize()(14, 100), 1);
        }
        // Two settings dialogs in a row: the caption stays as it is.
        for (int i = 0; i < 2; ++i) {
            DialogDriver settings([&](QDialog* dialog) {
                EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
                QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
            });
            EXPECT_EQ(library.CallSetEnvironment(nullptr, 1024), 0);
            EXPECT_TRUE(settings.Ran());
        }
    }
}

TEST_F(FilterSettingsDialogTest, ACancelledDialogStillSwitchesTheModuleToItsEm)
{
    // The dialog reads the stored rates, converts them to its em (truncating) and
    // works in that em from then on, OK or not; a conversion in the same use then
    // scales those rates from the dialog's em to the glyph's. Each row: the ini text
    // (written after FLT_Initialize read the defaults, 8 for 1024), the dialog's
    // em, the glyph's em and the distances a clockwise square's first corner then
    // moves by.
    struct Case {
        const char* what;
        QByteArray ini;
        uint16_t dialogEm;
        uint16_t glyphEm;
        int dx, dy;
    };
    const Case cases[] = {
        {"same em: the stored rates", "[Environment]\nDistanceRateX=5\nDistanceRateY=3\n", 1024, 1024, 5, 3},
        {"doubled em, exact", "[Environment]\nDistanceRateX=8\nDistanceRateY=4\n", 2048, 2048, 16, 8},
        {"halved em, exact", "[Environment]\nDistanceRateX=20\nDistanceRateY=2\n", 512, 1024, 20, 2},
        {"truncated to the dialog's em", "[Environment]\nDistanceRateX=7\nDistanceRateY=3\n", 300, 1024, 6, 0},
        {"truncated to nothing", "[Environment]\nDistanceRateX=5\nDistanceRateY=8\n", 100, 1024, 0, 0},
        {"stored for another em", "[Environment]\nUnitsPerEm=2048\nDistanceRateX=30\n", 1000, 2048, 28, 14},
        {"em 0 opens as 1024", "[Environment]\nUnitsPerEm=2048\nDistanceRateX=30\n", 0, 1024, 15, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveIniFolder();
        Filter bold("bold");
        ASSERT_TRUE(bold.Ok());
        ASSERT_EQ(bold.Initialize(), 1);
        WriteIni("FilterBOLD.ini", c.ini);
        DialogDriver cancel([](QDialog* dialog) {
            QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        });
        EXPECT_EQ(bold.Library().CallSetEnvironment(nullptr, c.dialogEm), 0);
        EXPECT_TRUE(cancel.Ran());
        std::vector<FLT_POINT> out;
        ASSERT_EQ(bold.Convert(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), &out, {.em = c.glyphEm}), 1);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].x, -c.dx);
        EXPECT_EQ(out[0].y, -c.dy);
        bold.Library().Shutdown()();
        // The ini file is untouched.
        QFile f(IniPath("FilterBOLD.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.ini);
    }
}
