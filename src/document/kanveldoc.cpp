/*
 * Reads a document's preferences from the settings store, chooses its template font among the
 * installed fonts, and sets a document up and tears it down. The count g_liveDocuments is shared
 * by the documents of the process: the constructor raises it, the destructor lowers it, and
 * whichever document brings it to zero does the cleaning up for the whole process. The template
 * font is looked up on first use from the preferences, so these must be loaded before TemplateFont
 * is called.
 */
#include "document/kanveldoc.h"
#include "platform/fontconfigptr.h"

#include "platform/numbers.h"
#include "platform/otherinstances.h"
#include "platform/screenmetrics.h"
#include "platform/settingsstore.h"
#include "platform/tracelog.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Documents alive in this process; the last one to go stores whether the character
// table was open and resets the main frame's font state.
int g_liveDocuments = 0;

const QString kSectionSettings = QStringLiteral("Settings");
const QString kSectionDebug = QStringLiteral("Debug");

constexpr int32_t kDisplayFontHeightAt96Dpi = -34;
constexpr int kDesignDpi = 96;
constexpr uint32_t kViewGridSizeMinLimit = 1000;

// A DWORD of the store, or the default when it is missing.
uint32_t ReadDword(const QString& section, const char* name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    RegReadDWORD(section, QString::fromLatin1(name), value);
    return value;
}

// Any nonzero number becomes 1, so a stored 5 and a stored 1 mean the same to the code that uses
// the setting.
int32_t ReadNormalised(const char* name, uint32_t defaultValue)
{
    return ReadDword(kSectionSettings, name, defaultValue) != 0 ? 1 : 0;
}

int32_t ReadAsStored(const QString& section, const char* name, uint32_t defaultValue)
{
    return int32_t(ReadDword(section, name, defaultValue));
}

// A value the options sheet edits within a range: one outside it (a damaged or
// hand-edited store) reads as the default, so that nothing downstream meets it.
int32_t ReadInRange(const char* name, uint32_t defaultValue, uint32_t lowest, uint32_t highest)
{
    const uint32_t v = ReadDword(kSectionSettings, name, defaultValue);
    // Both bounds are allowed: with a range of 4 to 20 and a default of 8, 20 stays 20 and 21
    // becomes 8.
    return int32_t(v >= lowest && v <= highest ? v : defaultValue);
}

// The installed fonts of a family (fontconfig compares family names ignoring case
// and blanks, as the desktop's family names are compared).
std::unique_ptr<FcFontSet, FcFontSetDeleter> ListFamily(const QString& family)
{
    if (family.isEmpty())
        return nullptr;
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    // The typed null ends the variable argument list. FcFontList fills in only the properties
    // named here, so FC_LANG must stay for LogFontOfFamily to find the languages.
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_WEIGHT, FC_SPACING, static_cast<char*>(nullptr)));
    if (!objects)
        return nullptr;
    std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    // An empty set is reported as null too, so a caller that gets a set may use fonts[0] without
    // checking the count.
    if (!set || set->nfont == 0)
        return nullptr;
    return set;
}

bool IsInstalledFamily(const QString& family)
{
    return ListFamily(family) != nullptr;
}

// The Japanese serif family the font configuration prefers; empty when none.
QString PreferredJapaneseSerifFamily()
{
    FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("serif:lang=ja")));
    if (!pattern)
        return {};
    // FcFontMatch needs both substitutions first: the configuration's rules bring in the real
    // families behind "serif", and the defaults fill in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch || !family)
        return {};
    // The text belongs to match, so it is copied before match is released on return.
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

// The first enumerated font of the family as a font request; only the face name when
// none is found.
KvLogFont LogFontOfFamily(const QString& family)
{
    KvLogFont lf;
    lf.lfFaceName = family.left(kLogFontFaceNameMax);
    const auto set = ListFamily(family);
    if (!set)
        return lf;
    const FcPattern* font = set->fonts[0];
    lf.lfWeight = kFontWeightNormal;
    FcLangSet* langs = nullptr;
    // A font that covers Japanese for another territory counts as well, since only
    // FcLangDifferentLang rules it out.
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs
        && FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang) {
        lf.lfCharSet = kShiftJisCharset;
    } else {
        lf.lfCharSet = kAnsiCharset;
    }
    return lf;
}

} // namespace

// ---------------------------------------------------------------------------
// Preferences

void KvDocPreferences::Load()
{
    nGridSize = ReadInRange("nGridSize", 4, 1, 100);
    bSnapToGrid = ReadNormalised("bSnapToGrid", 1);
    bAdjustGrid = ReadNormalised("bAdjustGrid", 1);
    const uint32_t gridMin = ReadDword(kSectionSettings, "nViewGridSizeMin", 8);
    // Too small a value falls back to 8, but too large a one is capped instead of reset: 1 gives
    // 8, 20 stays 20, 5000 gives 1000.
    nViewGridSizeMin = int32_t(gridMin >= kViewGridSizeMinLimit ? kViewGridSizeMinLimit : gridMin < 2 ? 8 : gridMin);
    bEnableInternalClickSelRect = ReadNormalised("bEnableInternalClickSelRect", 1);
    bEnableClickSelectLine = ReadNormalised("bEnableClickSelectLine", 1);
    bDispSelectLineBold = ReadNormalised("bDispSelectLineBold", 1);
    bDispSelectPointBold = ReadNormalised("bDispSelectPointBold", 1);
    bDispTmplFontWhenNoPoint = ReadNormalised("bDispTmplFontWhenNoPoint", 0);
    bAddHint = ReadNormalised("bAddHint", 1);
    bAutoOnRetouchRotate = ReadAsStored(kSectionSettings, "bAutoOnRetouchRotate", 0);
    bEnableDragContourLine = ReadNormalised("bEnableDragContourLine", 1);
    bDrawCoordinateValue = ReadNormalised("bDrawCoordinateValue", 0);
    EmbeddedBitmapSeparately = ReadAsStored(kSectionDebug, "EmbeddedBitmapSeparately", 0);
    PasteTolerance = ReadInRange("PasteTolerance", 8, 4, 20);
    bSetWidthBySideBearing = ReadNormalised("bSetWidthBySideBearing", 0);
    bSetHeightBySideBearing = ReadNormalised("bSetHeightBySideBearing", 0);
    bVertCenterIsHalfWidth = ReadNormalised("bVertCenterIsHalfWidth", 1);
    nSelectGaijiCodeDlgCodeKind = ReadAsStored(kSectionSettings, "nSelectGaijiCodeDlgCodeKind", 0);
    nFntSlctDlgCodeKind = ReadAsStored(kSectionSettings, "nFntSlctDlgCodeKind", 0);
    bSaveRegBoundingBoxOffset = ReadAsStored(kSectionSettings, "bSaveRegBoundingBoxOffset", 0);
    // Stays zero unless saving is on and the text parses, so a second Load does not keep older
    // offsets.
    nBoundingBoxOffset = {};
    if (bSaveRegBoundingBoxOffset) {
        QString text;
        std::array<int32_t, 4> offsets{};
        if (RegReadString(kSectionSettings, QStringLiteral("nBoundingBoxOffset"), text) && ParseFourIntegers(text, offsets))
            nBoundingBoxOffset = offsets;
    }
    TemplateFontName.clear();
    RegReadString(kSectionSettings, QStringLiteral("TemplateFontName"), TemplateFontName);
    EditVert = ReadAsStored(kSectionDebug, "EditVert", 0);
    EnableInstalledSave = ReadAsStored(kSectionDebug, "EnableInstalledSave", 0);
    nPointDblClkMode = ReadInRange("nPointDblClkMode", 1, 0, 4);
    nContourDblClkMode = ReadInRange("nContourDblClkMode", 1, 0, 2);
}

bool ParseFourIntegers(const QString& text, std::array<int32_t, 4>& values)
{
    // Parsed aside and copied at the end, so values is unchanged on failure. "1, -2,+3,4" gives 1,
    // -2, 3, 4; a blank before a comma fails, and text after the fourth number is ignored.
    std::array<int32_t, 4> parsed{};
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (size_t k = 0; k < parsed.size(); ++k) {
        if (k > 0) {
            if (i >= n || text[i] != u',')
                return false;
            ++i;
        }
        while (i < n && text[i].isSpace())
            ++i;
        bool negative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            negative = text[i] == u'-';
            ++i;
        }
        if (i >= n || text[i] < u'0' || text[i] > u'9')
            return false;
        int64_t v = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            // Capping at 2^32 on each digit keeps v * 10 within 64 bits however long the number
            // is, yet leaves it outside the 32-bit range, so 99999999999 ends as INT32_MAX.
            v = std::min<int64_t>(v * 10 + (text[i].unicode() - u'0'), int64_t(1) << 32);   // large values clamp below
            ++i;
        }
        if (negative)
            v = -v;
        parsed[k] = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    values = parsed;
    return true;
}

// ---------------------------------------------------------------------------
// Construction and tear-down

KvLogFont CKanvelDoc::FindTemplateFont(const QString& storedName)
{
    // Tried in turn: the stored name if it is installed, the two families named below, then
    // fontconfig's own preference. If all of them fail, name stays empty and the request has no
    // face name.
    QString name = storedName;
    if (!name.isEmpty() && !IsInstalledFamily(name))
        name.clear();
    if (name.isEmpty()) {
        for (const QString& candidate : {QStringLiteral("游明朝"), QStringLiteral("ＭＳ 明朝")}) {
            if (IsInstalledFamily(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    if (name.isEmpty())
        name = PreferredJapaneseSerifFamily();
    return LogFontOfFamily(name);
}

KvLogFont& CKanvelDoc::TemplateFont()
{
    // The search runs once and its result is kept; a later change of TemplateFontName is not
    // picked up while m_lfTemplate is set. The reference lets a caller alter the kept font.
    if (!m_lfTemplate)
        m_lfTemplate = FindTemplateFont(m_prefs.TemplateFontName);
    return *m_lfTemplate;
}

// Once the delegated constructor has finished, the object counts as built: if Load throws, the
// destructor still runs and takes back the count and the automation lock.
CKanvelDoc::CKanvelDoc() : CKanvelDoc(WithoutPreferences{})
{
    m_prefs.Load();
}

CKanvelDoc::CKanvelDoc(WithoutPreferences)
{
    // One view state exists from the start; edit windows refer to it by index 0.
    m_arrViewData.emplace_back();

    m_nTableSlots.fill(-1);
    m_head.unitsPerEm = 1024;

    const int dpiY = ScreenDpiY();
    // Scales the height with the screen, so the text keeps its physical size: at 144 dpi, -34
    // becomes -51.
    m_lfDisplay.lfHeight = kvnum::Round(double(kDisplayFontHeightAt96Dpi) * dpiY / kDesignDpi);
    m_lfDisplay.lfCharSet = kShiftJisCharset;

    ++g_liveDocuments;
    KvDocumentAutomation& automation = CurrentDocumentAutomation();
    m_bOpenedByAutomation = automation.IsAutomationCall() ? 1 : 0;
    automation.LockAutomation();
    // Kept so that the destructor unlocks the very object locked here, whatever
    // CurrentDocumentAutomation returns by then.
    m_pAutomationLock = &automation;
    WriteTraceLog(__FILE__, __LINE__, QStringLiteral("コンストラクタ実行"), "CKanvelDoc");
}

CKanvelDoc::~CKanvelDoc()
{
    RemoveTemporaryFont(true);   // the installed copy goes with the document
    for (const QString& path : std::as_const(m_arrTempFiles))
        QFile::remove(path);   // a file that cannot be deleted is left behind

    KvDocumentFrame& frame = CurrentDocumentFrame();
    --g_liveDocuments;
    if (g_liveDocuments == 0) {
        if (frame.HasMainFrame()) {
            // Must come before CloseCharTableWnd below, which would lose the state to be stored.
            RegWriteDWORD(kSectionSettings, QStringLiteral("CharTableWndOpen"), frame.IsCharTableWndOpen() ? 1 : 0);
            frame.ClearCurrentDocument(this);
            frame.CloseCharTableWnd();
            frame.ResetEudcState();
        }
        CurrentOtherInstances().ClearSharedOpenFilePath();
    }

    // Released here and not with the other members, so the windows go while the rest of the
    // document still exists and the automation lock is still held.
    m_pRelationshipWnd.reset();
    m_pPreviewWnd.reset();

    if (m_pAutomationLock)
        m_pAutomationLock->UnlockAutomation();
    WriteTraceLog(__FILE__, __LINE__, QStringLiteral("デストラクタ実行"), "~CKanvelDoc");
}

int CKanvelDoc::LiveDocumentCount()
{
    return g_liveDocuments;
}

QString CKanvelDoc::FaceName() const
{
    return m_strNames[kNameFullNameJa].isEmpty() ? m_strNames[kNameFullNameEn] : m_strNames[kNameFullNameJa];
}

QStringList CKanvelDoc::TypefaceNames() const
{
    QStringList names;
    for (const QString& name : {FaceName(), m_strNames[kNameFamilyJa], m_strNames[kNameFamilyEn]}) {
        // A family name equal to the full name is listed once, and the full name keeps the first
        // place.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}
