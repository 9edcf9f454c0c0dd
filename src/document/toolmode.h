#pragma once
// The mouse tools of the outline edit view. The numbers are stored in the tool-mode
// and previous-tool fields of CCharData (as plain int32, since a stored value need
// not be one of these) and are shared by the edit view, the tool commands and the
// document: one numbering for all of them.

#include <cstdint>

enum ToolMode : int32_t {
    kToolSelect = 0,
    kToolOnCurvePoint = 1,          // add on-curve points
    kToolOffCurvePoint = 2,         // add off-curve (quadratic control) points
    kToolRectangle = 3,
    kToolEllipse = 4,
    kToolLine = 5,
    kToolPolygon = 6,
    kToolAlignVertical = 7,         // line the selected points up in one column
    kToolAlignHorizontal = 8,       // line the selected points up in one row
    kToolPencil = 9,
    kToolThickPencil = 10,
    kToolInsertOnCurvePoint = 11,
    kToolInsertOffCurvePoint = 12,
    kToolGuideLine = 13,
    kToolMeasure = 14,
    kToolEraser = 15,
    kToolZoom = 16,
    kToolScroll = 17,
    kToolLasso = 18,
    kToolCutSelect = 19,
    kToolKnife = 20,
    kToolGlue = 21,
    kToolRotateSkew = 22,           // rotate or skew about the transform centre
};

inline constexpr int32_t kToolModeCount = 23;

// Whether a stored tool-mode value names one of the tools above.
constexpr bool IsValidToolMode(int32_t mode)
{
    return mode >= kToolSelect && mode <= kToolRotateSkew;
}

// Which tools are temporary, and what else is asked of a tool, is the tool table's
// (KvToolTraits, editview/tooltable.h).
