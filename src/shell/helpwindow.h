#pragma once
// The program's own window for its manual: the built HTML pages shown by a text
// browser, with the manual's contents beside them, back and forward, and a button that
// hands the page shown to the desktop's browser. It needs nothing outside the program,
// so help works for every user (root included, whom some browsers refuse) and on a
// desktop without a browser. One window serves the whole program: each request shows
// its topic in it and raises it. Asked from a modal dialog, the window stands for that
// dialog while it is open, so that the dialog does not block it and the user can read
// and move about the topic beside the dialog.

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // owner: the window it belongs to when no modal dialog is open (null: none).
    explicit CHelpWindow(QWidget* owner = nullptr);

    // Shows the page (a local file, with the topic's anchor as its fragment) and
    // raises the window; the contents follow the page shown.
    void ShowTopic(const QUrl& page);

    // The page and anchor shown, and the heading of that topic.
    QUrl Shown() const;
    QString TopicHeading() const;

    QTextBrowser* Browser() const { return m_pBrowser; }
    QTreeWidget* Contents() const { return m_pContents; }

private:
    void OnSourceChanged(const QUrl& source);
    void OnContentsItemActivated(QTreeWidgetItem* item);
    void OpenInDesktopBrowser();
    void RebuildContents();
    QString HeadingOf(const QUrl& page) const;
    void StayUsableBeside(QWidget* modal);

    QPointer<QWidget> m_pOwner;
    QTextBrowser* m_pBrowser;
    QTreeWidget* m_pContents;
    QAction* m_pBack;
    QAction* m_pForward;
    QUrl m_page;                               // the page the contents were built for
    QHash<QString, QString> m_headingOf;       // anchor -> the heading's text
    QHash<QString, QTreeWidgetItem*> m_itemOf; // anchor -> its line of the contents
};
