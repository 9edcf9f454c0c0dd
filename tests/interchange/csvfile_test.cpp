// CSV records (quoting, multi-line fields, encodings) and the code-pair list.

#include "interchange/csvfile.h"

#include "fakehost.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray b;
    // This is U+FEFF in the byte order of the text, from which a reader can tell the two orders
    // apart.
    b.append(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (bigEndian) {
            b.append(char(u >> 8));
            b.append(char(u & 0xFF));
        } else {
            b.append(char(u & 0xFF));
            b.append(char(u >> 8));
        }
    }
    return b;
}

CCSVRecords Records(const QByteArray& bytes)
{
    CCSVRecords records;
    CCSVFile::ReadRecords(bytes, records);
    return records;
}

} // namespace

TEST(CsvFile, QuotingRules)
{
    // A quote opens a quoted field only at the field's start; later in a plain field it is
    // ordinary text. Inside quotes a doubled quote stands for one and a comma does not separate,
    // and text after the closing quote still joins the field. A comma at the end leaves an empty
    // last field.
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"\"ab\"cd,e", {"abcd", "e"}},
        {"ab\"c,d", {"ab\"c", "d"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
    };
    for (const Case& c : cases) {
        const CCSVRecords r = Records(QByteArray(c.line) + "\r\n");
        ASSERT_EQ(r.size(), 1u) << c.line;
        EXPECT_EQ(r[0], c.fields) << c.line;
    }
}

TEST(CsvFile, MultiLineFieldsEmptyLinesAndLastLine)
{
    // The line break inside the quotes comes back as a single CR, the blank line yields no record,
    // and the last line counts although no line end follows it.
    const CCSVRecords r = Records("a,\"one\r\ntwo\",b\r\n\r\nlast,line");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (QStringList{"a", QStringLiteral("one\rtwo"), "b"}));
    EXPECT_EQ(r[1], (QStringList{"last", "line"}));
    // An empty line while a quoted field is open ends that record.
    const CCSVRecords open = Records("\"x\n\ny\n");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], QStringList{"x"});
}

TEST(CsvFile, EncodingsReadAlike)
{
    const QString text = QStringLiteral("文字,\"か\"\r\nx,y\r\n");
    const CCSVRecords le = Records(Utf16(text, false));
    const CCSVRecords be = Records(Utf16(text, true));
    // The same text in code page 932, with no byte order mark. ReadRecords is not told the
    // encoding, so it has to settle it from the bytes alone.
    QByteArray sjis = "\x95\xB6\x8E\x9A,\"\x82\xA9\"\r\nx,y\r\n";
    const CCSVRecords cp932 = Records(sjis);
    ASSERT_EQ(le.size(), 2u);
    EXPECT_EQ(le[0], (QStringList{QStringLiteral("文字"), QStringLiteral("か")}));
    EXPECT_EQ(le, be);
    EXPECT_EQ(le, cp932);
}

TEST(CodePairFile, HeadersRowsAndFlags)
{
    const QString text = QStringLiteral("ﾓｼﾞ,x\r\n"   // not a header: a data row that reads nothing
                                        "3042,0\r\n"
                                        "3042 E0100,3042 E0101,H\r\n"
                                        "  4e00 , 4e01 , v \r\n"
                                        "5000,,X\r\n"
                                        "6000,6001,H,extra\r\n"
                                        "zz,1\r\n");
    CodePairList list;
    ASSERT_TRUE(CCopyCodeFile::ParseCodePairs(Utf16(text, false), list));
    EXPECT_EQ(list.codeKind, kCodePairKindNone);
    // Seven lines give five pairs: the first and the last hold no hexadecimal source code and are
    // passed over, so index 0 is the second line.
    ASSERT_EQ(list.sourceCodes.size(), 5u);
    // A destination of 0 means the source code itself, and so does the empty one of the 5000 row
    // below.
    EXPECT_EQ(list.destCodes[0], 0x3042u);
    EXPECT_EQ(list.sourceSelectors[1], 0xE0100u);
    EXPECT_EQ(list.destSelectors[1], 0xE0101u);
    EXPECT_EQ(list.horizontal[1], 1);
    EXPECT_EQ(list.vertical[1], 0);
    // Spaces around codes and flags are dropped, and lower-case digits and flags are accepted.
    EXPECT_EQ(list.destCodes[2], 0x4E01u);
    EXPECT_EQ(list.horizontal[2], 0);
    EXPECT_EQ(list.vertical[2], 1);
    EXPECT_EQ(list.horizontal[3], 1);   // anything else: both
    EXPECT_EQ(list.vertical[3], 1);
    EXPECT_EQ(list.destCodes[3], 0x5000u);
    EXPECT_EQ(list.vertical[4], 1);     // four fields: the flag is ignored
}

TEST(CodePairFile, HeaderNormalisation)
{
    // The words before the equals sign match in half-width kana, with spaces, with a full-width
    // sign or with a separate voicing mark, and the kind in either case. The kind in full-width
    // letters is not recognised, yet that line still counts as no pair, so each case ends with the
    // one pair of 3042.
    struct Case {
        QString header;
        int kind;
    } cases[] = {
        {QStringLiteral("文字ｺｰﾄﾞ = sjis"), kCodePairKindShiftJIS},
        {QStringLiteral("文字コード＝Unicode"), kCodePairKindUnicode},
        {QStringLiteral("文字コ" "\u30FC" "ト\u3099=jis"), kCodePairKindJIS},
        {QStringLiteral("文字コード=ＳＪＩＳ"), kCodePairKindNone},
    };
    for (const Case& c : cases) {
        CodePairList list;
        CCopyCodeFile::ParseCodePairs(Utf16(c.header + QStringLiteral("\r\n3042\r\n"), true), list);
        EXPECT_EQ(list.codeKind, c.kind) << c.header.toStdString();
        EXPECT_EQ(list.sourceCodes.size(), 1u) << c.header.toStdString();
    }
}

TEST(CodePairFile, UnreadableFileIsAFailure)
{
    // The reader is not given this host but reports to it all the same, so it has to exist before
    // the first read.
    FakeHost host;
    CodePairList list;
    // An entry put in beforehand shows that a failed read empties the list instead of leaving old
    // pairs in it.
    list.sourceCodes.push_back(1);
    // A folder cannot be read as a file: the failure is reported and the list is empty.
    EXPECT_FALSE(CCopyCodeFile::ReadCodePairFile(testenv::MakeTempDir(), list));
    EXPECT_TRUE(list.sourceCodes.empty());
    EXPECT_EQ(host.m_messages.size(), 1u);

    const QString path = testenv::MakeTempDir() + QStringLiteral("/pairs.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Utf16(QStringLiteral("文字コード=UNICODE\r\n3042,3043\r\n"), true));
    // Closing writes out what QFile still buffers; without it the read below could find the file
    // incomplete.
    f.close();
    ASSERT_TRUE(CCopyCodeFile::ReadCodePairFile(path, list));
    EXPECT_EQ(list.codeKind, kCodePairKindUnicode);
    ASSERT_EQ(list.destCodes.size(), 1u);
    EXPECT_EQ(list.destCodes[0], 0x3043u);
}
