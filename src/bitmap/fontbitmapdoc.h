#pragma once
// CFontBitmapDoc: the document of the image import window. It holds a black-and-white
// picture loaded from a BMP, JPEG or PNG file, pasted or drawn, traces it into outline
// contours and hands them to the font's active glyph.
//
// The document owns the picture, its floating selection and undo pictures, the editor
// that draws on them (bitmapeditmodel.h), the tracer and the trace options. States:
// editing -> tracing -> trace result (contours over a grey picture) -> back to editing
// (ﾋﾞｯﾄﾏｯﾌﾟ編集) or finished into the glyph (OK), which closes the window.
//
// What it needs of the program around it comes through KvBitmapDocHost, which the
// shell implements and tests script.

#include "bitmap/bitmapeditmodel.h"
#include "document/imagetrace.h"
#include "framework/commandtarget.h"
#include "framework/doctemplate.h"
#include "geometry/bmppoint.h"
#include "geometry/contourtrace.h"

#include <QString>

#include <functional>
#include <optional>

class KvBitmapDocHost {
public:
    virtual ~KvBitmapDocHost() = default;
    // The font the outline goes into: its metrics and the advance width of the glyph
    // shown in the current outline edit view (-1 when none); nothing without a
    // current font document.
    virtual std::optional<KvImageTraceTarget> CurrentFontTarget() = 0;
    // While a trace runs the main frame takes no command and the windows cannot close.
    virtual void SetTracing(bool tracing) = 0;
    // Lets waiting events through during a trace (the cancel button acts there).
    virtual void Pump() = 0;
    // The finished outline in font units and its advance width (-1: keep the glyph's):
    // the main frame's import buffer, then its pending-outline message.
    virtual void HandOutline(std::vector<CGlyphPoint> points, int advanceWidth) = 0;
    // The picture file as the wallpaper of the outline edit view, laid by the fit
    // mode (1 the advance width, 2 one pixel a unit, 3 the height); false when there is no outline edit view or the file cannot be read.
    virtual bool SetWallpaper(const QString& path, int fitKind) = 0;
    // Closes the document's window (and with it the document).
    virtual void CloseWindow() = 0;
    // Repaints the document's view; with erase the whole canvas.
    virtual void Redraw() = 0;
    // The trace options dialog, filled with the options; false when cancelled.
    virtual bool EditOptions(KvImageTraceOptions& options, bool& wallpaper) = 0;
    // The document is being destroyed (the program closes every document at its end).
    virtual void OnDocumentDestroyed() {}
};

class CFontBitmapDoc : public KvDocument, public KvCommandMap {
public:
    explicit CFontBitmapDoc(KvBitmapDocHost* host = nullptr);
    ~CFontBitmapDoc() override;

    void SetHost(KvBitmapDocHost* host) { m_host = host; }

    // --- KvDocument ---
    // Loads the picture (Serialize's load): one bit per pixel, bottom-up, colour 0
    // black; the undo list starts afresh. The reader's message is shown on failure.
    bool OnOpenDocument(const QString& path) override;
    bool OnNewDocument() override;
    QString GetPathName() const override { return m_path; }
    KvCommandTarget* CommandTarget() override { return this; }
    // The message of the last failed load.
    const QString& LoadMessage() const { return m_loadMessage; }

    // --- Commands ---
    void OnTrace();
    void OnImportFinish();
    void OnImportCancel();
    void OnBitmapEdit();
    void OnTraceOptions();
    // Opens another picture file into this document (the path is chosen by the caller).
    bool OpenBitmapFile(const QString& path);
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnEditClear();
    // Cut and copy hand the selection picture to the clipboard callback; paste takes
    // a picture (already checked) as the new floating selection.
    void OnEditCut();
    void OnEditPaste(const CDib& picture);
    // Traces at once and finishes: the unattended import.
    void FinishImport();

    // --- State ---
    KvBitmapPictures& Pictures() { return m_pictures; }
    KvBitmapEditModel& Editor() { return m_editor; }
    const CFontBmpInfo& Tracer() const { return m_tracer; }
    CFontBmpInfo& Tracer() { return m_tracer; }
    const BmpChain& TracedPoints() const { return m_traced; }
    bool HasTraceResult() const { return m_bTraceResult; }
    bool IsTracing() const { return m_bTracing; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsLocked() const { return m_bTraceResult || m_bTracing; }
    const KvImageTraceOptions& Options() const { return m_options; }
    void SetOptions(const KvImageTraceOptions& options, bool wallpaper);
    bool Wallpaper() const { return m_bWallpaper; }
    // Reads the eight options from the settings (unreadable ones keep the defaults).
    void ReadOptions();
    void WriteOptions() const;
    // The tracer's observer (the view draws every boundary step live).
    void SetTraceObserver(ITraceObserver* observer) { m_tracer.SetObserver(observer); }
    // Called at every event pump of a trace (tests press cancel here).
    std::function<void()> onTracePump;

private:
    bool TracePicture();
    void ConvertAndClean();
    void SetTraceResult(bool on);

    KvBitmapDocHost* m_host = nullptr;
    KvBitmapPictures m_pictures;
    KvBitmapEditModel m_editor{m_pictures};
    CFontBmpInfo m_tracer;
    BmpChain m_traced;
    bool m_bTraceResult = false;
    bool m_bTracing = false;
    bool m_bLoaded = false;
    bool m_bCancelRequested = false;
    KvImageTraceOptions m_options;
    bool m_bWallpaper = false;
    QString m_path;
    QString m_loadMessage;
};

// The one registry name of the template: "Kanvel BmpDocument".
QString BitmapDocTypeName();
