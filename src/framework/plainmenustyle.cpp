/*
 * Wraps the application's style in a proxy that hides the icons of menu items both when measuring
 * and when drawing them. DrawAsPlainMenu installs one shared proxy on a menu and its existing
 * submenus. Everything other than menu items passes through to the underlying style.
 */
#include "framework/plainmenustyle.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

class KvPlainMenuStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The option is const and belongs to the caller, so the changes go into a copy.
                QStyleOptionMenuItem plain(*item);
                plain.icon = QIcon();
                plain.maxIconWidth = 0;
                // A plain menu marks a checked item and shows nothing for the others.
                if (!plain.checked)
                    plain.checkType = QStyleOptionMenuItem::NotCheckable;
                QProxyStyle::drawControl(element, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem plain(*item);
                plain.icon = QIcon();
                // Must match the value used in drawControl, or items would be measured with an
                // icon column that is not drawn.
                plain.maxIconWidth = 0;
                return QProxyStyle::sizeFromContents(type, &plain, size, widget);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// One style for every plain menu, made with the application's own style underneath
// and gone with the application.
QStyle* PlainMenuStyle()
{
    // The QPointer turns null when the application deletes the style, so no dangling pointer is
    // handed out.
    static QPointer<KvPlainMenuStyle> style;
    if (!style) {
        style = new KvPlainMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void DrawAsPlainMenu(QMenu& menu)
{
    QStyle* style = PlainMenuStyle();
    menu.setStyle(style);
    // A widget's style is not passed on to its children; submenus added later need another call.
    for (QMenu* sub : menu.findChildren<QMenu*>())
        sub->setStyle(style);
}
