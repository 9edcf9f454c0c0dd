// The escapes of RTF text.

#include "platform/rtftext.h"

#include "testbytes.h"

#include <gtest/gtest.h>

TEST(RtfText, Escapes)
{
    struct Case {
        const char* what;
        QByteArray rtf;
        QByteArray bytes;
        bool metUnicode;
    };
    const Case cases[] = {
        {"plain", "abc", "abc", false},
        {"hexadecimal byte", "\\'82\\'a0x", ByteString({0x82, 0xA0, 'x'}), false},
        {"\\u drops its fallback character", "\\u12354?z", ByteString({0x30, 0x42, 'z'}), true},
        {"negative \\u", "\\u-3 a", ByteString({0xFF, 0xFD, 'a'}), true},
        {"signed six characters", "\\u-32768?", ByteString({0x80, 0x00}), true},
        {"\\u at the end of the text", "\\u65", ByteString({0x00, 0x41}), true},
        {"long number: six digits count", "\\u1234567890 b", ByteString({0xE2, 0x40, 'b'}), true},   // 123456
        {"\\u without digits is the letter", "\\ul", "ul", false},
        {"escaped specials", "\\\\\\{\\}", "\\{}", false},
        {"\\' without hexadecimal digits", "\\'zz", "'zz", false},
        {"\\' cut short", "\\'8", "'8", false},
        {"backslash at the end", "ab\\", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so that output appended to old content instead of replacing it would
        // show.
        QByteArray out = "stale";
        EXPECT_EQ(UnescapeRtfText(c.rtf, out), c.metUnicode);
        EXPECT_EQ(out, c.bytes);
    }
}
