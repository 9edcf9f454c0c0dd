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
    // The settings command afterwards, in the same loaded library, has the full caption.
    {
        DialogDriver settings([](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("太字の環境設定"));
            QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        });
        EXPECT_EQ(bold.CallSetEnvironment(nullptr, 1024), 0);
        EXPECT_TRUE(settings.Ran());
    }
}
