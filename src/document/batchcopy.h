#pragma once
// The batch copy without its dialog: many characters copied from one TrueType font
// file into another (an existing font made by this program, or a new one built on
// the template for the source's kind), rescaled to the destination's em, optionally
// through a glyph filter, with their variation-sequence and vertical forms and their
// embedded bitmaps. Both fonts are window-less documents; the destination is laid
// out in memory once at the end and replaces its file through a safe save, so a
// refusal, a failure, a cancel or a quit leaves an existing destination as it was
// and creates no new one.
//
// Messages and questions go through the host (platform/host.h); what needs the main
// window (the usage notice with its check box, the progress window and its cancel,
// the end of the program) through KvBatchCopyUi.

#include "document/chardata.h"
#include "document/valuetypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKanvelDoc;
class PluginLibrary;

// One row of a code list: source and destination characters (with selectors, 0 for
// none) and whether the horizontal and the vertical glyph are wanted.
struct KvCopyRow {
    uint32_t sourceCode = 0;
    uint32_t sourceSelector = 0;
    uint32_t destCode = 0;
    uint32_t destSelector = 0;
    bool horizontal = true;
    bool vertical = true;
};

// Width kind of a new destination.
enum class KvCopyWidthKind { Proportional = 0, Monospaced = 1, AsSource = 2 };

struct KvBatchCopySettings {
    QString sourcePath;
    QString destinationPath;
    int32_t codeType = kCodeTypeUnicode;   // 1 Shift-JIS, 2 JIS, 3 Unicode
    // Range copy (no list): all codes, or rangeStart..rangeEnd into the same codes or
    // from destinationStart on.
    bool allCodes = true;
    bool sameCodes = true;
    uint32_t rangeStart = 0;
    uint32_t rangeEnd = 0;
    uint32_t destinationStart = 0;
    // List copy: the rows, read by the caller from the list file.
    bool useList = false;
    std::vector<KvCopyRow> rows;
    // A new destination.
    uint16_t unitsPerEm = 1024;
    KvCopyWidthKind widthKind = KvCopyWidthKind::AsSource;
    bool sameMetrics = true;   // ascent and descent from the source, scaled
    int32_t ascent = 880;
    int32_t descent = 144;
    bool eudcFile = false;
    // Options.
    bool copyBitmaps = false;
    QString filterPath;        // the filter's library; empty for none
};

// What the run needs of the main window. The defaults suit a run without one.
class KvBatchCopyUi {
public:
    virtual ~KvBatchCopyUi() = default;
    // The usage-terms notice; false when the user cancels. dontShowAgain: the box
    // "次回から表示しない" was ticked (kept also when cancelled).
    virtual bool ConfirmUsageNotice(bool& dontShowAgain)
    {
        dontShowAgain = false;
        return true;
    }
    // The copy has begun (the progress window opens) and has ended (it closes).
    virtual void BeginCopy() {}
    virtual void EndCopy() {}
    // The code being copied and how far the copy is, in percent.
    virtual void Progress(uint32_t code, int percent)
    {
        (void)code;
        (void)percent;
    }
    // Keeps the user interface alive; false when the program is ending.
    virtual bool Pump() { return true; }
    // Non-zero when the copy is to stop: 1 cancelled, 2 the main window closes, 3 the
    // session ends.
    virtual int AbortState() const { return 0; }
};

enum class KvBatchCopyOutcome {
    Written,     // the destination holds the copy
    Refused,     // stopped before copying (a message said why)
    Cancelled,   // cancelled, or the program is ending; nothing written
    Failed,      // a failure during the copy or the write (reported); nothing written
};

// The registry value that hides the usage notice.
inline const QString kSectionFontFileCopy = QStringLiteral("FontFileCopy");
inline const QString kValueNotDispNoticeCopyDlg = QStringLiteral("NotDispNoticeCopyDlg");

// The whole run. Never throws: a file error or memory exhaustion is reported and
// ends it as Failed.
KvBatchCopyOutcome RunBatchCopy(KvBatchCopySettings settings, KvBatchCopyUi& ui);

// The units per em of the font a copy into path would write into: the file there
// (".ttf" added to a name without one) read as the copy reads it. 0 when there is
// no such file or it cannot be read (the reader's message shown).
uint16_t ReadDestinationUnitsPerEm(const QString& path);

// The counts of a run, for tests and the developer tool.
struct KvBatchCopyStats {
    int copied = 0;        // glyphs written (horizontal, variants and vertical)
    int characters = 0;    // characters with at least one glyph copied
};
const KvBatchCopyStats& LastBatchCopyStats();

// Glyph transfer results.
inline constexpr int kCopyNothing = 1;
inline constexpr int kCopyDone = 2;
inline constexpr int kCopyFatal = 3;

// One character from source to destination (the horizontal glyph with its variation
// sequences, then the vertical glyph), with the filter (null for none) and the
// bitmaps when asked. kCopyNothing, kCopyDone, or kCopyFatal when the filter failed.
int BatchCopyGlyph(CKanvelDoc& source, CKanvelDoc& dest, uint32_t sourceCode, uint32_t destCode, int32_t codeType,
                   bool horizontal, bool vertical, const PluginLibrary* filter, bool copyBitmaps);
// One variation sequence (Unicode) from source to destination.
int BatchCopyVariantGlyph(CKanvelDoc& source, CKanvelDoc& dest, uint32_t sourceCode, uint32_t sourceSelector,
                          uint32_t destCode, uint32_t destSelector, const PluginLibrary* filter);
// The embedded bitmaps of one glyph pair, strike by strike of equal size.
void BatchCopyEmbeddedBitmaps(CKanvelDoc& source, CKanvelDoc& dest, uint16_t sourceGlyph, uint16_t destGlyph,
                              uint32_t destCode);
