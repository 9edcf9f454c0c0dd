// Opening a font file into the document: the checks before the file is touched,
// the load routine (container, tables in a fixed order with progress, the derived
// lookup data, the first character in view state 0), the refusals with their
// messages, and the choice of a collection member.

#include "platform/checkedarray.h"
#include "platform/codeconvert.h"
#include "document/documentautomation.h"
#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"
#include "platform/fontresources.h"
#include "fontfile/fontmessages.h"
#include "fontfile/opentypeids.h"
#include "fontfile/readbudget.h"
#include "platform/codepage932.h"
#include "platform/host.h"
#include "platform/otherinstances.h"
#include "platform/safesavefile.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// String-table ids.
constexpr int kIdsFailedToOpenDocument = 61697;   // "%1" the file name, "%2" the cause

const QString kSystemDefaultEudcLink = QStringLiteral("SystemDefaultEUDCFont");

QString SystemDefaultEudcDisplayName() { return QStringLiteral("Windows標準"); }
QString DefaultEudcFaceName() { return QStringLiteral("ＭＳ Ｐゴシック"); }
QString InitialisingText() { return QStringLiteral("初期化中..."); }
QString ReadingText() { return QStringLiteral("読み込み中..."); }
QString CompositeInstructionsNotice()
{
    return QStringLiteral("この文字はフォント内に描画命令を持っているため、正常に表示できません。\n"
                          "（このフォーマットには対応していません。）");
}

// The name a collection member has when it carries no Windows full name.
const QByteArray kUnnamedMember = QByteArrayLiteral("????");
// The Shift-JIS text of a member's full name is kept in a buffer of this many bytes,
// its terminating zero included.
constexpr qsizetype kMemberNameBufferBytes = 512;

// A path as the file system knows it, so that two spellings of one file compare equal.
void ShowMessage(const QString& text)
{
    CurrentHost().MessageBox(text);
}

// The framework's report of a document that could not be opened.
void ReportOpenFailure(const QString& path, const FileException& e)
{
    CurrentHost().MessageBox(KvFormatString(kIdsFailedToOpenDocument, QFileInfo(path).fileName(),
                                            FileErrorCauseText(e)),
                             KvHost::Buttons::Ok, KvHost::Icon::Error);
}

// Ends the status-bar progress however the load routine is left.
class ProgressScope {
public:
    explicit ProgressScope(const QString& text) { CurrentHost().BeginProgress(text, 100); }
    ~ProgressScope() { End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void Set(int percent) { CurrentHost().SetProgress(percent); }
    void End()
    {
        if (m_bActive)
            CurrentHost().EndProgress();
        m_bActive = false;
    }

private:
    bool m_bActive = true;
};

// The full name of the collection member whose offset table is at memberOffset:
// name ID 4 by the preference below, a Windows name converted to Shift-JIS (at most
// what the name buffer holds, as a Macintosh name's bytes are) and back;
// "????" without such a record. Nothing when the member's directory or one of its
// tables does not lie inside the file, when its name table is damaged, or when the
// reading budget of the whole collection is spent.
std::optional<QString> ReadMemberFullName(const BinaryReader& file, uint32_t memberOffset, ReadBudget& budget)
{
    try {
        const sfnt_OffsetTable offsetTable = sfnt_OffsetTable::Parse(file, memberOffset);
        const size_t count = std::min<size_t>(offsetTable.numTables, size_t(kMaxTableRecords));
        BinaryReader directory =
            file.slice(size_t(memberOffset) + sfnt_OffsetTable::kSize, count * sfnt_TableRecord::kSize);
        budget.Spend(directory, directory.size());
        std::optional<sfnt_TableRecord> nameRecord;
        for (size_t i = 0; i < count; ++i) {
            const sfnt_TableRecord r = sfnt_TableRecord::Parse(directory);
            if (!r.IsInside(file.size()))
                return std::nullopt;
            if (r.TagValue() == MakeTag('n', 'a', 'm', 'e'))
                nameRecord = r;   // a tag met twice: the later record counts, as for the document
        }
        QByteArray sjis = kUnnamedMember;
        if (nameRecord) {
            const BinaryReader table = TableBytes(file, *nameRecord);
            budget.Spend(table, table.size());
            const sfnt_name name = sfnt_name::Parse(table);
            // The full name in this order of preference, the first record in table
            // order of each: Windows Japanese, Macintosh Japanese, any Windows, any
            // Macintosh.
            struct Preference {
                uint16_t platformID;
                int languageID;   // -1: any
            };
            constexpr Preference kPreferences[] = {{kPlatformWindows, kWindowsLanguageJapanese},
                                                   {kPlatformMacintosh, kMacLanguageJapanese},
                                                   {kPlatformWindows, -1},
                                                   {kPlatformMacintosh, -1}};
            std::optional<size_t> chosen;
            for (const Preference& p : kPreferences) {
                for (size_t i = 0; i < name.nameRecords.size() && !chosen; ++i) {
                    const sfnt_NameRecord& r = name.nameRecords[i];
                    if (r.platformID == p.platformID && r.nameID == kNameIDFullName
                        && (p.languageID < 0 || r.languageID == p.languageID))
                        chosen = i;
                }
                if (chosen)
                    break;
            }
            // A name of up to 65535 bytes meets a fixed buffer here: the conversion
            // stops at the buffer's end (a Macintosh name's bytes are cut there too).
            if (chosen && name.nameRecords[*chosen].platformID == kPlatformWindows)
                sjis = UTF16BEToShiftJIS(name.strings[*chosen], kMemberNameBufferBytes - 1);
            else if (chosen)
                sjis = QByteArray(name.strings[*chosen]).left(kMemberNameBufferBytes - 1);
        }
        return Cp932ToUnicodeLossy(sjis);
    } catch (const FontFormatError&) {
        return std::nullopt;
    }
}

// Bounds the bytes read for the names of a collection's members: members may share
// their tables, and a crafted collection of a million members all pointing at one
// large name table would otherwise be read a million times.
ReadBudget MemberNameBudget(const BinaryReader& file)
{
    return ReadBudget(file.size(), 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The framework's open

bool CKanvelDoc::OnOpenDocument(const QString& path)
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    KvOtherInstances& instances = CurrentOtherInstances();
    KvFontResources& fonts = CurrentFontResources();

    // Each member of a collection may be open in another instance, so a collection is
    // never handed over to one.
    if (!path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive) && instances.BringInstanceWithFileToFront(path))
        return false;
    // One font per instance: a second one opens in a new instance.
    if (frame.HoldsActiveDocument()) {
        instances.StartInstanceWithFile(path);
        return false;
    }
    frame.SetCurrentDocument(this);
    // A save of this font that was killed before it could replace the file left its
    // complete but unused copy beside it; no live save holds it any more.
    SafeSaveFile::RemoveAbandonedTemps(path);

    // Whether the file is an installed font is read from the whole list of installed
    // fonts, which at start costs more than reading the font. A file outside the font
    // folders is one only through a link from them to it: its check waits until the
    // window is on the screen (the answer only enables or disables commands).
    const auto checkInstalled = [this, path] {
        for (const CInstalledFont& font : CurrentFontResources().InstalledFonts()) {
            if (IsSameFilePath(font.m_strFullPath, path)) {
                m_bInstalledFont = 1;
                m_strInstalledFaceName = font.m_strFaceName;
                if (IsInProtectedFolder(path))
                    m_bProtectedLocation = 1;
                break;
            }
        }
    };
    if (fonts.MayBeInstalledFontFile(path))
        checkInstalled();
    else
        frame.RunAfterFirstFrame(*this, checkInstalled);

    if (!frame.IsEudcMode()) {
        for (const KvEudcLink& link : fonts.EudcLinks()) {
            if (!IsSameFilePath(link.m_strFilePath, path))
                continue;
            frame.EnterEudcMode();
            if (link.m_strTypeface == kSystemDefaultEudcLink) {
                QString face = frame.ChooseTypefaceForEudcLink();
                if (face.isEmpty())
                    face = DefaultEudcFaceName();
                frame.SetLinkedTypeface(SystemDefaultEudcDisplayName(), face);
            } else {
                frame.SetLinkedTypeface(link.m_strTypeface, link.m_strTypeface);
            }
            break;
        }
    }
    if (path.endsWith(QLatin1String(".tte"), Qt::CaseInsensitive))
        frame.EnterEudcMode();
    if (frame.IsEudcMode())
        m_prefs.nFntSlctDlgCodeKind = kCodeTypeUnicode;

    m_bLoadFailed = 0;
    try {
        FileException error(FileException::none, path);
        std::unique_ptr<ByteFile> file = GetFile(path, DiskFile::OpenMode::read, &error);
        if (!file) {
            ReportOpenFailure(path, error);
            return false;
        }
        // An empty file is read like any other, so that the load routine refuses it.
        m_fontFile.Load(*file);
        file->Close();
        Serialize(m_fontFile);
    } catch (const FileException& e) {
        m_fontFile.Close();
        ReportOpenFailure(path, e);
        return false;
    } catch (const KvException&) {
        m_fontFile.Close();
        ReportOpenFailure(path, FileException(FileException::genericException, path));
        return false;
    } catch (const std::bad_alloc&) {
        m_fontFile.Close();
        ReportOpenFailure(path, FileException(FileException::genericException, path));
        return false;
    }

    if (m_bLoadFailed) {
        m_fontFile.Close();
        return false;
    }
    // What the save compares to tell whether someone else changed the file meanwhile.
    const QFileInfo info(path);
    m_nFileTime = info.lastModified().toSecsSinceEpoch();
    m_nFileSize = int64_t(m_fontFile.GetLength());
    SetPathName(path);
    instances.SetSharedOpenFilePath(m_strPathName);
    return true;
}

void CKanvelDoc::SetPathName(const QString& path)
{
    m_strPathName = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::unique_ptr<ByteFile> CKanvelDoc::GetFile(const QString& path, DiskFile::OpenMode mode, FileException* error)
{
    // Reading opens the file itself. Writing goes through the save path's safe-save
    // file, never straight over the font.
    if (mode != DiskFile::OpenMode::read) {
        if (error)
            *error = FileException(FileException::accessDenied, path);
        return nullptr;
    }
    try {
        return std::make_unique<DiskFile>(path, mode);
    } catch (const FileException& e) {
        if (error)
            *error = e;
        return nullptr;
    }
}

void CKanvelDoc::Serialize(const KvFontFileImage& file)
{
    m_bLoadFailed = 0;
    if (!ReadFontFile(file.Reader())) {
        m_bLoadFailed = 1;
        return;
    }
    KvDocumentFrame& frame = CurrentDocumentFrame();
    if (!frame.IsEudcMode()) {
        uint32_t charTableOpen = 0;
        RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), charTableOpen);
        if (charTableOpen != 0)
            frame.PostShowCharTable();
    }
    UpdateMainWindowTitle(file.GetFilePath());
}

void CKanvelDoc::UpdateMainWindowTitle(const QString& path)
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    const QString name = frame.IsEudcMode() ? QStringLiteral("外字(") + frame.EudcDisplayName() + QLatin1Char(')')
                                            : FaceName();
    const QString title = name + QStringLiteral(" [") + QFileInfo(path).absoluteFilePath() + QStringLiteral("] - ")
                          + KvLoadString(kIdsProgramName);
    if (frame.MainWindowTitle() != title)
        frame.SetMainWindowTitle(title);
}

// ---------------------------------------------------------------------------
// The load routine

namespace {

// The steps of the load routine and what passes between them. A step that refuses
// the font says why (or, for a member choice left undone, nothing) and returns false.
// The progress it begins ends before any message, or with the load however it is left.
class FontLoad {
public:
    FontLoad(CKanvelDoc& doc, const BinaryReader& file, KvDocumentFrame& frame)
        : m_doc(doc), m_file(file), m_frame(frame), m_eudcMode(frame.IsEudcMode())
    {
    }

    bool EudcMode() const { return m_eudcMode; }

    // A file that is not a TrueType font is refused, and in gaiji mode the message
    // says whether it is a PostScript-flavoured one.
    bool CheckFileKind()
    {
        m_doc.DetectFontFileKind(m_file);
        if (m_doc.m_bIsFont)
            return true;
        if (!m_eudcMode)
            ShowMessage(fontmsg::NotTrueType());
        else
            ShowMessage(FileSignature(m_file) == kTagOtto ? fontmsg::GaijiIsPostScript() : fontmsg::GaijiNotTrueType());
        return false;
    }

    // The member to open, its offset table and its table directory, which must hold
    // what the program needs; a structure outside the file means a broken file.
    bool ReadContainer()
    {
        try {
            if (!ChooseMember())
                return false;
            m_doc.ReadOffsetTable(m_file);
            m_doc.ReadTableDirectory(m_file);
            const QString refusal = m_doc.CheckTableDirectory(m_file);
            if (!refusal.isEmpty()) {
                ShowMessage(refusal);
                return false;
            }
        } catch (const FontFormatError&) {
            ShowMessage(fontmsg::FileMayBeBroken());
            return false;
        }
        return true;
    }

    // Every table the document keeps, with progress from here on.
    bool ReadTables()
    {
        try {
            m_progress.emplace(m_eudcMode && m_frame.IsNewGaijiFontCreated() ? InitialisingText() : ReadingText());
            m_progress->Set(5);
            m_doc.ReadFontTables(m_file, [this](int percent) {
                m_progress->Set(percent);
                if (percent == 50) {
                    // The name strings are taken from the name records as soon as those are read.
                    m_doc.ReadNameStrings();
                    m_progress->Set(55);
                    m_progress->Set(60);
                }
            });
        } catch (const SharedDataBeyondReason&) {
            return Refuse(fontmsg::FileMayBeBroken());
        } catch (const FontFormatError&) {
            // A table shorter than its fields: the read that ran past its end fails, and
            // the font is refused rather than opened with part of a table.
            return Refuse(fontmsg::ReadError());
        }
        return true;
    }

    // The first character's outline into view state 0; the top its metrics are
    // measured from (the glyph's own top when it has an outline).
    int16_t ReadFirstOutline(uint32_t firstChar)
    {
        m_doc.m_bCompositeWithInstructions = 0;   // the notice is about this glyph alone
        int16_t top = m_doc.m_nDefaultTop;
        CCharData& chr = m_doc.m_arrViewData.at(0).m_charData;
        chr.m_arrPoints.clear();
        if (m_doc.HasSavedOutlineForCode(firstChar, 0, kCodeTypeUnicode, false)) {
            m_doc.ReadGlyph(chr.m_arrPoints, firstChar, 0, kCodeTypeUnicode, false, m_file);
            top = m_doc.m_lastGlyphHeader.yMax;
        }
        return top;
    }

    // Whether U+E000 has a glyph, and the store with one unloaded record per glyph (the
    // first glyph lives in the view state until it is committed).
    void PrepareGlyphStore()
    {
        if (m_doc.HasGlyphForCode(0xE000, 0, kCodeTypeUnicode))
            m_doc.m_bMapsE000 = 1;
        m_doc.m_arrCharTbl.assign(m_doc.m_maxp.numGlyphs, CCharTblData{});
        // Nothing of the store points into the arena any more.
        m_doc.m_pointArena.Reset(
            PointArenaSizeForGlyf(m_doc.HasTable(kSlotGlyf) ? m_doc.TableRecord(kSlotGlyf).length : 0));
        m_progress->Set(100);
    }

    // View state 0 shows the first character, with its metrics and the data range.
    void ShowFirstCharacter(uint32_t firstChar, uint16_t glyph, int16_t top)
    {
        CCharData& chr = m_doc.m_arrViewData.at(0).m_charData;
        chr.m_nCode = int32_t(firstChar);
        chr.m_nVariationSelector = 0;
        chr.m_nCodeType = kCodeTypeUnicode;
        chr.m_bVertical = 0;
        chr.m_nGlyphIndex = glyph;
        m_doc.InitViewMetrics(0, firstChar, 0, kCodeTypeUnicode, false, top, int16_t(m_doc.GetAdvanceWidth(glyph)));
        m_doc.SetGlyphOwnerView(0);
        m_frame.AddCreatedCharToCharTable(firstChar, kCodeTypeUnicode);
        m_doc.LoadPointLimits();
    }

    // The progress ends before any notice or message.
    void EndProgress() { m_progress.reset(); }

    // A composite first glyph with instructions is not shown as the font means it: the
    // user is told once, unless a script opened the font.
    void OfferCompositeNotice()
    {
        if (m_doc.m_bCompositeWithInstructions && !m_doc.m_bHideCompositeNotice && !m_doc.m_bOpenedByAutomation) {
            if (CurrentHost().ShowNoticeWithDontShowAgain(KvLoadString(kIdsProgramName), CompositeInstructionsNotice()))
                m_doc.m_bHideCompositeNotice = 1;
        }
    }

    // Refuses the font with message, the progress ended first.
    bool Refuse(const QString& message)
    {
        EndProgress();
        ShowMessage(message);
        return false;
    }

private:
    // In a collection, the member a script names or the user picks; false when none
    // was (nothing is said). A member index past the members opens the first.
    bool ChooseMember()
    {
        m_doc.m_nChosenFont = 0;
        if (!m_doc.m_bIsCollection)
            return true;
        m_doc.ReadTtcHeader(m_file);
        const std::optional<int> member = m_doc.m_bOpenedByAutomation ? RequestedMember() : PickedMember();
        if (!member)
            return false;
        m_doc.m_nChosenFont = IsValidIndex(*member, m_doc.m_ttcHeader.offsets.size()) ? *member : 0;
        return true;
    }

    // A script gives the member's full name or its index; anything else opens nothing.
    std::optional<int> RequestedMember() const
    {
        const QVariant requested = CurrentDocumentAutomation().AutomationFontMember();
        switch (requested.typeId()) {
        case QMetaType::QString: {
            const int member = m_doc.FindTTCMemberByName(requested.toString(), m_file);
            if (member < 0)
                return std::nullopt;
            return member;
        }
        case QMetaType::Short:
        case QMetaType::Int:
            return requested.toInt();
        default:
            return std::nullopt;
        }
    }

    // The member dialog lists the members' full names; cancelled, it opens nothing.
    std::optional<int> PickedMember() const
    {
        // A member whose tables leave the file makes the whole collection suspect: the
        // dialog closes as cancelled and nothing is opened.
        const std::optional<QStringList> names = m_doc.ReadCollectionMemberList(m_file);
        if (!names) {
            CurrentHost().MessageBox(QStringLiteral("ファイルが壊れている可能性があります。"), KvHost::Buttons::Ok,
                                     KvHost::Icon::Information);
            return std::nullopt;
        }
        const int member = CurrentHost().ChooseCollectionMember(*names);
        if (member < 0)
            return std::nullopt;
        return member;
    }

    CKanvelDoc& m_doc;
    const BinaryReader& m_file;
    KvDocumentFrame& m_frame;
    const bool m_eudcMode;
    std::optional<ProgressScope> m_progress;   // begun with the tables
};

} // namespace

bool CKanvelDoc::DeriveLookupData()
{
    // A font's default vertical metrics, for glyphs without vertical metrics of their own.
    m_nDefaultTop = m_nAscent;
    m_nDefaultBottom = m_nDescent;

    DetectNativeCodeType();
    CheckCmap4EndCodes();
    UpdateCodeRange();
    const bool fontKindKnown = DetectFontKind();
    BuildUnicodeIVSList();
    BuildGlyphToCodeMap();
    CmapChanged();
    m_bSymbolCmapEmpty = IsSymbolCmapEmpty() ? 1 : 0;
    m_bEudcOS2Header = HasEUDCStyleOS2Header() ? 1 : 0;
    return fontKindKnown;
}

bool CKanvelDoc::ReadFontFile(const BinaryReader& file)
{
    KvDocumentFrame& frame = CurrentDocumentFrame();
    FontLoad load(*this, file, frame);
    if (!load.CheckFileKind() || !load.ReadContainer() || !load.ReadTables())
        return false;
    const bool fontKindKnown = DeriveLookupData();
    const uint32_t firstChar = FindFirstCharacter(load.EudcMode());
    if (firstChar == 0 || !fontKindKnown)
        return load.Refuse(fontmsg::UnsupportedFormat());

    const uint16_t glyph = FindGlyphIndex(firstChar, 0, kCodeTypeUnicode, false);
    const int16_t top = load.ReadFirstOutline(firstChar);
    load.PrepareGlyphStore();
    load.ShowFirstCharacter(firstChar, glyph, top);
    load.EndProgress();
    load.OfferCompositeNotice();

    ResetViewUndo(0);
    frame.RefreshZoomBox();
    frame.PostMessage(kMsgShownCharChanged, 0, 0);
    return true;
}

uint32_t CKanvelDoc::FindFirstCharacter(bool eudcMode) const
{
    const auto has = [this](uint32_t code) { return HasGlyphForCode(code, 0, kCodeTypeUnicode); };
    const auto firstIn = [&](uint32_t from, uint32_t to) -> std::optional<uint32_t> {
        for (uint32_t code = from; code <= to; ++code) {
            if (has(code))
                return code;
        }
        return std::nullopt;
    };

    std::optional<uint32_t> found;
    if (eudcMode) {
        found = firstIn(0xE000, 0xE757);
    } else {
        for (const uint32_t code : {0x3042u, 0x0041u, 0xE000u, 0xF041u}) {
            if (has(code)) {
                found = code;
                break;
            }
        }
        constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
            {0x0021, 0x00FF}, {0xF021, 0xF0FF}, {0xE000, 0xE757}, {0x4E00, 0x4EFE}};
        for (const auto& [from, to] : kRanges) {
            if (!found)
                found = firstIn(from, to);
        }
        if (!found && has(m_os2.usFirstCharIndex))
            found = m_os2.usFirstCharIndex;
        // A gaiji font may map only codes above the ones tried: its last group shows.
        if (!found && m_bEudcOS2Header && m_cmap.hasFormat12) {
            const auto& groups = m_cmap.format12.groups;
            for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
                if (it->startCharCode >= 32) {
                    if (has(it->startCharCode))
                        found = it->startCharCode;
                    break;
                }
            }
        }
    }
    return found ? *found : uint32_t(std::max<int32_t>(m_nFirstCode, 0));
}

// ---------------------------------------------------------------------------
// Collection members

QStringList CKanvelDoc::ReadTTCMemberNames(const BinaryReader& file) const
{
    QStringList names;
    sfnt_TTCHeader header;
    try {
        header = sfnt_TTCHeader::Parse(file);
    } catch (const FontFormatError&) {
        return names;
    }
    ReadBudget budget = MemberNameBudget(file);
    for (const uint32_t offset : header.offsets)
        names << ReadMemberFullName(file, offset, budget).value_or(QString::fromLatin1(kUnnamedMember));
    return names;
}

std::optional<QStringList> CKanvelDoc::ReadCollectionMemberList(const BinaryReader& file) const
{
    sfnt_TTCHeader header;
    try {
        header = sfnt_TTCHeader::Parse(file);
    } catch (const FontFormatError&) {
        return std::nullopt;
    }
    QStringList names;
    ReadBudget budget = MemberNameBudget(file);
    for (const uint32_t offset : header.offsets) {
        std::optional<QString> name = ReadMemberFullName(file, offset, budget);
        if (!name)
            return std::nullopt;
        names << *name;
    }
    return names;
}

int CKanvelDoc::FindTTCMemberByName(const QString& fullName, const BinaryReader& file) const
{
    sfnt_TTCHeader header;
    try {
        header = sfnt_TTCHeader::Parse(file);
    } catch (const FontFormatError&) {
        return -1;
    }
    ReadBudget budget = MemberNameBudget(file);
    for (size_t i = 0; i < header.offsets.size(); ++i) {
        const std::optional<QString> name = ReadMemberFullName(file, header.offsets[i], budget);
        if (!name)
            return -1;
        if (*name == fullName)
            return int(i);
    }
    return -1;
}
