#include "editview/viewresources.h"

#include "editview/tooltable.h"
#include "framework/cursorimages.h"

#include <QImage>
#include <QString>

#include <optional>
#include <utility>

namespace {

struct CursorImage {
    int id;
    int hotX;
    int hotY;
};

// Hot spots of the view's own 32 × 32 cursor images (the select tools' hover and
// handle cursors, the grab of a pan): the arrow's tip, else the centre. The tools'
// cursors come with their rows of the tool table.
constexpr CursorImage kCursors[] = {
    {387, 1, 1},    {359, 1, 1},    {274, 1, 1},    {146, 16, 16},  {388, 16, 16},  {389, 16, 16},
    {390, 16, 16},  {391, 16, 16},  {213, 16, 16},  {214, 16, 16},  {215, 16, 16},  {216, 16, 16},
};

// The hot spot of a cursor image, the view's own or a tool's.
std::optional<CursorImage> CursorImageOfId(int id)
{
    for (const CursorImage& c : kCursors) {
        if (c.id == id)
            return c;
    }
    if (const KvToolCursor* c = ToolCursorOfId(id))
        return CursorImage{c->id, c->hotX, c->hotY};
    return std::nullopt;
}

constexpr std::array<std::array<int, 9>, 4> kHandleIcons{{
    {204, 205, 207, 206, 212, 208, 209, 210, 211},
    {435, 437, 436, 434, 433, 431, 429, 430, 432},
    {415, 419, 417, 413, 411, 425, 421, 423, 427},
    {416, 420, 418, 414, 412, 426, 422, 424, 428},
}};

} // namespace

QCursor LoadViewCursor(int id)
{
    if (const std::optional<CursorImage> c = CursorImageOfId(id))
        return LoadCursorImage({c->id, c->hotX, c->hotY});
    return QCursor(Qt::ArrowCursor);
}

QPixmap LoadHandleIcon(int id)
{
    InitProgramImages();
    return QPixmap(QStringLiteral(":/kanvel/handles/%1.png").arg(id));
}

std::array<int, 9> HandleIconIds(int sizeKind)
{
    return kHandleIcons[size_t(sizeKind >= 0 && sizeKind < 4 ? sizeKind : 0)];
}
