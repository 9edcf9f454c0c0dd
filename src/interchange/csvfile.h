#pragma once
// CSV files and the code-pair list of the batch copy.
//
// CCSVFile reads a whole text file into records of fields: UTF-16 (either byte
// order) with a byte-order mark, otherwise code page 932. Fields are separated by
// commas; a field that begins with a double quote runs to the closing quote, two
// quotes inside standing for one, and may span lines (the line break is kept as one
// CR character). Empty lines add nothing.
//
// CCopyCodeFile reads the code-pair list: an optional header "文字コード=SJIS",
// "文字コード=JIS" or "文字コード=UNICODE" (blanks, case, half-width katakana and a
// full-width equals sign forgiven), then rows of source code [selector], optional
// destination code [selector] and optional "H" or "V".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

using CCSVRecords = std::vector<QStringList>;

class CCSVFile {
public:
    // The records of the file's bytes (replacing the array's content).
    static void ReadRecords(const QByteArray& bytes, CCSVRecords& records);
    // The text of the bytes as the reader decodes it (mark dropped).
    static QString DecodeText(const QByteArray& bytes);
    // Splits one line into fields. continuing: the line continues a quoted field
    // left open by the line before. Returns false when the line ends inside a
    // quoted field.
    static bool SplitLine(const QString& line, bool continuing, QStringList& fields);
};

// Code kinds of the header.
inline constexpr int kCodePairKindNone = -1;
inline constexpr int kCodePairKindShiftJIS = 1;
inline constexpr int kCodePairKindJIS = 2;
inline constexpr int kCodePairKindUnicode = 3;

struct CodePairList {
    int codeKind = kCodePairKindNone;
    std::vector<uint32_t> sourceCodes;
    std::vector<uint32_t> sourceSelectors;
    std::vector<uint32_t> destCodes;
    std::vector<uint32_t> destSelectors;
    std::vector<uint8_t> horizontal;
    std::vector<uint8_t> vertical;
};

class CCopyCodeFile : public CCSVFile {
public:
    // Reads the file; false (the file error reported) when it cannot be read, with
    // the list left empty.
    static bool ReadCodePairFile(const QString& path, CodePairList& list);
    // The list of the file's bytes. Always true for bytes in hand; kept as the
    // result the reader passes on.
    static bool ParseCodePairs(const QByteArray& bytes, CodePairList& list);
    // The header's first field normalised: blanks gone, katakana and the equals sign
    // made full-width, upper case.
    static QString NormaliseHeader(const QString& field);
};
