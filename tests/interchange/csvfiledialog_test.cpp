// The glyph-point CSV export's save dialog on the offscreen platform: the check box
// starts from the save-widths flag and what the user leaves in it reaches the flag.

#include "interchange/csvfiledialog.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(CSVFileDialog, SaveWidthsBoxReachesTheFlag)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("csvdialog"));
    for (const bool initially : {false, true}) {
        SCOPED_TRACE(initially);
        CCSVFileDialog dialog(QStringLiteral("points"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"), nullptr,
                              dir);
        dialog.m_bSaveWidths = initially ? 1 : 0;
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        ASSERT_NE(dialog.findChild<QWidget*>(QStringLiteral("1119")), nullptr);
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("1122"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("文字幅を保存(&W)"));
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->isChecked(), initially);

        if (const QByteArray shot = qgetenv("KANVEL_CSV_DIALOG_PNG"); !shot.isEmpty() && initially)
            dialog.grab().save(QString::fromLocal8Bit(shot));

        // A click turns it over; the flag follows every click.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(dialog.m_bSaveWidths, initially ? 0 : 1);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(dialog.m_bSaveWidths, initially ? 0 : 1);

        // After OK the caller reads the flag and the chosen name (the suffix added).
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("glyph"));
        QMetaObject::invokeMethod(&dialog, "accept");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_bSaveWidths, initially ? 0 : 1);
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(dialog.selectedFiles().front(), dir + QStringLiteral("/glyph.csv"));
    }
}
