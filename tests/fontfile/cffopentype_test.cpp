// The CFF test: a font's sfnt version, or that of a collection's first member.

#include "ipafonts.h"
#include "testenv.h"
#include "testfiles.h"

#include "fontfile/cffopentype.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testfiles::WriteFile;

using ipafonts::kIpaGothic;

TEST(CffTest, SignatureOfTheFontOrTheFirstMember)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("cff"));
    const auto be32 = [](uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // Tag, version, member count and one offset take 4 bytes each, so the header ends at 16 and
    // the offset 16 points at the member directly behind it.
    const QByteArray ttcOtto = "ttcf" + be32(0x00010000) + be32(1) + be32(16) + "OTTO" + QByteArray(8, '\0');
    const QByteArray ttcTrue = "ttcf" + be32(0x00010000) + be32(1) + be32(16) + be32(0x00010000) + QByteArray(8, '\0');
    // The offset 1000 lies far beyond the 16 bytes of this file, so there is no member signature
    // to read and the answer is false.
    const QByteArray ttcPastEnd = "ttcf" + be32(0x00010000) + be32(1) + be32(1000);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool cff;
    };
    // The first collection appears under two names with opposite results: as .TTC its member is
    // followed, as .ttf its first four bytes, "ttcf", are taken as the signature. The upper-case
    // name also shows that the extension is matched without regard to case.
    const Case cases[] = {
        {"plain.otf", "OTTO" + QByteArray(8, '\0'), true},
        {"plain.ttf", be32(0x00010000) + QByteArray(8, '\0'), false},
        {"member.TTC", ttcOtto, true},
        {"member.ttc", ttcTrue, false},
        {"notattc.ttf", ttcOtto, false},   // a collection is known by its extension too
        {"broken.ttc", ttcPastEnd, false},
        {"short.otf", "OT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(WriteFile(path, c.bytes));
        EXPECT_EQ(IsCFFOpenTypeFile(path), c.cff);
    }
    // A file that cannot be opened counts as not CFF, and the caller gets no error.
    EXPECT_FALSE(IsCFFOpenTypeFile(dir + QStringLiteral("/missing.otf")));
    const QString noto = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    // Installed fonts differ between machines, so the real files are tested where they exist and
    // passed over elsewhere.
    if (QFileInfo::exists(noto)) {
        EXPECT_TRUE(IsCFFOpenTypeFile(noto));
    }
    if (QFileInfo::exists(kIpaGothic)) {
        EXPECT_FALSE(IsCFFOpenTypeFile(kIpaGothic));
    }
}

} // namespace
