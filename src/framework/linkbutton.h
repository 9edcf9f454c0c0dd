#pragma once
// KvLinkButton: a text that opens a web address in the desktop's browser when clicked.

#include <QLabel>
#include <QUrl>

class KvLinkButton final : public QLabel {
    Q_OBJECT
public:
    KvLinkButton(const QString& text, const QUrl& url, QWidget* parent = nullptr);
    QUrl Url() const { return m_url; }

private:
    QUrl m_url;
};
