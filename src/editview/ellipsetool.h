#pragma once
// KvEllipseTool: the ellipse tool (tool mode 4): twelve points of the inscribed
// ellipse, wound as the ellipse palette chose (see KvBoxShapeTool).

#include "editview/boxshapetool.h"

struct KvToolPalette;

class KvEllipseTool final : public KvBoxShapeTool {
public:
    explicit KvEllipseTool(KvEditToolContext& context) : KvBoxShapeTool(context, kToolEllipse) {}

    static void DrawIcon(KvIconPen& pen);
    // The ellipse palette: the eight windings and forms its button drops down.
    static const KvToolPalette& Palette();

private:
    KvShapeKind Shape() const override { return KvShapeKind::Ellipse; }
    int32_t Style(const CCharData& character) const override;
    void DrawBand(KvCanvas& canvas, double zoom, QPoint first, QPoint second) const override;
    void AddContour(CCharData& character, QPoint first, QPoint second) const override;
};
