/*
 * Pans the picture while the pointer is dragged: the press starts the pan and takes the capture,
 * moves feed it, and the release gives the capture back and may switch the tool.
 */
#include "editview/scrolltool.h"

#include "editview/edittoolcontext.h"

namespace {

// The closed hand while the picture is dragged.
constexpr int kGrabCursor = 274;

} // namespace

void KvScrollTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Arrow(8, 8, 8, 1.5, kInk);
    d.Arrow(8, 8, 8, 14.5, kInk);
    d.Arrow(8, 8, 1.5, 8, kInk);
    d.Arrow(8, 8, 14.5, 8, kInk);
}

void KvScrollTool::FreehandPress(const KvToolEvent& event)
{
    Context().SetCursor(kGrabCursor);
    Context().StartPan(event.device);
    Context().TakeCapture();
}

void KvScrollTool::Move(const KvToolEvent& event)
{
    Context().PanTo(event.device);
}

void KvScrollTool::FreehandRelease(const KvToolEvent& event)
{
    (void)event;
    Context().ReleaseCapture();
    CCharData& chr = Context().Char();
    // A previous mode that is itself scroll would never leave the tool, so select takes its place.
    if (EndsByContinuation())
        chr.m_nToolMode = chr.m_nPrevToolMode == kToolScroll ? kToolSelect : chr.m_nPrevToolMode;
    Context().Repaint();
}
