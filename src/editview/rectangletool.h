#pragma once
// KvRectangleTool: the rectangle tool (tool mode 3): four on-curve corners, wound as
// the rectangle palette chose (see KvBoxShapeTool).

#include "editview/boxshapetool.h"

struct KvToolPalette;

class KvRectangleTool final : public KvBoxShapeTool {
public:
    explicit KvRectangleTool(KvEditToolContext& context) : KvBoxShapeTool(context, kToolRectangle) {}

    static void DrawIcon(KvIconPen& pen);
    // The rectangle palette: the eight windings and forms its button drops down.
    static const KvToolPalette& Palette();

private:
    KvShapeKind Shape() const override { return KvShapeKind::Rectangle; }
    int32_t Style(const CCharData& character) const override;
    void DrawBand(KvCanvas& canvas, double zoom, QPoint first, QPoint second) const override;
    void AddContour(CCharData& character, QPoint first, QPoint second) const override;
};
