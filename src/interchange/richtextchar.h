#pragma once
// The character a piece of rich text (the clipboard's "Rich Text Format") names, as
// the paste takes it: the first font of the font table and the first character after
// the first "\f0". Word processors write RTF in many shapes; only this simple one is
// understood, and text of any other shape is refused.
//
// The text comes from another program: nothing in it is trusted. It is read as
// 8-bit text up to its first zero byte; the face name is decoded through code page
// 932 and cut to 31 UTF-16 units (what a font request can hold).

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// The longest rich text read; longer text is refused.
inline constexpr int kMaxRichTextChars = 511;
// The longest face name taken from it, in UTF-16 units.
inline constexpr int kMaxRichTextFaceName = 31;

struct KvRichTextChar {
    int charSet = 0;      // the "\fcharset" number
    QString faceName;
    uint32_t code = 0;    // a code point when unicode, else a single byte or a Shift-JIS pair
    bool unicode = false; // the character came from a "\u" escape
    friend bool operator==(const KvRichTextChar&, const KvRichTextChar&) = default;
};

// The character of the rich text; nothing when the text is empty, longer than 511
// characters, or lacks "\fcharset", the space after its number, the ";" after the
// face name, "\f0" after that or the character after it.
std::optional<KvRichTextChar> ParseRichTextChar(QByteArrayView rtf);
