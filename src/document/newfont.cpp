// New fonts: File > New builds the document on the built-in template of the kind
// chosen in the new-font wizard (or asked for by a script or a batch copy), with its
// names, em size and vertical metrics. The template's bytes, with the first glyph
// sized for the em, are what the first save starts from.

#include "document/newfont.h"

#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "fontfile/fontmessages.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/instancelauncher.h"
#include "platform/numbers.h"
#include "platform/serviceslot.h"
#include "platform/stringtable.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

KvServiceSlot<KvNewFontHost> g_newFontHost;

// What the last wizard run in this process ended with.
QString& RememberedJa()
{
    // One string for the whole process, created on the first call and empty until a wizard run is
    // accepted. It is returned by reference, so the same function serves for reading and for
    // storing.
    static QString holder;
    return holder;
}
QString& RememberedEn()
{
    static QString holder;
    return holder;
}

const QString kDefaultFaceNameEn = QStringLiteral("KanvelFont");
const QString kDefaultFaceNameJa = QStringLiteral("書体名未設定");
const QString kDefaultVersion = QStringLiteral("Version 1.00");
const QString kRegular = QStringLiteral("Regular");
const QString kNewFileSwitch = QStringLiteral("/NewFile");
const QString kInitialising = QStringLiteral("初期化中...");

// The unit in which the template's metrics are expressed. Every scaling below divides by it.
constexpr uint16_t kTemplateEm = 1024;
constexpr uint32_t kFirstCharJapanese = 0x3042;
constexpr uint32_t kFirstCharWestern = 0x0041;
constexpr uint32_t kFirstCharSymbol = 0xF041;
// Glyph 0's top side bearing puts the square below the ascender: its top lies at 478
// units of a 1024 em.
constexpr int32_t kSquareTopPer1024 = 478;

// v × em / 1024, truncated toward zero, kept to 16 bits.
int16_t ScaleSigned(int32_t v, uint16_t em)
{
    // The product is formed in 64 bits so that it cannot overflow before the division. Scaling
    // -205 to an em of 256 gives -52480 / 1024 = -51.25, which truncates to -51.
    return kvnum::LowInt16(int32_t(int64_t(v) * em / kTemplateEm));
}
uint16_t ScaleUnsigned(uint32_t v, uint16_t em)
{
    return uint16_t(uint64_t(v) * em / kTemplateEm);
}

// Names, first character and metrics source of each way a new font is asked for.
uint32_t ApplyNewFontNames(std::array<QString, kNameStringCount>& n, const KvNewFontSettings& s)
{
    for (QString& name : n)
        name.clear();
    n[kNameSubfamily] = kRegular;
    switch (s.origin) {
    case KvNewFontOrigin::BatchCopy:
        for (const int i : {kNameFamilyJa, kNameFamilyEn, kNameUniqueIdJa, kNameUniqueIdEn, kNameFullNameJa,
                            kNameFullNameEn, kNamePostScript, kNameTrademarkJa, kNameTrademarkEn})
            n[size_t(i)] = kDefaultFaceNameEn;
        n[kNameVersion] = kDefaultVersion;
        return kFirstCharSymbol;
    // A script supplies no names. A Japanese font gets the default Japanese face name and the
    // rights holder of the last wizard run; other kinds repeat the English name in the Japanese
    // entries and start at U+F041 or U+0041.
    case KvNewFontOrigin::Automation: {
        uint32_t first = kFirstCharJapanese;
        n[kNameFullNameEn] = kDefaultFaceNameEn;
        if (s.fontKind == kFontKindJapanese) {
            n[kNameFullNameJa] = kDefaultFaceNameJa;
            n[kNameCopyrightJa] = RememberedJa();
        } else {
            first = s.fontKind == kFontKindSymbol ? kFirstCharSymbol : kFirstCharWestern;
            n[kNameFullNameJa] = n[kNameFullNameEn];
        }
        n[kNameVersion] = kDefaultVersion;
        // The full names are settled above because the other names are copied from them here.
        n[kNameFamilyJa] = n[kNameUniqueIdJa] = n[kNameTrademarkJa] = n[kNameFullNameJa];
        n[kNameFamilyEn] = n[kNameUniqueIdEn] = n[kNameTrademarkEn] = n[kNamePostScript] = n[kNameFullNameEn];
        return first;
    }
    case KvNewFontOrigin::Wizard:
        break;
    }
    uint32_t first = kFirstCharJapanese;
    n[kNameFullNameEn] = s.faceNameEn;
    n[kNameCopyrightEn] = s.rightsHolderEn;
    n[kNameFamilyEn] = n[kNameUniqueIdEn] = n[kNamePostScript] = n[kNameTrademarkEn] = n[kNameFullNameEn];
    // Only a Japanese font uses the wizard's Japanese texts. For the other kinds those inputs are
    // ignored and the Japanese entries repeat the English ones, so both languages show the same
    // name.
    if (s.fontKind == kFontKindJapanese) {
        n[kNameFullNameJa] = s.faceNameJa;
        n[kNameCopyrightJa] = s.rightsHolderJa;
        n[kNameFamilyJa] = n[kNameUniqueIdJa] = n[kNameTrademarkJa] = n[kNameFullNameJa];
    } else {
        // Symbol fonts conventionally map their characters from U+F000, so the place of "A" (0x41)
        // is U+F041; a Western font starts at U+0041 itself.
        first = s.fontKind == kFontKindSymbol ? kFirstCharSymbol : kFirstCharWestern;
        n[kNameFullNameJa] = n[kNameFullNameEn];
        n[kNameCopyrightJa] = n[kNameCopyrightEn];
        n[kNameFamilyJa] = n[kNameFamilyEn];
        n[kNameUniqueIdJa] = n[kNameUniqueIdEn];
        n[kNameTrademarkJa] = n[kNameFullNameEn];
    }
    n[kNameVersion] = s.version;
    return first;
}

// Ends the status-bar progress however creation is left.
class NewFontProgress {
public:
    NewFontProgress() { CurrentHost().BeginProgress(kInitialising, 100); }
    ~NewFontProgress() { CurrentHost().EndProgress(); }
    NewFontProgress(const NewFontProgress&) = delete;
    NewFontProgress& operator=(const NewFontProgress&) = delete;
    void Set(int percent) { CurrentHost().SetProgress(percent); }
};

} // namespace

// ---------------------------------------------------------------------------
// Settings

KvNewFontSettings KvNewFontSettings::WizardPreset()
{
    // The settings start with what the user entered last time. The origin is not decided here: the
    // caller sets it once the wizard has been accepted.
    KvNewFontSettings s;
    s.rightsHolderJa = RememberedJa();
    s.rightsHolderEn = RememberedEn();
    return s;
}

KvNewFontSettings KvNewFontSettings::ForAutomation(int32_t fontKind, bool fixedWidth)
{
    KvNewFontSettings s;
    s.origin = KvNewFontOrigin::Automation;
    s.fontKind = fontKind;
    s.widthKind = fixedWidth ? 1 : 0;
    return s;
}

// Only the kind and the origin matter for a batch copy; the em and the vertical metrics are fixed
// when the font is created.
KvNewFontSettings KvNewFontSettings::ForBatchCopy()
{
    KvNewFontSettings s;
    s.origin = KvNewFontOrigin::BatchCopy;
    s.fontKind = kFontKindSymbol;
    return s;
}

uint16_t NewFontUnitsPerEm(int32_t emChoice)
{
    // Choice 3 gives 2048, while -1 or 5 gives 0, which the creation code rejects as an invalid
    // em. The sign is tested before the conversion to size_t, where a negative number would turn
    // into a huge one.
    constexpr std::array<uint16_t, 5> kEms = {256, 512, 1024, 2048, 4096};
    return emChoice >= 0 && size_t(emChoice) < kEms.size() ? kEms[size_t(emChoice)] : 0;
}

// Called only after the wizard has been accepted, so cancelling it leaves the previously
// remembered names alone.
void RememberNewFontRightsHolders(const QString& japanese, const QString& english)
{
    RememberedJa() = japanese;
    RememberedEn() = english;
}

QString RememberedRightsHolderJa() { return RememberedJa(); }
QString RememberedRightsHolderEn() { return RememberedEn(); }

KvNewFontHost& CurrentNewFontHost()
{
    return g_newFontHost.Current();
}

KvNewFontHost* SetNewFontHost(KvNewFontHost* host)
{
    return g_newFontHost.Install(host);
}

// ---------------------------------------------------------------------------
// The document

bool CKanvelDoc::OnNewDocument()
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    // One font per instance: a new one is made by another instance.
    if (frame.HoldsActiveDocument()) {
        // False tells the caller that this document was not created; the new font opens in the
        // other instance.
        StartNewInstance(kNewFileSwitch);
        return false;
    }
    frame.SetCurrentDocument(this);

    KvNewFontHost& host = CurrentNewFontHost();
    KvNewFontSettings settings;
    // The order sets the priority: a batch copy comes before a script's request, and the wizard
    // appears only when neither applies, so unattended runs do not stop at a dialog.
    if (host.IsBatchCopyIntoNewFont()) {
        settings = KvNewFontSettings::ForBatchCopy();
    } else if (const std::optional<KvNewFontSettings> requested = host.AutomationNewFont()) {
        settings = *requested;
        // The origin is set here whatever the request carried, because it decides later which
        // names and metrics are used.
        settings.origin = KvNewFontOrigin::Automation;
    } else {
        settings = KvNewFontSettings::WizardPreset();
        // A cancelled wizard ends creation before anything is remembered or any template is
        // opened.
        if (!host.RunNewFontWizard(settings))
            return false;
        settings.origin = KvNewFontOrigin::Wizard;
        RememberNewFontRightsHolders(settings.rightsHolderJa, settings.rightsHolderEn);
    }
    return CreateNewFont(settings);
}

// Loads a template as if it were an opened font, replaces its names and metrics, and then prepares
// the view for the first character. Invalid settings throw; a template that cannot be opened or
// read is reported to the user and gives false. By then some members have already been changed, so
// the document is not usable after a false return.
bool CKanvelDoc::CreateNewFont(const KvNewFontSettings& settings)
{
    const bool wizard = settings.origin == KvNewFontOrigin::Wizard;
    const int32_t fontKind = settings.origin == KvNewFontOrigin::BatchCopy ? kFontKindSymbol : settings.fontKind;
    // Only the wizard's em, ascent and descent are honoured. Other origins get 1024 with 880 and
    // 144, which together fill the em exactly.
    const uint16_t em = wizard ? NewFontUnitsPerEm(settings.emChoice) : kTemplateEm;
    const int32_t ascent = wizard ? settings.ascent : 880;
    const int32_t descent = wizard ? settings.descent : 144;
    // All checks come before the first member is assigned, so a throw here leaves the document as
    // it was. Ascent and descent end at 0x7FFF because they are stored as signed 16-bit values
    // below. The kind test relies on the kinds being numbered consecutively from Japanese to
    // symbol.
    if (fontKind < kFontKindJapanese || fontKind > kFontKindSymbol || em == 0 || ascent < 0 || ascent > 0x7FFF
        || descent < 0 || descent > 0x7FFF)
        throw InvalidArgumentException(QStringLiteral("new font: kind %1, em choice %2, ascent %3, descent %4")
                                           .arg(fontKind)
                                           .arg(settings.emChoice)
                                           .arg(ascent)
                                           .arg(descent));
    const bool fixedWidth = settings.widthKind == 1;
    const bool variationSequences = fontKind == kFontKindJapanese && settings.variationSequences;

    KvDocumentFrame& frame = CurrentDocumentFrame();
    m_nFontKind = fontKind;
    m_bFixedWidth = fixedWidth ? 1 : 0;
    const uint32_t firstChar = ApplyNewFontNames(m_strNames, settings);
    m_bIsCollection = 0;
    m_nChosenFont = 0;

    NewFontProgress progress;
    QString path;
    // The template is always requested for the 1024 em, whatever em was chosen; the difference is
    // made up by scaling afterwards.
    GetTemplateFontPath(fontKind, fixedWidth, variationSequences, path, false, kTemplateEm);
    KvFontFileImage image;
    try {
        image.Open(path);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    }

    const BinaryReader file = image.Reader();
    try {
        DetectFontFileKind(file);
        // A collection would need a choice between fonts, so the template has to be a single one.
        // This throw, like any other parsing error in the block, ends in the one message below.
        if (!m_bIsFont || m_bIsCollection)
            throw FontFormatError(QStringLiteral("sfnt"), 0, QStringLiteral("template is not a single TrueType font"));
        ReadOffsetTable(file);
        progress.Set(10);
        ReadTableDirectory(file);
        progress.Set(15);
        if (!CheckTableDirectory(file).isEmpty())
            throw FontFormatError(QStringLiteral("sfnt"), 0, QStringLiteral("template directory refused"));
        // Every table, so that the vertical substitutes are known too; the names
        // come from the settings instead of the template's.
        ReadFontTables(file, [&](int percent) { progress.Set(std::min(percent, 90)); });
    } catch (const KvException&) {
        CurrentHost().MessageBox(fontmsg::FileMayBeBroken(), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    // Has to run while the ascender and the em are still the template's, since the formula expects
    // an ascender in 1024 units. The scaling further down then brings the result to the chosen em.
    if (fontKind == kFontKindJapanese && HasTable(kSlotVmtx))
        BuildDefaultVmtx(m_hhea.ascender);
    DetectNativeCodeType();

    m_nDefaultTop = m_nAscent;
    m_nDefaultBottom = m_nDescent;
    // The user's values are already in units of the chosen em, so the scaling leaves these fields
    // out. The descent is stored negative in hhea and the typographic field but positive in the
    // Windows one: 144 becomes -144 and 144. A batch copy keeps the template's metrics.
    if (settings.origin != KvNewFontOrigin::BatchCopy) {
        m_hhea.ascender = m_os2.sTypoAscender = int16_t(ascent);
        m_os2.usWinAscent = uint16_t(ascent);
        m_os2.usWinDescent = uint16_t(descent);
        m_hhea.descender = m_os2.sTypoDescender = int16_t(-descent);
        m_nDefaultTop = m_nAscent = int16_t(ascent);
        m_nDefaultBottom = m_nDescent = int16_t(descent);
        if (em != kTemplateEm)
            ScaleMetricsToUnitsPerEm(em);
    }

    // The first save starts from the template, its first glyph the square of the em.
    LargeByteBuffer bytes = LargeByteBuffer::CopyOf(file.data());
    // At 1024 the template's own square already fits. For another em the new glyph is written over
    // the start of glyf, where glyph 0 lies, without moving anything, so the table offsets stay
    // valid. It is written only if it ends within the file.
    if (em != kTemplateEm && HasTable(kSlotGlyf)) {
        const auto square = NotdefSquareGlyph(em, fontKind == kFontKindJapanese);
        const uint64_t at = TableRecord(kSlotGlyf).offset;
        if (square && at + square->size() <= bytes.size())
            std::copy(square->begin(), square->end(), bytes.data() + at);
    }
    // The document gets its own copy of the bytes, as the template image goes away when this
    // function returns. The empty path keeps the template's location from being taken for the
    // document's own file.
    m_fontFile.Attach(std::move(bytes), QString());
    m_strPathName.clear();
    m_bBuiltByProgram = 1;

    // The template's glyphs are empty: nothing of them is read into the store.
    m_arrCharTbl.assign(m_maxp.numGlyphs, CCharTblData{});
    m_pointArena.Reset();
    // Marking every record as loaded keeps the empty entries as they are.
    for (CCharTblData& record : m_arrCharTbl)
        record.m_bLoaded = 1;
    progress.Set(100);

    // The code range, the variation list and the glyph lookup are worked out from the tables, so
    // this waits until the tables are final. The flags after it are taken from the same state.
    CheckCmap4EndCodes();
    UpdateCodeRange();
    BuildUnicodeIVSList();
    BuildGlyphToCodeMap();
    m_bSymbolCmapEmpty = IsSymbolCmapEmpty() ? 1 : 0;
    m_bEudcOS2Header = HasEUDCStyleOS2Header() ? 1 : 0;
    m_bMapsE000 = HasGlyphForCode(0xE000, 0, kCodeTypeUnicode) ? 1 : 0;

    // The document must already have its first view entry. It is turned to the starting character,
    // and the glyph index must be found before the view's metrics, which need that glyph's
    // advance.
    CCharData& chr = m_arrViewData.at(0).m_charData;
    chr.m_arrPoints.clear();
    chr.m_nCode = int32_t(firstChar);
    chr.m_nVariationSelector = 0;
    chr.m_nCodeType = kCodeTypeUnicode;
    chr.m_bVertical = 0;
    chr.m_nGlyphIndex = FindGlyphIndex(firstChar, 0, kCodeTypeUnicode, false);
    InitViewMetrics(0, firstChar, 0, kCodeTypeUnicode, false, m_nDefaultTop,
                    int16_t(GetAdvanceWidth(chr.m_nGlyphIndex)));
    SetGlyphOwnerView(0);
    frame.AddCreatedCharToCharTable(firstChar, kCodeTypeUnicode);
    ResetViewUndo(0);
    LoadPointLimits();

    frame.SetMainWindowTitle(FaceName() + QStringLiteral(" - ") + KvLoadString(kIdsProgramName));
    frame.RefreshZoomBox();
    return true;
}

// Converts metrics from the 1024 em to the new one in place, so it may run only once on a freshly
// read template; a second call would scale the values again. Ascender and descender fields are
// deliberately absent, since the caller has set them in the new units.
void CKanvelDoc::ScaleMetricsToUnitsPerEm(uint16_t em)
{
    m_head.unitsPerEm = em;
    m_head.xMin = ScaleSigned(m_head.xMin, em);
    m_head.yMin = ScaleSigned(m_head.yMin, em);
    m_head.xMax = ScaleSigned(m_head.xMax, em);
    m_head.yMax = ScaleSigned(m_head.yMax, em);
    m_hhea.advanceWidthMax = ScaleUnsigned(m_hhea.advanceWidthMax, em);
    m_hhea.xMaxExtent = ScaleSigned(m_hhea.xMaxExtent, em);
    m_vhea.vertTypoAscender = ScaleSigned(m_vhea.vertTypoAscender, em);
    m_vhea.vertTypoDescender = ScaleSigned(m_vhea.vertTypoDescender, em);
    m_vhea.advanceHeightMax = ScaleUnsigned(m_vhea.advanceHeightMax, em);
    m_vhea.yMaxExtent = ScaleSigned(m_vhea.yMaxExtent, em);
    // These OS/2 values share one signed type, so they go through one loop by pointer. A field
    // left out would keep its 1024-based size: a strikeout of 50 units should become 100 in a 2048
    // em.
    for (int16_t* v : {&m_os2.xAvgCharWidth, &m_os2.ySubscriptXSize, &m_os2.ySubscriptYSize, &m_os2.ySubscriptXOffset,
                       &m_os2.ySubscriptYOffset, &m_os2.ySuperscriptXSize, &m_os2.ySuperscriptYSize,
                       &m_os2.ySuperscriptXOffset, &m_os2.ySuperscriptYOffset, &m_os2.yStrikeoutSize,
                       &m_os2.yStrikeoutPosition, &m_os2.sTypoLineGap})
        *v = ScaleSigned(*v, em);
    m_post.underlinePosition = ScaleSigned(m_post.underlinePosition, em);
    m_post.underlineThickness = ScaleSigned(m_post.underlineThickness, em);
    for (sfnt_longHorMetric& m : m_hmtx.hMetrics)
        m.advanceWidth = ScaleUnsigned(m.advanceWidth, em);
    // Only glyph 0 has its bearing scaled, because it is the glyph whose square is resized. Its
    // bearing is in the first long metric, or at the head of the short list when there are no long
    // metrics.
    if (!m_hmtx.hMetrics.empty())
        m_hmtx.hMetrics.front().lsb = ScaleSigned(m_hmtx.hMetrics.front().lsb, em);
    else if (!m_hmtx.leftSideBearings.empty())
        m_hmtx.leftSideBearings.front() = ScaleSigned(m_hmtx.leftSideBearings.front(), em);
    // vmtx gets the same treatment: advance heights for every long entry, the top bearing for
    // glyph 0 alone.
    if (HasTable(kSlotVmtx)) {
        for (sfnt_longVerMetric& m : m_vmtx.vMetrics)
            m.advanceHeight = ScaleUnsigned(m.advanceHeight, em);
        if (!m_vmtx.vMetrics.empty())
            m_vmtx.vMetrics.front().topSideBearing = ScaleSigned(m_vmtx.vMetrics.front().topSideBearing, em);
        else if (!m_vmtx.topSideBearings.empty())
            m_vmtx.topSideBearings.front() = ScaleSigned(m_vmtx.topSideBearings.front(), em);
    }
}

// Gives each glyph a full em of vertical advance and a zero top bearing, except glyph 0. The
// ascender must be given in 1024 units.
void CKanvelDoc::BuildDefaultVmtx(int16_t ascender)
{
    const uint16_t em = m_head.unitsPerEm;
    m_vmtx.vMetrics.assign(m_maxp.numGlyphs, sfnt_longVerMetric{em, 0});
    m_vmtx.topSideBearings.clear();
    // The bearing is the distance from the ascender down to the square's top. With an ascender of
    // 880 and an em of 1024 it is 880 - 478 = 402. A font without glyphs has no entry to set.
    if (!m_vmtx.vMetrics.empty())
        m_vmtx.vMetrics.front().topSideBearing =
            kvnum::LowInt16(int32_t(int64_t(em) * (int32_t(ascender) - kSquareTopPer1024) / kTemplateEm));
    // Every glyph now has a long entry and the short list is empty, so the count in vhea must
    // equal the glyph count for readers to split the table correctly.
    m_vhea.numOfLongVerMetrics = m_maxp.numGlyphs;
}

