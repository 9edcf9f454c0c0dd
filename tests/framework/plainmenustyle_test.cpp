// Plain popup menus: an item whose action carries a tool-bar image, and a checkable
// item left unchecked, look exactly as a plain item of the same text does; a checked
// item keeps its mark.

#include "framework/plainmenustyle.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QIcon SolidIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// The menu as it draws itself, with one item of each action given.
QImage Render(const std::vector<QAction*>& actions, bool plain)
{
    QMenu menu;
    for (QAction* action : actions)
        menu.addAction(action);
    if (plain)
        DrawAsPlainMenu(menu);
    menu.ensurePolished();
    menu.adjustSize();
    return menu.grab().toImage();
}

} // namespace

TEST(PlainMenuStyle, ImagesAndEmptyCheckBoxesAreNotDrawn)
{
    QAction plainItem(QStringLiteral("すべて選択(&L)"));
    QAction imageItem(SolidIcon(), QStringLiteral("すべて選択(&L)"));
    QAction uncheckedItem(QStringLiteral("すべて選択(&L)"));
    uncheckedItem.setCheckable(true);

    const QImage reference = Render({&plainItem}, false);
    EXPECT_EQ(Render({&imageItem}, true), reference);
    EXPECT_EQ(Render({&uncheckedItem}, true), reference);
    // Without the plain style both differ from the plain item.
    EXPECT_NE(Render({&imageItem}, false), reference);
    EXPECT_NE(Render({&uncheckedItem}, false), reference);

    QAction checkedItem(QStringLiteral("すべて選択(&L)"));
    checkedItem.setCheckable(true);
    checkedItem.setChecked(true);
    EXPECT_NE(Render({&checkedItem}, true), Render({&uncheckedItem}, true));
}
