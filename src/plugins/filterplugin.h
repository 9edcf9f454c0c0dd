#ifndef KANVEL_FILTERPLUGIN_H
#define KANVEL_FILTERPLUGIN_H
/*
 * The glyph filter plug-in interface: what a filter library exports and what the
 * program (the host) may rely on. A filter is a shared library in the "Filter"
 * folder beside the program; the host loads it by absolute path, looks the
 * functions below up by name (unmangled C names), calls them from its single user
 * interface thread, and unloads it at the end of the command or batch run.
 *
 * This header is plain C so that a filter needs nothing of the program but it.
 *
 * Glyph data
 *   A glyph is an array of FLT_POINT in font units, y growing upwards. Each contour
 *   runs from a point carrying FLT_PT_START up to the point before the next such
 *   point (or the last point); there is no end flag and no contour count. The host
 *   sends the first point of every contour with FLT_PT_START | FLT_PT_ONCURVE.
 *
 * Strings
 *   FLT_GetName and FLT_GetLastErrorMessage return NUL-terminated text in code
 *   page 932 (Shift-JIS with the Windows extensions). The text is constant data
 *   of the filter: the host converts and copies it before the library is unloaded.
 *
 * Buffers and ownership
 *   - The input array of FLT_Convert belongs to the host and is only read during
 *     the call.
 *   - The output array belongs to the filter. Each FLT_Convert frees the array of
 *     the previous call before it makes a new one; FLT_Shutdown frees the current
 *     array and forgets it; FLT_Initialize frees an array left over from an earlier
 *     use. The host copies the result before it calls FLT_Convert, FLT_Shutdown or
 *     FLT_Initialize again, and never frees a filter's memory.
 *   - With a count of 0 a filter may leave *out untouched and only set *outCount.
 *
 * Results
 *   Functions returning int report 1 (or any non-zero value) for success and 0 for
 *   failure. After a failing FLT_Initialize or FLT_Convert, FLT_GetLastErrorMessage
 *   gives the text to show, or NULL when there is nothing to show. No exception or
 *   error escapes a filter function: each catches everything and returns 0.
 *
 * Calling order
 *   Interactive run: [FLT_SetEnvironmentPrevDo; stop on 0] FLT_Initialize(14, 100)
 *   [stop on 0], FLT_Convert, FLT_Shutdown. Settings command: FLT_SetEnvironment
 *   alone. Batch: FLT_Initialize once, FLT_Convert per glyph, FLT_Shutdown once.
 *   A library may stay mapped after the host unloads it, so a filter resets its
 *   module state itself (in FLT_Initialize) rather than relying on a fresh load.
 *
 * Versions
 *   FLT_GetVersion 0 means "not a filter" (the host does not list it). Below
 *   version 2 (compared unsigned), or when FLT_GetVersion is missing,
 *   FLT_SetEnvironment takes the parent alone (FLT_SetEnvironmentV1Proc); from
 *   version 2 on it takes the parent and the em. FLT_SetEnvironmentPrevDo always
 *   takes both. A filter that exports FLT_SetEnvironment has settings.
 *
 * Parent window
 *   The parent passed to the settings functions is the host's QWidget (a
 *   QWidget*, passed as an opaque pointer) or NULL. A filter showing a dialog
 *   makes it modal to that widget; the host has a QApplication running.
 */

#include <stdint.h>

#if defined(__GNUC__)
#define FLT_EXPORT __attribute__((visibility("default")))
#else
#define FLT_EXPORT
#endif

#ifdef __cplusplus
#define FLT_NOEXCEPT noexcept
extern "C" {
#else
#define FLT_NOEXCEPT
#endif

/* Flags of FLT_POINT. Other bits are 0. */
#define FLT_PT_ONCURVE 0x0001u  /* on-curve point (else a quadratic control point) */
#define FLT_PT_START 0x0002u    /* first point of a contour */
#define FLT_PT_SELECTED 0x0004u /* selected in the editor; a filter may act on these only */

/* One outline point, 6 bytes, packed, little-endian (the machine's own order). */
#pragma pack(push, 1)
typedef struct FLT_POINT {
    int16_t x;      /* horizontal position, font units */
    int16_t y;      /* vertical position, font units, y upwards */
    uint16_t flags; /* FLT_PT_ONCURVE | FLT_PT_START | FLT_PT_SELECTED */
} FLT_POINT;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(FLT_POINT) == 6, "FLT_POINT is a packed 6-byte record");
#else
_Static_assert(sizeof(FLT_POINT) == 6, "FLT_POINT is a packed 6-byte record");
#endif

/* Types of the exported functions, for the host's lookups by name. */

/* Interface version; 0 = not a filter. */
typedef int (*FLT_GetVersionProc)(void) FLT_NOEXCEPT;
/* Display name, code page 932, owned by the filter (static data). */
typedef const char* (*FLT_GetNameProc)(void) FLT_NOEXCEPT;
/* Resets the filter's state and readies it for FLT_Convert. The host passes 14 and
   100; the filters of this program ignore both. Non-zero ready, 0 failed. */
typedef int (*FLT_InitializeProc)(int, int) FLT_NOEXCEPT;
/* Settings dialog of a version 2 (or later) filter: parent and the font's units per
   em. Non-zero when the settings were accepted and stored, 0 when cancelled. */
typedef int (*FLT_SetEnvironmentProc)(void* parent, uint16_t em) FLT_NOEXCEPT;
/* Settings dialog of a version 1 filter: parent alone. */
typedef int (*FLT_SetEnvironmentV1Proc)(void* parent) FLT_NOEXCEPT;
/* Called before an interactive run (it may show the settings): non-zero go on with
   the run, 0 cancel it. */
typedef int (*FLT_SetEnvironmentPrevDoProc)(void* parent, uint16_t em) FLT_NOEXCEPT;
/* Transforms one glyph.
     em, ascent, descent, advance: the font's units per em, its ascent and descent
       (both positive distances from the baseline: the glyph box runs from
       y = -descent to y = ascent) and the glyph's advance width.
     points, count: the input array (count >= 0; points may be NULL when count is 0).
     out, outCount: receive the result array (owned by the filter, see above) and
       its length.
   Returns 1 converted, 0 failed (see FLT_GetLastErrorMessage). */
typedef int (*FLT_ConvertProc)(uint16_t em, int16_t ascent, int16_t descent, uint16_t advance,
                               const FLT_POINT* points, int count, FLT_POINT** out,
                               int* outCount) FLT_NOEXCEPT;
/* Message of the last failure (code page 932, static data), or NULL. */
typedef const char* (*FLT_GetLastErrorMessageProc)(void) FLT_NOEXCEPT;
/* Frees the current output array; ends a run. */
typedef void (*FLT_ShutdownProc)(void) FLT_NOEXCEPT;

/* Prototypes for the filters themselves. A filter defines the functions it
   exports; the host never calls these names directly, only through dlsym. A version
   1 filter with settings defines FLT_SetEnvironment with the parent alone and must
   define FLT_DECLARE_V1_SETENVIRONMENT before including this header. */
FLT_EXPORT int FLT_GetVersion(void) FLT_NOEXCEPT;
FLT_EXPORT const char* FLT_GetName(void) FLT_NOEXCEPT;
FLT_EXPORT int FLT_Initialize(int, int) FLT_NOEXCEPT;
#ifdef FLT_DECLARE_V1_SETENVIRONMENT
FLT_EXPORT int FLT_SetEnvironment(void* parent) FLT_NOEXCEPT;
#else
FLT_EXPORT int FLT_SetEnvironment(void* parent, uint16_t em) FLT_NOEXCEPT;
#endif
FLT_EXPORT int FLT_SetEnvironmentPrevDo(void* parent, uint16_t em) FLT_NOEXCEPT;
FLT_EXPORT int FLT_Convert(uint16_t em, int16_t ascent, int16_t descent, uint16_t advance,
                           const FLT_POINT* points, int count, FLT_POINT** out,
                           int* outCount) FLT_NOEXCEPT;
FLT_EXPORT const char* FLT_GetLastErrorMessage(void) FLT_NOEXCEPT;
FLT_EXPORT void FLT_Shutdown(void) FLT_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KANVEL_FILTERPLUGIN_H */
