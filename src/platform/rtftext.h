#pragma once
// The escapes of RTF text (what the clipboard's "Rich Text Format" carries).

#include <QByteArray>
#include <QByteArrayView>

// Decodes the escapes of RTF text into out (emptied first): \'hh gives the byte hh;
// \u with an optional sign and decimal digits gives the number's low 16 bits as two
// bytes, high first (at most 6 characters of sign and digits count, further digits
// are skipped; the one character after the number is dropped); a backslash before
// any other character gives that character; a backslash ending the text is dropped;
// other bytes are copied. Returns true when a \u escape was met.
bool UnescapeRtfText(QByteArrayView rtf, QByteArray& out);
