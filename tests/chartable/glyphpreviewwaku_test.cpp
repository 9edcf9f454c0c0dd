// Preview frames without a window: the .prev file written and read (with damaged and
// hostile files refused), the clipboard data and text, following the edited
// character, the grid arithmetic of moving and resizing, and the fitting of a
// kind-2 frame's characters into lines.

#include "chartable/glyphpreviewwaku.h"

#include <gtest/gtest.h>

#include <span>

namespace {

// Gives the parsers a view into the array without copying it. The array has to outlive the span:
// passing a temporary works here because the temporary lives until the end of the full expression
// that contains the parse call.
std::span<const uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// Builds a kind-1 frame, one character in several sizes, using the default size list. It starts
// unselected, so a clipboard test has to set m_bSelected itself.
std::unique_ptr<CPreview1CodeMultiSizeWaku> MultiSize(int x, int y, uint32_t code, uint32_t selector = 0)
{
    auto f = std::make_unique<CPreview1CodeMultiSizeWaku>();
    f->m_x = x;
    f->m_y = y;
    f->m_sizes = CPreview1CodeMultiSizeWaku::DefaultSizes();
    f->SetChar(code, selector);
    f->AdoptDocumentFace(QStringLiteral("IPAexMincho"), 0);
    return f;
}

// Builds a kind-2 frame, a list of characters in one size. It is fixed by default because saving a
// frame that follows the edited character drops its list, so a test that wants its characters back
// from the file needs a fixed frame.
std::unique_ptr<CPreview1SizeMultiCodeWaku> MultiCode(int x, int y, std::vector<tagGLYPHPREVIEWCHAR> chars,
                                                      bool fixed = true)
{
    auto f = std::make_unique<CPreview1SizeMultiCodeWaku>();
    f->SetRect(QRect(x, y, 396, 490));
    f->m_chars = std::move(chars);
    f->m_bFixed = fixed;
    f->AdoptDocumentFace(QStringLiteral("IPAexMincho"), 0);
    return f;
}

// A little-endian byte builder for hand-made files.
struct Le {
    QByteArray b;
    // Each call returns the builder, so a record can be written as one chain in file order. The
    // wider writers are built from this one with the low byte first: 0x3042 goes out as 42 30.
    Le& u8(uint8_t v) { b.append(char(v)); return *this; }
    Le& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Le& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    // The file header takes 14 bytes: 4 of magic, 2 of version, 4 of zeros and 4 of frame count.
    // The paste check further down strips exactly this many, so the two must change together.
    Le& header(uint16_t version, uint32_t count) { b.append("prev", 4); return u16(version).u32(0).u32(count); }
    // Writes the part that both kinds share, but not the kind word in front of the record; callers
    // put that there with u16(1) or u16(2). The face length is one byte and comes last before the
    // name, which is written as 16-bit units. With a faceLength of 0 the length byte is therefore
    // the last byte, and a case below chops it off to put a false length in its place.
    Le& common(uint16_t kind, uint16_t version = 1, uint16_t x = 8, uint16_t y = 8, uint8_t faceLength = 1)
    {
        u16(version).u16(kind).u16(x).u16(y).u16(100).u16(50).u16(4).u8(0).u8(0).u8(128).u8(0).u8(faceLength);
        for (int i = 0; i < faceLength; ++i)
            u16(u'A');
        return *this;
    }
    // The declared count is written as given, but at most four sizes follow it. A count of
    // 0xFFFFFFFF therefore makes a record that claims far more than it holds, without the test
    // having to build gigabytes.
    Le& kind1(uint16_t version = 1, uint32_t sizeCount = 1)
    {
        u16(version).u32(sizeCount);
        for (uint32_t i = 0; i < std::min<uint32_t>(sizeCount, 4); ++i)
            u16(12);
        return u8(1).u32(0x3042).u32(0).u16(0xFFFF);
    }
    // Here the count matches the list, so when such a record is refused the cause is a size value
    // or a limit and not truncated data.
    Le& sizes(const std::vector<uint16_t>& list)
    {
        u16(1).u32(uint32_t(list.size()));
        for (uint16_t s : list)
            u16(s);
        return u8(1).u32(0x3042).u32(0).u16(0);
    }
    // Each character takes 10 bytes: code, selector and a 16-bit word. The count field has 16
    // bits, so one record can hold at most 65535 characters, and tests that need more repeat the
    // record.
    Le& kind2(uint16_t points, uint16_t count)
    {
        u16(1).u16(points).u8(0).u8(1).u16(count);
        for (uint16_t i = 0; i < count; ++i)
            u32(0x41).u32(0).u16(0);
        return *this;
    }
    // A file of the given kind-1 and kind-2 records.
    static QByteArray File(const std::vector<QByteArray>& records)
    {
        // The header's count is taken from the records passed in, so a refusal of such a file
        // comes from what the records contain.
        Le file;
        file.header(1, uint32_t(records.size()));
        for (const QByteArray& r : records)
            file.b += r;
        return file.b;
    }
};

// The first word is the kind the loader uses to choose a reader; the common part then repeats the
// kind in a field of its own.
QByteArray SizesRecord(const std::vector<uint16_t>& sizes)
{
    return Le().u16(1).common(1).sizes(sizes).b;
}

QByteArray CharsRecord(uint16_t points, uint16_t count)
{
    return Le().u16(2).common(2).kind2(points, count).b;
}

TEST(PreviewFile, WritesTheDocumentedBytesAndReadsThemBack)
{
    // The values are picked to break narrow or unsigned fields: a negative x, a selector and a
    // code above 0xFFFF, and a line feed inside the character list.
    KvPreviewFrames frames;
    frames.push_back(MultiSize(-8, 12, 0x845B, 0xE0101));
    frames.push_back(MultiCode(600, 200, {{0x41, 0, 0}, {10, 0, 0}, {0x20BB7, 0xFE00, 0}}));
    const QByteArray data = SavePreviewData(frames);

    // Header and the start of the first record, as laid out in the file.
    const QByteArray head = QByteArray::fromHex("70726576" "0100" "00000000" "02000000" "0100" "0100" "0100"
                                                "f8ff" "0c00");
    // The 24 bytes compared are the 14-byte header with a count of 2, then the record's kind, the
    // common part's version and kind, and the position. An x of -8 is stored as 0xFFF8 and so
    // appears as f8 ff; a y of 12 appears as 0c 00.
    EXPECT_EQ(data.left(head.size()), head);

    KvPreviewFrames read;
    ASSERT_EQ(LoadPreviewData(Bytes(data), read), kPreviewOk);
    ASSERT_EQ(read.size(), 2u);
    auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(read[0].get());
    ASSERT_TRUE(one);
    // Read back signed: the frame left of the view stays there.
    EXPECT_EQ(one->m_x, -8);
    EXPECT_EQ(one->m_y, 12);
    EXPECT_EQ(one->m_sizes, CPreview1CodeMultiSizeWaku::DefaultSizes());
    EXPECT_EQ(one->m_code, 0x845Bu);
    EXPECT_EQ(one->m_selector, 0xE0101u);
    EXPECT_EQ(one->m_faceName, QStringLiteral("IPAexMincho"));
    EXPECT_EQ(one->m_charset, 128);
    auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(read[1].get());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->Rect(), QRect(600, 200, 396, 490));
    EXPECT_EQ(multi->m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x41, 0, 0}, {10, 0, 0}, {0x20BB7, 0xFE00, 0}}));
    // Saving the frames just read must give the same bytes again. This also catches a stored field
    // that is lost or changed on reading but has no expectation of its own above.
    EXPECT_EQ(SavePreviewData(read), data);
}

TEST(PreviewFile, AFollowingKindTwoFrameIsSavedEmptyAndRefilledByTheEditedCharacter)
{
    KvPreviewFrames frames;
    frames.push_back(MultiCode(0, 0, {{0x41, 0, 0}, {0x42, 0, 0}}, /*fixed*/ false));
    KvPreviewFrames read;
    ASSERT_EQ(LoadPreviewData(Bytes(SavePreviewData(frames)), read), kPreviewOk);
    auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(read[0].get());
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->m_chars.empty());
    // The frames saved keep their list: only the file goes without it.
    EXPECT_EQ(dynamic_cast<CPreview1SizeMultiCodeWaku*>(frames[0].get())->m_chars.size(), 2u);
    // Following a character while the list is empty makes it the sole entry.
    multi->FollowChar(0x3042, 0);
    EXPECT_EQ(multi->m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x3042, 0, 0}}));
}

TEST(PreviewFile, DamagedAndHostileFilesGiveTheirResults)
{
    const QByteArray goodRecord = Le().u16(1).common(1).kind1().b;
    // The same version number gives different results depending on where it stands. Version 0 is
    // "not a preview" in the header but "bad version" in a record's parts; version 2 is "newer" in
    // the header and in the kind part, yet "bad version" in the common part. In the false face
    // length case, a length of 200 units would need 400 bytes, and two follow.
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"other magic", Le().u8('p').u8('r').u8('e').u8('x').u16(1).u32(0).u32(0).b, kPreviewNotPreview},
        {"magic cut short", QByteArray("pr"), kPreviewNotPreview},
        {"file version 0", Le().header(0, 0).b, kPreviewNotPreview},
        {"file version 2", Le().header(2, 0).b, kPreviewNewer},
        {"no version", QByteArray("prev"), kPreviewBroken},
        {"no frame count", Le().u8('p').u8('r').u8('e').u8('v').u16(1).u32(0).b, kPreviewBroken},
        {"count above the records", Le().header(1, 2).b + goodRecord, kPreviewBroken},
        {"common part version 0", Le().header(1, 1).u16(1).common(1, 0).kind1().b, kPreviewBadVersion},
        {"common part version 2", Le().header(1, 1).u16(1).common(1, 2).kind1().b, kPreviewBadVersion},
        {"kind part version 0", Le().header(1, 1).u16(1).common(1).kind1(0).b, kPreviewBadVersion},
        {"kind part version 2", Le().header(1, 1).u16(1).common(1).kind1(2).b, kPreviewNewer},
        {"size count of 4 G", Le().header(1, 1).u16(1).common(1).kind1(1, 0xFFFFFFFF).b, kPreviewBroken},
        {"face longer than the file",
         Le().header(1, 1).u16(1).common(1, 1, 8, 8, 0).b.chopped(1) + QByteArray(1, char(200)) + "AB",
         kPreviewBroken},
        {"character count past the end",
         Le().header(1, 1).u16(2).common(2).u16(1).u16(72).u8(0).u8(1).u16(0xFFFF).u32(0x41).u32(0).u16(0).b,
         kPreviewBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvPreviewFrames read;
        EXPECT_EQ(LoadPreviewData(Bytes(c.bytes), read), c.result);
    }
    // Four result codes share three messages: a bad part version and broken data are reported to
    // the user with the same text.
    EXPECT_EQ(PreviewResultMessage(kPreviewNotPreview), QStringLiteral("プレビューファイルではありません。"));
    EXPECT_EQ(PreviewResultMessage(kPreviewNewer),
              QStringLiteral("上位バージョンで作成されたファイルのため表示できません。"));
    EXPECT_EQ(PreviewResultMessage(kPreviewBadVersion), QStringLiteral("プレビューファイルが壊れています。"));
    EXPECT_EQ(PreviewResultMessage(kPreviewBroken), QStringLiteral("プレビューファイルが壊れています。"));

    // What a file may ask the window to draw: the sizes the dialogs take, each frame's
    // sizes at most as many as its dialog can list, and the frames, the points drawn
    // and the characters measured of the whole file within their limits.
    std::vector<uint16_t> everySize;
    // The accepted range is 5 to 999, which makes 995 sizes adding up to 499,490 points. The list
    // is short enough for one frame but too large for the drawing limit. The case with 996 sizes
    // is one entry more than the range has values.
    for (int s = kPreviewMinPoints; s <= kPreviewMaxPoints; ++s)
        everySize.push_back(uint16_t(s));
    // Two records of this list and one of the remainder add up to exactly the drawing limit. With
    // a limit of 1050, for example, each list would hold five sizes of 100 and rest would be 50.
    // The remainder equals the limit modulo 200 and is itself used as a size, so a changed limit
    // must leave at least 5 there. Spreading the points over three records shows that they are
    // summed over the whole file.
    const std::vector<uint16_t> hundreds(kPreviewMaxDrawnPoints / 2 / 100, 100);
    const uint16_t rest = uint16_t(kPreviewMaxDrawnPoints - 2 * 100 * int64_t(hundreds.size()));
    const struct Limit {
        const char* what;
        QByteArray bytes;
        int result;
    } limits[] = {
        {"the smallest and largest sizes", Le::File({SizesRecord({5, 999})}), kPreviewOk},
        {"size 4", Le::File({SizesRecord({12, 4})}), kPreviewBroken},
        {"size 1000", Le::File({SizesRecord({1000})}), kPreviewBroken},
        {"size 65535", Le::File({SizesRecord({12, 65535})}), kPreviewBroken},
        {"sizes up to the drawing limit",
         Le::File({SizesRecord(hundreds), SizesRecord(hundreds), SizesRecord({rest})}), kPreviewOk},
        {"a point past the drawing limit",
         Le::File({SizesRecord(hundreds), SizesRecord(hundreds), SizesRecord({uint16_t(rest + 1)})}),
         kPreviewBroken},
        {"every size the dialog takes, past the drawing limit", Le::File({SizesRecord(everySize)}), kPreviewBroken},
        {"more sizes than the dialog lists", Le::File({SizesRecord(std::vector<uint16_t>(996, 12))}),
         kPreviewBroken},
        {"59,999 sizes", Le::File({SizesRecord(std::vector<uint16_t>(59999, 12))}), kPreviewBroken},
        {"kind-2 size 0", Le::File({CharsRecord(0, 1)}), kPreviewBroken},
        {"kind-2 size 65535", Le::File({CharsRecord(65535, 1)}), kPreviewBroken},
        {"full character lists up to the limit",
         Le::File(std::vector<QByteArray>(kPreviewMaxFileChars / 65536, CharsRecord(5, 65535))), kPreviewOk},
        {"characters past the limit",
         Le::File(std::vector<QByteArray>(kPreviewMaxFileChars / 65536 + 1, CharsRecord(5, 65535))),
         kPreviewBroken},
        {"frames up to the limit", Le::File(std::vector<QByteArray>(kPreviewMaxFrames, CharsRecord(5, 0))),
         kPreviewOk},
        {"a frame count past the limit", Le().header(1, kPreviewMaxFrames + 1).b + CharsRecord(5, 0), kPreviewBroken},
    };
    for (const Limit& c : limits) {
        SCOPED_TRACE(c.what);
        KvPreviewFrames read;
        EXPECT_EQ(LoadPreviewData(Bytes(c.bytes), read), c.result);
        // Pasted, the same records end the list where the limit is passed.
        QByteArray clip = c.bytes.mid(14);
        // Clipboard data opens with a 16-bit version where a file has its 14-byte header, and it
        // carries no frame count; the records themselves have the same layout. Swapping the front
        // is therefore enough to turn a file into a paste.
        clip.prepend(QByteArray::fromHex("0100"));
        // The frame counts are compared for accepted files alone, since a paste keeps the frames
        // ahead of a bad record where a file load reports an error for the whole.
        if (c.result == kPreviewOk) {
            EXPECT_EQ(ParseClipboardData(Bytes(clip)).size(), read.size());
        }
    }

    // A kind the program does not know takes no data; the next word is read as a kind.
    KvPreviewFrames read;
    // The unknown kind 7 uses up one of the two records the header announces. The good record
    // after it is the second, so the load succeeds with a single frame.
    EXPECT_EQ(LoadPreviewData(Bytes(Le().header(1, 2).u16(7).b + goodRecord), read), kPreviewOk);
    EXPECT_EQ(read.size(), 1u);
}

// The face length is stored in one byte and the character count in two, so the writer must shorten
// the data along with the count. If the counts merely wrapped, 300 would be written as 44 and
// 70000 as 4464, and the reader would take the surplus for the next record. The third frame is
// there to show that reading is still in step after both cuts.
TEST(PreviewFile, LongFacesAndListsAreCutToWhatTheirCountsHoldSoLaterRecordsStayReadable)
{
    KvPreviewFrames frames;
    auto longFace = MultiSize(0, 0, 0x41);
    longFace->m_faceName = QString(300, QChar(u'F'));
    frames.push_back(std::move(longFace));
    frames.push_back(MultiCode(0, 0, std::vector<tagGLYPHPREVIEWCHAR>(70000, {0x41, 0, 0})));
    frames.push_back(MultiSize(40, 40, 0x42));
    KvPreviewFrames read;
    ASSERT_EQ(LoadPreviewData(Bytes(SavePreviewData(frames)), read), kPreviewOk);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_faceName.size(), 255);
    EXPECT_EQ(dynamic_cast<CPreview1SizeMultiCodeWaku*>(read[1].get())->m_chars.size(), 65535u);
    EXPECT_EQ(dynamic_cast<CPreview1CodeMultiSizeWaku*>(read[2].get())->m_code, 0x42u);
}

TEST(PreviewClipboard, TextOfSelectedFramesAndDataFromAnotherProcess)
{
    KvPreviewFrames frames;
    frames.push_back(MultiSize(0, 0, 0x61));
    frames.push_back(MultiSize(0, 0, 13));
    frames.push_back(MultiCode(0, 0, {{0x845B, 0xFE00, 0}, {0x845B, 0xE0100, 0}, {0x20BB7, 0, 0}}));
    frames[1]->m_bSelected = true;
    frames[2]->m_bSelected = true;
    // CR copies as CR LF; one line feed between frames, none after the last.
    EXPECT_EQ(BuildClipboardText(frames), QString::fromUtf16(u"\r\n\n葛\uFE00葛\U000E0100\U00020BB7"));

    const QByteArray data = BuildClipboardData(frames);
    KvPreviewFrames pasted = ParseClipboardData(Bytes(data));
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(dynamic_cast<CPreview1SizeMultiCodeWaku*>(pasted[1].get())->m_chars.size(), 3u);

    // A record whose count runs past the data ends the paste, the frames before it kept.
    const QByteArray hostile = data + Le().u16(1).common(1).u16(1).u32(0x7FFFFFFF).b;
    EXPECT_EQ(ParseClipboardData(Bytes(hostile)).size(), 2u);
    // Replacing the leading version word with 2 makes the whole paste yield nothing, although the
    // records behind it are intact.
    EXPECT_TRUE(ParseClipboardData(Bytes(Le().u16(2).b + data.mid(2))).empty());
}

TEST(PreviewFollow, FramesFollowTheEditedCharacterUnlessFixed)
{
    // New characters go to the end by default. Adding 0x41 when it is already last changes
    // nothing, and even the earlier 0x41 stays. Adding 0x42 takes it out of the middle and puts it
    // last, so it is moved and not duplicated.
    CPreview1SizeMultiCodeWaku tail;
    tail.m_chars = {{0x41, 0, 0}, {0x42, 0, 0}, {0x41, 0, 0}};
    tail.AddActiveChar(0x41, 0);
    EXPECT_EQ(tail.m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x41, 0, 0}, {0x42, 0, 0}, {0x41, 0, 0}}));
    tail.AddActiveChar(0x42, 0);
    EXPECT_EQ(tail.m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x41, 0, 0}, {0x41, 0, 0}, {0x42, 0, 0}}));

    CPreview1SizeMultiCodeWaku head;
    head.m_bInsertAtHead = true;
    head.m_chars = {{0x41, 0, 0}, {0x42, 0, 0}, {0x42, 0xFE00, 0}};
    // Code and selector together identify a character: the entry with 0xFE00 moves to the front
    // while the plain 0x42 keeps its place.
    head.AddActiveChar(0x42, 0xFE00);
    EXPECT_EQ(head.m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x42, 0xFE00, 0}, {0x41, 0, 0}, {0x42, 0, 0}}));

    CPreview1CodeMultiSizeWaku fixed;
    fixed.m_bFixed = true;
    fixed.m_code = 0x41;
    // A non-zero value is planted so that the last expectation can show that following a new
    // character clears it.
    fixed.m_reserved = 5;
    fixed.FollowChar(0x42, 0);
    EXPECT_EQ(fixed.m_code, 0x41u);
    fixed.m_bFixed = false;
    fixed.FollowChar(0x42, 0xFE01);
    EXPECT_EQ(fixed.m_code, 0x42u);
    EXPECT_EQ(fixed.m_selector, 0xFE01u);
    EXPECT_EQ(fixed.m_reserved, 0);
}

TEST(PreviewGrid, SnappingNudgingMovingAndResizing)
{
    // Coordinates go to the nearest multiple of 4, and a tie goes upwards: 2 becomes 4, but -2
    // becomes 0 and -6 becomes -4. The negative values matter because C++ division truncates
    // towards zero: (-3 + 2) / 4 * 4 would give 0 where -4 is expected.
    for (auto [v, snapped] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 4}, {5, 4}, {6, 8}, {-1, 0},
                                                              {-2, 0}, {-3, -4}, {-6, -4}, {-7, -8}})
        EXPECT_EQ(SnapCoord(v), snapped) << v;

    // Shift steps by 8 on the grid of its step; the edges stop the frame.
    EXPECT_EQ(NudgeCoord(12, NudgeStep(false, true), true, 500), 16);
    // The step is applied first and the result then drops to a multiple of the step: 12 + 8 = 20
    // gives 16, and 12 - 8 = 4 gives 0. Moving down from an off-grid position can thus cover more
    // than one step.
    EXPECT_EQ(NudgeCoord(12, NudgeStep(false, true), false, 500), 0);
    EXPECT_EQ(NudgeCoord(13, NudgeStep(true, true), true, 500), 14);
    EXPECT_EQ(NudgeCoord(498, 4, true, 500), 500);
    EXPECT_EQ(NudgeCoord(500, 4, true, 500), 500);
    EXPECT_EQ(NudgeCoord(0, 4, false, 500), 0);

    const QSize client(400, 300);
    // A moved frame may hang over the right and bottom edges as long as 10 pixels stay inside,
    // hence 400 - 10 = 390. At the left and top it stops at 0.
    EXPECT_EQ(ClampMovedFrame(QRect(100, 100, 50, 50), 1000, -1000, client), QPoint(390, 0));
    // A group moves by one common offset so that its frames keep their arrangement, and the frame
    // nearest an edge sets the limit. The one at x = 10 allows -10 to the left, and the one at y =
    // 100 allows 290 - 100 = 190 downwards.
    EXPECT_EQ(ClampGroupOffset({QRect(10, 20, 5, 5), QRect(200, 100, 5, 5)}, -50, 500, client), QPoint(-10, 190));

    // The frame's edges are at x 100 and 180 and at y 100 and 160. Handles are numbered clockwise
    // from the top left corner, so odd numbers are corners and even ones are the middles of sides.
    // A side handle ignores the other coordinate: handle 2 dragged to (0, 120) moves the top edge
    // to 120 and leaves x alone.
    const QRect frame(100, 100, 80, 60);
    struct Case {
        int handle;
        QPoint to;
        QRect expect;
    } cases[] = {
        {1, {90, 80}, QRect(90, 80, 90, 80)},
        {2, {0, 120}, QRect(100, 120, 80, 40)},
        {3, {200, 90}, QRect(100, 90, 100, 70)},
        {4, {60, 0}, QRect(60, 100, 40, 60)},          // past the left edge: turned over
        {5, {104, 104}, QRect(100, 100, 10, 10)},      // never below 10 × 10
        {6, {0, 40}, QRect(100, 40, 80, 60)},
        {7, {500, 500}, QRect(180, 100, 220, 200)},    // limited to the client area
        {8, {-20, 0}, QRect(0, 100, 180, 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeByHandle(frame, c.handle, c.to, client), c.expect) << c.handle;

    // A handle is an 8 by 8 box that overlaps the frame by one pixel. Handle 1 covers 93 to 100,
    // while handle 4 starts at 179, the frame's last column. Along a side the box is centred: 130
    // - 4 = 126 for handle 4 and 140 - 4 = 136 for handle 6.
    EXPECT_EQ(PreviewHandleRect(frame, 1), QRect(93, 93, 8, 8));
    EXPECT_EQ(PreviewHandleRect(frame, 4), QRect(179, 126, 8, 8));
    EXPECT_EQ(PreviewHandleRect(frame, 6), QRect(136, 159, 8, 8));
}

// Every character 10 pixels wide, lines 20 high.
KvPreviewCharMetrics TenWide(const CGlyphPreviewWaku&, uint32_t code, uint32_t, int)
{
    // A line feed gets no width, so it cannot push a line over its limit. The third value is the
    // distance from the top of the line to the baseline, which the expected y positions below
    // build on.
    return {code == 10 ? 0 : 10, 20, 16};
}

TEST(PreviewLayout, KindTwoKeepsTheNewestLinesVisible)
{
    CPreview1SizeMultiCodeWaku f;
    f.SetRect(QRect(0, 0, 2 * 4 + 30, 2 * 4 + 40));   // three characters a line, two lines
    for (uint32_t c = 0x41; c < 0x41 + 8; ++c)
        f.m_chars.push_back({c, 0, 0});

    KvPreviewLayout appended = LayoutMultiCode(f, TenWide);
    // Lines are filled backwards from the newest character: two lines of three hold indexes 2 to
    // 7. Wrapping from the front and dropping the first line would start at index 3 and leave the
    // last line with two characters.
    EXPECT_EQ(appended.first, 2);
    EXPECT_EQ(appended.last, 7);
    ASSERT_EQ(appended.chars.size(), 6u);
    EXPECT_EQ(appended.chars[0].code, 0x43u);
    // The fourth visible character opens the second line. Its y is the baseline: 4 of margin, 16
    // down to the first baseline, and one line height of 20.
    EXPECT_EQ(QPoint(appended.chars[3].x, appended.chars[3].y), QPoint(4, 4 + 16 + 20));

    f.m_bInsertAtHead = true;
    KvPreviewLayout atHead = LayoutMultiCode(f, TenWide);
    // With new characters at the head the newest is index 0, so filling starts there and the tail,
    // indexes 6 and 7, is cut off.
    EXPECT_EQ(atHead.first, 0);
    EXPECT_EQ(atHead.last, 5);

    // A line feed starts a line of its own.
    f.m_chars = {{0x41, 0, 0}, {10, 0, 0}, {0x42, 0, 0}};
    KvPreviewLayout breaks = LayoutMultiCode(f, TenWide);
    // The line feed ends its line but gets no entry of its own in the result, so 0x42 is entry 1.
    ASSERT_EQ(breaks.chars.size(), 2u);
    EXPECT_EQ(QPoint(breaks.chars[1].x, breaks.chars[1].y), QPoint(4, 40));

    // Vertical: columns from the right.
    f.m_bVertical = true;
    // Inside the margins 40 by 40 pixels remain. The advance of 10 now runs downwards and the line
    // height of 20 becomes the column width. The x of a character is its column's right edge: 48 -
    // 4 = 44, then 44 - 20 = 24 for the fifth character.
    f.SetRect(QRect(0, 0, 48, 48));   // four characters a column, two columns
    f.m_chars = {{0x41, 0, 0}, {0x42, 0, 0}, {0x43, 0, 0}, {0x44, 0, 0}, {0x45, 0, 0}};
    KvPreviewLayout columns = LayoutMultiCode(f, TenWide);
    ASSERT_EQ(columns.chars.size(), 5u);
    EXPECT_EQ(QPoint(columns.chars[0].x, columns.chars[0].y), QPoint(44, 4));
    EXPECT_EQ(QPoint(columns.chars[4].x, columns.chars[4].y), QPoint(24, 4));
}

TEST(PreviewLayout, KindOneSizesItselfAndKeepsItsSizeWithoutACharacter)
{
    CPreview1CodeMultiSizeWaku f;
    f.m_sizes = {10, 20};
    f.SetRect(QRect(8, 8, 1, 1));
    const auto measure = [](const CGlyphPreviewWaku&, uint32_t, uint32_t, int points) {
        return KvPreviewCharMetrics{points, points + 2, points};
    };
    // Without a character there is nothing to measure, and the layout must leave the frame's size
    // as it was. With one, the layout writes a new size into the frame itself.
    f.m_code = 0;
    EXPECT_TRUE(LayoutMultiSize(f, measure).chars.empty());
    EXPECT_EQ(f.Rect(), QRect(8, 8, 1, 1));
    f.m_code = 0x41;
    KvPreviewLayout l = LayoutMultiSize(f, measure);
    // The widths add up, 10 + 20, while the height is that of the tallest size, 22; both get 4
    // pixels of margin on each side. The sizes stand on a common baseline set by the largest, at 8
    // + 4 + 20.
    EXPECT_EQ(f.Rect(), QRect(8, 8, 8 + 30, 8 + 22));
    ASSERT_EQ(l.chars.size(), 2u);
    EXPECT_EQ(QPoint(l.chars[1].x, l.chars[1].y), QPoint(12 + 10, 12 + 20));
    f.m_bVertical = true;
    l = LayoutMultiSize(f, measure);
    EXPECT_EQ(f.Rect(), QRect(8, 8, 8 + 22, 8 + 30));
    // The column is 22 wide and starts at 12, so its right edge is at 34. The small size is 12
    // wide there, which leaves (22 - 12) / 2 = 5 on each side.
    EXPECT_EQ(l.chars[0].x, 12 + 22 - 5);   // the small size centred in the column

    // A font whose advance is thousands of ems, in every size a frame may list: the
    // sums stay within the layout's extent instead of wrapping around.
    f.m_bVertical = false;
    // At an advance of five million, 430 sizes already pass the largest 32-bit int, 2,147,483,647.
    // The running position has to be capped as well as the final width, which is why the last
    // character's x is checked too.
    f.m_sizes.assign(kPreviewMaxSizes, uint16_t(kPreviewMaxPoints));
    const auto huge = [](const CGlyphPreviewWaku&, uint32_t, uint32_t, int) {
        return KvPreviewCharMetrics{5'000'000, 1'000'000, 800'000};
    };
    l = LayoutMultiSize(f, huge);
    EXPECT_EQ(f.m_width, kPreviewMaxExtent);
    EXPECT_EQ(l.chars.back().x, kPreviewMaxExtent);
    f.m_bVertical = true;
    LayoutMultiSize(f, huge);
    EXPECT_EQ(f.m_height, kPreviewMaxExtent);
}

} // namespace
