#include "editview/viewresources.h"

#include <QImage>
#include <QString>

#include <utility>

namespace {

struct CursorImage {
    int id;
    int hotX;
    int hotY;
};

// Hot spots of the 32 × 32 cursor images: the arrow's tip, the centre of a cross or
// of a lens, the tip of a pencil or a knife.
constexpr CursorImage kCursors[] = {
    {387, 1, 1},    {359, 1, 1},    {274, 1, 1},    {264, 15, 15},  {273, 15, 15},  {272, 15, 15},
    {260, 15, 15},  {263, 2, 30},   {261, 4, 23},   {268, 12, 12},  {267, 16, 16},  {293, 3, 29},
    {357, 2, 30},   {358, 3, 30},   {146, 16, 16},  {388, 16, 16},  {389, 16, 16},  {390, 16, 16},
    {391, 16, 16},  {213, 16, 16},  {214, 16, 16},  {215, 16, 16},  {216, 16, 16},
};

constexpr std::array<std::array<int, 9>, 4> kHandleIcons{{
    {204, 205, 207, 206, 212, 208, 209, 210, 211},
    {435, 437, 436, 434, 433, 431, 429, 430, 432},
    {415, 419, 417, 413, 411, 425, 421, 423, 427},
    {416, 420, 418, 414, 412, 426, 422, 424, 428},
}};

} // namespace

// At global scope: the resource initialiser is declared where it is called.
static void InitResources()
{
    // The images live in the platform library's resources.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(res);
        done = true;
    }
}

QCursor LoadViewCursor(int id)
{
    InitResources();
    for (const CursorImage& c : kCursors) {
        if (c.id != id)
            continue;
        const QPixmap image(QStringLiteral(":/kanvel/cursors/%1.png").arg(id));
        if (image.isNull())
            break;
        return QCursor(image, c.hotX, c.hotY);
    }
    return QCursor(Qt::ArrowCursor);
}

QPixmap LoadHandleIcon(int id)
{
    InitResources();
    return QPixmap(QStringLiteral(":/kanvel/handles/%1.png").arg(id));
}

std::array<int, 9> HandleIconIds(int sizeKind)
{
    return kHandleIcons[size_t(sizeKind >= 0 && sizeKind < 4 ? sizeKind : 0)];
}
