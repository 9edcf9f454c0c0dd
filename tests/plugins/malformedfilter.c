/* A filter library whose every result is no usable outline: one contour of two
   points, which the host drops. */

#include "plugins/filterplugin.h"

#include <stddef.h>

static FLT_POINT g_result[2];

int FLT_GetVersion(void)
{
    return 2;
}

const char* FLT_GetName(void)
{
    return "malformed";
}

int FLT_Initialize(int version, int scale)
{
    (void)version;
    (void)scale;
    return 1;
}

int FLT_Convert(uint16_t em, int16_t ascent, int16_t descent, uint16_t advance, const FLT_POINT* points, int count,
                FLT_POINT** out, int* outCount)
{
    (void)em, (void)ascent, (void)descent, (void)advance, (void)points, (void)count;
    g_result[0].x = 0, g_result[0].y = 0, g_result[0].flags = FLT_PT_START | FLT_PT_ONCURVE;
    g_result[1].x = 100, g_result[1].y = 0, g_result[1].flags = FLT_PT_ONCURVE;
    *out = g_result;
    *outCount = 2;
    return 1;
}

const char* FLT_GetLastErrorMessage(void)
{
    return NULL;
}

void FLT_Shutdown(void)
{
}
