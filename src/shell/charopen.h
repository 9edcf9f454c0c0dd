#pragma once
// Bringing a character into an editing state of a font document, and the message
// that tells other instances which character is shown. No widget here: the outline
// windows (outlinewindows.h) show what these give.

#include <cstdint>

class CKanvelDoc;

// A character request: code, variation selector (0 = none), code kind (0 the
// font's own code, 1 Shift-JIS, 2 JIS, 3 Unicode) and the vertical form.
struct KvCharRequest {
    int32_t code = 0;
    int32_t variationSelector = 0;
    int32_t codeKind = 3;
    bool vertical = false;
};

// A selector with code kind 0 makes the request a Unicode one.
KvCharRequest NormalizeCharRequest(KvCharRequest request);

// The glyph the request shows (its vertical substitute when vertical); 0xFFFF when
// none.
uint16_t RequestedGlyph(const CKanvelDoc& doc, const KvCharRequest& request);

// The index of the editing state that shows the request: an existing state of the
// same glyph is relabelled with the request (its outline and undo history stay); else
// a new state is appended with the glyph read from the font file and a fresh undo
// history. -1 when the character has no glyph, or when the file cannot be read (the
// error is shown and no half-made state is left behind).
int32_t LoadCharIntoViewState(CKanvelDoc& doc, const KvCharRequest& request);

// The message instances exchange about the shown character: wParam the selector,
// lParam the code (bits 0-23), the code kind (bits 24-27), a new window (bit 30) and
// the vertical form (bit 31).
inline constexpr uint32_t kMsgCharShown = 0x4C8;
void EncodeCharShown(const KvCharRequest& request, bool newWindow, uint32_t& wParam, int32_t& lParam);
// False for a message that cannot name a character: a code kind outside 0..3, a code
// above U+10FFFF, other bits set, or a selector that is neither 0 nor a variation
// selector (U+FE00..FE0F, U+E0100..E01EF).
bool DecodeCharShown(uint32_t wParam, int32_t lParam, KvCharRequest& request, bool& newWindow);
