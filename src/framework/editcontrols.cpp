/*
 * Both fields act on Qt's own notifications and keep no state. One turns a text change into a
 * repaint of the parent's area beneath it. The other answers enter, move and drop through one
 * helper, so a drag is accepted by the same test that its drop must pass.
 */
#include "framework/editcontrols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

CTransparentEdit::CTransparentEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Looked up at each change, so a field moved to another parent repaints the right one.
        if (QWidget* p = parentWidget())
            p->update(geometry());
    });
}

CDropFileEdit::CDropFileEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
}

namespace {

QString FirstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
        return {};   // only the first dropped item counts
    }
    return {};
}

} // namespace

void CDropFileEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropFileEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropFileEdit::dropEvent(QDropEvent* event)
{
    const QString path = FirstLocalFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    setText(path);
    event->acceptProposedAction();
}
