#include "framework/cursorimages.h"

#include <QPixmap>
#include <QString>

void InitProgramImages()
{
    // The images live in the platform library's resources; naming the initialiser here
    // keeps them linked into every program that shows one.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(res);
        done = true;
    }
}

QCursor LoadCursorImage(const KvCursorImage& image)
{
    InitProgramImages();
    const QPixmap pixmap(QStringLiteral(":/kanvel/cursors/%1.png").arg(image.id));
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, image.hotX, image.hotY);
}
