// The open dialog of the metafile and SVG imports on the offscreen platform: the
// slider starts from the stored position, spans the tolerances 0.4 to 2.0 and its
// label and member follow it.

#include "interchange/importemffiledlg.h"
#include "testenv.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

TEST(ImportEmfFileDlg, TheSliderShowsAndKeepsTheTolerance)
{
    CImportEmfFileDlg dialog(QStringLiteral("SVG (*.svg)"), QStringLiteral("svg"), nullptr,
                             testenv::MakeTempDir(QStringLiteral("emfdialog")));
    dialog.m_nSliderPos = 8;
    dialog.show();
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QApplication::processEvents();
    auto* slider = dialog.findChild<QSlider*>(QStringLiteral("1250"));
    auto* value = dialog.findChild<QLabel*>(QStringLiteral("1251"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(slider->minimum(), 4);
    EXPECT_EQ(slider->maximum(), 20);
    EXPECT_EQ(slider->value(), 8);
    EXPECT_EQ(value->text(), QStringLiteral("0.8"));
    const std::pair<int, const char*> ends[] = {{4, "0.4"}, {20, "2.0"}, {13, "1.3"}};
    for (const auto& [position, text] : ends) {
        slider->setValue(position);
        EXPECT_EQ(value->text(), QString::fromUtf8(text));
        EXPECT_EQ(dialog.m_nSliderPos, uint32_t(position));
    }

    // A stored position beyond the slider's end shows at that end and is taken from it.
    CImportEmfFileDlg far(QStringLiteral("EMF (*.emf)"), QStringLiteral("emf"));
    far.m_nSliderPos = 40;
    far.show();
    QApplication::processEvents();
    EXPECT_EQ(far.findChild<QSlider*>(QStringLiteral("1250"))->value(), 20);
    EXPECT_EQ(far.findChild<QLabel*>(QStringLiteral("1251"))->text(), QStringLiteral("2.0"));
    EXPECT_EQ(far.m_nSliderPos, 20u);
}
