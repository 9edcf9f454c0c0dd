/*
 * Carries out the display and zoom commands on whichever edit view is active when a command runs.
 * A handler asks the provider for that view, wraps it in a short-lived KvZoomView and hands it to
 * a rule function, which changes the zoom, the fit flag, the history and the tool. Those four
 * belong to the view or its current character. Only the slider keeps state here: a pending
 * request, and the zoom its drag began with. A request must be set before the slider command runs,
 * because OnSlider consumes it.
 */
#include "shell/viewcommands.h"

#include "document/chardata.h"
#include "document/kanveldoc.h"
#include "editview/tooltable.h"
#include "editview/kanvelview.h"
#include "editview/toolgeometry.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/toolbarbuttons.h"
#include "shell/zoomtable.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

#include <climits>
#include <cmath>
#include <optional>

namespace {

using namespace kvcmd;

// Zooms closer than this count as equal (the history keeps no zoom twice).
constexpr double kZoomEpsilon = 1e-11;

void ZoomTo(KvZoomView& view, double zoom)
{
    view.ZoomAboutCentre(zoom);
}

// Whether the tool in use is the one the zoom-in command chose.
bool ZoomToolInUse(const CCharData& c)
{
    return ToolHas(c.m_nToolMode, &KvToolTraits::chosenByZoomIn);
}

// The zoom tool ends: back to the tool it interrupted.
void EndZoomTool(KvZoomView& view)
{
    CCharData& c = view.Char();
    // Zoom out and fit also run while other tools are in use. Without this test they would put the
    // stored previous mode over the tool the user is working with.
    if (ZoomToolInUse(c)) {
        c.m_nToolMode = c.m_nPrevToolMode;
        view.UpdateToolCursor();
    }
}

double LevelPercentZoom(int percent)
{
    return percent / 100.0;
}

// Adapts the edit view to the zoom rules. It only refers to the view, so it must not outlive it;
// the handlers build a new one for each run.
class KvEditZoomView final : public KvZoomView {
public:
    explicit KvEditZoomView(CKanvelView& view) : m_view(view) {}
    double Zoom() const override { return m_view.Zoom(); }
    double MinZoom() const override { return m_view.Mapping().MinZoom(); }
    double MaxZoom() const override { return m_view.Mapping().MaxZoom(); }
    void ZoomAboutCentre(double zoom) override { m_view.ZoomAtPoint(zoom, true, 0, 0); }
    void ZoomToFit() override { m_view.ZoomToFitWindow(); }
    bool IsFitToWindow() const override { return m_view.IsFitToWindow(); }
    void SetFitToWindow(bool on) override { m_view.SetFitToWindow(on); }
    std::vector<double>& ZoomHistory() override { return m_view.ZoomHistory(); }
    int UnitsPerEm() const override
    {
        const int em = m_view.Document().m_head.unitsPerEm;
        // ZoomOut divides by this value, so zero or less must not get through. With the fallback
        // of 256 its 100% level becomes 256 / 256 = 1.0.
        return em > 0 ? em : 256;
    }
    CCharData& Char() override { return m_view.CurrentChar(); }
    void UpdateToolCursor() override { m_view.SetToolCursor(); }

private:
    CKanvelView& m_view;
};

struct KvSliderRequest {
    int percent;
    bool record;
};

// One request for the whole program, not one per command object, since SetSliderRequest is static.
// The reference lets the setter fill and OnSlider empty the same variable.
std::optional<KvSliderRequest>& SliderRequest()
{
    static std::optional<KvSliderRequest> request;
    return request;
}

} // namespace

// --- Rules -------------------------------------------------------------------------

void SetActiveViewZoom(KvZoomView& view, int percent, bool record, double previous)
{
    view.SetFitToWindow(false);
    ZoomTo(view, LevelPercentZoom(percent));
    // The view may clamp or cut the zoom it was given, so the result is read back. A request
    // beyond the bound already reached then counts as no change and leaves the history alone.
    const double zoom = view.Zoom();
    if (!record || std::fabs(zoom - previous) < kZoomEpsilon)
        return;
    // From 1.0 to 150%, 1.5 is higher and 1.0 is stored. Going on to 50% trims instead: 1.0 × 1.05
    // is not below 0.5, so that entry goes.
    if (zoom > previous)
        view.ZoomHistory().push_back(previous);
    else
        TrimZoomHistory(view.ZoomHistory(), zoom);
}

// Only with Shift does this change the zoom at once; without it, it just chooses the zoom tool.
// While that tool is in use, or at the highest zoom, either form only clears the fit flag.
void ZoomIn(KvZoomView& view, bool shift)
{
    CCharData& c = view.Char();
    if (view.Zoom() < view.MaxZoom() && !ZoomToolInUse(c)) {
        if (shift) {
            // Stored before the zoom changes, as afterwards the view no longer knows the old
            // value.
            view.ZoomHistory().push_back(view.Zoom());
            ZoomTo(view, view.Zoom() * 2);
        } else if (const KvToolInfo* zoomTool = ToolWith(&KvToolTraits::chosenByZoomIn)) {
            EnterTemporaryTool(c, zoomTool->mode);
            view.UpdateToolCursor();
        }
    }
    view.SetFitToWindow(false);
}

// Picks the target in order: half the zoom with Shift, else the newest history entry, else the
// 100% level or the minimum. At the minimum only the fit flag is cleared; history and tool stay.
void ZoomOut(KvZoomView& view, bool shift)
{
    view.SetFitToWindow(false);
    if (view.Zoom() <= view.MinZoom())
        return;
    if (shift) {
        ZoomTo(view, view.Zoom() / 2);
        // Halving 2.0 gives 1.0: a stored 1.0 is dropped, while 0.5 stays because 0.525 is below
        // 1.0.
        TrimZoomHistory(view.ZoomHistory(), view.Zoom());
    } else if (std::vector<double>& history = view.ZoomHistory(); !history.empty()) {
        const double last = history.back();
        history.pop_back();
        ZoomTo(view, last);
    } else {
        // With 1024 units per em this level is 0.25. From 0.5 the zoom goes to 0.25, and the next
        // zoom out, no longer above it, goes to the minimum.
        const double level100 = 256.0 / view.UnitsPerEm();
        ZoomTo(view, view.Zoom() > level100 ? level100 : view.MinZoom());
    }
    EndZoomTool(view);
}

void ZoomStepIn(KvZoomView& view)
{
    // The table works in percentages and the view in factors, hence the × 100. A result of 0 means
    // there is no level to go to, and then nothing changes, not even the fit flag.
    const int percent = KvZoomTable::NextZoom(view.Zoom() * 100, view.UnitsPerEm());
    if (percent == 0)
        return;
    view.ZoomHistory().push_back(view.Zoom());
    ZoomTo(view, LevelPercentZoom(percent));
    view.SetFitToWindow(false);
}

void ZoomStepOut(KvZoomView& view)
{
    const int percent = KvZoomTable::PrevZoom(view.Zoom() * 100, view.UnitsPerEm());
    if (percent == 0)
        return;
    ZoomTo(view, LevelPercentZoom(percent));
    view.SetFitToWindow(false);
    // Trimmed after the zoom is set, so that the newest entry left lies below it and a later zoom
    // out does not enlarge the view.
    TrimZoomHistory(view.ZoomHistory(), view.Zoom());
}

void FitToWindow(KvZoomView& view)
{
    // A toggle: switching the fit off keeps the zoom, the tool and the history as they are.
    // Switching it on does not store the earlier zoom.
    view.SetFitToWindow(!view.IsFitToWindow());
    if (!view.IsFitToWindow())
        return;
    view.ZoomToFit();
    EndZoomTool(view);
    TrimZoomHistory(view.ZoomHistory(), view.Zoom());
}

void FitThenZoomIn(KvZoomView& view, bool shift)
{
    // The order matters: switching the fit on ends the zoom tool, and ZoomIn would do nothing
    // while that tool is in use. ZoomIn then clears the fit flag again, so the next call fits
    // anew.
    FitToWindow(view);
    ZoomIn(view, shift);
}

int ParseZoomRatio(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a magnitude up to one past INT_MAX, so that "-2147483648" is
    // exact and longer numbers stop at the limit instead of wrapping.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    // Stops at the first character that is not a digit, so "12.5" gives 12. Capping at each step
    // also keeps the next multiplication by ten well inside long long.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i].unicode() - u'0'));
    if (negative)
        return int(-value);
    // The cap is one more than an int can hold as a positive number, so 2147483648 becomes
    // 2147483647 here.
    return int(std::min<long long>(value, INT_MAX));
}

std::vector<int> ZoomListPercents(int unitsPerEm)
{
    std::vector<int> percents;
    // The order must stay that of kLevels: ShowZoomList turns an index into a command id, and the
    // range handler turns it back into a level.
    for (const int level : KvZoomTable::kLevels)
        percents.push_back(KvZoomTable::Converted(level, unitsPerEm));
    return percents;
}

std::unique_ptr<KvZoomView> ZoomViewOf(CKanvelView& view)
{
    return std::make_unique<KvEditZoomView>(view);
}

// --- Commands ------------------------------------------------------------------------

KvViewCommands::KvViewCommands(ViewProvider provider, ShiftState shift)
    : m_provider(std::move(provider)), m_shift(std::move(shift))
{
    // The default asks for the keyboard's state at the moment the command runs, not the state at
    // the last event received.
    if (!m_shift)
        m_shift = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };

    BindDisplaySwitch(kViewPoints, &CKanvelView::bDispPointMark);
    BindDisplaySwitch(kViewPointNumbers, &CKanvelView::bDispPointText);
    BindDisplaySwitch(kViewControlLines, &CKanvelView::bDispConectLine);
    BindDisplaySwitch(kViewDirectionArrows, &CKanvelView::bDrawContourStartMark);
    BindDisplaySwitch(kViewFilled, &CKanvelView::bDispFill);
    BindDisplaySwitch(kViewBoundingBox, &CKanvelView::bDispGlyphBoundingBox);

    BindZoom(
        kViewZoomIn, [](KvViewCommands& self, KvZoomView& v) { ZoomIn(v, self.m_shift()); },
        [](KvZoomView& v, KvCmdUI& ui) {
            ui.Enable(v.Zoom() < v.MaxZoom());
            ui.SetCheck(ZoomToolInUse(v.Char()));
        },
        true);
    BindZoom(
        kViewZoomOut, [](KvViewCommands& self, KvZoomView& v) { ZoomOut(v, self.m_shift()); },
        [](KvZoomView& v, KvCmdUI& ui) { ui.Enable(v.Zoom() > v.MinZoom()); }, true);
    // The two step commands pass false, so without a view their update leaves the command's state
    // untouched instead of disabling it.
    BindZoom(
        kViewZoomStepIn, [](KvViewCommands&, KvZoomView& v) { ZoomStepIn(v); },
        [](KvZoomView& v, KvCmdUI& ui) { ui.Enable(KvZoomTable::NextZoom(v.Zoom() * 100, v.UnitsPerEm()) != 0); },
        false);
    BindZoom(
        kViewZoomStepOut, [](KvViewCommands&, KvZoomView& v) { ZoomStepOut(v); },
        [](KvZoomView& v, KvCmdUI& ui) { ui.Enable(KvZoomTable::PrevZoom(v.Zoom() * 100, v.UnitsPerEm()) != 0); },
        false);
    BindZoom(
        kViewFitWindow, [](KvViewCommands&, KvZoomView& v) { FitToWindow(v); },
        [](KvZoomView& v, KvCmdUI& ui) { ui.SetCheck(v.IsFitToWindow()); }, true);
    BindZoom(
        kViewFitThenZoomIn, [](KvViewCommands& self, KvZoomView& v) { FitThenZoomIn(v, self.m_shift()); },
        [](KvZoomView&, KvCmdUI&) {}, true);
    BindZoom(
        kZoomCombo,
        [](KvViewCommands&, KvZoomView& v) {
            // The last argument is read before the call changes the zoom, so it is the previous
            // zoom. Text without a leading number gives 0, which the view raises to its minimum.
            SetActiveViewZoom(v, ParseZoomRatio(CToolBarComboBoxButton::GetText(kZoomCombo)), true, v.Zoom());
        },
        [](KvZoomView&, KvCmdUI&) {}, true);
    BindZoom(
        kZoomSlider, [](KvViewCommands& self, KvZoomView& v) { self.OnSlider(v); }, [](KvZoomView&, KvCmdUI&) {},
        true);

    OnRange(
        kZoomListFirst, kZoomListLast,
        [this](int id) {
            if (CKanvelView* view = m_provider()) {
                auto v = ZoomViewOf(*view);
                // The id's distance from kZoomListFirst is the index into kLevels, so the id range
                // must not be longer than the table.
                const int percent = KvZoomTable::Converted(KvZoomTable::kLevels[size_t(id - kZoomListFirst)], v->UnitsPerEm());
                SetActiveViewZoom(*v, percent, true, v->Zoom());
            }
        },
        [this](KvCmdUI& ui) {
            if (CKanvelView* view = m_provider()) {
                auto v = ZoomViewOf(*view);
                const int percent =
                    KvZoomTable::Converted(KvZoomTable::kLevels[size_t(ui.Id() - kZoomListFirst)], v->UnitsPerEm());
                // Ticks a level only when the zoom equals it; a zoom between two levels ticks
                // none.
                ui.SetCheck(std::fabs(v->Zoom() - LevelPercentZoom(percent)) < kZoomEpsilon);
            }
        });
}

void KvViewCommands::BindDisplaySwitch(int id, int32_t CKanvelView::*flag)
{
    // The member pointer is applied to the view active at the time of the call, so one handler
    // pair serves any switch and each view keeps its own flags.
    On(
        id,
        [this, flag] {
            if (CKanvelView* view = m_provider()) {
                view->*flag = view->*flag ? 0 : 1;
                view->viewport()->update();
            }
        },
        [this, flag](KvCmdUI& ui) {
            CKanvelView* view = m_provider();
            ui.Enable(view != nullptr);
            ui.SetCheck(view && view->*flag);
        });
}

// run is a plain function pointer and cannot capture, so the command object is passed to it. The
// wrapped view lives until the call ends; handlers must not keep it.
void KvViewCommands::BindZoom(int id, void (*run)(KvViewCommands&, KvZoomView&),
                              std::function<void(KvZoomView&, KvCmdUI&)> update, bool disableWithoutView)
{
    On(
        id,
        [this, run] {
            if (CKanvelView* view = m_provider())
                run(*this, *ZoomViewOf(*view));
        },
        [this, update = std::move(update), disableWithoutView](KvCmdUI& ui) {
            CKanvelView* view = m_provider();
            if (!view) {
                if (disableWithoutView)
                    ui.Enable(false);
                return;
            }
            update(*ZoomViewOf(*view), ui);
        });
}

void KvViewCommands::OnSlider(KvZoomView& view)
{
    int percent = 0;
    bool record = true;
    // Taking the request also clears it, so it serves one run and the next reads the view bar's
    // slider again.
    if (std::optional<KvSliderRequest> request = std::exchange(SliderRequest(), std::nullopt)) {
        percent = request->percent;
        record = request->record;
    } else {
        const int position = CSliderButton::GetPos(kZoomSlider);
        if (position < 0)
            return;
        percent = KvZoomTable::SliderToZoom(position, view.UnitsPerEm());
        // While the slider is held the zoom follows it without history; letting go
        // takes one decision against the zoom the drag began with.
        record = !CSliderButton::IsDragging(kZoomSlider);
    }
    // Zero means no drag is under way. The start must be noted before the zoom changes and then
    // kept: dragging from 1.0 through 1.2 to 1.5 stores just 1.0, on release.
    if (std::fabs(m_sliderStartZoom) < kZoomEpsilon)
        m_sliderStartZoom = view.Zoom();
    SetActiveViewZoom(view, percent, record, m_sliderStartZoom);
    if (record)
        m_sliderStartZoom = 0;
}

void KvViewCommands::SetSliderRequest(int percent, bool record)
{
    // A request not yet consumed is replaced, so the latest one counts.
    SliderRequest() = KvSliderRequest{percent, record};
}

void KvViewCommands::ShowZoomList(QWidget* parent, QPoint globalBottomLeft, int unitsPerEm)
{
    QPointer<QMenu> menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<int> percents = ZoomListPercents(unitsPerEm);
    auto add = [&menu](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        // The state is read once, while the menu is built; it does not follow later changes.
        const KvCmdUI ui = CommandRouter().Update(id);
        action->setEnabled(ui.IsEnabled());
        action->setCheckable(true);
        action->setChecked(ui.IsChecked());
        // The id is captured by value because the action fires after this function has returned.
        QObject::connect(action, &QAction::triggered, [id] { CommandRouter().Execute(id); });
    };
    for (size_t i = 0; i < percents.size(); ++i)
        add(kZoomListFirst + int(i), QStringLiteral("%1%").arg(percents[i]));
    menu->addSeparator();
    add(kViewFitWindow, QStringLiteral("ウィンドウに合わせる"));
    // popup returns at once, so the menu must live on the heap; it deletes itself when closed.
    menu->popup(globalBottomLeft);
}
