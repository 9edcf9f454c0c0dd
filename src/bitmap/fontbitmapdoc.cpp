/*
 * Loads a one-bit picture, lets the editor change it, traces it into contours and hands the placed
 * outline to the host. Two flags steer the flow: m_bTracing while the tracer runs and
 * m_bTraceResult while contours lie over the greyed picture; either one locks the editor. OnTrace
 * runs TracePicture, then ConvertAndClean, then SetTraceResult, and OnImportFinish sends the
 * result out. A cancel comes in through the event pump in the middle of a trace, so it only raises
 * a flag that is read once the tracer has returned.
 */
#include "bitmap/fontbitmapdoc.h"

#include "document/imagereader.h"
#include "framework/commandids.h"
#include "platform/host.h"
#include "platform/settingsstore.h"

#include <QGuiApplication>

namespace {

// Still darker than white (channel sum 576 against 765), so RecolourDarkerEntry finds the same
// colour table entry again when it has to be turned back to black.
constexpr RGBQUAD kTraceGrey{192, 192, 192, 0};
constexpr RGBQUAD kPlainBlack{0, 0, 0, 0};

// The darker of the two colours of a one-bit picture (the second when both are as
// dark) takes the colour: grey under a trace result, black again for editing.
void RecolourDarkerEntry(CDib& picture, RGBQUAD colour)
{
    if (picture.IsEmpty() || picture.ColorCount() < 2)
        return;
    RGBQUAD* table = picture.ColorTable();
    const int sum0 = table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue;
    const int sum1 = table[1].rgbRed + table[1].rgbGreen + table[1].rgbBlue;
    table[sum0 < sum1 ? 0 : 1] = colour;
}

void WriteTraceSetting(const char* name, int value)
{
    RegWriteDWORD(kvsettings::kSectionSettings, QString::fromLatin1(name), uint32_t(value));
}

} // namespace

QString BitmapDocTypeName() { return QStringLiteral("Kanvel BmpDocument"); }

CFontBitmapDoc::CFontBitmapDoc(KvBitmapDocHost* host) : m_host(host)
{
    ReadOptions();
    using namespace kvbmpcmd;
    On(kImportFinish, [this] { OnImportFinish(); }, [this](KvCmdUI& ui) { ui.Enable(m_bTraceResult); });
    On(kImportCancel, [this] { OnImportCancel(); });
    On(kTrace, [this] { OnTrace(); }, [this](KvCmdUI& ui) { ui.Enable(!m_bTraceResult && !m_bTracing); });
    On(kTraceOptions, [this] { OnTraceOptions(); }, [this](KvCmdUI& ui) { ui.Enable(!m_bTracing); });
    On(kBitmapEdit, [this] { OnBitmapEdit(); }, [this](KvCmdUI& ui) { ui.Enable(m_bTraceResult && !m_bTracing); });
    On(kvcmd::kFileSave, [] {}, [](KvCmdUI& ui) { ui.Enable(false); });
    On(kvcmd::kEditUndo, [this] { OnEditUndo(); },
       [this](KvCmdUI& ui) { ui.Enable(!IsLocked() && m_pictures.undo.CanUndo()); });
    On(kvcmd::kEditRedo, [this] { OnEditRedo(); },
       [this](KvCmdUI& ui) { ui.Enable(!IsLocked() && m_pictures.undo.CanRedo()); });
    On(kvcmd::kEditDelete, [this] { OnEditClear(); }, [this](KvCmdUI& ui) { ui.Enable(m_editor.IsFloating()); });
    On(kvcmd::kEditSelectAll, [this] { OnEditSelectAll(); }, [this](KvCmdUI& ui) { ui.Enable(!IsLocked()); });
}

CFontBitmapDoc::~CFontBitmapDoc()
{
    if (m_host)
        m_host->OnDocumentDestroyed();
}

void CFontBitmapDoc::ReadOptions()
{
    m_options = KvImageTraceOptions::FromSettings();
    uint32_t wallpaper = 0;
    RegReadDWORD(kvsettings::kSectionSettings, QStringLiteral("bBmpOptionSetBackPaper"), wallpaper);
    m_bWallpaper = wallpaper != 0;
}

void CFontBitmapDoc::WriteOptions() const
{
    // The extension and its offsets are not written here; OnImportFinish takes them from the
    // settings itself.
    WriteTraceSetting("nBSplineNumPoint", m_options.curvePoints);
    WriteTraceSetting("nBSplineLineLimit", m_options.lineLimit);
    WriteTraceSetting("nBmpOptionFitKind", m_options.fitKind);
    WriteTraceSetting("bBmpOptionSetBackPaper", m_bWallpaper ? 1 : 0);
    WriteTraceSetting("bBmpOptionDeleteNoise", m_options.deleteNoise ? 1 : 0);
    WriteTraceSetting("nBmpOptionNoiseThreshold", m_options.noiseThreshold);
    WriteTraceSetting("bBmpOptionMedianFilter", m_options.medianFilter ? 1 : 0);
    WriteTraceSetting("nBmpOptionMedianFilterSize", m_options.medianAperture);
}

void CFontBitmapDoc::SetOptions(const KvImageTraceOptions& options, bool wallpaper)
{
    m_options = options;
    m_options.medianAperture = ClampMedianAperture(options.medianAperture);
    m_bWallpaper = wallpaper;
}

bool CFontBitmapDoc::OnOpenDocument(const QString& path)
{
    CDib picture;
    m_loadMessage.clear();
    // Read into a local picture, so a failed load leaves the current one, its path and its undo
    // list as they were.
    if (!ReadImageFileAsMonochrome(path, picture, &m_loadMessage)) {
        if (!m_loadMessage.isEmpty())
            CurrentHost().MessageBox(m_loadMessage, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    // The editor works with colour 0 as the dark one, as the classic loader gave it.
    if (!picture.IsZeroDark())
        picture.SwapMonochromeSense();
    m_pictures.image = std::move(picture);
    m_pictures.selection.Release();
    // The loaded picture becomes the first undo state: the list takes the picture as it stands
    // after a change, which is why OnEditClear pushes last.
    m_pictures.undo.Reset(m_pictures.image);
    m_path = path;
    m_bLoaded = true;
    return true;
}

bool CFontBitmapDoc::OnNewDocument()
{
    return false;
}

bool CFontBitmapDoc::OpenBitmapFile(const QString& path)
{
    if (m_bTracing)
        return false;
    CDib picture;
    QString message;
    if (!ReadImageFileAsMonochrome(path, picture, &message)) {
        if (!message.isEmpty())
            CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    // The floating part belongs to the old picture, so it is dropped before the new one comes in.
    // The state then falls back to editing: unlocked, with no contours left from the old picture.
    m_editor.DropFloatingSelection();
    m_pictures.image = std::move(picture);
    m_path = path;
    m_bTracing = false;
    m_bTraceResult = false;
    m_editor.SetLocked(false);
    m_traced.clear();
    m_tracer.ClearRawContours();
    if (m_host)
        m_host->Redraw();
    return true;
}

bool CFontBitmapDoc::TracePicture()
{
    // Called by the tracer as it works. The host's pump can deliver a cancel command, so
    // OnImportCancel may run while TracePicture is still on the stack.
    const auto pump = [this] {
        if (m_host)
            m_host->Pump();
        if (onTracePump)
            onTracePump();
    };
    if (m_options.medianFilter) {
        // The filter works on a copy: the picture itself keeps its pixels, and a trace with
        // another aperture can start from them again.
        CDib filtered = m_pictures.image;
        if (!filtered.MedianFilter(m_options.medianAperture))
            return false;
        return m_tracer.TraceContours(filtered.MonoView(), true, pump);
    }
    return m_tracer.TraceContours(m_pictures.image.MonoView(), true, pump);
}

// Turns the raw contours held by m_tracer into m_traced without looking at the pixels again, so
// OnTraceOptions can call this alone when only curve options changed. The keys are read here,
// after the trace, so they must still be held when it ends.
void CFontBitmapDoc::ConvertAndClean()
{
    // Shift, Ctrl and Alt held together: the pixel-step contours, unfitted.
    const bool pixelSteps = QGuiApplication::queryKeyboardModifiers().testFlags(Qt::ShiftModifier | Qt::ControlModifier
                                                                                | Qt::AltModifier);
    m_traced = ConvertTracedContours(m_tracer, m_options, pixelSteps);
    const std::optional<KvImageTraceTarget> target = m_host ? m_host->CurrentFontTarget() : std::nullopt;
    if (target)
        RemoveTraceNoise(m_traced, m_options, *target,
                         ImageTraceScale(m_options, *target, m_pictures.image.Width(), m_pictures.image.AbsHeight()));
}

void CFontBitmapDoc::SetTraceResult(bool on)
{
    // IsLocked reads m_bTraceResult, so the flag is set before the editor's lock. To unlock,
    // m_bTracing must already be false as well.
    m_bTraceResult = on;
    m_editor.SetLocked(IsLocked());
    RecolourDarkerEntry(m_pictures.image, on ? kTraceGrey : kPlainBlack);
}

void CFontBitmapDoc::OnTrace()
{
    if (m_bTraceResult || m_bTracing || m_pictures.image.IsEmpty())
        return;
    // Pending edits go into the picture while the editor is still unlocked, so that they are
    // traced too.
    m_editor.CommitPendingEdits();
    m_bTracing = true;
    m_editor.SetLocked(true);
    if (m_host)
        m_host->SetTracing(true);
    const bool traced = TracePicture();
    m_bTracing = false;
    if (m_host)
        m_host->SetTracing(false);
    // The flag is tested beside the result: a cancel that comes in at the last pump counts even
    // when the tracer finished.
    if (m_bCancelRequested || !traced) {
        // A cancelled trace leaves nothing behind: the editor is as before.
        m_bCancelRequested = false;
        m_traced.clear();
        m_tracer.ClearRawContours();
        SetTraceResult(false);
    } else {
        ConvertAndClean();
        SetTraceResult(true);
    }
    if (m_host)
        m_host->Redraw();
}

void CFontBitmapDoc::OnImportCancel()
{
    // During a trace the tracer is still running further up the stack, so nothing is torn down
    // here; OnTrace or OnTraceOptions cleans up after it returns.
    if (m_bTracing) {
        m_bCancelRequested = true;
        m_tracer.RequestCancel();
        return;
    }
    if (m_host)
        m_host->CloseWindow();
}

void CFontBitmapDoc::OnBitmapEdit()
{
    if (!m_bTraceResult || m_bTracing)
        return;
    m_traced.clear();
    SetTraceResult(false);
    if (m_host)
        m_host->Redraw();
}

void CFontBitmapDoc::OnTraceOptions()
{
    if (m_bTracing || !m_host)
        return;
    KvImageTraceOptions options = m_options;
    bool wallpaper = m_bWallpaper;
    if (!m_host->EditOptions(options, wallpaper))
        return;
    // Compared before SetOptions overwrites the old values. A new aperture counts only with the
    // filter on: going from 3 to 5 with the filter off needs no new trace.
    const bool retrace = options.medianFilter != m_options.medianFilter
                         || (options.medianFilter && options.medianAperture != m_options.medianAperture);
    SetOptions(options, wallpaper);
    if (m_bTraceResult) {
        // Only a changed median filter changes the pixels traced; the other options
        // only change the curves made from the contours already traced.
        m_traced.clear();
        m_host->Redraw();
        bool ok = true;
        if (retrace) {
            m_bTracing = true;
            m_host->SetTracing(true);
            ok = TracePicture();
            m_bTracing = false;
            m_host->SetTracing(false);
        }
        // A failed or cancelled retrace does not bring the earlier outline back: the document
        // returns to editing, while the new options stay and are saved below.
        if (ok && !m_bCancelRequested) {
            ConvertAndClean();
        } else {
            m_bCancelRequested = false;
            m_tracer.ClearRawContours();
            SetTraceResult(false);
        }
        m_host->Redraw();
    }
    WriteOptions();
}

void CFontBitmapDoc::OnImportFinish()
{
    if (!m_bTraceResult)
        return;
    std::vector<CGlyphPoint> points;
    int32_t advance = -1;
    const std::optional<KvImageTraceTarget> target = m_host ? m_host->CurrentFontTarget() : std::nullopt;
    if (target) {
        // The extension's offsets are read when the import finishes.
        KvImageTraceOptions placing = m_options;
        const KvImageTraceOptions stored = KvImageTraceOptions::FromSettings();
        placing.extension = stored.extension;
        placing.offsetX = stored.offsetX;
        placing.offsetY = stored.offsetY;
        PlaceTracedContours(m_traced, placing, *target, m_pictures.image.Width(), m_pictures.image.AbsHeight(),
                            points, advance);
        // A target exists only when there is a host, so m_host needs no check here. Fit kind 0 is
        // not a wallpaper mode and is passed as 3.
        if (m_bWallpaper && !m_path.isEmpty())
            m_host->SetWallpaper(m_path, m_options.fitKind == 0 ? 3 : m_options.fitKind);
    }
    // The window closes and the document goes with it: nothing of it is used after.
    if (m_host)
        m_host->HandOutline(std::move(points), advance);
}

void CFontBitmapDoc::FinishImport()
{
    // OnTrace returns only when the trace is over. If it failed or was cancelled, m_bTraceResult
    // is false and OnImportFinish hands nothing over.
    OnTrace();
    OnImportFinish();
}

void CFontBitmapDoc::OnEditUndo()
{
    if (IsLocked())
        return;
    m_editor.DropFloatingSelection();
    // Undo is called before the host is tested, so it also works without one.
    if (m_pictures.undo.Undo(m_pictures.image) && m_host)
        m_host->Redraw();
}

void CFontBitmapDoc::OnEditRedo()
{
    if (IsLocked())
        return;
    m_editor.DropFloatingSelection();
    if (m_pictures.undo.Redo(m_pictures.image) && m_host)
        m_host->Redraw();
}

void CFontBitmapDoc::OnEditSelectAll()
{
    if (IsLocked())
        return;
    m_editor.CommitPendingEdits();
    m_editor.FinishEditsAndSelectRect();
    m_editor.SelectAll();
    if (m_host)
        m_host->Redraw();
}

void CFontBitmapDoc::OnEditClear()
{
    if (!m_editor.IsFloating())
        return;
    // The lifted pixels left the picture when the selection was made.
    m_editor.DropFloatingSelection();
    m_pictures.undo.Push(m_pictures.image);
    if (m_host)
        m_host->Redraw();
}

// Copying is the caller's part and has to come first, because this drops the selection.
void CFontBitmapDoc::OnEditCut() { OnEditClear(); }

void CFontBitmapDoc::OnEditPaste(const CDib& picture)
{
    if (IsLocked() || picture.IsEmpty() || picture.BitCount() != 1)
        return;
    // The previous floating part is set down first, because the next line overwrites its pixels.
    m_editor.PasteFloatingSelection(m_pictures.image);
    m_pictures.selection = picture;
    m_editor.FinishEditsAndSelectRect();
    m_editor.FloatPastedSelection();
    if (m_host)
        m_host->Redraw();
}
