/*
 * Answers questions about installed fonts through fontconfig, and reads the glyphs and metrics of
 * a single font through FreeType. Listing turns fontconfig patterns into plain records, which the
 * family enumeration and the installed test then filter; nothing is cached, so each of those calls
 * asks fontconfig again. Measuring takes the other path: a family name is matched to a file and
 * face index, that face is opened, and its font units are scaled to the point size. When no face
 * opens, fixed proportions of the em stand in.
 */
#include "platform/installedfonts.h"
#include "platform/fontconfigptr.h"

#include "platform/numbers.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <algorithm>
#include <unordered_map>

namespace {


// The string fontconfig hands out belongs to the pattern; the QString is a copy that may outlive
// it. A missing property gives an empty string.
QString FcString(const FcPattern* font, const char* object, int n)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, n, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

QStringList FcStrings(const FcPattern* font, const char* object)
{
    QStringList values;
    for (int n = 0;; ++n) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(font, object, n, &value) != FcResultMatch)
            break;
        // A null value still takes a place in the list, because names and their languages are
        // paired by index and a gap would shift the pairs after it.
        values.append(value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString());
    }
    return values;
}

// The comparison is exact. An empty or unknown format becomes Other, which FormatTaken refuses
// whatever its flags say.
KvFontFormat FormatOf(const QString& fontFormat)
{
    if (fontFormat == QLatin1String("TrueType"))
        return KvFontFormat::TrueType;
    if (fontFormat == QLatin1String("CFF"))
        return KvFontFormat::PostScriptOpenType;
    if (fontFormat == QLatin1String("Type 1"))
        return KvFontFormat::Type1;
    return KvFontFormat::Other;
}

KvInstalledFontFile FontOfPattern(const FcPattern* font)
{
    KvInstalledFontFile f;
    f.filePath = FcString(font, FC_FILE, 0);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        f.faceIndex = index;
    f.format = FormatOf(FcString(font, FC_FONTFORMAT, 0));
    f.familyNames = FcStrings(font, FC_FAMILY);
    f.familyLanguages = FcStrings(font, FC_FAMILYLANG);
    f.fullNames = FcStrings(font, FC_FULLNAME);
    f.fullNameLanguages = FcStrings(font, FC_FULLNAMELANG);
    FcLangSet* langs = nullptr;
    // A language set that has Japanese only with a different territory also counts, since just the
    // "different language" answer is refused. The set belongs to the pattern and is not freed
    // here.
    f.supportsJapanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs
                         && FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
    FcBool symbol = FcFalse;
    f.symbol = FcPatternGetBool(font, FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol;
    return f;
}

// The name of a list whose language is Japanese, else the first; empty list: empty.
QString PreferJapanese(const QStringList& names, const QStringList& languages)
{
    // The loop ends with the shorter list, so a name without a language can only be chosen as the
    // first name. With names {"Yu Gothic", "游ゴシック"} and languages {"en", "ja"}, index 1 matches
    // and the second name is returned. The hyphen in "ja-" keeps out longer codes that merely
    // begin with the same letters.
    for (qsizetype i = 0; i < names.size() && i < languages.size(); ++i) {
        if (languages[i] == QLatin1String("ja") || languages[i].startsWith(QLatin1String("ja-")))
            return names[i];
    }
    return names.isEmpty() ? QString() : names.first();
}

bool FormatTaken(KvFontFormat format, bool trueType, bool postScript, bool type1)
{
    switch (format) {
    case KvFontFormat::TrueType: return trueType;
    case KvFontFormat::PostScriptOpenType: return postScript;
    case KvFontFormat::Type1: return type1;
    case KvFontFormat::Other: return false;
    }
    return false;
}

// The bytes of one sfnt table of a face; empty when the face has none.
std::vector<uint8_t> LoadSfntTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType only reports the table's size; the second call
    // then fills a buffer of that size.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return {};
    std::vector<uint8_t> bytes(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

// The fallback ascent and descent add up to the fallback em (880 + 144 = 1024), so together they
// fill it exactly.
constexpr int32_t kFallbackEm = 1024;
constexpr int32_t kFallbackAscent = 880;    // per 1024 em
constexpr int32_t kFallbackDescent = 144;   // per 1024 em

} // namespace

// ---------------------------------------------------------------------------
// Enumeration

std::vector<KvInstalledFontFile> ListInstalledFontFiles()
{
    std::vector<KvInstalledFontFile> fonts;
    // An empty pattern sets no condition, so it matches all fonts of the current configuration.
    FcPatternPtr pattern(FcPatternCreate());
    // The listed fonts carry only the properties named here, so a property that FontOfPattern
    // reads must be in this list as well. The argument list is variadic and ends at a null
    // pointer, which the cast gives the right type.
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_FAMILY, FC_FAMILYLANG, FC_FULLNAME, FC_FULLNAMELANG,
                         FC_LANG, FC_SYMBOL, static_cast<char*>(nullptr)));
    if (!pattern || !objects)
        return fonts;
    std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set)
        return fonts;
    fonts.reserve(size_t(set->nfont));
    for (int i = 0; i < set->nfont; ++i) {
        KvInstalledFontFile f = FontOfPattern(set->fonts[i]);
        if (!f.filePath.isEmpty())
            fonts.push_back(std::move(f));
    }
    return fonts;
}

void EnumFontFamilyNames(std::vector<KvFontFamilyRecord>& records, bool includeTrueType, bool includePostScript,
                         bool includeType1)
{
    // One record per family: the family is keyed by its chosen face name, and later
    // fonts of the family only add names the record does not have yet.
    std::unordered_map<QString, size_t> recordOfFace;
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (!FormatTaken(f.format, includeTrueType, includePostScript, includeType1) || f.familyNames.isEmpty())
            continue;
        const QString face = PreferJapanese(f.familyNames, f.familyLanguages);
        // The map stores an index and not a reference, because a later push_back may move the
        // records. Records the caller passed in are not in the map: with 3 already there, the
        // first new family gets index 3 and nothing is merged into the older ones.
        auto [it, inserted] = recordOfFace.try_emplace(face, records.size());
        if (inserted) {
            KvFontFamilyRecord r;
            r.faceName = face;
            r.fullName = PreferJapanese(f.fullNames, f.fullNameLanguages);
            // The symbol flag is tested first, so a symbol font that also covers Japanese is still
            // recorded as a symbol font.
            r.charSet = f.symbol ? kFontCharsetSymbol : f.supportsJapanese ? kFontCharsetShiftJis : kFontCharsetAnsi;
            records.push_back(std::move(r));
        }
        KvFontFamilyRecord& r = records[it->second];
        for (const QStringList* names : {&f.familyNames, &f.fullNames}) {
            for (const QString& name : *names) {
                // The contains test matters because the fonts of a family usually repeat the
                // family name, and each name should be listed once.
                if (name != r.faceName && name != r.fullName && !r.otherNames.contains(name))
                    r.otherNames.append(name);
            }
        }
    }
}

bool IsInFontFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Two forms of the path are tested: the spelled one recognises a link that sits in a font
    // folder but points elsewhere, the canonical one a path outside that leads into a font folder.
    // The canonical form is empty when the file does not exist, and then the spelled one decides
    // alone.
    const QString spelled = QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    std::unique_ptr<FcStrList, decltype(&FcStrListDone)> folders(FcConfigGetFontDirs(nullptr), &FcStrListDone);
    if (!folders)
        return false;
    while (const FcChar8* folder = FcStrListNext(folders.get())) {
        QString prefix = QDir::cleanPath(QString::fromUtf8(reinterpret_cast<const char*>(folder)));
        // The closing slash makes the prefix end at a folder boundary; without it
        // "/usr/share/fonts" would also accept "/usr/share/fonts-old/a.ttf".
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        if (spelled.startsWith(prefix) || (!canonical.isEmpty() && canonical.startsWith(prefix)))
            return true;
    }
    return false;
}

// An exact, case-sensitive test against a font's family names in all languages it lists.
// MatchInstalledFont cannot replace it, since that may answer with a different family.
bool IsFontFamilyInstalled(const QString& faceName)
{
    if (faceName.isEmpty())
        return false;
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.familyNames.contains(faceName))
            return true;
    }
    return false;
}

std::optional<KvFontFaceRef> MatchInstalledFont(const QString& familyName)
{
    if (familyName.isEmpty())
        return std::nullopt;
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    const QByteArray utf8 = familyName.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    // FcFontMatch expects a pattern that has been through both substitutions: first the
    // configuration's rules, then the defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // The match is the closest font, not necessarily the one named, so a family that is not
    // installed usually still yields a file.
    FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return std::nullopt;
    KvFontFaceRef ref;
    ref.filePath = FcString(match.get(), FC_FILE, 0);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch)
        ref.faceIndex = index;
    if (ref.filePath.isEmpty())
        return std::nullopt;
    return ref;
}

// ---------------------------------------------------------------------------
// One font through FreeType

namespace {

// FreeType reads the font through the descriptor the opener gave, never by its path:
// a pipe put in its place would stop the reader, a device would be read as a font.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset <= stream->size ? 0 : 1;   // a seek: non-zero is an error
    const int fd = int(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        // pread takes the offset with each call and leaves the descriptor's position alone. It may
        // deliver less than asked, so the loop goes on from what has arrived.
        const ssize_t n = ::pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the file or a read error ends the loop; the count returned is then smaller
        // than requested, which FreeType treats as a failed read.
        if (n <= 0)
            break;
        done += (unsigned long)n;
    }
    return done;
}

void CloseFontStream(FT_Stream stream)
{
    if (stream->descriptor.value >= 0)
        ::close(int(stream->descriptor.value));
    // The -1 marks the stream as closed, so a second call does nothing and cannot close a
    // descriptor number that has since been given to another file.
    stream->descriptor.value = -1;
}

} // namespace

// FreeType keeps the address of `stream` while the face is open, so this object stays in one place
// on the heap and only the pointer to it is passed on.
struct KvFontFace::Private {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_StreamRec stream {};   // the open font file; FreeType closes it with the face
    // The vertical forms, read on first use.
    mutable bool vertRead = false;
    mutable KvFontFace::GlyphMap vert;

    ~Private()
    {
        // The face goes first: ending the library also destroys its remaining faces, which would
        // leave this pointer dangling. The stream is a member and therefore still exists while the
        // face closes it.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

KvFontFace::KvFontFace(std::unique_ptr<Private> p) : d(std::move(p)) {}
KvFontFace::~KvFontFace() = default;

std::unique_ptr<KvFontFace> KvFontFace::Open(const KvFontFaceRef& ref)
{
    if (ref.filePath.isEmpty() || ref.faceIndex < 0)
        return nullptr;
    auto p = std::make_unique<Private>();
    if (FT_Init_FreeType(&p->library) != 0)
        return nullptr;
    const int fd = OpenRegularFile(QFile::encodeName(ref.filePath), O_RDONLY);
    struct stat st {};
    if (fd < 0)
        return nullptr;
    // The stream does not hold the descriptor yet, so it has to be closed here by hand; the
    // library is released with `p`.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    p->stream.size = (unsigned long)st.st_size;
    p->stream.descriptor.value = fd;
    p->stream.read = ReadFontStream;
    p->stream.close = CloseFontStream;
    FT_Open_Args args {};
    args.flags = FT_OPEN_STREAM;
    args.stream = &p->stream;
    // FreeType closes the stream with the face, and when the face cannot be made.
    if (FT_Open_Face(p->library, &args, FT_Long(ref.faceIndex), &p->face) != 0) {
        // Cleared so that the destructor of Private does not release a face that was not made.
        p->face = nullptr;
        CloseFontStream(&p->stream);   // closed already unless the failure came first
        return nullptr;
    }
    // Unicode first; a symbol font maps its codes through its symbol cmap.
    if (FT_Select_Charmap(p->face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(p->face, FT_ENCODING_MS_SYMBOL);
    std::unique_ptr<KvFontFace> face(new KvFontFace(std::move(p)));
    face->m_ref = ref;
    return face;
}

std::unique_ptr<KvFontFace> KvFontFace::OpenFamily(const QString& familyName)
{
    const std::optional<KvFontFaceRef> ref = MatchInstalledFont(familyName);
    return ref ? Open(*ref) : nullptr;
}

uint16_t KvFontFace::UnitsPerEm() const
{
    // A face that is not scalable can report 0 units. The fallback keeps the result usable as a
    // divisor, as in MeasureCharScaled.
    return d->face->units_per_EM != 0 ? uint16_t(d->face->units_per_EM) : uint16_t(kFallbackEm);
}

QString KvFontFace::FamilyName() const
{
    return d->face->family_name ? QString::fromUtf8(d->face->family_name) : QString();
}

uint32_t KvFontFace::GlyphOfChar(uint32_t codePoint, uint32_t variationSelector) const
{
    // Glyph 0 is the answer when the font does not map the character.
    if (variationSelector == 0)
        return FT_Get_Char_Index(d->face, FT_ULong(codePoint));
    // FreeType reads the format-14 subtable with its bounds checked: a non-default
    // sequence gives its glyph, one in a default range the character's own glyph.
    return FT_Face_GetCharVariantIndex(d->face, FT_ULong(codePoint), FT_ULong(variationSelector));
}

const KvFontFace::GlyphMap& KvFontFace::VerticalForms(
    const std::function<GlyphMap(const std::vector<uint8_t>& gsub)>& read) const
{
    if (!d->vertRead) {
        // Set before the table is read, so a face without a GSUB table is not searched again. Once
        // it is set, the `read` function of later calls is not used; the first caller's result
        // stays for the life of the face.
        d->vertRead = true;
        const std::vector<uint8_t> gsub = LoadSfntTable(d->face, TTAG_GSUB);
        if (!gsub.empty())
            d->vert = read(gsub);
    }
    return d->vert;
}

std::optional<KvGlyphOutline> KvFontFace::Outline(uint32_t glyph) const
{
    if (glyph >= uint32_t(d->face->num_glyphs))
        return std::nullopt;
    // Without scaling, coordinates and advance come in font units, so the result does not depend
    // on a size. The glyph slot is overwritten by the next load, which is why the points are
    // copied out below.
    if (FT_Load_Glyph(d->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return std::nullopt;
    const FT_GlyphSlot slot = d->face->glyph;
    KvGlyphOutline out;
    out.advanceWidth = int32_t(slot->metrics.horiAdvance);
    // A glyph that is not an outline still has a width, so it is returned with its advance and no
    // points.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    const FT_Outline& o = slot->outline;
    out.points.reserve(size_t(std::max(0, int(o.n_points))));
    for (int i = 0; i < o.n_points; ++i) {
        KvOutlinePoint p;
        p.x = int32_t(o.points[i].x);
        p.y = int32_t(o.points[i].y);
        switch (FT_CURVE_TAG(o.tags[i])) {
        case FT_CURVE_TAG_ON: p.kind = KvOutlinePoint::OnCurve; break;
        case FT_CURVE_TAG_CUBIC: p.kind = KvOutlinePoint::Cubic; break;
        default: p.kind = KvOutlinePoint::Quadratic; break;
        }
        out.points.push_back(p);
    }
    // Each entry is the index of a contour's last point, not a count: contours of 4 and 3 points
    // give 3 and 6.
    for (int c = 0; c < o.n_contours; ++c)
        out.contourEnds.push_back(uint16_t(o.contours[c]));
    return out;
}

std::optional<int32_t> KvFontFace::AdvanceWidth(uint32_t glyph) const
{
    if (glyph >= uint32_t(d->face->num_glyphs))
        return std::nullopt;
    FT_Fixed advance = 0;
    // With FT_LOAD_NO_SCALE the advance is in whole font units and not in 16.16 fixed point, so it
    // needs no shift.
    if (FT_Get_Advance(d->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0)
        return std::nullopt;
    return int32_t(advance);
}

std::optional<KvFontFace::WinMetrics> KvFontFace::Metrics() const
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(d->face, FT_SFNT_OS2));
    // FreeType marks a face without an OS/2 table by the version 0xFFFF, so a non-null pointer
    // alone does not prove that the values are there.
    if (!os2 || os2->version == 0xFFFF)
        return std::nullopt;
    return WinMetrics{int32_t(os2->usWinAscent), int32_t(os2->usWinDescent), int32_t(os2->xAvgCharWidth)};
}

// ---------------------------------------------------------------------------
// Measurements

KvCharMeasure MeasureCharScaled(const QString& faceName, uint8_t charSet, char32_t character, double pointSize,
                                int32_t widthPercent)
{
    (void)charSet;   // the family's own cmap decides; the character is always Unicode
    KvCharMeasure m;
    const std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(faceName);
    const int32_t em = face ? int32_t(face->UnitsPerEm()) : kFallbackEm;
    m.emSize = em;

    double advance = em;
    // Tabs and line breaks take no width, whether or not a face was opened.
    if (character == U'\t' || character == U'\n' || character == U'\r') {
        advance = 0;
    } else if (face) {
        // A character the font lacks maps to glyph 0, so its width is that of the font's
        // missing-glyph shape. If the advance cannot be read, a full em is used.
        const std::optional<int32_t> a = face->AdvanceWidth(face->GlyphOfChar(uint32_t(character)));
        advance = a ? double(*a) : double(em);
        if (widthPercent != 100)
            advance = advance * widthPercent / 100.0;
    }

    int32_t height = em;
    // Used when there is no face or it has no OS/2 table. The division drops fractions: an em of
    // 1000 gives 859 and 140, while the height stays 1000.
    int32_t ascent = em * kFallbackAscent / 1024;
    int32_t descent = em * kFallbackDescent / 1024;
    if (face) {
        if (const std::optional<KvFontFace::WinMetrics> wm = face->Metrics()) {
            ascent = wm->ascent;
            descent = wm->descent;
            // The height follows the font's own ascent and descent and may therefore differ from
            // the em.
            height = ascent + descent;
        }
    }
    // Font units become a share of the em, then inches at 72 points each, then ten-thousandths of
    // an inch. An advance of 500 in an em of 1000 at 12 points gives 0.5 * 12 / 72 * 10000, about
    // 833.
    const auto scaled = [&](double value) { return kvnum::Round(value / em * pointSize / 72.0 * 10000.0); };
    m.width = scaled(advance);
    m.height = scaled(height);
    m.ascent = scaled(ascent);
    m.descent = scaled(descent);
    return m;
}

KvLogFont CreateScaledFont(int dpi, const QString& faceName, uint8_t charSet, double pointSize, bool bold, bool italic,
                           bool vertical, uint8_t quality)
{
    constexpr int32_t kEscapementDownwards = 2700;   // tenths of a degree
    constexpr int32_t kWeightBold = 700;
    constexpr uint8_t kOutPrecisionTrueType = 2;
    constexpr uint8_t kClipPrecisionStroke = 1;
    KvLogFont lf;
    const int32_t pixels = kvnum::Round(pointSize * dpi / 72.0);
    // A negative height asks for the em size and not the line height: 12 points at 96 dpi are 16
    // pixels, stored as -16. A size that rounds to 0 becomes -1, because 0 would select a default
    // height.
    lf.lfHeight = pixels == 0 ? -1 : -pixels;
    lf.lfEscapement = vertical ? kEscapementDownwards : 0;
    lf.lfWeight = bold ? kWeightBold : 0;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = kOutPrecisionTrueType;
    lf.lfClipPrecision = kClipPrecisionStroke;
    lf.lfQuality = quality;
    // A longer name is cut to the limit and not refused, so the field may hold only the beginning
    // of the family name.
    lf.lfFaceName = faceName.left(kLogFontFaceNameMax);
    return lf;
}
