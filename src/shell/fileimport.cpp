/*
 * Brings outlines from files into the glyph of the active outline window and binds the menu
 * commands that start it. A single file goes through ImportFileIntoActiveGlyph, which hands point
 * lists, metafiles and SVG drawings to their readers and images to the tracer; both routes end in
 * the same redraw when contours were added. The folder import derives a character from the file
 * name, opens it, and then uses that same entry point. The import knows no target but the active
 * window, so opening has to come first. The slider position and the image dialog's box are kept in
 * the settings store between runs.
 */
#include "shell/fileimport.h"

#include "document/imagetrace.h"
#include "chartable/chartablewnd.h"
#include "commands/doccommands.h"
#include "document/kanveldoc.h"
#include "document/pointdeletion.h"
#include "editview/activeedit.h"
#include "framework/commandids.h"
#include "document/documentframe.h"
#include "framework/filedialog.h"
#include "interchange/importbmpfiledialog.h"
#include "interchange/importemffiledlg.h"
#include "interchange/importfolderpickerdialog.h"
#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"
#include "platform/codeconvert.h"
#include "platform/folders.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/textfunctions.h"
#include "shell/chartablehost.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Names under which the values are stored. After a rename the stored choices are no longer found
// and the defaults apply again.
const QString kSliderPosName = QStringLiteral("ImportEmfFileDlgSliderPos");
const QString kImportBmpAutoName = QStringLiteral("ImportBMPAuto");

// After a file's contours joined the glyph: the edit window and the character table
// drawn again and, when the document's option asks for it, the rotate and skew tool.
void ShowImportedOutline(CKanvelDoc& doc)
{
    // Without an active edit window the repaint and the tool are skipped, and the character table
    // is still redrawn.
    if (std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(doc)) {
        edit->Repaint();
        if (doc.m_prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant(*edit);
    }
    if (CCharTableWnd* table = CurrentCharTable())
        table->RepaintCells();
}

// Picks the reader by kind and hands its success back unchanged; the caller redraws only on true.
// The point list reader takes no tolerance. An image gives false here, because
// ImportFileIntoActiveGlyph sends it to the tracer before this is reached.
bool ReadIntoGlyph(CKanvelDoc& doc, KvImportKind kind, const QString& path, double tolerance, bool showMessages)
{
    switch (kind) {
    case KvImportKind::PointCsv:
        return doc.ReadPointsCsvFile(path, showMessages);
    case KvImportKind::Metafile:
        return ConvertEnhMetafileToPoints(doc, path, tolerance, showMessages);
    case KvImportKind::Svg:
        return ImportSvgFile(doc, path, tolerance, showMessages);
    case KvImportKind::Image:
        break;   // traced and shown by TraceImageIntoActiveGlyph
    }
    return false;
}

// The open dialog's result: the chosen path, empty when cancelled.
QString ChooseCsvFile(QWidget* parent)
{
    KvFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ImportCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSVﾌｧｲﾙ (*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    return dialog.Choose();
}

// sliderPos goes in as the dialog's starting position and comes back changed only when a file was
// chosen, so a cancelled dialog leaves the caller's value alone.
QString ChooseVectorFile(KvImportKind kind, QWidget* parent, uint32_t& sliderPos)
{
    const bool svg = kind == KvImportKind::Svg;
    const QString filter = svg ? QStringLiteral("SVGﾌｧｲﾙ (*.svg);;すべてのﾌｧｲﾙ (*)")
                               : QStringLiteral("拡張ﾒﾀﾌｧｲﾙ (*.emf);;すべてのﾌｧｲﾙ (*)");
    CImportEmfFileDlg dialog(filter, svg ? QStringLiteral("svg") : QStringLiteral("emf"), parent);
    dialog.setObjectName(svg ? QStringLiteral("ImportSvgDialog") : QStringLiteral("ImportEmfDialog"));
    dialog.m_nSliderPos = sliderPos;
    const QString path = dialog.Choose();
    if (!path.isEmpty())
        sliderPos = dialog.m_nSliderPos;
    return path;
}

} // namespace

uint32_t ImportSliderPosition()
{
    // Stays as it is when nothing is stored. The callers divide by 10, so 8 means a tolerance of
    // 0.8 font units.
    uint32_t position = 8;
    RegReadDWORD(kvsettings::kSectionSettings, kSliderPosName, position);
    return position;
}

void StoreImportSliderPosition(uint32_t position)
{
    RegWriteDWORD(kvsettings::kSectionSettings, kSliderPosName, position);
}

bool ImportFileIntoActiveGlyph(CKanvelDoc& doc, KvImportKind kind, const QString& path, double tolerance,
                               bool showMessages)
{
    // Images leave here because the tracer does its own redraw; going on would show the outline
    // twice. Outcomes other than Added, such as no active glyph or nothing traced, all become
    // false.
    if (kind == KvImportKind::Image)
        return TraceImageIntoActiveGlyph(doc, path, showMessages).outcome == KvImageImportResult::Added;
    if (!ReadIntoGlyph(doc, kind, path, tolerance, showMessages))
        return false;
    ShowImportedOutline(doc);
    return true;
}

KvImageImportResult TraceImageIntoActiveGlyph(CKanvelDoc& doc, const QString& path, bool showMessages)
{
    // Starts as NoGlyph with an empty message, which is what the early return below reports.
    KvImageImportResult result;
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(doc);
    // A negative index means no view of this document is active. The sign is tested before the
    // cast, since -1 as size_t would be a huge number.
    if (viewIndex < 0 || size_t(viewIndex) >= doc.m_arrViewData.size())
        return result;
    // The tracer gets the font's vertical measures and the glyph's present advance width along
    // with the picture.
    KvImageTraceTarget target;
    target.ascent = doc.m_nAscent;
    target.descent = doc.m_nDescent;
    target.unitsPerEm = doc.m_head.unitsPerEm;
    target.glyphAdvance = doc.m_arrViewData[size_t(viewIndex)].m_charData.m_nAdvanceWidth;
    std::vector<CGlyphPoint> points;
    // This -1 reaches InsertPendingOutline unchanged when the trace sets no width.
    int32_t advanceWidth = -1;
    if (!TraceImageFile(path, KvImageTraceOptions::FromSettings(), target, points, advanceWidth, &result.message)) {
        // A failure without a message shows no box even when messages are wanted; the caller
        // learns of it from the outcome alone.
        if (showMessages && !result.message.isEmpty())
            CurrentHost().MessageBox(result.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        result.outcome = KvImageImportResult::Unreadable;
        return result;
    }
    // The outline goes in as the tracing window's OK puts it: a contour left open is
    // dropped first, and the select tool takes the new contours.
    if (points.empty() || !doc.InsertPendingOutline(std::move(points), advanceWidth)) {
        result.outcome = KvImageImportResult::NothingTraced;
        return result;
    }
    ShowImportedOutline(doc);
    result.outcome = KvImageImportResult::Added;
    return result;
}

void OnFileImport(CKanvelDoc& doc, KvImportKind kind, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    // A point list has no curves to convert, so its dialog has no slider, the stored position
    // stays untouched and the tolerance is passed as 0.
    if (kind == KvImportKind::PointCsv) {
        const QString path = ChooseCsvFile(parent);
        if (!path.isEmpty())
            ImportFileIntoActiveGlyph(doc, kind, path, 0.0, true);
        return;
    }
    uint32_t sliderPos = ImportSliderPosition();
    const QString path = ChooseVectorFile(kind, parent, sliderPos);
    if (path.isEmpty())
        return;
    // Stored before the import runs, so the chosen position is kept even when the file then cannot
    // be read. A position of 25 gives a tolerance of 2.5 font units.
    StoreImportSliderPosition(sliderPos);
    ImportFileIntoActiveGlyph(doc, kind, path, double(sliderPos) / 10.0, true);
}

// Null when the current document frame is not a CMainFrame, so callers have to test the result.
CMainFrame* CurrentMainFrame()
{
    return dynamic_cast<CMainFrame*>(&CurrentDocumentFrame());
}

void OnFileImportImage(QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    // Remains 0, the box unticked, when the setting was never stored.
    uint32_t autoRun = 0;
    RegReadDWORD(kvsettings::kSectionSettings, kImportBmpAutoName, autoRun);
    QString path;
    {
        // Gone before the picture is read: a refusal then shows over the window the
        // user sees, and takes the keyboard.
        CImportBMPFileDialog dialog(CImportBMPFileDialog::ImageNameFilters(), QStringLiteral("bmp"), parent);
        dialog.setObjectName(QStringLiteral("ImportBmpDialog"));
        dialog.m_bAutoRun = autoRun != 0 ? 1 : 0;
        path = dialog.Choose();
        autoRun = dialog.m_bAutoRun ? 1 : 0;
    }
    if (path.isEmpty())
        return;
    if (CMainFrame* frame = CurrentMainFrame()) {
        if (autoRun)
            frame->ImportImageFile(path, true);
        else
            frame->OpenImageDocument(path);
    }
    // Reached only after a picture was chosen: cancelling the dialog also discards a change to its
    // box.
    RegWriteDWORD(kvsettings::kSectionSettings, kImportBmpAutoName, autoRun);
}

// Turns a base name into a code: "A" gives 0x41, "U3042" gives 0x3042, "S82A0" goes through the
// Shift-JIS conversion, "Sample" is a BadName because "ample" is not hexadecimal, and "photo" is
// skipped. The prefix letters count in upper case only.
KvFolderImportName FolderImportCharOf(const QString& name, uint32_t& code)
{
    code = 0;
    if (name.isEmpty())
        return KvFolderImportName::Skip;
    // The size counts UTF-16 units. A lone "U" or "S" is therefore the letter itself, while a
    // character beyond U+FFFF takes two units, fails this test and has to be named in the "U"
    // form.
    if (name.size() == 1) {
        code = name.front().unicode();
        return KvFolderImportName::Char;
    }
    const QChar first = name.front();
    if (first != QLatin1Char('U') && first != QLatin1Char('S'))
        return KvFolderImportName::Skip;
    const QStringView rest = QStringView(name).mid(1);
    if (!IsHexString(rest))
        return KvFolderImportName::BadName;
    // More digits than a code can have: a code no font holds.
    bool ok = false;
    const qulonglong value = rest.toULongLong(&ok, 16);
    // Oversized numbers are pinned to the largest value instead of being cut to 32 bits, which
    // could yield a valid but wrong character. "U100000041" would otherwise become 0x41; pinned,
    // it fails the range check of the folder import.
    const uint32_t number = ok && value <= 0xFFFFFFFFull ? uint32_t(value) : 0xFFFFFFFFu;
    // A Shift-JIS code has at most two bytes, so anything above 0xFFFF gives 0, meaning no
    // character.
    code = first == QLatin1Char('U') ? number : (number <= 0xFFFF ? ShiftJISToUnicodeChar(number) : 0);
    return KvFolderImportName::Char;
}

namespace {

// One search of the folder: the file pattern and the way its matches are read. The order of the
// table decides the order of import, so with U0041.csv and U0041.svg present the CSV goes into the
// glyph first.
struct FolderPass {
    KvImportKind kind;
    const char* pattern;
};

// All glyph-point lists come first, then the images, the metafiles and the drawings.
constexpr FolderPass kFolderPasses[] = {
    {KvImportKind::PointCsv, "*.csv"}, {KvImportKind::Image, "*.bmp"},    {KvImportKind::Image, "*.jpeg"},
    {KvImportKind::Image, "*.jpg"},    {KvImportKind::Image, "*.jpe"},    {KvImportKind::Image, "*.png"},
    {KvImportKind::Metafile, "*.emf"}, {KvImportKind::Svg, "*.svg"},
};

// The report lists at most this many errors less one.
constexpr int kFolderImportErrorLimit = 100;

void AddFolderImportError(KvFolderImportResult& result, const QString& line)
{
    // Counted before the test, so errors keeps the true total while the text stops growing: with
    // 150 errors the report holds the first 99.
    ++result.errors;
    if (result.errors < kFolderImportErrorLimit)
        result.report += line;
}

// The selection box goes with the selection: left standing around points no longer
// selected, its dotted frame and handles would lie exactly on the edges of a contour
// just imported (a traced rectangle) and hide it.
void UnselectActiveGlyph(CKanvelDoc& doc)
{
    if (std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(doc))
        UnselectAllPoints(*edit);
}

} // namespace

// Runs through the table of patterns and, for each file found, goes from name to code to opened
// character to import. A file that fails is passed over and the run continues; bad names and
// characters that cannot be opened are the errors reported.
KvFolderImportResult ImportFolderFiles(KvFontDocument& document, const QString& folder, bool subfolders,
                                       double tolerance)
{
    KvFolderImportResult result;
    CKanvelDoc& doc = document.Doc();
    for (const FolderPass& pass : kFolderPasses) {
        QStringList files;
        FindFilesInFolder(folder, QString::fromLatin1(pass.pattern), subfolders, files);
        for (const QString& path : files) {
            // A link may lead anywhere, outside the folder the user chose among others.
            if (QFileInfo(path).isSymLink())
                continue;
            // Removes the last suffix only: "U3042.old.svg" gives "U3042.old", which is then a bad
            // name because of the dot.
            const QString name = QFileInfo(path).completeBaseName();
            uint32_t code = 0;
            switch (FolderImportCharOf(name, code)) {
            case KvFolderImportName::Skip:
                continue;
            case KvFolderImportName::BadName:
                AddFolderImportError(result, QStringLiteral("%1 のファイル名が間違えています。\n").arg(name));
                continue;
            case KvFolderImportName::Char:
                break;
            }
            // No character belongs to this code, as with "U0" or an unmapped Shift-JIS code; the
            // file is passed over without an error.
            if (code == 0)
                continue;
            // The range test must precede the cast, since 0xFFFFFFFF would become -1 as int32_t.
            // When the character does not open, the import must not run: its contours would land
            // in whichever glyph was active before.
            if (code > 0x10FFFF
                || !OpenCharInEditor(document, false, KvCharRequest{int32_t(code), 0, 3, false})) {
                AddFolderImportError(result, QStringLiteral("Unicode %1 の文字は作成できません。\n")
                                                 .arg(QString::number(code, 16).toUpper()));
                continue;
            }
            // The return value is not used and messages are off, so imported counts opened
            // characters whether or not the file could be read.
            ImportFileIntoActiveGlyph(doc, pass.kind, path, tolerance, false);
            UnselectActiveGlyph(doc);
            ++result.imported;
        }
    }
    return result;
}

QString FolderImportSummary(const KvFolderImportResult& result)
{
    // The first error always adds a line, so an empty report means there were no errors. A folder
    // holding nothing but skipped names gets the "no matching files" text.
    if (!result.report.isEmpty())
        return result.report;
    return result.imported > 0 ? QStringLiteral("終了しました。") : QStringLiteral("該当するファイルがありませんでした。");
}

namespace {

// The handlers keep pointers to the document and to this object. KvFontDocument owns the set among
// its command groups, which keeps both alive as long as the commands can be called.
class KvFileImportCommands final : public KvCommandMap {
public:
    explicit KvFileImportCommands(KvFontDocument& document) : m_document(document)
    {
        CKanvelDoc* doc = &document.Doc();
        // A file's contours are added whole: not while a contour is being drawn.
        const auto whileOutlineClosed = [doc](KvCmdUI& ui) {
            const std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(*doc);
            ui.Enable(edit && IsOutlineClosed(edit->Char().m_arrPoints));
        };
        const std::pair<int, KvImportKind> imports[] = {
            {kvcmd::kFileImportCsv, KvImportKind::PointCsv},
            {kvcmd::kFileImportEmf, KvImportKind::Metafile},
            {kvcmd::kFileImportSvg, KvImportKind::Svg},
        };
        // The kind is copied into the handler by name: the array ends with the constructor, and a
        // structured binding cannot be captured directly before C++20.
        for (const auto& [id, kind] : imports)
            On(id, [doc, kind = kind] { OnFileImport(*doc, kind, nullptr); }, whileOutlineClosed);
        On(kvcmd::kFileImportBitmap, [] { OnFileImportImage(nullptr); }, whileOutlineClosed);
        On(kvcmd::kFileImportFolder, [this] { OnImportFolder(); }, whileOutlineClosed);
    }

private:
    void OnImportFolder()
    {
        // Filled at the first use rather than in the constructor; later runs start from the folder
        // chosen last, and a cancelled dialog does not change it.
        if (m_folder.isEmpty())
            m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        CImportFolderPickerDialog dialog(QApplication::activeWindow(), m_folder);
        dialog.setObjectName(QStringLiteral("ImportFolderDialog"));
        const QString folder = dialog.Choose();
        if (folder.isEmpty())
            return;
        m_folder = folder;
        const bool subfolders = dialog.IsIncludeSubfoldersChecked();
        // The slider position stored by the metafile and SVG dialog serves here as well, 0.8 font
        // units when there is none.
        const double tolerance = double(ImportSliderPosition()) / 10.0;
        const KvFolderImportResult result = ImportFolderFiles(m_document, m_folder, subfolders, tolerance);
        CurrentHost().MessageBox(FolderImportSummary(result), KvHost::Buttons::Ok,
                                 result.errors > 0 ? KvHost::Icon::Warning : KvHost::Icon::Information);
    }

    KvFontDocument& m_document;
    QString m_folder;   // the folder chosen last; the documents folder at first
};

} // namespace

std::unique_ptr<KvCommandTarget> MakeFileImportCommands(KvFontDocument& document)
{
    return std::make_unique<KvFileImportCommands>(document);
}
