/*
 * Shows an escaped text as a link and, on activation by mouse or keyboard, opens the stored
 * address if its scheme is http or https.
 */
#include "framework/linkbutton.h"

#include <QDesktopServices>

KvLinkButton::KvLinkButton(const QString& text, const QUrl& url, QWidget* parent) : QLabel(parent), m_url(url)
{
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped()));
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // If this were on, QLabel would open the link itself without emitting linkActivated, bypassing
    // the scheme check.
    setOpenExternalLinks(false);
    // Only web addresses are opened: a link never starts a program.
    connect(this, &QLabel::linkActivated, this, [this] {
        if (m_url.scheme() == QLatin1String("https") || m_url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(m_url);
    });
}
