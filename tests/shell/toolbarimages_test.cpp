// The command icons draw their images when asked for, at the edge the request needs;
// what they show must be what an icon holding all four drawn images shows.

#include "framework/commandids.h"
#include "shell/toolbarimages.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The icon as it was made before: every image drawn at every size up front.
QIcon EagerToolbarIcon(int commandId)
{
    QIcon icon;
    for (int kind = 0; kind < 4; ++kind)
        icon.addPixmap(QPixmap::fromImage(DrawToolbarImage(commandId, ToolbarImageSize(kind))));
    return icon;
}

QImage Painted(const QIcon& icon, const QSize& canvas, const QRect& rect, QIcon::Mode mode)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    painter.end();
    return image;
}

TEST(ToolbarImages, IconsDrawnWhenShownMatchTheImagesDrawnUpFront)
{
    // A shell command, an edit tool, a shape of the palette's kind and a command
    // without an image of its own (a lettered tile).
    const int commands[] = {kvcmd::kFileNew, 32818, 32869, 32874, 64999};
    // The four sizes themselves, sizes between them, and beyond both ends.
    const QSize sizes[] = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {8, 8},   {20, 20},
                           {17, 17}, {40, 40}, {64, 64}, {16, 32}, {50, 30}, {1, 1}};
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (const int id : commands) {
        const QIcon lazy = ToolbarIcon(id);
        const QIcon eager = EagerToolbarIcon(id);
        EXPECT_FALSE(lazy.isNull()) << id;
        EXPECT_EQ(lazy.availableSizes(), eager.availableSizes()) << id;
        for (const QSize& size : sizes) {
            for (const QIcon::Mode mode : modes) {
                EXPECT_EQ(lazy.actualSize(size, mode), eager.actualSize(size, mode)) << id << " " << size.width();
                const QImage a = lazy.pixmap(size, mode).toImage();
                const QImage b = eager.pixmap(size, mode).toImage();
                EXPECT_EQ(a.size(), b.size()) << id << " " << size.width() << "x" << size.height() << " " << mode;
                EXPECT_TRUE(a == b) << id << " " << size.width() << "x" << size.height() << " " << mode;
            }
        }
        // Painted straight into a larger canvas, as a button or menu item does.
        for (const QIcon::Mode mode : modes) {
            EXPECT_TRUE(Painted(lazy, {60, 40}, {5, 4, 24, 24}, mode) == Painted(eager, {60, 40}, {5, 4, 24, 24}, mode))
                << id;
            EXPECT_TRUE(Painted(lazy, {60, 40}, {0, 0, 60, 40}, mode) == Painted(eager, {60, 40}, {0, 0, 60, 40}, mode))
                << id;
        }
        // A copy of the icon shows the same.
        const QIcon copy = lazy;
        EXPECT_TRUE(copy.pixmap(QSize(24, 24)).toImage() == eager.pixmap(QSize(24, 24)).toImage()) << id;
    }
}

}   // namespace
