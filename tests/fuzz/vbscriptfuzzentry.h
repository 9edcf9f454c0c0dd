#pragma once
// The fuzz entry over the VBScript engine: the bytes are a macro file (code page
// 932, as the macro host reads it), read and parsed, and when they parse, run with a
// budget of steps and time. Nothing may crash, hang or exhaust the stack, whatever
// the text holds.

#include <cstddef>
#include <cstdint>

// 1 when the text parsed, else 0.
int FuzzVbScript(const uint8_t* data, size_t size);
